// The edit bound to a setting value, the up-down that takes its bounds from the
// edit's controller, and the edit controllers: text, whole numbers, reals, one
// channel of a colour, and the magnitude shown in the units a list chooses.
#pragma once

#include "framework/ComControls.h"
#include "saverlib/controls/NotifyEdit.h"
#include "saverlib/controls/ScrColorChannel.h"
#include "saverlib/controls/ScrViewerController.h"

class TScrEditController;
class TScrUpDown;
class TScrVCustomString;
class TScrVCustomInteger;
class TScrVCustomDouble;
class TScrVColor;
class TScrListBoxCustomUnitsController;

class TScrEdit : public TNotifyEdit {
    KV_CLASS(TScrEdit, TNotifyEdit)
public:
    explicit TScrEdit(TComponent* AOwner);

    TScrEditController* Controller() const { return FController; }
    void SetController(TScrEditController* Value);
    // The value (through the controller) changed: shows the text, checks it again.
    virtual void ValueChanged(TValueNotifications ns);

    bool ValidateOrChange(String& Text) override;
    void ContentsChanged() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

    // Set while a change runs between the edit and its value.
    bool& Busy() { return FBusy; }
    // The up-down associated with this edit, told when the value's bounds change.
    void SetUpDown(TScrUpDown* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrEditController* FController = nullptr;
    TScrUpDown* FUpDown = nullptr;
    bool FBusy = false;
};

// An up-down whose Min, Max and Position come from the controller of its TScrEdit.
class TScrUpDown : public TCustomUpDown {
    KV_CLASS(TScrUpDown, TCustomUpDown)
public:
    explicit TScrUpDown(TComponent* AOwner);
    ~TScrUpDown() override;
    void SetAssociate(TWinControl* Value);
    // Takes the bounds and position from the associated edit's controller, if it gives any.
    void FixBounds();
    // Takes only Min and Max: the edit's text, which the up-down steps from, stays.
    void FixRange();

protected:
    void CreateWnd() override;

private:
    void FixBoundsFrom(TScrEdit* Edit);
};

class TScrEditController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrEditController, TScrValueViewerControllerAncestor)
public:
    explicit TScrEditController(TComponent* AOwner);

    bool CanControlViewer(TComponent* AViewer) override;
    virtual bool IsTextValid(const String& Text) = 0;
    // Bounds and position for an up-down; false when the value has none.
    virtual bool GetUpDown(int* Min, int* Max, int* Position);
    virtual void SetViewer(TScrEdit* Value);
    virtual String GetText() = 0;
    virtual void SetText(const String& Text) = 0;

    TScrEdit* Viewer() const { return FViewer; }
    void VNotify(TValueNotifications ns) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrEdit* FViewer = nullptr;
};

class TScrEditStringController : public TScrEditController {
    KV_CLASS(TScrEditStringController, TScrEditController)
public:
    explicit TScrEditStringController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool IsTextValid(const String& Text) override;
    String GetText() override;
    void SetText(const String& Text) override;
    TScrVCustomString* StringValue() const;
};

class TScrEditIntegerController : public TScrEditController {
    KV_CLASS(TScrEditIntegerController, TScrEditController)
public:
    explicit TScrEditIntegerController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool IsTextValid(const String& Text) override;
    bool GetUpDown(int* Min, int* Max, int* Position) override;
    String GetText() override;
    void SetText(const String& Text) override;
    TScrVCustomInteger* IntegerValue() const;
};

class TScrEditDoubleController : public TScrEditController {
    KV_CLASS(TScrEditDoubleController, TScrEditController)
public:
    explicit TScrEditDoubleController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool IsTextValid(const String& Text) override;
    String GetText() override;
    void SetText(const String& Text) override;
    TScrVCustomDouble* DoubleValue() const;
};

// One channel (0...255) of a colour value: BitShift 0 red, 8 green, 16 blue.
class TScrEditColorController : public TScrEditController {
    KV_CLASS(TScrEditColorController, TScrEditController)
public:
    explicit TScrEditColorController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool IsTextValid(const String& Text) override;
    bool GetUpDown(int* Min, int* Max, int* Position) override;
    String GetText() override;
    void SetText(const String& Text) override;
    String GetTitle() override;
    void Assign(TPersistent* Source) override;
    void EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List) override;
    TScrVColor* ColorValue() const;

    int BitShift() const { return FChannel.BitShift; }
    void SetBitShift(int Value);
    const String& ColorName() const { return FChannel.ColorName; }
    void SetColorName(const String& Value) { FChannel.ColorName = Value; }

private:
    TScrColorChannel FChannel;
};

// A whole number shown in the unit a units controller's list has chosen: the
// text is the value divided by the unit's multiplier.
class TScrEditIntegerMagnitudeController : public TScrEditIntegerController {
    KV_CLASS(TScrEditIntegerMagnitudeController, TScrEditIntegerController)
public:
    explicit TScrEditIntegerMagnitudeController(TComponent* AOwner);
    ~TScrEditIntegerMagnitudeController() override;

    bool CanControlViewer(TComponent* AViewer) override;
    bool IsTextValid(const String& Text) override;
    bool GetUpDown(int* Min, int* Max, int* Position) override;
    String GetText() override;
    void SetText(const String& Text) override;
    void VNotify(TValueNotifications ns) override;
    // The user chose another unit: the number in the edit stays, its meaning changes.
    virtual void ViewUnitsChanged();

    TScrListBoxCustomUnitsController* UnitsController() const { return FUnits; }
    void SetUnitsController(TScrListBoxCustomUnitsController* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    int Multiplier() const;
    bool Ready() const;
    TScrListBoxCustomUnitsController* FUnits = nullptr;
};

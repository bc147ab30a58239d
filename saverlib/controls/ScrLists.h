// The list box and combo box bound to a setting value, and the list controllers:
// the items are the value's choices (range captions, "false"/"true", colour names,
// units) and the selection is the value's current choice.
#pragma once

#include "saverlib/controls/NotifyLists.h"
#include "saverlib/controls/ScrViewerController.h"

#include <vector>

class TScrListBoxController;
class TScrEditIntegerMagnitudeController;
class TScrVCustomInteger;
class TScrVCustomDouble;
class TScrVCustomIndex;
class TScrVBoolean;
class TScrVColor;
class TScrVScreenMode;
class TScrVStrings;

class TScrListBox : public TNotifyListBox {
    KV_CLASS(TScrListBox, TNotifyListBox)
public:
    explicit TScrListBox(TComponent* AOwner);
    TScrListBoxController* Controller() const { return FController; }
    void SetController(TScrListBoxController* Value);
    // vnRange rebuilds the items, vnChange selects the value's choice.
    virtual void ValueChanged(TValueNotifications ns);
    void ContentsChanged() override;
    void SelectionChanged() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrListBoxController* FController = nullptr;
    bool FBusy = false;
};

class TScrComboBox : public TNotifyComboBox {
    KV_CLASS(TScrComboBox, TNotifyComboBox)
public:
    explicit TScrComboBox(TComponent* AOwner);
    TScrListBoxController* Controller() const { return FController; }
    void SetController(TScrListBoxController* Value);
    virtual void ValueChanged(TValueNotifications ns);
    void ContentsChanged() override;
    void SelectionChanged() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrListBoxController* FController = nullptr;
    bool FBusy = false;
};

// Drives one list box or one combo box (never both at once).
class TScrListBoxController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrListBoxController, TScrValueViewerControllerAncestor)
public:
    explicit TScrListBoxController(TComponent* AOwner);

    bool CanControlViewer(TComponent* AViewer) override;
    // The control's items changed (the strings member stores them).
    virtual void SetContents(TStrings* Items);
    virtual int GetNumRanges() = 0;
    virtual String GetRangeString(int Index) = 0;
    virtual int GetItemIndex() = 0;
    virtual void SetItemIndex(int Index);

    void SetViewer(TScrListBox* Value);
    void SetViewer(TScrComboBox* Value);
    TScrListBox* ListBox() const { return FListBox; }
    TScrComboBox* ComboBox() const { return FComboBox; }
    void VNotify(TValueNotifications ns) override;
    // Passes ns to the control as a change of the value would.
    void RefreshViewer(TValueNotifications ns);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrListBox* FListBox = nullptr;
    TScrComboBox* FComboBox = nullptr;
};

// The choices are the value's range captions; choosing one stores its Def.
class TScrListBoxIntegerController : public TScrListBoxController {
    KV_CLASS(TScrListBoxIntegerController, TScrListBoxController)
public:
    explicit TScrListBoxIntegerController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    TScrVCustomInteger* IntegerValue() const;
};

class TScrListBoxDoubleController : public TScrListBoxController {
    KV_CLASS(TScrListBoxDoubleController, TScrListBoxController)
public:
    explicit TScrListBoxDoubleController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    TScrVCustomDouble* DoubleValue() const;
};

// The choices of a choice value; -1 from the control means no choice.
class TScrListBoxIndexController : public TScrListBoxController {
    KV_CLASS(TScrListBoxIndexController, TScrListBoxController)
public:
    explicit TScrListBoxIndexController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    TScrVCustomIndex* IndexValue() const;
};

// "false" and "true".
class TScrListBoxBooleanController : public TScrListBoxController {
    KV_CLASS(TScrListBoxBooleanController, TScrListBoxController)
public:
    explicit TScrListBoxBooleanController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    TScrVBoolean* BooleanValue() const;
};

// The display modes a screen-mode value offers.
class TScrListBoxScreenModeController : public TScrListBoxController {
    KV_CLASS(TScrListBoxScreenModeController, TScrListBoxController)
public:
    explicit TScrListBoxScreenModeController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    TScrVScreenMode* ScreenModeValue() const;
};

// The items of a text-list value; the control's items, when they change, become
// the value's. Nothing is selected.
class TScrListBoxStringsController : public TScrListBoxController {
    KV_CLASS(TScrListBoxStringsController, TScrListBoxController)
public:
    explicit TScrListBoxStringsController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    void SetContents(TStrings* Items) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void VNotify(TValueNotifications ns) override;
    TScrVStrings* StringsValue() const;
};

// A table of named colours; the selection is the last entry equal to the value.
class TScrListBoxColorController : public TScrListBoxController {
    KV_CLASS(TScrListBoxColorController, TScrListBoxController)
public:
    explicit TScrListBoxColorController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    String GetTitle() override;
    void AddColor(TColor Color, const String& Name);
    TScrVColor* ColorValue() const;

protected:
    String FListName = L"cols";

private:
    struct TEntry {
        String Name;
        TColor Color;
    };
    std::vector<TEntry> FColors;
};

// The sixteen colours of the VGA palette.
class TScrListBoxRGBColorController : public TScrListBoxColorController {
    KV_CLASS(TScrListBoxRGBColorController, TScrListBoxColorController)
public:
    explicit TScrListBoxRGBColorController(TComponent* AOwner);
};

// A list of units for a magnitude controller's edit; no value of its own.
class TScrListBoxCustomUnitsController : public TScrListBoxController {
    KV_CLASS(TScrListBoxCustomUnitsController, TScrListBoxController)
public:
    explicit TScrListBoxCustomUnitsController(TComponent* AOwner);
    ~TScrListBoxCustomUnitsController() override;
    void SetValue(TScrValue* AValue) override;
    // What a number in the edit is multiplied by to give the value.
    virtual int GetValueMultiplier() = 0;

    TScrEditIntegerMagnitudeController* MagnitudeController() const { return FMagnitude; }
    void SetMagnitudeController(TScrEditIntegerMagnitudeController* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrEditIntegerMagnitudeController* FMagnitude = nullptr;
};

// Two units, the second worth Units10Value of the first ("seconds", "minutes", 60).
class TScrListBoxTwoUnitsController : public TScrListBoxCustomUnitsController {
    KV_CLASS(TScrListBoxTwoUnitsController, TScrListBoxCustomUnitsController)
public:
    explicit TScrListBoxTwoUnitsController(TComponent* AOwner);
    int GetNumRanges() override;
    String GetRangeString(int Index) override;
    // Chosen once from the value (the larger unit from Units10Value on), then the user's.
    int GetItemIndex() override;
    void SetItemIndex(int Index) override;
    int GetValueMultiplier() override;
    void Assign(TPersistent* Source) override;

    const String& Units1() const { return FUnits1; }
    void SetUnits1(const String& Value) { FUnits1 = Value; }
    const String& Units10() const { return FUnits10; }
    void SetUnits10(const String& Value) { FUnits10 = Value; }
    int Units10Value() const { return FUnits10Value; }
    void SetUnits10Value(int Value) { FUnits10Value = Value; }
    int ChosenIndex() const { return FIndex; }

private:
    String FUnits1 = L"seconds";
    String FUnits10 = L"minutes";
    int FUnits10Value = 60;
    int FIndex = -1;
};

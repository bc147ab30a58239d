// The track bar bound to a setting value, and the track-bar controllers: whole
// numbers, reals in a hundred steps, choices, screen modes and one colour channel.
#pragma once

#include "saverlib/controls/NotifyTrackBar.h"
#include "saverlib/controls/ScrColorChannel.h"
#include "saverlib/controls/ScrViewerController.h"

// Declared ahead because the track bar and its controller name each other; the value types appear
// here only as pointer results, so callers that use their members need those headers themselves.
class TScrTrackBarController;
class TScrVCustomInteger;
class TScrVCustomDouble;
class TScrVCustomIndex;
class TScrVColor;
class TScrVScreenMode;

class TScrTrackBar : public TNotifyTrackBar {
    KV_CLASS(TScrTrackBar, TNotifyTrackBar)
public:
    explicit TScrTrackBar(TComponent* AOwner);
    // Null while nothing is bound. ChangeViewer compares it with the controller it passed in, to
    // find out whether the control kept that one or took a copy.
    TScrTrackBarController* Controller() const { return FController; }
    // Null unbinds. With ScrAttachController, a controller without an owner is replaced by a copy
    // that the control owns, so Controller() afterwards need not be Value.
    void SetController(TScrTrackBarController* Value);
    // vnRange sets Min and Max, vnChange the position.
    virtual void ValueChanged(TValueNotifications ns);
    void PositionChanged() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    // Naming the control itself agrees with ScrOwnedController1, which looks for "Controller1" on
    // the control and not on the form.
    TComponent* GetChildOwner() override { return this; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // 0...100 at 10: the track bar without a value.
    void Unbound();
    // A plain pointer, so a free notification has to clear it when the controller goes first.
    TScrTrackBarController* FController = nullptr;
    bool FBusy = false;
};

// Reduces a value to a range and a position in whole numbers, so the track bar needs no knowledge
// of the value's type. Subclasses must supply the four pure virtual methods.
class TScrTrackBarController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrTrackBarController, TScrValueViewerControllerAncestor)
public:
    explicit TScrTrackBarController(TComponent* AOwner);
    bool CanControlViewer(TComponent* AViewer) override;
    // Null lets go of the track bar. ScrAttachController calls this in its turn, so asking again
    // for the same viewer must change nothing, or the two setters would never settle.
    virtual void SetViewer(TScrTrackBar* Value);
    virtual int GetMin() = 0;
    virtual int GetMax() = 0;
    virtual int GetPosition() = 0;
    virtual void SetPosition(int Position) = 0;
    TScrTrackBar* Viewer() const { return FViewer; }
    void VNotify(TValueNotifications ns) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrTrackBar* FViewer = nullptr;
};

class TScrTrackBarIntegerController : public TScrTrackBarController {
    KV_CLASS(TScrTrackBarIntegerController, TScrTrackBarController)
public:
    explicit TScrTrackBarIntegerController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetMin() override;
    int GetMax() override;
    int GetPosition() override;
    void SetPosition(int Position) override;
    TScrVCustomInteger* IntegerValue() const;
};

// A real value's span in steps of a hundredth.
class TScrTrackBarDoubleController : public TScrTrackBarController {
    KV_CLASS(TScrTrackBarDoubleController, TScrTrackBarController)
public:
    explicit TScrTrackBarDoubleController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetMin() override;
    int GetMax() override;
    int GetPosition() override;
    void SetPosition(int Position) override;
    // The position of a real value and back.
    int DtoI(double X);
    // The way back is not exact: DtoI yields a whole number, so reals that fall between two steps
    // share a position.
    double ItoD(int P);
    TScrVCustomDouble* DoubleValue() const;
};

class TScrTrackBarIndexController : public TScrTrackBarController {
    KV_CLASS(TScrTrackBarIndexController, TScrTrackBarController)
public:
    explicit TScrTrackBarIndexController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetMin() override;
    int GetMax() override;
    int GetPosition() override;
    void SetPosition(int Position) override;
    TScrVCustomIndex* IndexValue() const;
};

class TScrTrackBarScreenModeController : public TScrTrackBarController {
    KV_CLASS(TScrTrackBarScreenModeController, TScrTrackBarController)
public:
    explicit TScrTrackBarScreenModeController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetMin() override;
    int GetMax() override;
    int GetPosition() override;
    void SetPosition(int Position) override;
    TScrVScreenMode* ScreenModeValue() const;
};

class TScrTrackBarColorController : public TScrTrackBarController {
    KV_CLASS(TScrTrackBarColorController, TScrTrackBarController)
public:
    explicit TScrTrackBarColorController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    int GetMin() override;
    int GetMax() override;
    int GetPosition() override;
    void SetPosition(int Position) override;
    String GetTitle() override;
    // FChannel is private to this class, so the inherited Assign cannot carry it; a copy made
    // without this step would not know its channel.
    void Assign(TPersistent* Source) override;
    void EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List) override;
    TScrVColor* ColorValue() const;

    int BitShift() const { return FChannel.BitShift; }
    void SetBitShift(int Value);
    const String& ColorName() const { return FChannel.ColorName; }
    void SetColorName(const String& Value) { FChannel.ColorName = Value; }

private:
    // Tells one channel's controller from another on the same colour.
    TScrColorChannel FChannel;
};

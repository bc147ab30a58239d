// The check box and radio button bound to setting values, and their controllers.
// Radio buttons of one group stay exclusive through their shared value.
#pragma once

#include "saverlib/controls/NotifyRadioButton.h"
#include "saverlib/controls/ScrViewerController.h"

// Declared by name only, since this header uses them just as pointers; code that calls into the
// values includes their own headers.
class TScrCheckBoxController;
class TScrRadioButtonController;
class TScrVCustomBoolean;
class TScrVBoolean;
class TScrVCustomIndex;

// A check box that shows what its controller reports and passes clicks back to it. With no
// controller attached it works as a plain check box.
class TScrCheckBox : public TCustomCheckBox {
    KV_CLASS(TScrCheckBox, TCustomCheckBox)
public:
    explicit TScrCheckBox(TComponent* AOwner);
    TScrCheckBoxController* Controller() const { return FController; }
    void SetController(TScrCheckBoxController* Value);
    // Acts only on notifications that contain vnChange; others leave the box as it is.
    virtual void ValueChanged(TValueNotifications ns);
    void Click() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    // Goes with GetChildren and Loaded: the box is the owner of its child components, and Loaded
    // looks for a controller among those it owns.
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // May belong to the box or to another owner; Notification sets it to null when the controller
    // is removed.
    TScrCheckBoxController* FController = nullptr;
    // True while state is being copied in either direction, which makes the opposite direction
    // return early.
    bool FBusy = false;
};

class TScrRadioButton : public TNotifyRadioButton {
    KV_CLASS(TScrRadioButton, TNotifyRadioButton)
public:
    explicit TScrRadioButton(TComponent* AOwner);
    TScrRadioButtonController* Controller() const { return FController; }
    void SetController(TScrRadioButtonController* Value);
    virtual void ValueChanged(TValueNotifications ns);
    // The way back to the value, used here instead of Click because it follows unchecking as well
    // as checking.
    void StateChanged() override;
    void Loaded() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrRadioButtonController* FController = nullptr;
    bool FBusy = false;
};

// The part shared by check box controllers: the link to one box and the forwarding of value
// changes. A subclass supplies what checked means for its kind of value.
class TScrCheckBoxController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrCheckBoxController, TScrValueViewerControllerAncestor)
public:
    explicit TScrCheckBoxController(TComponent* AOwner);
    // Accepts only a TScrCheckBox or a class derived from it; null gives false.
    bool CanControlViewer(TComponent* AViewer) override;
    virtual void SetViewer(TScrCheckBox* Value);
    virtual bool GetChecked() = 0;
    // Called by the box after a click, with the box's new state.
    virtual void SetChecked(bool Checked) = 0;
    TScrCheckBox* Viewer() const { return FViewer; }
    void VNotify(TValueNotifications ns) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrCheckBox* FViewer = nullptr;
};

class TScrCheckBoxBooleanController : public TScrCheckBoxController {
    KV_CLASS(TScrCheckBoxBooleanController, TScrCheckBoxController)
public:
    explicit TScrCheckBoxBooleanController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool GetChecked() override;
    void SetChecked(bool Checked) override;
    // Null when there is no value or it is of another type, so callers test the result.
    TScrVCustomBoolean* BooleanValue() const;
};

// The same link for a radio button, where several controllers, each with its own button, can share
// one value.
class TScrRadioButtonController : public TScrValueViewerControllerAncestor {
    KV_CLASS(TScrRadioButtonController, TScrValueViewerControllerAncestor)
public:
    explicit TScrRadioButtonController(TComponent* AOwner);
    bool CanControlViewer(TComponent* AViewer) override;
    virtual void SetViewer(TScrRadioButton* Value);
    virtual bool GetChecked() = 0;
    // Called for both states, but the implementations below act only on true.
    virtual void SetChecked(bool Checked) = 0;
    TScrRadioButton* Viewer() const { return FViewer; }
    void VNotify(TValueNotifications ns) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TScrRadioButton* FViewer = nullptr;
};

// The button stands for one truth value of a switch.
class TScrRadioButtonBooleanController : public TScrRadioButtonController {
    KV_CLASS(TScrRadioButtonBooleanController, TScrRadioButtonController)
public:
    explicit TScrRadioButtonBooleanController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool GetChecked() override;
    void SetChecked(bool Checked) override;
    String GetTitle() override;
    void Assign(TPersistent* Source) override;
    void EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List) override;
    bool ForTruth() const { return FForTruth; }
    // Makes the button show its state afresh when the truth value differs from the current one.
    void SetForTruth(bool Value);
    TScrVBoolean* BooleanValue() const;

private:
    bool FForTruth = true;
};

// The button stands for one choice (Index) of a choice value.
class TScrRadioButtonIndexController : public TScrRadioButtonController {
    KV_CLASS(TScrRadioButtonIndexController, TScrRadioButtonController)
public:
    explicit TScrRadioButtonIndexController(TComponent* AOwner);
    void SetValue(TScrValue* AValue) override;
    bool GetChecked() override;
    void SetChecked(bool Checked) override;
    String GetTitle() override;
    void Assign(TPersistent* Source) override;
    void EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List) override;
    int Index() const { return FIndex; }
    void SetIndex(int Value);
    TScrVCustomIndex* IndexValue() const;

private:
    // Counts from zero; -1 means no choice is assigned, and SetChecked then writes nothing.
    int FIndex = -1;
};

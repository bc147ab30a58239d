/*
 * Binds check boxes and radio buttons to setting values through controllers that sit between the
 * two. A user's change goes from the control to its controller's SetChecked and on to the value; a
 * change of the value comes back through VNotify and ValueChanged, where the control reads
 * GetChecked again. Each control's FBusy flag breaks the loop between these two paths. Radio
 * buttons of a group hold no reference to each other: writing the shared value makes each
 * controller's button read its own state afresh.
 */
#include "saverlib/controls/ScrButtons.h"

#include "framework/SysUtils.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVIndex.h"

namespace {
// Null passes, so a controller can be parted from its value. The SetValue overrides drop a value
// of another type without a message and keep the one they had.
template <class V> bool Accepts(TScrValue* Value)
{
    return !Value || dynamic_cast<V*>(Value) != nullptr;
}
} // namespace

// ---- TScrCheckBox ----------------------------------------------------------------------

KV_CLASS_IMPL(TScrCheckBox)
{
    return {RefProp<TScrCheckBox, TScrCheckBoxController>(L"Controller", &TScrCheckBox::SetController)};
}

TScrCheckBox::TScrCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner)
{
}

void TScrCheckBox::SetController(TScrCheckBoxController* Value)
{
    // The control takes over the new controller's state at once instead of waiting for the value's
    // next change.
    if (ScrAttachController(this, FController, Value))
        ValueChanged(TValueNotifications{vnChange});
}

void TScrCheckBox::ValueChanged(TValueNotifications ns)
{
    // FBusy is set while Click writes the value, so the notification that write causes ends here.
    if (FBusy || ComponentState().Contains(csDestroying) || !FController || !ns.Contains(vnChange))
        return;
    // If SetChecked raises Click, the guard keeps the state just read from being written back to
    // the value.
    TScrBusyGuard busy(FBusy);
    SetChecked(FController->GetChecked());
}

void TScrCheckBox::Click()
{
    // The inherited handling runs first, and Checked is read after it.
    TCustomCheckBox::Click();
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    TScrBusyGuard busy(FBusy);
    FController->SetChecked(Checked());
}

void TScrCheckBox::Loaded()
{
    TCustomCheckBox::Loaded();
    // Attaches a controller that the box itself owns once the form has been read.
    if (auto* c = ScrOwnedController1<TScrCheckBoxController>(this))
        SetController(c);
}

void TScrCheckBox::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TCustomCheckBox::GetChildren(Proc, Root);
    // Only a controller owned by the box is passed on as its child; one with another owner is
    // merely referred to.
    if (FController && FController->Owner() == this)
        Proc(FController);
}

void TScrCheckBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomCheckBox::Notification(AComponent, Operation);
    // The box keeps its state without a controller.
    if (Operation == opRemove && AComponent && AComponent == FController)
        FController = nullptr;
}

// ---- TScrRadioButton -------------------------------------------------------------------

KV_CLASS_IMPL(TScrRadioButton)
{
    return {
        RefProp<TScrRadioButton, TScrRadioButtonController>(L"Controller", &TScrRadioButton::SetController)};
}

TScrRadioButton::TScrRadioButton(TComponent* AOwner) : TNotifyRadioButton(AOwner)
{
}

void TScrRadioButton::SetController(TScrRadioButtonController* Value)
{
    if (ScrAttachController(this, FController, Value))
        ValueChanged(TValueNotifications{vnChange});
}

void TScrRadioButton::ValueChanged(TValueNotifications ns)
{
    if (FBusy || ComponentState().Contains(csDestroying) || !FController || !ns.Contains(vnChange))
        return;
    // SetChecked calls StateChanged, which would write to the controller if the guard were not
    // set.
    TScrBusyGuard busy(FBusy);
    SetChecked(FController->GetChecked());
}

// Say two buttons stand for Index 0 and 1 and the value is 0. Clicking the second checks it and
// lands here, its controller sets the value to 1, and the value's notification makes the first
// button read GetChecked as false and uncheck itself. That uncheck reaches the first button's
// StateChanged too, but its own FBusy stops it there.
void TScrRadioButton::StateChanged()
{
    TNotifyRadioButton::StateChanged();
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    TScrBusyGuard busy(FBusy);
    FController->SetChecked(Checked());
}

void TScrRadioButton::Loaded()
{
    TNotifyRadioButton::Loaded();
    if (auto* c = ScrOwnedController1<TScrRadioButtonController>(this))
        SetController(c);
}

void TScrRadioButton::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TNotifyRadioButton::GetChildren(Proc, Root);
    if (FController && FController->Owner() == this)
        Proc(FController);
}

void TScrRadioButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TNotifyRadioButton::Notification(AComponent, Operation);
    // The button may outlive its controller, so the pointer is dropped before it can dangle.
    if (Operation == opRemove && AComponent && AComponent == FController)
        FController = nullptr;
}

// ---- Check box controllers -------------------------------------------------------------

KV_CLASS_IMPL(TScrCheckBoxController)
{
    return {};
}

TScrCheckBoxController::TScrCheckBoxController(TComponent* AOwner) : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrCheckBoxController::CanControlViewer(TComponent* AViewer)
{
    return dynamic_cast<TScrCheckBox*>(AViewer) != nullptr;
}

void TScrCheckBoxController::SetViewer(TScrCheckBox* Value)
{
    ChangeViewer(this, FViewer, Value);
}

void TScrCheckBoxController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // A new link may bring a value in another state, so it counts as a change and the box reads
    // its state again. The ancestor has already had the set as it came.
    if (ns.Contains(vnLink))
        ns << vnChange;
    if (FViewer && ns.Contains(vnChange))
        FViewer->ValueChanged(ns);
}

void TScrCheckBoxController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FViewer)
        FViewer = nullptr;
}

KV_CLASS_IMPL(TScrCheckBoxBooleanController)
{
    return {};
}

TScrCheckBoxBooleanController::TScrCheckBoxBooleanController(TComponent* AOwner)
    : TScrCheckBoxController(AOwner)
{
}

void TScrCheckBoxBooleanController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomBoolean>(AValue))
        TScrCheckBoxController::SetValue(AValue);
}

TScrVCustomBoolean* TScrCheckBoxBooleanController::BooleanValue() const
{
    return dynamic_cast<TScrVCustomBoolean*>(Value());
}

bool TScrCheckBoxBooleanController::GetChecked()
{
    auto* v = BooleanValue();
    // Without a value the box shows unchecked.
    return v && v->GetValue();
}

void TScrCheckBoxBooleanController::SetChecked(bool Checked)
{
    // A controller with no box attached does not write to its value.
    if (auto* v = BooleanValue(); v && Viewer())
        v->SetValue(Checked);
}

// ---- Radio button controllers ----------------------------------------------------------

KV_CLASS_IMPL(TScrRadioButtonController)
{
    return {};
}

TScrRadioButtonController::TScrRadioButtonController(TComponent* AOwner)
    : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrRadioButtonController::CanControlViewer(TComponent* AViewer)
{
    return dynamic_cast<TScrRadioButton*>(AViewer) != nullptr;
}

void TScrRadioButtonController::SetViewer(TScrRadioButton* Value)
{
    ChangeViewer(this, FViewer, Value);
}

void TScrRadioButtonController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // As with the check box, a link is also treated as a change.
    if (ns.Contains(vnLink))
        ns << vnChange;
    if (FViewer && ns.Contains(vnChange))
        FViewer->ValueChanged(ns);
}

void TScrRadioButtonController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FViewer)
        FViewer = nullptr;
}

KV_CLASS_IMPL(TScrRadioButtonBooleanController)
{
    return {BoolProp<TScrRadioButtonBooleanController>(
        L"ForTruth", &TScrRadioButtonBooleanController::SetForTruth)};
}

TScrRadioButtonBooleanController::TScrRadioButtonBooleanController(TComponent* AOwner)
    : TScrRadioButtonController(AOwner)
{
}

void TScrRadioButtonBooleanController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVBoolean>(AValue))
        TScrRadioButtonController::SetValue(AValue);
}

TScrVBoolean* TScrRadioButtonBooleanController::BooleanValue() const
{
    return dynamic_cast<TScrVBoolean*>(Value());
}

bool TScrRadioButtonBooleanController::GetChecked()
{
    auto* v = BooleanValue();
    // A missing value counts as false: the button for True is then unchecked and the one for False
    // is checked, so a pair still shows one mark.
    return v ? v->GetValue() == FForTruth : !FForTruth;
}

void TScrRadioButtonBooleanController::SetChecked(bool Checked)
{
    // Unchecking writes nothing. The button loses its mark because the value has already moved on,
    // and a write here would set it back.
    if (auto* v = BooleanValue(); Checked && v && Viewer())
        v->SetValue(FForTruth);
}

void TScrRadioButtonBooleanController::SetForTruth(bool Value)
{
    if (FForTruth == Value)
        return;
    FForTruth = Value;
    // The value is unchanged but the answer of GetChecked may not be, so the button is made to
    // read it again.
    VNotify(TValueNotifications{vnChange});
}

String TScrRadioButtonBooleanController::GetTitle()
{
    return TScrRadioButtonController::GetTitle() + L"->" + (FForTruth ? L"True" : L"False");
}

void TScrRadioButtonBooleanController::Assign(TPersistent* Source)
{
    TScrRadioButtonController::Assign(Source);
    if (auto* other = dynamic_cast<TScrRadioButtonBooleanController*>(Source))
        FForTruth = other->FForTruth;
}

void TScrRadioButtonBooleanController::EnumControllersOfValue(
    TComponent* AOwner, TScrValue* AValue, TList* List)
{
    if (!dynamic_cast<TScrVBoolean*>(AValue) || !List)
        return;
    // A switch has two states, so it yields two controllers, the one for True first. The cast
    // relies on CreateCopy making an object of this same class.
    for (bool truth : {true, false}) {
        auto* copy = static_cast<TScrRadioButtonBooleanController*>(CreateCopy(AOwner));
        copy->SetValue(AValue);
        copy->FForTruth = truth;
        List->Add(copy);
    }
}

KV_CLASS_IMPL(TScrRadioButtonIndexController)
{
    return {IntProp<TScrRadioButtonIndexController>(L"Index", &TScrRadioButtonIndexController::SetIndex)};
}

TScrRadioButtonIndexController::TScrRadioButtonIndexController(TComponent* AOwner)
    : TScrRadioButtonController(AOwner)
{
}

void TScrRadioButtonIndexController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomIndex>(AValue))
        TScrRadioButtonController::SetValue(AValue);
}

TScrVCustomIndex* TScrRadioButtonIndexController::IndexValue() const
{
    return dynamic_cast<TScrVCustomIndex*>(Value());
}

bool TScrRadioButtonIndexController::GetChecked()
{
    auto* v = IndexValue();
    return v && v->GetIndex() == FIndex;
}

void TScrRadioButtonIndexController::SetChecked(bool Checked)
{
    auto* v = IndexValue();
    // Writes only an index the value has: with three ranges 0 to 2 are set, while 3 and the
    // unassigned -1 are ignored. The test of v has to stand before GetRanges, which is called
    // through it.
    if (Checked && v && Viewer() && FIndex != -1 && FIndex < v->GetRanges()->Count())
        v->SetIndex(FIndex);
}

void TScrRadioButtonIndexController::SetIndex(int Value)
{
    if (FIndex == Value)
        return;
    FIndex = Value;
    VNotify(TValueNotifications{vnChange});
}

String TScrRadioButtonIndexController::GetTitle()
{
    String title = TScrRadioButtonController::GetTitle() + L"->";
    // Titles count from one, so index 0 reads "->Index1"; an unassigned index leaves the bare
    // arrow.
    if (FIndex != -1)
        title += L"Index" + IntToStr(FIndex + 1);
    return title;
}

void TScrRadioButtonIndexController::Assign(TPersistent* Source)
{
    TScrRadioButtonController::Assign(Source);
    if (auto* other = dynamic_cast<TScrRadioButtonIndexController*>(Source))
        FIndex = other->FIndex;
}

void TScrRadioButtonIndexController::EnumControllersOfValue(
    TComponent* AOwner, TScrValue* AValue, TList* List)
{
    auto* value = dynamic_cast<TScrVCustomIndex*>(AValue);
    if (!value || !List)
        return;
    // One controller for each range, in order: three ranges give the indexes 0, 1 and 2, and a
    // value without ranges adds nothing to List.
    for (int i = 0; i < value->GetRanges()->Count(); ++i) {
        auto* copy = static_cast<TScrRadioButtonIndexController*>(CreateCopy(AOwner));
        copy->SetValue(AValue);
        copy->FIndex = i;
        List->Add(copy);
    }
}

namespace {
// Form resources name these classes.
const bool gRegistered = [] {
    // The two controller bases are left out because their pure virtual methods make them
    // impossible to create.
    RegisterClasses({TScrCheckBox::StaticClass(), TScrRadioButton::StaticClass(),
        TScrCheckBoxBooleanController::StaticClass(), TScrRadioButtonBooleanController::StaticClass(),
        TScrRadioButtonIndexController::StaticClass()});
    return true;
}();
} // namespace

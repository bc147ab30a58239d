/*
 * Keeps a corner picker and a text value in step through a controller. A change of the value
 * arrives at the controller's VNotify, goes on to the picker's ValueChanged and is read back as a
 * four-character string; a user's click runs the other way, through Changed and SetCornersString.
 * The picker's FBusy flag is held in both directions, so neither path sets off the other.
 * Separately, the picker's controller and the explanatory text each cache whether the hot-corner
 * service runs, until their Recheck is called.
 */
#include "saverlib/controls/ScrCorners.h"

#include "saverlib/core/ScrSysServices.h"
#include "saverlib/values/ScrVString.h"

// ---- TScrCorners -----------------------------------------------------------------------

KV_CLASS_IMPL(TScrCorners)
{
    return {RefProp<TScrCorners, TScrCornersController>(L"Controller", &TScrCorners::SetController),
        EventProp<TScrCorners>(
            L"OnCornerChange", [](TScrCorners& c, TNotifyEvent v) { c.OnCornerChange = v; })};
}

TScrCorners::TScrCorners(TComponent* AOwner) : TNotifyCorners(AOwner)
{
}

void TScrCorners::SetController(TScrCornersController* Value)
{
    // Nothing is refreshed unless the attach helper reports true.
    if (ScrAttachController(this, FController, Value)) {
        ValueChanged(TValueNotifications{vnChange});
        Invalidate(); // the service's answer may differ: greyed or not
    }
}

void TScrCorners::ValueChanged(TValueNotifications ns)
{
    // A busy picker is itself the source of the change and already shows it. Without a controller
    // the corners stay as they are.
    if (FBusy || ComponentState().Contains(csDestroying) || !FController || !ns.Contains(vnChange))
        return;
    // Should setting the corners lead to Changed, the guard keeps the padded string from being
    // stored: a value "YN" is shown as "YN--" but stays "YN".
    TScrBusyGuard busy(FBusy);
    SetCornersFromString(FController->GetCornersString());
}

bool TScrCorners::AreHotServicesRunning()
{
    return FController ? FController->AreHotServicesRunning() : true;
}

void TScrCorners::Changed()
{
    TNotifyCorners::Changed();
    // In the form designer a click alters the picker alone, not the value.
    if (!FController || FBusy || ComponentState().Contains(csDesigning))
        return;
    TScrBusyGuard busy(FBusy);
    FController->SetCornersString(GetStringFromCorners());
}

void TScrCorners::Loaded()
{
    TNotifyCorners::Loaded();
    // A controller owned by the picker is looked up only now, when the resource has been read and
    // the child exists.
    if (auto* c = ScrOwnedController1<TScrCornersController>(this))
        SetController(c);
}

void TScrCorners::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TNotifyCorners::GetChildren(Proc, Root);
    // A controller with another owner is only referred to, so it is not reported as a child.
    if (FController && FController->Owner() == this)
        Proc(FController);
}

void TScrCorners::Notification(TComponent* AComponent, TOperation Operation)
{
    TNotifyCorners::Notification(AComponent, Operation);
    // The picker keeps its corners without a controller.
    if (Operation == opRemove && AComponent && AComponent == FController) {
        // Cleared before the repaint, so that AreHotServicesRunning answers true instead of
        // calling a controller that is going away.
        FController = nullptr;
        if (!ComponentState().Contains(csDestroying))
            Invalidate();
    }
}

// ---- TScrCornersController -------------------------------------------------------------

KV_CLASS_IMPL(TScrCornersController)
{
    return {};
}

TScrCornersController::TScrCornersController(TComponent* AOwner) : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrCornersController::CanControlViewer(TComponent* AViewer)
{
    return dynamic_cast<TScrCorners*>(AViewer) != nullptr;
}

bool TScrCornersController::QueryHotServices()
{
    return CheckForHots();
}

bool TScrCornersController::AreHotServicesRunning()
{
    // The separate flag lets a "no" be kept as well as a "yes"; FHotServices alone could not tell
    // "no" from "not asked yet".
    if (!FHotServicesKnown) {
        FHotServices = QueryHotServices();
        FHotServicesKnown = true;
    }
    return FHotServices;
}

void TScrCornersController::Recheck()
{
    // Only drops the answer; the query itself waits until AreHotServicesRunning is next called,
    // for instance by the repaint.
    FHotServicesKnown = false;
    if (FViewer)
        FViewer->Invalidate();
}

void TScrCornersController::SetViewer(TScrCorners* Value)
{
    ChangeViewer(this, FViewer, Value);
}

void TScrCornersController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // A newly linked value has to be shown too, so a link is treated as a change for the viewer.
    // The base class has already had the original set.
    if (ns.Contains(vnLink))
        ns << vnChange;
    if (FViewer && ns.Contains(vnChange))
        FViewer->ValueChanged(ns);
}

void TScrCornersController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FViewer)
        FViewer = nullptr;
}

KV_CLASS_IMPL(TScrCornersStringController)
{
    return {};
}

TScrCornersStringController::TScrCornersStringController(TComponent* AOwner) : TScrCornersController(AOwner)
{
}

void TScrCornersStringController::SetValue(TScrValue* AValue)
{
    // Null passes and unlinks; a value of another class is ignored and the present link stays.
    if (!AValue || dynamic_cast<TScrVCustomString*>(AValue))
        TScrCornersController::SetValue(AValue);
}

TScrVCustomString* TScrCornersStringController::StringValue() const
{
    return dynamic_cast<TScrVCustomString*>(Value());
}

String TScrCornersStringController::GetCornersString()
{
    auto* v = StringValue();
    if (!v)
        return L"----";
    // The padding guarantees four characters before the cut: "YN" gives "YN--", "YNYNY" gives
    // "YNYN". The loop is case-sensitive, so "y" becomes "-".
    String s = (v->GetValue() + L"----").substr(0, 4);
    for (wchar_t& c : s)
        if (c != L'Y' && c != L'N')
            c = L'-';
    return s;
}

// Stores nothing without a viewer. The qualified call runs TScrVCustomString's own SetValue, even
// where the value's class overrides it.
void TScrCornersStringController::SetCornersString(const String& Corners)
{
    // The picker's strings are clean already.
    if (auto* v = StringValue(); v && Viewer())
        v->TScrVCustomString::SetValue(Corners);
}

// ---- TScrTextHotServicesController -----------------------------------------------------

namespace {
const wchar_t kWithHotServices[]
    = L"You can display the screen saver immediately, or prevent it from appearing at all, by moving the "
      L"mouse pointer to a corner on the screen. Click the corners you want to use.";
const wchar_t kWithoutHotServices[]
    = L"The system agent must be active in order for you to display the screen "
      L"saver immediately by moving the mouse pointer to a corner on the screen.";
} // namespace

KV_CLASS_IMPL(TScrTextHotServicesController)
{
    return {};
}

TScrTextHotServicesController::TScrTextHotServicesController(TComponent* AOwner) : TScrTextController(AOwner)
{
}

void TScrTextHotServicesController::SetValue(TScrValue*)
{
    // The text follows the system, not a value.
}

bool TScrTextHotServicesController::QueryHotServices()
{
    return CheckForHots();
}

String TScrTextHotServicesController::GetText()
{
    // Asks on first use only; Recheck also fills this cache.
    if (!FHotServicesKnown) {
        FHotServices = QueryHotServices();
        FHotServicesKnown = true;
    }
    return FHotServices ? kWithHotServices : kWithoutHotServices;
}

void TScrTextHotServicesController::Recheck()
{
    // Unlike the picker's controller, this one asks at once, because it must compare answers. If
    // none was known before, the viewer is told even when the new answer equals the flag's initial
    // false.
    const bool before = FHotServices, known = FHotServicesKnown;
    FHotServices = QueryHotServices();
    FHotServicesKnown = true;
    if (!known || before != FHotServices)
        VNotify(TValueNotifications{vnChange});
}

namespace {
// Form resources name these classes.
const bool gRegistered = [] {
    // The controls registry names these three classes as well, so each is registered from two
    // places.
    RegisterClasses({TScrCorners::StaticClass(), TScrCornersStringController::StaticClass(),
        TScrTextHotServicesController::StaticClass()});
    return true;
}();
} // namespace

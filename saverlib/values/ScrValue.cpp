/*
 * Carries changes from values to the controllers linked to them. A value gathers the kinds of
 * change in a pending set and, once no update bracket is open, hands the whole set to each linked
 * controller, which splits it into one virtual call and event per kind. Linking is done from the
 * controller's SetValue, which enters it in the value's list; free notification in both directions
 * clears the link when either side is destroyed.
 */
#include "saverlib/values/ScrValue.h"

#include "framework/Application.h"
#include "framework/SysUtils.h"
#include "saverlib/core/ScrControl.h"

#include <vector>

// The names stand in the order of the enum and have to follow any change to it.
const TEnumInfo ValueNotificationInfo{{L"vnRange", L"vnName", L"vnChange", L"vnLink", L"vnRemove"}};

// ---- TScrValue --------------------------------------------------------------

KV_CLASS_IMPL(TScrValue)
{
    return {};
}

TScrValue::TScrValue(TComponent* AOwner) : TComponent(AOwner)
{
}

// The controllers are not called: they hear of it through free notification.
TScrValue::~TScrValue() = default;

TScrValueController* TScrValue::Controllers(int Index) const
{
    // Null until a first controller has been added; the index is passed on as given.
    return FControllers ? static_cast<TScrValueController*>(FControllers->Items(Index)) : nullptr;
}

void TScrValue::ValueNeeded()
{
    // FLoaded turns true only after the load has stored its content, so a getter that comes here
    // from inside the load would start it over. Loaders work on the fields instead.
    if (!FLoaded)
        LoadFromRegistry();
}

void TScrValue::AddValueNotification(TScrValueController* c)
{
    if (!c)
        return;
    if (!FControllers)
        FControllers = std::make_unique<TList>();
    // Adding a controller twice has no effect, so it is not told twice. What is already pending
    // waits for the next HandleChange.
    if (FControllers->IndexOf(c) < 0)
        FControllers->Add(c);
    // Lets Notification drop the controller from the list when it is destroyed.
    FreeNotification(c);
}

void TScrValue::RemoveValueNotification(TScrValueController* c)
{
    if (FControllers)
        FControllers->Remove(c);
}

void TScrValue::SetUpdating(bool Updating)
{
    if (Updating) {
        ++FUpdateCount;
        return;
    }
    // Each closing call must match an opening one. With two brackets open, vnRange and vnChange
    // raised inside wait through the first close and go out together at the second.
    --FUpdateCount;
    if (FUpdateCount == 0 && !FPending.Empty())
        HandleChange();
}

void TScrValue::Changed(TValueNotification Kind)
{
    // A kind raised several times before delivery is held once.
    FPending << Kind;
    HandleChange();
}

void TScrValue::HandleChange()
{
    // Until a first controller is added the kinds stay pending, so nothing raised earlier is lost.
    if (FUpdateCount > 0 || !FControllers)
        return;
    const TValueNotifications ns = FPending;
    // A controller may unlink itself (or others) while it is being told.
    std::vector<TScrValueController*> listeners;
    for (int i = 0; i < FControllers->Count(); ++i)
        listeners.push_back(static_cast<TScrValueController*>(FControllers->Items(i)));
    // Emptied before the calls, so that a kind raised by a controller during delivery starts a new
    // set and is not wiped afterwards.
    FPending = {};
    for (TScrValueController* c : listeners)
        if (FControllers->IndexOf(c) >= 0)
            c->ValueNotification(ns);
}

String TScrValue::GetRegistryPath()
{
    if (ComponentState().Contains(csDesigning))
        return FRegistryPath;
    // The placeholders match in any case; the rest keeps its own.
    auto replaceFirst = [](String& text, const String& placeholder, const String& with) {
        // The search runs on a lower-case copy, so placeholders must be passed in lower case; the
        // position found is then used in the original text. With title "Demo" and name "Speed",
        // "Keys\<Project>\<name>" becomes "Keys\Demo\Speed".
        const size_t at = LowerCase(text).find(placeholder);
        if (at != String::npos)
            text.replace(at, placeholder.size(), with);
    };
    String path = FRegistryPath;
    replaceFirst(path, L"<project>", Application ? Application->Title() : String());
    replaceFirst(path, L"<name>", Name());
    return path;
}

void TScrValue::SetRegistryPath(const String& Value)
{
    FRegistryPath = Value;
}

void TScrValue::SetName(const String& NewName)
{
    TComponent::SetName(NewName);
    // The name is part of the registry path and of the title that controllers show.
    Changed(vnName);
}

void TScrValue::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FControllers)
        FControllers->Remove(AComponent);
}

// ---- TScrValueController ------------------------------------------------------

KV_CLASS_IMPL(TScrValueController)
{
    return {
        RefProp<TScrValueController, TScrValue>(L"Value", &TScrValueController::SetValue),
        EventProp<TScrValueController>(L"OnRange", &TScrValueController::OnRange),
        EventProp<TScrValueController>(L"OnName", &TScrValueController::OnName),
        EventProp<TScrValueController>(L"OnChange", &TScrValueController::OnChange),
        EventProp<TScrValueController>(L"OnLink", &TScrValueController::OnLink),
        EventProp<TScrValueController>(L"OnRemove", &TScrValueController::OnRemove),
        EventProp<TScrValueController, TValueNotifyEvent>(L"OnNotify", &TScrValueController::OnNotify),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClass(TScrValueController::StaticClass());
    return true;
}();
} // namespace

TScrValueController::TScrValueController(TComponent* AOwner) : TComponent(AOwner)
{
}

TScrValueController::~TScrValueController()
{
    // The value forgets this controller through free notification as well;
    // unlinking here keeps its list right even before that.
    if (FValue)
        FValue->RemoveValueNotification(this);
}

void TScrValueController::ValueNotification(TValueNotifications ns)
{
    VNotify(ns);
}

void TScrValueController::EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List)
{
    SetValue(AValue);
    // A derived SetValue may refuse the value; then no copy is offered.
    if (!AValue || FValue != AValue)
        return;
    if (List)
        List->Add(CreateCopy(AOwner));
    // The link was only a trial, and whatever this controller was linked to before is not
    // restored.
    SetValue(nullptr);
}

TScrValueController* TScrValueController::CreateCopy(TComponent* AOwner)
{
    // ClassType makes the copy one of the actual derived class, owned by AOwner. Assign then links
    // it to the same value.
    auto* copy = static_cast<TScrValueController*>(ScrCreateOwnedComponent(AOwner, ClassType()));
    if (copy)
        copy->Assign(this);
    return copy;
}

void TScrValueController::SetValue(TScrValue* AValue)
{
    if (AValue == FValue)
        return;
    if (FValue)
        FValue->RemoveValueNotification(this);
    // Set before VNotify, so handlers already see the new value. Unlinking sends vnLink alone;
    // linking adds vnRange and vnName but no vnChange, so a controller has to read the content
    // when it hears of the link.
    FValue = AValue;
    TValueNotifications ns{vnLink};
    if (AValue) {
        AValue->FreeNotification(this);
        AValue->AddValueNotification(this);
        ns << vnRange << vnName;
    }
    VNotify(ns);
}

String TScrValueController::GetTitle()
{
    if (!FValue)
        return String();
    if (!FValue->Owner())
        return FValue->Name();
    // A value "Speed" on "Form1" gives "Form1->Speed".
    return FValue->Owner()->Name() + L"->" + FValue->Name();
}

// The order is fixed whatever order the kinds were raised in: a controller learns of the link
// before name, range and content. OnNotify comes last, with the whole set.
void TScrValueController::VNotify(TValueNotifications ns)
{
    if (ns.Contains(vnLink))
        VLink();
    if (ns.Contains(vnName))
        VName();
    if (ns.Contains(vnRange))
        VRange();
    if (ns.Contains(vnChange))
        VChange();
    if (ns.Contains(vnRemove))
        VRemove();
    if (OnNotify)
        OnNotify(FValue, ns);
}

void TScrValueController::VRange()
{
    if (OnRange)
        OnRange(FValue);
}

void TScrValueController::VName()
{
    if (OnName)
        OnName(FValue);
}

void TScrValueController::VChange()
{
    if (OnChange)
        OnChange(FValue);
}

void TScrValueController::VLink()
{
    if (OnLink)
        OnLink(FValue);
}

void TScrValueController::VRemove()
{
    if (OnRemove)
        OnRemove(FValue);
}

void TScrValueController::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TScrValueController*>(Source)) {
        // Only the link is taken over; the event handlers stay as they are.
        SetValue(other->Value());
        return;
    }
    TComponent::Assign(Source);
}

void TScrValueController::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The null test keeps an unlinked controller from matching a null component.
    if (Operation == opRemove && AComponent != nullptr && AComponent == FValue) {
        // The value is going: nothing may call back into it.
        FValue = nullptr;
        // With the link already cleared, handlers get a null sender, and a SetValue(nullptr) from
        // one of them returns at once.
        VNotify(TValueNotifications{vnLink, vnRemove});
    }
}

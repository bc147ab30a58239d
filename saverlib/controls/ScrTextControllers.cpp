/*
 * Shows a value as text by writing the Caption or Text property of a viewer control. The base
 * controller holds the viewer and rewrites the property when VNotify reports a link or a change.
 * Derived classes restrict the value type in SetValue and build the string in GetText; the range
 * and index variants show a range's caption instead of a number. Data flows only from value to
 * viewer, so no guard against echoes is needed.
 */
#include "saverlib/controls/ScrTextControllers.h"

#include "framework/SysUtils.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVScreenMode.h"
#include "saverlib/values/ScrVString.h"

namespace {
// Null passes, so a controller can be detached from its value.
template <class V> bool Accepts(TScrValue* Value)
{
    return !Value || dynamic_cast<V*>(Value) != nullptr;
}

// The name of the viewer's text property: "Caption", else "Text", else empty.
String TextPropertyOf(const TObject* Viewer)
{
    // The order decides for a control that has both properties: Caption wins. A property of the
    // right name that is not a string is passed over.
    for (const wchar_t* name : {L"Caption", L"Text"})
        if (const TPropInfo* p = GetPropInfo(Viewer, name); p && p->Kind == pkString)
            return name;
    return String();
}

// Works for any range list with Count and Items. A missing list or an index outside it, such as
// -1, gives empty text, so callers need not check the index they computed.
template <class TRanges> String CaptionOf(TRanges* Ranges, int Index)
{
    if (!Ranges || Index < 0 || Index >= Ranges->Count())
        return String();
    return Ranges->Items(Index)->Caption();
}
} // namespace

KV_CLASS_IMPL(TScrTextController)
{
    return {RefProp<TScrTextController, TControl>(L"Viewer", &TScrTextController::SetViewer)};
}

TScrTextController::TScrTextController(TComponent* AOwner) : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrTextController::CanControlViewer(TComponent* AViewer)
{
    return AViewer && !TextPropertyOf(AViewer).empty();
}

// A control with neither property is refused and the present viewer stays. The free notification
// is moved from the old viewer to the new one, so that Notification hears of the viewer's
// destruction.
void TScrTextController::SetViewer(TControl* Value)
{
    if (Value == FViewer || (Value && TextPropertyOf(Value).empty()))
        return;
    if (FViewer)
        RemoveFreeNotification(FViewer);
    FViewer = Value;
    if (Value)
        Value->FreeNotification(this);
    // Writes the current text into the new viewer at once; after a null viewer it writes nothing.
    VNotify(TValueNotifications{vnChange});
}

void TScrTextController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // A newly linked value counts as changed. The set is passed by value, so the added flag does
    // not reach the caller.
    if (ns.Contains(vnLink))
        ns << vnChange;
    if (FViewer && ns.Contains(vnChange))
        SetStrProp(FViewer, TextPropertyOf(FViewer), GetText());
}

// Without this, the next VNotify would write through a pointer to a destroyed control.
void TScrTextController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FViewer)
        FViewer = nullptr;
}

KV_CLASS_IMPL(TScrTextStringController)
{
    return {};
}

TScrTextStringController::TScrTextStringController(TComponent* AOwner) : TScrTextController(AOwner)
{
}

// A value of another type is ignored and the present one stays linked; it does not clear the link.
// The other SetValue overrides here follow the same rule.
void TScrTextStringController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomString>(AValue))
        TScrTextController::SetValue(AValue);
}

String TScrTextStringController::GetText()
{
    auto* v = dynamic_cast<TScrVCustomString*>(Value());
    return v ? v->GetValue() : String();
}

KV_CLASS_IMPL(TScrTextIntegerController)
{
    return {};
}

TScrTextIntegerController::TScrTextIntegerController(TComponent* AOwner) : TScrTextController(AOwner)
{
}

void TScrTextIntegerController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomInteger>(AValue))
        TScrTextController::SetValue(AValue);
}

// Null while no value is linked, so each caller tests the result.
TScrVCustomInteger* TScrTextIntegerController::IntegerValue() const
{
    return dynamic_cast<TScrVCustomInteger*>(Value());
}

String TScrTextIntegerController::GetText()
{
    auto* v = IntegerValue();
    return v ? IntToStr(v->GetValue()) : String();
}

KV_CLASS_IMPL(TScrTextIntegerRangeController)
{
    return {};
}

TScrTextIntegerRangeController::TScrTextIntegerRangeController(TComponent* AOwner)
    : TScrTextIntegerController(AOwner)
{
}

// Turns the number into a range index and shows that range's caption. If the index lies outside
// the list, the bounds check in CaptionOf leaves the text empty.
String TScrTextIntegerRangeController::GetText()
{
    auto* v = IntegerValue();
    return v ? CaptionOf(v->GetRanges(), v->IndexFromInteger(v->GetValue())) : String();
}

KV_CLASS_IMPL(TScrTextDoubleController)
{
    return {};
}

TScrTextDoubleController::TScrTextDoubleController(TComponent* AOwner) : TScrTextController(AOwner)
{
}

void TScrTextDoubleController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomDouble>(AValue))
        TScrTextController::SetValue(AValue);
}

TScrVCustomDouble* TScrTextDoubleController::DoubleValue() const
{
    return dynamic_cast<TScrVCustomDouble*>(Value());
}

String TScrTextDoubleController::GetText()
{
    auto* v = DoubleValue();
    return v ? FloatToStr(v->GetValue()) : String();
}

KV_CLASS_IMPL(TScrTextDoubleRangeController)
{
    return {};
}

TScrTextDoubleRangeController::TScrTextDoubleRangeController(TComponent* AOwner)
    : TScrTextDoubleController(AOwner)
{
}

// Same path as the integer version, with the index looked up from a double.
String TScrTextDoubleRangeController::GetText()
{
    auto* v = DoubleValue();
    return v ? CaptionOf(v->GetRanges(), v->IndexFromDouble(v->GetValue())) : String();
}

KV_CLASS_IMPL(TScrTextIndexController)
{
    return {};
}

TScrTextIndexController::TScrTextIndexController(TComponent* AOwner) : TScrTextController(AOwner)
{
}

void TScrTextIndexController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomIndex>(AValue))
        TScrTextController::SetValue(AValue);
}

// The value already is an index, so no lookup from a number is needed.
String TScrTextIndexController::GetText()
{
    auto* v = dynamic_cast<TScrVCustomIndex*>(Value());
    return v ? CaptionOf(v->GetRanges(), v->GetIndex()) : String();
}

KV_CLASS_IMPL(TScrTextScreenModeController)
{
    return {};
}

TScrTextScreenModeController::TScrTextScreenModeController(TComponent* AOwner) : TScrTextController(AOwner)
{
}

void TScrTextScreenModeController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVScreenMode>(AValue))
        TScrTextController::SetValue(AValue);
}

// The value supplies its own caption, so no range list takes part.
String TScrTextScreenModeController::GetText()
{
    auto* v = dynamic_cast<TScrVScreenMode*>(Value());
    return v ? v->GetCaption() : String();
}

namespace {
// Form resources name these classes.
const bool gRegistered = [] {
    // Runs while the module's statics are initialized. TScrTextController is left out because its
    // GetText is pure virtual and no instance can be made.
    RegisterClasses({TScrTextStringController::StaticClass(), TScrTextIntegerController::StaticClass(),
        TScrTextIntegerRangeController::StaticClass(), TScrTextDoubleController::StaticClass(),
        TScrTextDoubleRangeController::StaticClass(), TScrTextIndexController::StaticClass(),
        TScrTextScreenModeController::StaticClass()});
    return true;
}();
} // namespace

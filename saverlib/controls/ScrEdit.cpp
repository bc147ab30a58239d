/*
 * Connects an edit, and optionally an up-down, to a setting value through a controller that
 * converts between text and the value's type. A value's notification reaches the edit through the
 * controller's VNotify and ValueChanged, which fetches the text, checks it again and adjusts the
 * up-down's bounds. Typed text goes back through ContentsChanged and the controller's SetText. The
 * edit's FBusy flag, shared with the up-down through Busy(), marks a transfer in progress and
 * stops it from being answered by one in the other direction. The magnitude controller adds a
 * second partner, a units controller, whose multiplier scales both directions.
 */
#include "saverlib/controls/ScrEdit.h"

#include "framework/SysUtils.h"
#include "saverlib/controls/ScrLists.h"
#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVString.h"

#include <climits>

// ---- TScrEdit --------------------------------------------------------------------------

KV_CLASS_IMPL(TScrEdit)
{
    return {RefProp<TScrEdit, TScrEditController>(L"Controller", &TScrEdit::SetController),
        EnumProp<TScrEdit, TNotifyEditInvalidityAllowed>(
            L"InvalidityAllowed", NotifyEditInvalidityAllowedInfo, &TScrEdit::SetInvalidityAllowed),
        EnumProp<TScrEdit, TNotifyEditNotifyImmediacy>(
            L"NotifyImmediacy", NotifyEditNotifyImmediacyInfo, &TScrEdit::SetNotifyImmediacy),
        ColorProp<TScrEdit>(L"ColorInvalid", &TScrEdit::SetColorInvalid),
        EventProp<TScrEdit, TValidateOrChangeEvent>(L"OnValidateOrChange", &TScrEdit::OnValidateOrChange),
        EventProp<TScrEdit>(L"OnChange", [](TScrEdit& e, TNotifyEvent v) { e.OnChange = v; })};
}

TScrEdit::TScrEdit(TComponent* AOwner) : TNotifyEdit(AOwner)
{
}

void TScrEdit::SetController(TScrEditController* Value)
{
    // Both notifications are sent, since another controller may bring other limits as well as
    // another text.
    if (ScrAttachController(this, FController, Value))
        ValueChanged(TValueNotifications{vnRange, vnChange});
}

void TScrEdit::ValueChanged(TValueNotifications ns)
{
    if (FBusy || ComponentState().Contains(csDestroying))
        return;
    // Held to the end of the method, FixRange included, so that text set here does not come back
    // through ContentsChanged as the user's input.
    TScrBusyGuard busy(FBusy);
    // Without a controller the edit is emptied.
    if (ns.Contains(vnChange))
        SetText(FController ? FController->GetText() : String());
    if (ns.Contains(vnRange) || ns.Contains(vnChange)) {
        // Runs after SetText so that it judges the new text. New limits alone need it too: "50"
        // stays in the edit but turns invalid when the maximum falls to 40.
        UpdateValidity();
        // What the value shows is no change of the user's: OK must not store it back
        // (a delay of 90 seconds shown as 1 minute would become 60 seconds).
        ForgetPendingChange();
    }
    // The bounds follow the value's limits and the unit shown (the position
    // follows the text, which the up-down reads before each step).
    if (FUpDown)
        FUpDown->FixRange();
}

bool TScrEdit::ValidateOrChange(String& Text)
{
    // The base class goes first and may alter Text, which is passed by reference; the controller
    // then judges the result. It can reject a text but not rescue one the base has refused.
    bool valid = TNotifyEdit::ValidateOrChange(Text);
    if (FController && !FController->IsTextValid(Text))
        valid = false;
    return valid;
}

void TScrEdit::ContentsChanged()
{
    TNotifyEdit::ContentsChanged();
    // Text set by ValueChanged or by the up-down's setup arrives with the flag set and is not
    // stored.
    if (FBusy || !FController || Designing())
        return;
    // Storing makes the value notify its controllers. Without the guard that would rewrite the
    // text under the user's cursor, for example by reformatting a half-typed real number.
    TScrBusyGuard busy(FBusy);
    FController->SetText(Text());
}

void TScrEdit::Loaded()
{
    TNotifyEdit::Loaded();
    // An owned controller exists only after the resource has been read, so it is attached here.
    if (auto* c = ScrOwnedController1<TScrEditController>(this))
        SetController(c);
}

void TScrEdit::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TNotifyEdit::GetChildren(Proc, Root);
    // Only an owned controller is a child of the edit; one owned elsewhere is merely referenced.
    if (FController && FController->Owner() == this)
        Proc(FController);
}

void TScrEdit::SetUpDown(TScrUpDown* Value)
{
    if (FUpDown == Value)
        return;
    // The notification follows the pointer: dropped for the old up-down, requested for the new
    // one, so that Notification can clear FUpDown when it goes away.
    if (FUpDown)
        RemoveFreeNotification(FUpDown);
    FUpDown = Value;
    if (Value)
        FreeNotification(Value);
}

void TScrEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TNotifyEdit::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == FUpDown)
        FUpDown = nullptr;
    if (AComponent == FController) {
        // Cleared first, so that emptying the text below cannot reach the departing controller.
        FController = nullptr;
        if (!ComponentState().Contains(csDestroying)) {
            TScrBusyGuard busy(FBusy);
            SetText(String());
            // The blank text is no input of the user's and must not be left waiting to be stored.
            ForgetPendingChange();
        }
    }
}

// ---- TScrUpDown ------------------------------------------------------------------------

KV_CLASS_IMPL(TScrUpDown)
{
    return {RefProp<TScrUpDown, TWinControl>(L"Associate", &TScrUpDown::SetAssociate)};
}

TScrUpDown::TScrUpDown(TComponent* AOwner) : TCustomUpDown(AOwner)
{
}

TScrUpDown::~TScrUpDown()
{
    // The edit holds a plain pointer to this up-down and would otherwise keep it after the up-down
    // is gone.
    if (auto* edit = dynamic_cast<TScrEdit*>(Associate()))
        edit->SetUpDown(nullptr);
}

void TScrUpDown::SetAssociate(TWinControl* Value)
{
    if (Value == Associate())
        return;
    if (auto* old = dynamic_cast<TScrEdit*>(Associate()))
        old->SetUpDown(nullptr);
    // Detached from the old control before any bounds are set, so that the new position is not
    // written into it.
    TCustomUpDown::SetAssociate(nullptr);
    auto* edit = dynamic_cast<TScrEdit*>(Value);
    // Any other control, or null, is associated directly and takes no bounds from a controller.
    if (!edit) {
        TCustomUpDown::SetAssociate(Value);
        return;
    }
    edit->SetUpDown(this);
    // The bounds first, so that the text the up-down writes into the edit is the
    // value's, and it is not taken for the user's.
    FixBoundsFrom(edit);
    // Busy() returns a reference to the edit's own flag, so the text written during association is
    // ignored by its ContentsChanged.
    TScrBusyGuard busy(edit->Busy());
    TCustomUpDown::SetAssociate(edit);
}

void TScrUpDown::FixBounds()
{
    if (auto* edit = dynamic_cast<TScrEdit*>(Associate()))
        FixBoundsFrom(edit);
}

void TScrUpDown::FixRange()
{
    auto* edit = dynamic_cast<TScrEdit*>(Associate());
    int min = 0, max = 0, position = 0;
    // GetUpDown fills all three numbers, but the position is dropped here. Setting it could
    // replace the text being typed.
    if (!edit || !edit->Controller() || !edit->Controller()->GetUpDown(&min, &max, &position))
        return;
    // No guard is taken here: ValueChanged, which calls this method, still holds the edit's.
    SetMin(min);
    SetMax(max);
}

void TScrUpDown::FixBoundsFrom(TScrEdit* Edit)
{
    int min = 0, max = 0, position = 0;
    if (!Edit->Controller() || !Edit->Controller()->GetUpDown(&min, &max, &position))
        return;
    TScrBusyGuard busy(Edit->Busy());
    // The limits go before the position, which might otherwise be clipped to the old range: with
    // an old maximum of 100, a value of 500 would be cut.
    SetMin(min);
    SetMax(max);
    SetPosition(position);
}

void TScrUpDown::CreateWnd()
{
    // The bounds are refreshed first, so that the window is created with the value's current
    // numbers.
    FixBounds();
    TCustomUpDown::CreateWnd();
}

// ---- TScrEditController ----------------------------------------------------------------

KV_CLASS_IMPL(TScrEditController)
{
    return {};
}

TScrEditController::TScrEditController(TComponent* AOwner) : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrEditController::CanControlViewer(TComponent* AViewer)
{
    return dynamic_cast<TScrEdit*>(AViewer) != nullptr;
}

bool TScrEditController::GetUpDown(int*, int*, int*)
{
    // The default for values without bounds: the outputs are left untouched, so callers must test
    // the result before using them.
    return false;
}

void TScrEditController::SetViewer(TScrEdit* Value)
{
    ChangeViewer(this, FViewer, Value);
}

void TScrEditController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // A new link changes both text and limits for the viewer, so it is widened to both. Other
    // notifications stop here.
    if (ns.Contains(vnLink))
        ns << vnRange << vnChange;
    if (FViewer && (ns.Contains(vnRange) || ns.Contains(vnChange)))
        FViewer->ValueChanged(ns);
}

void TScrEditController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FViewer)
        FViewer = nullptr;
}

// ---- Typed edit controllers ------------------------------------------------------------

namespace {
// Links only values of class V (or its descendants); any other value is ignored.
template <class V> bool Accepts(TScrValue* Value)
{
    // Null passes so that a controller can be unlinked. When this returns false the SetValue
    // methods do nothing, and the present link stays.
    return !Value || dynamic_cast<V*>(Value) != nullptr;
}
} // namespace

KV_CLASS_IMPL(TScrEditStringController)
{
    return {};
}

TScrEditStringController::TScrEditStringController(TComponent* AOwner) : TScrEditController(AOwner)
{
}

void TScrEditStringController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomString>(AValue))
        TScrEditController::SetValue(AValue);
}

TScrVCustomString* TScrEditStringController::StringValue() const
{
    return dynamic_cast<TScrVCustomString*>(Value());
}

bool TScrEditStringController::IsTextValid(const String&)
{
    // Any text will do, even while no value is linked.
    return true;
}

String TScrEditStringController::GetText()
{
    auto* v = StringValue();
    return v ? v->GetValue() : String();
}

void TScrEditStringController::SetText(const String& Text)
{
    // The qualified call selects TScrVCustomString's own SetValue, whatever the value's class
    // overrides.
    if (auto* v = StringValue())
        v->TScrVCustomString::SetValue(Text);
}

KV_CLASS_IMPL(TScrEditIntegerController)
{
    return {};
}

TScrEditIntegerController::TScrEditIntegerController(TComponent* AOwner) : TScrEditController(AOwner)
{
}

void TScrEditIntegerController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomInteger>(AValue))
        TScrEditController::SetValue(AValue);
}

TScrVCustomInteger* TScrEditIntegerController::IntegerValue() const
{
    return dynamic_cast<TScrVCustomInteger*>(Value());
}

bool TScrEditIntegerController::IsTextValid(const String& Text)
{
    auto* v = IntegerValue();
    int n = 0;
    // The order matters: n is compared only after it has been parsed. Both limits are inclusive,
    // so with 1 to 60, "60" passes and "61" fails. Without a value no text is valid.
    return v && ScrParseDecimal(Text, n) && v->GetMin() <= n && n <= v->GetMax();
}

bool TScrEditIntegerController::GetUpDown(int* Min, int* Max, int* Position)
{
    auto* v = IntegerValue();
    if (!v)
        return false;
    *Min = v->GetMin();
    *Max = v->GetMax();
    *Position = v->GetValue();
    return true;
}

String TScrEditIntegerController::GetText()
{
    auto* v = IntegerValue();
    return v ? IntToStr(v->GetValue()) : String();
}

void TScrEditIntegerController::SetText(const String& Text)
{
    int n = 0;
    // Text that does not parse leaves the value alone; the limits are the business of IsTextValid.
    if (auto* v = IntegerValue(); v && ScrParseDecimal(Text, n))
        v->SetValue(n);
}

KV_CLASS_IMPL(TScrEditDoubleController)
{
    return {};
}

TScrEditDoubleController::TScrEditDoubleController(TComponent* AOwner) : TScrEditController(AOwner)
{
}

void TScrEditDoubleController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomDouble>(AValue))
        TScrEditController::SetValue(AValue);
}

TScrVCustomDouble* TScrEditDoubleController::DoubleValue() const
{
    return dynamic_cast<TScrVCustomDouble*>(Value());
}

bool TScrEditDoubleController::IsTextValid(const String& Text)
{
    auto* v = DoubleValue();
    double x = 0;
    // Same pattern as for whole numbers, with both limits inclusive. There is no GetUpDown
    // override, so an up-down gets no bounds from a real value.
    return v && TryStrToFloat(Text, x) && v->GetMin() <= x && x <= v->GetMax();
}

String TScrEditDoubleController::GetText()
{
    auto* v = DoubleValue();
    return v ? FloatToStr(v->GetValue()) : String();
}

void TScrEditDoubleController::SetText(const String& Text)
{
    double x = 0;
    if (auto* v = DoubleValue(); v && TryStrToFloat(Text, x))
        v->SetValue(x);
}

KV_CLASS_IMPL(TScrEditColorController)
{
    return {IntProp<TScrEditColorController>(L"BitShift", &TScrEditColorController::SetBitShift),
        StrProp<TScrEditColorController>(L"ColorName", &TScrEditColorController::SetColorName)};
}

TScrEditColorController::TScrEditColorController(TComponent* AOwner) : TScrEditController(AOwner)
{
}

void TScrEditColorController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVColor>(AValue))
        TScrEditController::SetValue(AValue);
}

TScrVColor* TScrEditColorController::ColorValue() const
{
    return dynamic_cast<TScrVColor*>(Value());
}

bool TScrEditColorController::IsTextValid(const String& Text)
{
    int n = 0;
    // The limits are those of a channel, not of the value, so no value is needed to judge the
    // text.
    return ScrParseDecimal(Text, n) && n >= 0 && n <= 255;
}

bool TScrEditColorController::GetUpDown(int* Min, int* Max, int* Position)
{
    // Without a colour the up-down still gets a range and rests at 128, near the middle.
    auto* v = ColorValue();
    *Min = 0;
    *Max = 255;
    *Position = v ? FChannel.Channel(v->GetValue()) : 128;
    return true;
}

String TScrEditColorController::GetText()
{
    auto* v = ColorValue();
    return v ? IntToStr(FChannel.Channel(v->GetValue())) : String();
}

void TScrEditColorController::SetText(const String& Text)
{
    int n = 0;
    // The range test is needed because WithChannel keeps only the low 8 bits: 256 would be stored
    // as 0. The other channels are taken from the current colour, so with shift 8, entering 255
    // turns 0x102030 into 0x10FF30.
    if (auto* v = ColorValue(); v && ScrParseDecimal(Text, n) && n >= 0 && n <= 255)
        v->SetValue(FChannel.WithChannel(v->GetValue(), n));
}

void TScrEditColorController::SetBitShift(int Value)
{
    if (FChannel.BitShift == Value)
        return;
    FChannel.BitShift = Value;
    // The same colour now yields another number, so the viewer is told to fetch its text again.
    VNotify(TValueNotifications{vnChange});
}

String TScrEditColorController::GetTitle()
{
    // The channel's name tells apart the copies made for one colour value.
    return TScrEditController::GetTitle() + L"->" + FChannel.ColorName;
}

void TScrEditColorController::Assign(TPersistent* Source)
{
    TScrEditController::Assign(Source);
    // Copies shift and name directly, bypassing SetBitShift and its notification.
    if (auto* other = dynamic_cast<TScrEditColorController*>(Source))
        FChannel = other->FChannel;
}

void TScrEditColorController::EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List)
{
    if (!dynamic_cast<TScrVColor*>(AValue) || !List)
        return;
    // Adds three copies to the list, in the order red, green, blue. The cast relies on CreateCopy
    // returning an object of this class. The channel is set last, replacing the one copied from
    // this controller.
    ForEachColorChannel([&](const TScrColorChannel& channel) {
        auto* copy = static_cast<TScrEditColorController*>(CreateCopy(AOwner));
        copy->SetValue(AValue);
        copy->FChannel = channel;
        List->Add(copy);
    });
}

// ---- TScrEditIntegerMagnitudeController ------------------------------------------------

KV_CLASS_IMPL(TScrEditIntegerMagnitudeController)
{
    return {};
}

TScrEditIntegerMagnitudeController::TScrEditIntegerMagnitudeController(TComponent* AOwner)
    : TScrEditIntegerController(AOwner)
{
}

TScrEditIntegerMagnitudeController::~TScrEditIntegerMagnitudeController()
{
    // Unlinks both sides while this object is still whole, so that the units controller does not
    // keep a pointer to it.
    SetUnitsController(nullptr);
}

bool TScrEditIntegerMagnitudeController::CanControlViewer(TComponent* AViewer)
{
    // Besides an edit, a units controller counts as something this controller can serve.
    return TScrEditIntegerController::CanControlViewer(AViewer)
        || dynamic_cast<TScrListBoxCustomUnitsController*>(AViewer) != nullptr;
}

bool TScrEditIntegerMagnitudeController::Ready() const
{
    return IntegerValue() && FUnits;
}

int TScrEditIntegerMagnitudeController::Multiplier() const
{
    const int m = FUnits ? FUnits->GetValueMultiplier() : 1;
    // The result is used as a divisor, so zero and negative multipliers are replaced by 1.
    return m > 0 ? m : 1;
}

bool TScrEditIntegerMagnitudeController::IsTextValid(const String& Text)
{
    int n = 0;
    if (!Ready() || !ScrParseDecimal(Text, n))
        return false;
    // Multiplied in 64 bits, since the product can leave the int range: 40000000 times 60 is
    // 2400000000, above INT_MAX. The limits are compared in the value's own unit, not the one
    // shown.
    const long long scaled = static_cast<long long>(n) * Multiplier();
    return IntegerValue()->GetMin() <= scaled && scaled <= IntegerValue()->GetMax();
}

bool TScrEditIntegerMagnitudeController::GetUpDown(int* Min, int* Max, int* Position)
{
    if (!Ready())
        return false;
    // Division drops the remainder: with multiplier 60, limits 60 and 3600 and a value of 90, the
    // up-down gets 1, 60 and 1.
    const int m = Multiplier();
    *Min = IntegerValue()->GetMin() / m;
    *Max = IntegerValue()->GetMax() / m;
    *Position = IntegerValue()->GetValue() / m;
    return true;
}

String TScrEditIntegerMagnitudeController::GetText()
{
    return Ready() ? IntToStr(IntegerValue()->GetValue() / Multiplier()) : String();
}

void TScrEditIntegerMagnitudeController::SetText(const String& Text)
{
    int n = 0;
    if (!Ready() || !ScrParseDecimal(Text, n))
        return;
    const long long scaled = static_cast<long long>(n) * Multiplier();
    // Keeps the cast from changing the number; a product outside int is ignored and the value
    // stays.
    if (scaled >= INT_MIN && scaled <= INT_MAX)
        IntegerValue()->SetValue(static_cast<int>(scaled));
}

void TScrEditIntegerMagnitudeController::VNotify(TValueNotifications ns)
{
    TScrEditIntegerController::VNotify(ns);
    // A units list that had nothing to decide from may choose its unit now.
    if (ns.Contains(vnLink) && FUnits)
        FUnits->RefreshViewer(TValueNotifications{vnChange});
}

void TScrEditIntegerMagnitudeController::ViewUnitsChanged()
{
    TScrEdit* edit = Viewer();
    if (!edit)
        return;
    // Only vnRange is sent, so the text stays while its validity and the up-down's limits are
    // worked out with the new multiplier.
    edit->ValueChanged(TValueNotifications{vnRange});
    const String text = edit->Text();
    // ValueChanged has dropped any pending change, so the number is stored here: "5" moved from
    // multiplier 1 to 60 turns the value from 5 into 300. If the result breaks the limits, the
    // value is left as it was.
    if (IsTextValid(text))
        SetText(text);
}

void TScrEditIntegerMagnitudeController::SetUnitsController(TScrListBoxCustomUnitsController* Value)
{
    if (Value == FUnits)
        return;
    TScrListBoxCustomUnitsController* old = FUnits;
    // Set before either units controller is told, so that a call back into this method with the
    // same Value ends at the test above.
    FUnits = Value;
    if (old) {
        RemoveFreeNotification(old);
        // The old partner may already be linked to another magnitude controller, and that link
        // must not be cut.
        if (old->MagnitudeController() == this)
            old->SetMagnitudeController(nullptr);
    }
    if (Value) {
        Value->FreeNotification(this);
        Value->SetMagnitudeController(this);
    }
    // Another multiplier alters both the number shown and the limits, so both are announced.
    if (!ComponentState().Contains(csDestroying))
        VNotify(TValueNotifications{vnRange, vnChange});
}

void TScrEditIntegerMagnitudeController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrEditIntegerController::Notification(AComponent, Operation);
    // With the pointer cleared Ready() is false, so the controller gives empty text, no bounds,
    // and stores nothing.
    if (Operation == opRemove && AComponent && AComponent == FUnits)
        FUnits = nullptr;
}

namespace {
// Form resources name these classes.
const bool gRegistered = [] {
    RegisterClasses(
        {TScrEdit::StaticClass(), TScrUpDown::StaticClass(), TScrEditStringController::StaticClass(),
            TScrEditIntegerController::StaticClass(), TScrEditColorController::StaticClass(),
            TScrEditDoubleController::StaticClass(), TScrEditIntegerMagnitudeController::StaticClass()});
    return true;
}();
} // namespace

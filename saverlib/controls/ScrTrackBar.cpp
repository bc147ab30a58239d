/*
 * Ties a track bar to a typed value through a controller. A change of the value travels from
 * VNotify to the bar's ValueChanged, which reads range and position back from the controller; a
 * move of the bar travels from PositionChanged to the controller's SetPosition and on to the
 * value. FBusy covers both directions, so neither echoes into the other. Integers, indexes and
 * screen modes use their own units as positions, doubles are mapped to 0 to 100, and colours show
 * one channel from 0 to 255. Without a value the getters return fixed defaults.
 */
#include "saverlib/controls/ScrTrackBar.h"

#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVScreenMode.h"

#include <commctrl.h>

#include <cmath>

namespace {
template <class V> bool Accepts(TScrValue* Value)
{
    return !Value || dynamic_cast<V*>(Value) != nullptr;
}
} // namespace

// ---- TScrTrackBar ----------------------------------------------------------------------

KV_CLASS_IMPL(TScrTrackBar)
{
    return {RefProp<TScrTrackBar, TScrTrackBarController>(L"Controller", &TScrTrackBar::SetController)};
}

TScrTrackBar::TScrTrackBar(TComponent* AOwner) : TNotifyTrackBar(AOwner)
{
    Unbound();
}

// The look of a bar without a controller; the integer and double controllers report the same range
// and position while they have no value.
void TScrTrackBar::Unbound()
{
    SetRange(0, 100);
    SetPosition(10);
}

void TScrTrackBar::CreateParams(TCreateParams& Params)
{
    TNotifyTrackBar::CreateParams(Params);
    // Automatic ticks would put a mark at each step, which a wide integer range would turn into a
    // solid band.
    Params.Style = (Params.Style & ~static_cast<DWORD>(TBS_AUTOTICKS)) | TBS_NOTICKS;
}

void TScrTrackBar::SetController(TScrTrackBarController* Value)
{
    // Range and position are both reloaded, since a new controller may differ in either.
    if (ScrAttachController(this, FController, Value))
        ValueChanged(TValueNotifications{vnRange, vnChange});
}

void TScrTrackBar::ValueChanged(TValueNotifications ns)
{
    // While FBusy is set the bar itself is the source of the change, so it must not be moved
    // again.
    if (FBusy || ComponentState().Contains(csDestroying) || !FController)
        return;
    // Setting the range or position can raise PositionChanged, which must not write back. For a
    // double from 0 to 1 holding 0.333, the bar shows 33, and an echo would change the value to
    // 0.33.
    TScrBusyGuard busy(FBusy);
    // The range goes first, because a position is limited to the range in force: 200 would end at
    // 100 if the bar still ran from 0 to 100.
    if (ns.Contains(vnRange))
        SetRange(FController->GetMin(), FController->GetMax());
    if (ns.Contains(vnChange))
        SetPosition(FController->GetPosition());
}

void TScrTrackBar::PositionChanged()
{
    TNotifyTrackBar::PositionChanged();
    // Besides echoes, moves at design time are ignored, so placing the bar on a form does not
    // alter the value.
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    // The value notifies its controllers when written; the guard makes this bar ignore that, so it
    // is not repositioned under the user's hand.
    TScrBusyGuard busy(FBusy);
    FController->SetPosition(Position());
}

// Takes up a controller that was streamed as the bar's child, the counterpart of GetChildren.
void TScrTrackBar::Loaded()
{
    TNotifyTrackBar::Loaded();
    if (auto* c = ScrOwnedController1<TScrTrackBarController>(this))
        SetController(c);
}

void TScrTrackBar::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TNotifyTrackBar::GetChildren(Proc, Root);
    // Only a controller owned by the bar is written with it; one owned elsewhere, such as by the
    // form, is left to its owner.
    if (FController && FController->Owner() == this)
        Proc(FController);
}

void TScrTrackBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TNotifyTrackBar::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FController) {
        // Cleared before Unbound moves the bar, so that no position is sent to a controller that
        // is being destroyed.
        FController = nullptr;
        // A bar that is itself being destroyed leaves its range and position alone.
        if (!ComponentState().Contains(csDestroying)) {
            TScrBusyGuard busy(FBusy);
            Unbound();
        }
    }
}

// ---- TScrTrackBarController ------------------------------------------------------------

KV_CLASS_IMPL(TScrTrackBarController)
{
    return {};
}

TScrTrackBarController::TScrTrackBarController(TComponent* AOwner) : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrTrackBarController::CanControlViewer(TComponent* AViewer)
{
    return dynamic_cast<TScrTrackBar*>(AViewer) != nullptr;
}

void TScrTrackBarController::SetViewer(TScrTrackBar* Value)
{
    ChangeViewer(this, FViewer, Value);
}

void TScrTrackBarController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // A newly linked value may differ in limits as well as in position, so a link asks for both.
    // Notifications with neither flag are not passed to the bar.
    if (ns.Contains(vnLink))
        ns << vnRange << vnChange;
    if (FViewer && (ns.Contains(vnRange) || ns.Contains(vnChange)))
        FViewer->ValueChanged(ns);
}

void TScrTrackBarController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    // The bar may be destroyed before its controller; VNotify then finds null and does nothing.
    if (Operation == opRemove && AComponent && AComponent == FViewer)
        FViewer = nullptr;
}

// ---- Members ---------------------------------------------------------------------------

KV_CLASS_IMPL(TScrTrackBarIntegerController)
{
    return {};
}

TScrTrackBarIntegerController::TScrTrackBarIntegerController(TComponent* AOwner)
    : TScrTrackBarController(AOwner)
{
}

// Null detaches; a value of another type is ignored and the present link stays. The controllers
// below do the same with their own types.
void TScrTrackBarIntegerController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomInteger>(AValue))
        TScrTrackBarController::SetValue(AValue);
}

TScrVCustomInteger* TScrTrackBarIntegerController::IntegerValue() const
{
    return dynamic_cast<TScrVCustomInteger*>(Value());
}

int TScrTrackBarIntegerController::GetMin()
{
    auto* v = IntegerValue();
    return v ? v->GetMin() : 0;
}

int TScrTrackBarIntegerController::GetMax()
{
    auto* v = IntegerValue();
    return v ? v->GetMax() : 100;
}

int TScrTrackBarIntegerController::GetPosition()
{
    auto* v = IntegerValue();
    return v ? v->GetValue() : 10;
}

void TScrTrackBarIntegerController::SetPosition(int Position)
{
    if (auto* v = IntegerValue())
        v->SetValue(Position);
}

KV_CLASS_IMPL(TScrTrackBarDoubleController)
{
    return {};
}

TScrTrackBarDoubleController::TScrTrackBarDoubleController(TComponent* AOwner)
    : TScrTrackBarController(AOwner)
{
}

void TScrTrackBarDoubleController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomDouble>(AValue))
        TScrTrackBarController::SetValue(AValue);
}

TScrVCustomDouble* TScrTrackBarDoubleController::DoubleValue() const
{
    return dynamic_cast<TScrVCustomDouble*>(Value());
}

// Maps a value to a step from 0 to 100, rounded to the nearest. In a range of 0 to 3, the value 2
// gives 66.67 and so step 67.
int TScrTrackBarDoubleController::DtoI(double X)
{
    auto* v = DoubleValue();
    if (!v)
        return 10;
    const double min = v->GetMin(), span = v->GetMax() - min;
    // A value without a span sits at the start rather than dividing by zero.
    if (span == 0)
        return 0;
    return static_cast<int>(std::floor((X - min) * 100 / span + 0.5));
}

// The inverse of DtoI, exact only for values that fall on a step: in a range of 0 to 3, step 67
// gives 2.01. With equal limits each step gives the minimum.
double TScrTrackBarDoubleController::ItoD(int P)
{
    auto* v = DoubleValue();
    if (!v)
        return 0.1;
    const double min = v->GetMin();
    return min + P * 0.01 * (v->GetMax() - min);
}

int TScrTrackBarDoubleController::GetMin()
{
    return 0;
}

// The bar has a fixed 100 steps whatever the value's limits are; DtoI and ItoD do the scaling.
int TScrTrackBarDoubleController::GetMax()
{
    return 100;
}

int TScrTrackBarDoubleController::GetPosition()
{
    auto* v = DoubleValue();
    return v ? DtoI(v->GetValue()) : 10;
}

void TScrTrackBarDoubleController::SetPosition(int Position)
{
    if (auto* v = DoubleValue())
        v->SetValue(ItoD(Position));
}

KV_CLASS_IMPL(TScrTrackBarIndexController)
{
    return {};
}

TScrTrackBarIndexController::TScrTrackBarIndexController(TComponent* AOwner) : TScrTrackBarController(AOwner)
{
}

void TScrTrackBarIndexController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomIndex>(AValue))
        TScrTrackBarController::SetValue(AValue);
}

TScrVCustomIndex* TScrTrackBarIndexController::IndexValue() const
{
    return dynamic_cast<TScrVCustomIndex*>(Value());
}

int TScrTrackBarIndexController::GetMin()
{
    return 0;
}

// Positions are zero-based indexes, so five ranges give 0 to 4. Without a value the bar shows 3 on
// a range of 0 to 10.
int TScrTrackBarIndexController::GetMax()
{
    auto* v = IndexValue();
    return v ? v->GetRanges()->Count() - 1 : 10;
}

int TScrTrackBarIndexController::GetPosition()
{
    auto* v = IndexValue();
    return v ? v->GetIndex() : 3;
}

void TScrTrackBarIndexController::SetPosition(int Position)
{
    if (auto* v = IndexValue())
        v->SetIndex(Position);
}

KV_CLASS_IMPL(TScrTrackBarScreenModeController)
{
    return {};
}

TScrTrackBarScreenModeController::TScrTrackBarScreenModeController(TComponent* AOwner)
    : TScrTrackBarController(AOwner)
{
}

void TScrTrackBarScreenModeController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVScreenMode>(AValue))
        TScrTrackBarController::SetValue(AValue);
}

TScrVScreenMode* TScrTrackBarScreenModeController::ScreenModeValue() const
{
    return dynamic_cast<TScrVScreenMode*>(Value());
}

int TScrTrackBarScreenModeController::GetMin()
{
    return 0;
}

// The last mode's index, as with ranges; without a value the bar shows 3 on a range of 0 to 4.
int TScrTrackBarScreenModeController::GetMax()
{
    auto* v = ScreenModeValue();
    return v ? v->GetCount() - 1 : 4;
}

int TScrTrackBarScreenModeController::GetPosition()
{
    auto* v = ScreenModeValue();
    return v ? v->GetIndex() : 3;
}

void TScrTrackBarScreenModeController::SetPosition(int Position)
{
    if (auto* v = ScreenModeValue())
        v->SetIndex(Position);
}

KV_CLASS_IMPL(TScrTrackBarColorController)
{
    return {IntProp<TScrTrackBarColorController>(L"BitShift", &TScrTrackBarColorController::SetBitShift),
        StrProp<TScrTrackBarColorController>(L"ColorName", &TScrTrackBarColorController::SetColorName)};
}

TScrTrackBarColorController::TScrTrackBarColorController(TComponent* AOwner) : TScrTrackBarController(AOwner)
{
}

void TScrTrackBarColorController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVColor>(AValue))
        TScrTrackBarController::SetValue(AValue);
}

TScrVColor* TScrTrackBarColorController::ColorValue() const
{
    return dynamic_cast<TScrVColor*>(Value());
}

int TScrTrackBarColorController::GetMin()
{
    return 0;
}

int TScrTrackBarColorController::GetMax()
{
    return 255;
}

int TScrTrackBarColorController::GetPosition()
{
    auto* v = ColorValue();
    return v ? FChannel.Channel(v->GetValue()) : 80;
}

// Starts from the value's current colour and replaces one channel, so several controllers can
// share one colour value.
void TScrTrackBarColorController::SetPosition(int Position)
{
    if (auto* v = ColorValue())
        v->SetValue(FChannel.WithChannel(v->GetValue(), Position));
}

void TScrTrackBarColorController::SetBitShift(int Value)
{
    if (FChannel.BitShift == Value)
        return;
    FChannel.BitShift = Value;
    // The range is the same for each channel, so only the position has to be read again.
    VNotify(TValueNotifications{vnChange});
}

// The channel name tells apart the controllers that serve the same colour: a base title of "Sky"
// with the channel "Red" gives "Sky->Red".
String TScrTrackBarColorController::GetTitle()
{
    return TScrTrackBarController::GetTitle() + L"->" + FChannel.ColorName;
}

void TScrTrackBarColorController::Assign(TPersistent* Source)
{
    TScrTrackBarController::Assign(Source);
    if (auto* other = dynamic_cast<TScrTrackBarColorController*>(Source))
        FChannel = other->FChannel;
}

// Adds one controller per colour channel to List, all linked to the same value. Another type of
// value, or a null list, adds nothing.
void TScrTrackBarColorController::EnumControllersOfValue(TComponent* AOwner, TScrValue* AValue, TList* List)
{
    if (!dynamic_cast<TScrVColor*>(AValue) || !List)
        return;
    ForEachColorChannel([&](const TScrColorChannel& channel) {
        // The cast relies on CreateCopy making an object of this same class.
        auto* copy = static_cast<TScrTrackBarColorController*>(CreateCopy(AOwner));
        copy->SetValue(AValue);
        // Replaces whatever channel the copy started with, so the copies differ only in this
        // field.
        copy->FChannel = channel;
        List->Add(copy);
    });
}

namespace {
// Form resources name these classes.
const bool gRegistered = [] {
    RegisterClasses({TScrTrackBar::StaticClass(), TScrTrackBarIntegerController::StaticClass(),
        TScrTrackBarDoubleController::StaticClass(), TScrTrackBarIndexController::StaticClass(),
        TScrTrackBarScreenModeController::StaticClass(), TScrTrackBarColorController::StaticClass()});
    return true;
}();
} // namespace

/*
 * Binds a list box or combo box to a setting value through a controller that turns the value's
 * choices into rows and a chosen row back into a value. A notification reaching the controller's
 * VNotify goes through RefreshViewer to the control's ValueChanged, which asks the controller for
 * rows and index. In the other direction, ContentsChanged and SelectionChanged hand the control's
 * items or index to the controller. The control's FBusy flag keeps one direction from setting off
 * the other. The units controllers have no value and work on a magnitude controller instead.
 */
#include "saverlib/controls/ScrLists.h"

#include "framework/ScopeGuard.h"
#include "saverlib/controls/ScrEdit.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVColor.h"
#include "saverlib/values/ScrVDouble.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVScreenMode.h"
#include "saverlib/values/ScrVStrings.h"

namespace {
// The two list controls share every step of the binding; only their base differs.
template <class TList_>
void FillFromController(TList_* List, TScrListBoxController* Controller, TValueNotifications ns)
{
    // The rows come before the selection below, because the index refers to the rebuilt rows.
    if (ns.Contains(vnRange)) {
        TStrings* items = List->Items();
        items->BeginUpdate();
        // Ends the update when this block is left, even if GetRangeString throws, and before the
        // selection is set.
        TScopeGuard endUpdate([items] { items->EndUpdate(); });
        items->Clear();
        // Without a controller the list ends up empty, and the selection below becomes -1.
        const int count = Controller ? Controller->GetNumRanges() : 0;
        for (int i = 0; i < count; ++i)
            items->Add(Controller->GetRangeString(i));
    }
    // With vnRange alone the controller is not asked for an index, which is how the strings
    // controller refreshes its rows.
    if (ns.Contains(vnChange))
        List->SetItemIndex(Controller ? Controller->GetItemIndex() : -1);
}

// Lets null through so that a link can be cleared. A value of another type fails the cast, and the
// SetValue methods then ignore it and keep the value they had.
template <class V> bool Accepts(TScrValue* Value)
{
    return !Value || dynamic_cast<V*>(Value) != nullptr;
}

// A template because the integer, double and index values have range lists of their own types. A
// null list or an index outside 0 to Count - 1 gives an empty caption; with 3 ranges, index 3 is
// already outside.
template <class TRanges> String CaptionOf(TRanges* Ranges, int Index)
{
    if (!Ranges || Index < 0 || Index >= Ranges->Count())
        return String();
    return Ranges->Items(Index)->Caption();
}
} // namespace

// ---- TScrListBox -----------------------------------------------------------------------

KV_CLASS_IMPL(TScrListBox)
{
    return {RefProp<TScrListBox, TScrListBoxController>(L"Controller", &TScrListBox::SetController)};
}

TScrListBox::TScrListBox(TComponent* AOwner) : TNotifyListBox(AOwner)
{
}

// A true result from ScrAttachController leads to a full refresh: rows first, then the selection.
// With a null controller that refresh empties the list.
void TScrListBox::SetController(TScrListBoxController* Value)
{
    if (ScrAttachController(this, FController, Value))
        ValueChanged(TValueNotifications{vnRange, vnChange});
}

// Entry point for refreshes from the controller. It returns at once while the control is itself
// passing a change to the controller, so a notification caused by the user's own click does not
// rebuild the list under that click.
void TScrListBox::ValueChanged(TValueNotifications ns)
{
    if (FBusy || ComponentState().Contains(csDestroying))
        return;
    // Held while the rows are cleared and added again. Otherwise a ContentsChanged raised halfway
    // could store a partly built list in a strings value.
    TScrBusyGuard busy(FBusy);
    FillFromController(this, FController, ns);
}

// Passes edited rows to the controller. Nothing is passed during a refresh, without a controller
// or in the designer, so design-time edits of the rows do not reach the value.
void TScrListBox::ContentsChanged()
{
    TNotifyListBox::ContentsChanged();
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    TScrBusyGuard busy(FBusy);
    FController->SetContents(Items());
}

void TScrListBox::SelectionChanged()
{
    TNotifyListBox::SelectionChanged();
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    // Setting the index may change the value, which can notify this control again; the guard makes
    // ValueChanged ignore that.
    TScrBusyGuard busy(FBusy);
    FController->SetItemIndex(ItemIndex());
}

// After loading, a controller found among those this control owns is attached through
// SetController, so the rows and selection are filled as for a controller set in code.
void TScrListBox::Loaded()
{
    TNotifyListBox::Loaded();
    if (auto* c = ScrOwnedController1<TScrListBoxController>(this))
        SetController(c);
}

// Adds the controller to the children that streaming sees if this control owns it. A controller
// with another owner is left to that owner and is tied to the control through the Controller
// property.
void TScrListBox::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TNotifyListBox::GetChildren(Proc, Root);
    if (FController && FController->Owner() == this)
        Proc(FController);
}

// Handles the controller being removed. The pointer is cleared first, so nothing below can reach
// the departing controller, and the stale rows are dropped unless the control is itself being
// destroyed.
void TScrListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TNotifyListBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FController) {
        FController = nullptr;
        if (!ComponentState().Contains(csDestroying)) {
            TScrBusyGuard busy(FBusy);
            Items()->Clear();
        }
    }
}

// ---- TScrComboBox ----------------------------------------------------------------------

KV_CLASS_IMPL(TScrComboBox)
{
    return {RefProp<TScrComboBox, TScrListBoxController>(L"Controller", &TScrComboBox::SetController)};
}

TScrComboBox::TScrComboBox(TComponent* AOwner) : TNotifyComboBox(AOwner)
{
}

// Works as in TScrListBox. The code is repeated because the two controls have different base
// classes; a change to the binding in one is usually needed in the other.
void TScrComboBox::SetController(TScrListBoxController* Value)
{
    if (ScrAttachController(this, FController, Value))
        ValueChanged(TValueNotifications{vnRange, vnChange});
}

// Uses the same FBusy rule as the list box: a refresh arriving while the combo box reports its own
// change is dropped.
void TScrComboBox::ValueChanged(TValueNotifications ns)
{
    if (FBusy || ComponentState().Contains(csDestroying))
        return;
    TScrBusyGuard busy(FBusy);
    FillFromController(this, FController, ns);
}

void TScrComboBox::ContentsChanged()
{
    TNotifyComboBox::ContentsChanged();
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    TScrBusyGuard busy(FBusy);
    FController->SetContents(Items());
}

void TScrComboBox::SelectionChanged()
{
    TNotifyComboBox::SelectionChanged();
    if (FBusy || !FController || ComponentState().Contains(csDesigning))
        return;
    // Blocks the refresh that the value's change may send back while the user's choice is being
    // stored.
    TScrBusyGuard busy(FBusy);
    FController->SetItemIndex(ItemIndex());
}

void TScrComboBox::Loaded()
{
    TNotifyComboBox::Loaded();
    if (auto* c = ScrOwnedController1<TScrListBoxController>(this))
        SetController(c);
}

void TScrComboBox::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    TNotifyComboBox::GetChildren(Proc, Root);
    if (FController && FController->Owner() == this)
        Proc(FController);
}

// As in the list box, the pointer goes before the rows, so that clearing them cannot call the
// departing controller.
void TScrComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TNotifyComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FController) {
        FController = nullptr;
        if (!ComponentState().Contains(csDestroying)) {
            TScrBusyGuard busy(FBusy);
            Items()->Clear();
        }
    }
}

// ---- TScrListBoxController -------------------------------------------------------------

KV_CLASS_IMPL(TScrListBoxController)
{
    return {};
}

TScrListBoxController::TScrListBoxController(TComponent* AOwner) : TScrValueViewerControllerAncestor(AOwner)
{
}

bool TScrListBoxController::CanControlViewer(TComponent* AViewer)
{
    return dynamic_cast<TScrListBox*>(AViewer) || dynamic_cast<TScrComboBox*>(AViewer);
}

// Does nothing by default: rows made from ranges, colours or units cannot be edited back into a
// value. TScrListBoxStringsController overrides it.
void TScrListBoxController::SetContents(TStrings*)
{
}

// The default for controllers whose selection has no meaning for the value, such as the strings
// controller.
void TScrListBoxController::SetItemIndex(int)
{
}

// Attaching a list box first detaches a combo box. The cast picks the other overload, and its null
// argument fails the test there, so the two overloads do not call each other endlessly.
void TScrListBoxController::SetViewer(TScrListBox* Value)
{
    if (Value && FComboBox)
        SetViewer(static_cast<TScrComboBox*>(nullptr));
    ChangeViewer(this, FListBox, Value);
}

void TScrListBoxController::SetViewer(TScrComboBox* Value)
{
    if (Value && FListBox)
        SetViewer(static_cast<TScrListBox*>(nullptr));
    ChangeViewer(this, FComboBox, Value);
}

// Does nothing without a viewer. The list box is tried first, but the SetViewer overloads keep the
// two pointers from being set together.
void TScrListBoxController::RefreshViewer(TValueNotifications ns)
{
    if (FListBox)
        FListBox->ValueChanged(ns);
    else if (FComboBox)
        FComboBox->ValueChanged(ns);
}

void TScrListBoxController::VNotify(TValueNotifications ns)
{
    TScrValueViewerControllerAncestor::VNotify(ns);
    // A newly linked value may differ in both choices and current choice, so {vnLink} becomes
    // {vnLink, vnRange, vnChange}. ns is a copy, so the caller's set is unchanged.
    if (ns.Contains(vnLink))
        ns << vnRange << vnChange;
    if (ns.Contains(vnRange) || ns.Contains(vnChange))
        RefreshViewer(ns);
}

// Forgets a viewer that is being removed, so that RefreshViewer does not call a destroyed control.
void TScrListBoxController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrValueViewerControllerAncestor::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == FListBox)
        FListBox = nullptr;
    if (AComponent == FComboBox)
        FComboBox = nullptr;
}

// ---- Integer, real, choice, switch -----------------------------------------------------

KV_CLASS_IMPL(TScrListBoxIntegerController)
{
    return {};
}

TScrListBoxIntegerController::TScrListBoxIntegerController(TComponent* AOwner) : TScrListBoxController(AOwner)
{
}

void TScrListBoxIntegerController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomInteger>(AValue))
        TScrListBoxController::SetValue(AValue);
}

// Null when there is no value or it has another type, since dynamic_cast of null gives null. The
// methods below test for this and then act as an empty list.
TScrVCustomInteger* TScrListBoxIntegerController::IntegerValue() const
{
    return dynamic_cast<TScrVCustomInteger*>(Value());
}

int TScrListBoxIntegerController::GetNumRanges()
{
    auto* v = IntegerValue();
    return v ? v->GetRanges()->Count() : 0;
}

String TScrListBoxIntegerController::GetRangeString(int Index)
{
    auto* v = IntegerValue();
    return v ? CaptionOf(v->GetRanges(), Index) : String();
}

// Maps the current number to a row through the value's own ranges; without a value the answer is
// -1, no selection.
int TScrListBoxIntegerController::GetItemIndex()
{
    auto* v = IntegerValue();
    return v ? v->IndexFromInteger(v->GetValue()) : -1;
}

// An index of -1 or past the last range is ignored, so losing the selection leaves the number as
// it was.
void TScrListBoxIntegerController::SetItemIndex(int Index)
{
    auto* v = IntegerValue();
    if (v && Index >= 0 && Index < v->GetRanges()->Count())
        v->SetValue(v->IntegerFromIndex(Index));
}

KV_CLASS_IMPL(TScrListBoxDoubleController)
{
    return {};
}

TScrListBoxDoubleController::TScrListBoxDoubleController(TComponent* AOwner) : TScrListBoxController(AOwner)
{
}

// Keeps values of other types out, so that a linked value can be read through DoubleValue.
void TScrListBoxDoubleController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomDouble>(AValue))
        TScrListBoxController::SetValue(AValue);
}

TScrVCustomDouble* TScrListBoxDoubleController::DoubleValue() const
{
    return dynamic_cast<TScrVCustomDouble*>(Value());
}

int TScrListBoxDoubleController::GetNumRanges()
{
    auto* v = DoubleValue();
    return v ? v->GetRanges()->Count() : 0;
}

String TScrListBoxDoubleController::GetRangeString(int Index)
{
    auto* v = DoubleValue();
    return v ? CaptionOf(v->GetRanges(), Index) : String();
}

int TScrListBoxDoubleController::GetItemIndex()
{
    auto* v = DoubleValue();
    return v ? v->IndexFromDouble(v->GetValue()) : -1;
}

// The index is checked against the ranges before DoubleFromIndex is asked, so clearing the
// selection does not change the stored number.
void TScrListBoxDoubleController::SetItemIndex(int Index)
{
    auto* v = DoubleValue();
    if (v && Index >= 0 && Index < v->GetRanges()->Count())
        v->SetValue(v->DoubleFromIndex(Index));
}

KV_CLASS_IMPL(TScrListBoxIndexController)
{
    return {};
}

TScrListBoxIndexController::TScrListBoxIndexController(TComponent* AOwner) : TScrListBoxController(AOwner)
{
}

void TScrListBoxIndexController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVCustomIndex>(AValue))
        TScrListBoxController::SetValue(AValue);
}

TScrVCustomIndex* TScrListBoxIndexController::IndexValue() const
{
    return dynamic_cast<TScrVCustomIndex*>(Value());
}

int TScrListBoxIndexController::GetNumRanges()
{
    auto* v = IndexValue();
    return v ? v->GetRanges()->Count() : 0;
}

String TScrListBoxIndexController::GetRangeString(int Index)
{
    auto* v = IndexValue();
    return v ? CaptionOf(v->GetRanges(), Index) : String();
}

int TScrListBoxIndexController::GetItemIndex()
{
    auto* v = IndexValue();
    return v ? v->GetIndex() : -1;
}

// Unlike the integer and double controllers, this passes the index on unchecked by design of the
// value type: -1 must get through to record that nothing is chosen.
void TScrListBoxIndexController::SetItemIndex(int Index)
{
    if (auto* v = IndexValue())
        v->SetIndex(Index);
}

KV_CLASS_IMPL(TScrListBoxBooleanController)
{
    return {};
}

TScrListBoxBooleanController::TScrListBoxBooleanController(TComponent* AOwner) : TScrListBoxController(AOwner)
{
}

void TScrListBoxBooleanController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVBoolean>(AValue))
        TScrListBoxController::SetValue(AValue);
}

TScrVBoolean* TScrListBoxBooleanController::BooleanValue() const
{
    return dynamic_cast<TScrVBoolean*>(Value());
}

// Two rows when a switch value is linked, none otherwise. The row numbers are fixed: 0 is false
// and 1 is true, and the methods below rely on that.
int TScrListBoxBooleanController::GetNumRanges()
{
    return BooleanValue() ? 2 : 0;
}

String TScrListBoxBooleanController::GetRangeString(int Index)
{
    if (!BooleanValue())
        return String();
    return Index == 0 ? L"false" : Index == 1 ? L"true" : L"?";
}

int TScrListBoxBooleanController::GetItemIndex()
{
    auto* v = BooleanValue();
    return v ? (v->GetValue() ? 1 : 0) : -1;
}

void TScrListBoxBooleanController::SetItemIndex(int Index)
{
    // Without the test for -1, a lost selection would be stored as false, because -1 == 1 is
    // false.
    if (auto* v = BooleanValue(); v && Index != -1)
        v->SetValue(Index == 1);
}

// ---- Screen modes and text lists -------------------------------------------------------

KV_CLASS_IMPL(TScrListBoxScreenModeController)
{
    return {};
}

TScrListBoxScreenModeController::TScrListBoxScreenModeController(TComponent* AOwner)
    : TScrListBoxController(AOwner)
{
}

void TScrListBoxScreenModeController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVScreenMode>(AValue))
        TScrListBoxController::SetValue(AValue);
}

TScrVScreenMode* TScrListBoxScreenModeController::ScreenModeValue() const
{
    return dynamic_cast<TScrVScreenMode*>(Value());
}

// The rows come from the value's own mode count and texts rather than from a range list.
int TScrListBoxScreenModeController::GetNumRanges()
{
    auto* v = ScreenModeValue();
    return v ? v->GetCount() : 0;
}

String TScrListBoxScreenModeController::GetRangeString(int Index)
{
    auto* v = ScreenModeValue();
    return v ? v->StringFromIndex(Index) : String();
}

int TScrListBoxScreenModeController::GetItemIndex()
{
    auto* v = ScreenModeValue();
    return v ? v->GetIndex() : -1;
}

void TScrListBoxScreenModeController::SetItemIndex(int Index)
{
    // -1 is dropped here, so clearing the selection keeps the mode chosen before.
    if (auto* v = ScreenModeValue(); v && Index != -1)
        v->SetIndex(Index);
}

KV_CLASS_IMPL(TScrListBoxStringsController)
{
    return {};
}

TScrListBoxStringsController::TScrListBoxStringsController(TComponent* AOwner) : TScrListBoxController(AOwner)
{
}

void TScrListBoxStringsController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVStrings>(AValue))
        TScrListBoxController::SetValue(AValue);
}

TScrVStrings* TScrListBoxStringsController::StringsValue() const
{
    return dynamic_cast<TScrVStrings*>(Value());
}

// Reached from the control's ContentsChanged, which holds FBusy, so a notification sent by
// SetItems does not rebuild the rows being edited.
void TScrListBoxStringsController::SetContents(TStrings* Items)
{
    if (auto* v = StringsValue())
        v->SetItems(Items);
}

int TScrListBoxStringsController::GetNumRanges()
{
    auto* v = StringsValue();
    return v ? v->GetItems()->Count() : 0;
}

String TScrListBoxStringsController::GetRangeString(int Index)
{
    auto* v = StringsValue();
    if (!v || Index < 0 || Index >= v->GetItems()->Count())
        return String();
    return v->GetItems()->Get(Index);
}

// No row stands for the value as a whole. SetItemIndex is not overridden either, so clicking a row
// changes nothing in the value.
int TScrListBoxStringsController::GetItemIndex()
{
    return -1;
}

// Calls the base of TScrListBoxController directly, since that class's own VNotify would refresh
// the viewer as well and pass vnChange on. For a text list a changed value means changed rows, so
// vnChange is turned into vnRange.
void TScrListBoxStringsController::VNotify(TValueNotifications ns)
{
    // The items are rebuilt; no selection is made.
    TScrValueViewerControllerAncestor::VNotify(ns);
    if (ns.Contains(vnLink) || ns.Contains(vnChange) || ns.Contains(vnRange))
        RefreshViewer(TValueNotifications{vnRange});
}

// ---- Colours ---------------------------------------------------------------------------

KV_CLASS_IMPL(TScrListBoxColorController)
{
    return {};
}

TScrListBoxColorController::TScrListBoxColorController(TComponent* AOwner) : TScrListBoxController(AOwner)
{
}

void TScrListBoxColorController::SetValue(TScrValue* AValue)
{
    if (Accepts<TScrVColor>(AValue))
        TScrListBoxController::SetValue(AValue);
}

TScrVColor* TScrListBoxColorController::ColorValue() const
{
    return dynamic_cast<TScrVColor*>(Value());
}

// Appends an entry, and its position becomes its row number. The viewer is not refreshed, so a
// colour added after attaching shows up at the next vnRange.
void TScrListBoxColorController::AddColor(TColor Color, const String& Name)
{
    FColors.push_back(TEntry{Name, Color});
}

// The colour table exists without a value, but its rows are offered only when there is a colour to
// set.
int TScrListBoxColorController::GetNumRanges()
{
    return ColorValue() ? static_cast<int>(FColors.size()) : 0;
}

String TScrListBoxColorController::GetRangeString(int Index)
{
    if (!ColorValue() || Index < 0 || Index >= static_cast<int>(FColors.size()))
        return String();
    return FColors[static_cast<size_t>(Index)].Name;
}

int TScrListBoxColorController::GetItemIndex()
{
    auto* v = ColorValue();
    if (!v)
        return -1;
    const TColor color = v->GetValue();
    int found = -1;
    // Runs to the end without stopping at a match, so the last equal entry wins. In the VGA table
    // Gray is row 7 and DkGray row 16, both 128, 128, 128; choosing Gray stores that colour, and
    // the next refresh selects row 16. A colour not in the table gives -1.
    for (size_t i = 0; i < FColors.size(); ++i)
        if (FColors[i].Color == color)
            found = static_cast<int>(i);
    return found;
}

void TScrListBoxColorController::SetItemIndex(int Index)
{
    if (auto* v = ColorValue(); v && Index >= 0 && Index < static_cast<int>(FColors.size()))
        v->SetValue(FColors[static_cast<size_t>(Index)].Color);
}

// Adds the table's name to the inherited title, so the VGA controller's title ends in "->VGACols".
String TScrListBoxColorController::GetTitle()
{
    return TScrListBoxController::GetTitle() + L"->" + FListName;
}

KV_CLASS_IMPL(TScrListBoxRGBColorController)
{
    return {};
}

TScrListBoxRGBColorController::TScrListBoxRGBColorController(TComponent* AOwner)
    : TScrListBoxColorController(AOwner)
{
    // Set in the body because a constructor cannot initialize an inherited member in its
    // initializer list.
    FListName = L"VGACols";
    // The order is the row order. Silver and LtGray share one colour, as do Gray and DkGray, so
    // moving entries changes which name is selected for it.
    static const struct {
        const wchar_t* Name;
        int R, G, B;
    } kVga[] = {{L"Black", 0, 0, 0}, {L"Maroon", 128, 0, 0}, {L"Green", 0, 128, 0}, {L"Olive", 128, 128, 0},
        {L"Navy", 0, 0, 128}, {L"Purple", 128, 0, 128}, {L"Teal", 0, 128, 128}, {L"Gray", 128, 128, 128},
        {L"Silver", 192, 192, 192}, {L"Red", 255, 0, 0}, {L"Lime", 0, 255, 0}, {L"Yellow", 255, 255, 0},
        {L"Blue", 0, 0, 255}, {L"Fuchsia", 255, 0, 255}, {L"Aqua", 0, 255, 255}, {L"LtGray", 192, 192, 192},
        {L"DkGray", 128, 128, 128}, {L"White", 255, 255, 255}};
    // RGB puts red in the lowest byte: Maroon, 128, 0, 0, becomes 0x000080.
    for (const auto& c : kVga)
        AddColor(static_cast<TColor>(RGB(c.R, c.G, c.B)), c.Name);
}

// ---- Units -----------------------------------------------------------------------------

KV_CLASS_IMPL(TScrListBoxCustomUnitsController)
{
    return {RefProp<TScrListBoxCustomUnitsController, TScrEditIntegerMagnitudeController>(
        L"MagnitudeController", &TScrListBoxCustomUnitsController::SetMagnitudeController)};
}

TScrListBoxCustomUnitsController::TScrListBoxCustomUnitsController(TComponent* AOwner)
    : TScrListBoxController(AOwner)
{
}

// Unlinks the magnitude controller, so that it does not keep a pointer to this destroyed object.
TScrListBoxCustomUnitsController::~TScrListBoxCustomUnitsController()
{
    SetMagnitudeController(nullptr);
}

void TScrListBoxCustomUnitsController::SetValue(TScrValue*)
{
    // The units belong to the magnitude controller's value.
}

// Keeps the link the same on both sides. FMagnitude is changed before the other side is called, so
// a call back with the same pointer ends at the first test.
void TScrListBoxCustomUnitsController::SetMagnitudeController(TScrEditIntegerMagnitudeController* Value)
{
    if (Value == FMagnitude)
        return;
    TScrEditIntegerMagnitudeController* old = FMagnitude;
    FMagnitude = Value;
    if (old) {
        RemoveFreeNotification(old);
        // The old controller may already have been given another units list; that newer link must
        // not be cleared.
        if (old->UnitsController() == this)
            old->SetUnitsController(nullptr);
    }
    if (Value) {
        // Asks to be told when the magnitude controller is destroyed; Notification then clears the
        // pointer.
        Value->FreeNotification(this);
        Value->SetUnitsController(this);
    }
}

void TScrListBoxCustomUnitsController::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrListBoxController::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FMagnitude)
        FMagnitude = nullptr;
}

KV_CLASS_IMPL(TScrListBoxTwoUnitsController)
{
    return {StrProp<TScrListBoxTwoUnitsController>(L"Units1", &TScrListBoxTwoUnitsController::SetUnits1),
        StrProp<TScrListBoxTwoUnitsController>(L"Units10", &TScrListBoxTwoUnitsController::SetUnits10),
        IntProp<TScrListBoxTwoUnitsController>(
            L"Units10Value", &TScrListBoxTwoUnitsController::SetUnits10Value)};
}

TScrListBoxTwoUnitsController::TScrListBoxTwoUnitsController(TComponent* AOwner)
    : TScrListBoxCustomUnitsController(AOwner)
{
}

// Both units are offered even without a magnitude controller or a value.
int TScrListBoxTwoUnitsController::GetNumRanges()
{
    return 2;
}

String TScrListBoxTwoUnitsController::GetRangeString(int Index)
{
    return Index == 0 ? FUnits1 : Index == 1 ? FUnits10 : String();
}

// Reading the index can also choose it. While FIndex is -1 the unit is taken from the value: with
// Units10Value at 60, 59 gives row 0 and 60 gives row 1. Later calls return that choice, even if
// the value crosses the limit.
int TScrListBoxTwoUnitsController::GetItemIndex()
{
    TScrEditIntegerMagnitudeController* magnitude = MagnitudeController();
    if (FIndex == -1 && magnitude) {
        TScrVCustomInteger* value = magnitude->IntegerValue();
        // Without a value no unit is settled, so FIndex stays -1 and a later call tries again.
        if (!value)
            return FIndex;
        // Must be set before the notification below: the multiplier depends on it, and a nested
        // call then finds the choice made and does not notify again.
        FIndex = value->GetValue() >= FUnits10Value ? 1 : 0;
        // The edit shows the number in the unit now chosen.
        magnitude->VNotify(TValueNotifications{vnChange});
    }
    return FIndex;
}

void TScrListBoxTwoUnitsController::SetItemIndex(int Index)
{
    // Clearing the selection keeps the current unit, so the edit's number does not lose its
    // meaning.
    if (Index == -1)
        return;
    // Stored before ViewUnitsChanged, so that the magnitude controller gets the new unit's
    // multiplier when it asks.
    FIndex = Index;
    if (TScrEditIntegerMagnitudeController* magnitude = MagnitudeController())
        magnitude->ViewUnitsChanged();
}

// With the second unit and Units10Value at 60, a 2 in the edit stands for 120. Until a unit is
// chosen, FIndex is -1 and the multiplier is 1.
int TScrListBoxTwoUnitsController::GetValueMultiplier()
{
    return FIndex == 1 ? FUnits10Value : 1;
}

// Copies the unit names and the factor but not FIndex: the chosen unit stays with each controller.
// A source of another type goes to the inherited Assign alone.
void TScrListBoxTwoUnitsController::Assign(TPersistent* Source)
{
    TScrListBoxCustomUnitsController::Assign(Source);
    if (auto* other = dynamic_cast<TScrListBoxTwoUnitsController*>(Source)) {
        FUnits1 = other->FUnits1;
        FUnits10 = other->FUnits10;
        FUnits10Value = other->FUnits10Value;
    }
}

namespace {
// Form resources name these classes.
const bool gRegistered = [] {
    // Runs during static initialization, and gRegistered exists to trigger it. A new concrete
    // control or controller used in form resources must be added here; the abstract bases are left
    // out because they cannot be created.
    RegisterClasses(
        {TScrListBox::StaticClass(), TScrComboBox::StaticClass(), TScrListBoxIntegerController::StaticClass(),
            TScrListBoxDoubleController::StaticClass(), TScrListBoxBooleanController::StaticClass(),
            TScrListBoxStringsController::StaticClass(), TScrListBoxIndexController::StaticClass(),
            TScrListBoxScreenModeController::StaticClass(), TScrListBoxRGBColorController::StaticClass(),
            TScrListBoxTwoUnitsController::StaticClass(), TScrListBoxColorController::StaticClass()});
    return true;
}();
} // namespace

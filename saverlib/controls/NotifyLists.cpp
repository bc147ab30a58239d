/*
 * Turns the window messages that alter a list's items or selection into two notifications, the
 * same way for a list box and a combo box. Each control fills a TNotifyListState with its own
 * message numbers, and its WndProc hands every message to HandleListMessage. Item changes mark the
 * state dirty, and ContentsChanged cleans it when it reports.
 */
#include "saverlib/controls/NotifyLists.h"

#include <algorithm>

KV_CLASS_IMPL(TNotifyListBox)
{
    return {};
}

KV_CLASS_IMPL(TNotifyComboBox)
{
    return {};
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TNotifyListBox::StaticClass(), TNotifyComboBox::StaticClass()});
    return true;
}();

const UINT kListBoxContents[]
    = {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_ADDFILE, LB_DIR};
const UINT kComboBoxContents[] = {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_DIR};

// The shared message handling: Inherited runs the control's own handling. A change
// of the items is reported after the control has made it, so that whoever reads the
// items then sees the new ones.
template <class Control, class Inherited>
void HandleListMessage(Control& control, TNotifyListState& state, TMessage& Message, Inherited inherited)
{
    // Windows sends this notification for a selection the user makes, not for one set by message
    // from the program.
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == state.SelChange) {
        control.SelectionChanged();
        inherited();
        return;
    }
    // Adding three strings between redraw off and redraw on leaves the state dirty three times
    // over but gives one ContentsChanged, here. The flag is no counter: the first redraw on ends
    // the bracket.
    if (Message.Msg == WM_SETREDRAW) {
        state.SetRedrawOff(Message.WParam == 0);
        inherited();
        if (!state.RedrawOff() && state.Dirty())
            control.ContentsChanged();
        return;
    }
    if (state.IsContentsMessage(Message.Msg)) {
        state.MarkDirty();
        inherited();
        if (!state.RedrawOff())
            control.ContentsChanged();
        return;
    }
    inherited();
}
} // namespace

bool TNotifyListState::IsContentsMessage(UINT Msg) const
{
    return std::find(ContentsMessages, ContentsMessages + ContentsMessageCount, Msg)
        != ContentsMessages + ContentsMessageCount;
}

TNotifyListBox::TNotifyListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    FState.SelChange = LBN_SELCHANGE;
    FState.ContentsMessages = kListBoxContents;
    FState.ContentsMessageCount = static_cast<int>(std::size(kListBoxContents));
}

void TNotifyListBox::ContentsChanged()
{
    // An override has to call this method, otherwise the state stays dirty and the next redraw on
    // reports the same change again.
    FState.Clean();
    if (OnContentsChange)
        OnContentsChange(this);
}

void TNotifyListBox::SelectionChanged()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TNotifyListBox::WndProc(TMessage& Message)
{
    HandleListMessage(*this, FState, Message, [&] { TCustomListBox::WndProc(Message); });
}

TNotifyComboBox::TNotifyComboBox(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    FState.SelChange = CBN_SELCHANGE;
    FState.ContentsMessages = kComboBoxContents;
    FState.ContentsMessageCount = static_cast<int>(std::size(kComboBoxContents));
    // A drop-down list has no free text, so the choice is always one of the items.
    SetStyle(csDropDownList);
}

void TNotifyComboBox::ContentsChanged()
{
    FState.Clean();
    if (OnContentsChange)
        OnContentsChange(this);
}

void TNotifyComboBox::SelectionChanged()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TNotifyComboBox::WndProc(TMessage& Message)
{
    HandleListMessage(*this, FState, Message, [&] { TCustomComboBox::WndProc(Message); });
}

/*
 * Wraps the Windows track bar, up-down and tab controls. Settings live in fields, so they can be
 * made before a window exists: CreateParams turns some into style bits, InitializeWindow sends
 * others to the new window, and setters such as SetRange pass later changes on while there is a
 * handle. User actions arrive in WndProc as CN_ messages, which refresh the fields and raise
 * events. A page control and its sheets point at each other; InsertPage and RemovePage keep both
 * sides in step, and LayoutPages shows the active sheet alone.
 */
#include "framework/ComControls.h"

#include "framework/SysUtils.h"
#include "framework/TextFit.h"

#include <commctrl.h>

#include <algorithm>

// ---- TTrackBar ------------------------------------------------------------------------

namespace {
const TEnumInfo TrackBarOrientationInfo{{L"trHorizontal", L"trVertical"}};
}

KV_CLASS_IMPL(TTrackBar)
{
    return {IntProp<TTrackBar>(L"Min", &TTrackBar::SetMin), IntProp<TTrackBar>(L"Max", &TTrackBar::SetMax),
        IntProp<TTrackBar>(L"Position", &TTrackBar::SetPosition),
        IntProp<TTrackBar>(L"Frequency", &TTrackBar::SetFrequency),
        EnumProp<TTrackBar, TTrackBarOrientation>(
            L"Orientation", TrackBarOrientationInfo, &TTrackBar::SetOrientation),
        EventProp<TTrackBar>(L"OnChange", &TTrackBar::OnChange)};
}

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
}

void TTrackBar::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    EnsureCommonControls();
    Params.SubClassOf = TRACKBAR_CLASSW;
    // SetFrequency depends on TBS_AUTOTICKS: the control ignores a tick frequency without it.
    Params.Style |= TBS_AUTOTICKS | (FOrientation == trVertical ? TBS_VERT : TBS_HORZ);
}

void TTrackBar::InitializeWindow()
{
    SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, FMin);
    SendMessageW(Handle(), TBM_SETRANGEMAX, FALSE, FMax);
    SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(FFrequency), 0);
    // Sent after the range, because the control forces a position into the range it has at that
    // moment. WndProc reads back the value FPosition already holds, so creating the window raises
    // no OnChange.
    SendMessageW(Handle(), TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::SetMin(int Value)
{
    // A minimum above the maximum takes the maximum along: from 0..10, SetMin(20) gives 20..20,
    // and a following SetMax(50) gives 20..50.
    SetRange(Value, std::max(Value, FMax));
}

void TTrackBar::SetMax(int Value)
{
    SetRange(std::min(Value, FMin), Value);
}

// AMin must not exceed AMax, or std::clamp has no defined result; SetMin and SetMax see to that. A
// position moved by the new range raises no OnChange.
void TTrackBar::SetRange(int AMin, int AMax)
{
    FMin = AMin;
    FMax = AMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    if (HandleAllocated()) {
        SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, FMin);
        SendMessageW(Handle(), TBM_SETRANGEMAX, TRUE, FMax);
    }
}

int TTrackBar::Position()
{
    if (HandleAllocated())
        FPosition = static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
    return FPosition;
}

void TTrackBar::SetPosition(int Value)
{
    Value = std::clamp(Value, FMin, FMax);
    // FPosition is left alone here when there is a window. WndProc compares it with the control's
    // new position to decide whether to call Changed, so storing Value first would lose the
    // OnChange.
    if (HandleAllocated())
        SendMessageW(Handle(), TBM_SETPOS, TRUE, Value); // reaches WndProc as TBM_SETPOS
    else if (FPosition != Value) {
        FPosition = Value;
        Changed();
    }
}

void TTrackBar::SetFrequency(int Value)
{
    FFrequency = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(Value), 0);
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value)
{
    if (FOrientation != Value) {
        FOrientation = Value;
        // The direction is a window style that CreateParams sets, so the window is made anew.
        RecreateWnd();
    }
}

void TTrackBar::Changed()
{
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TTrackBar::WndProc(TMessage& Message)
{
    if (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL) {
        int pos = static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
        // One drag can send several scroll messages for the same position; comparing with the last
        // known one raises OnChange once for each new value.
        if (pos != FPosition) {
            FPosition = pos;
            Changed();
        }
        Message.Result = 0;
        return;
    }
    // The control must handle TBM_SETPOS first, or TBM_GETPOS below would still return the old
    // position.
    TWinControl::WndProc(Message);
    if (Message.Msg == TBM_SETPOS) {
        int pos = static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
        if (pos != FPosition) {
            FPosition = pos;
            Changed();
        }
    }
}

// ---- TCustomUpDown ------------------------------------------------------------------

KV_CLASS_IMPL(TCustomUpDown)
{
    return {RefProp<TCustomUpDown, TWinControl>(L"Associate", &TCustomUpDown::SetAssociate),
        IntProp<TCustomUpDown>(L"Min", &TCustomUpDown::SetMin),
        IntProp<TCustomUpDown>(L"Max", &TCustomUpDown::SetMax),
        IntProp<TCustomUpDown>(L"Position", &TCustomUpDown::SetPosition),
        IntProp<TCustomUpDown>(L"Increment", &TCustomUpDown::SetIncrement),
        BoolProp<TCustomUpDown>(L"Thousands", &TCustomUpDown::SetThousands),
        BoolProp<TCustomUpDown>(L"Wrap", &TCustomUpDown::SetWrap)};
}

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 17, 25);
}

void TCustomUpDown::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    EnsureCommonControls();
    Params.SubClassOf = UPDOWN_CLASSW;
    Params.Style |= UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT;
    if (!FThousands)
        Params.Style |= UDS_NOTHOUSANDS;
    if (FWrap)
        Params.Style |= UDS_WRAP;
}

void TCustomUpDown::InitializeWindow()
{
    // The buddy first, so that setting the position writes its text.
    if (FAssociate)
        SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
    // The range goes in before the position, which the control would otherwise fit into its
    // default range.
    SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
    SendMessageW(Handle(), UDM_SETPOS32, 0, FPosition);
    // A single entry starting at 0 seconds: the step stays the same however long the button is
    // held.
    UDACCEL accel{0, static_cast<UINT>(FIncrement)};
    SendMessageW(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

void TCustomUpDown::SetAssociate(TWinControl* Value)
{
    if (FAssociate == Value)
        return;
    if (FAssociate)
        FAssociate->RemoveFreeNotification(this);
    FAssociate = Value;
    if (Value) {
        // Notification can then clear FAssociate when Value is destroyed; InitializeWindow would
        // otherwise use a dangling pointer.
        Value->FreeNotification(this);
        // The edit shows the position from the start.
        if (!ComponentState().Contains(csLoading))
            Value->SetText(IntToStr(FPosition));
    }
    if (HandleAllocated())
        RecreateWnd(); // UDS_ALIGNRIGHT places us beside the buddy at creation
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAssociate)
        FAssociate = nullptr;
}

void TCustomUpDown::SetMin(int Value)
{
    FMin = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
}

void TCustomUpDown::SetMax(int Value)
{
    FMax = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
}

int TCustomUpDown::Position()
{
    if (HandleAllocated()) {
        BOOL err = FALSE;
        int p = static_cast<int>(SendMessageW(Handle(), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err)));
        // The control reports an error when it cannot read a valid number from the buddy's text,
        // for example while that is "abc". The last known position then stands.
        if (!err)
            FPosition = p;
    }
    return FPosition;
}

void TCustomUpDown::SetPosition(int Value)
{
    FPosition = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), UDM_SETPOS32, 0, Value);
}

void TCustomUpDown::SetIncrement(int Value)
{
    FIncrement = Value;
    if (HandleAllocated()) {
        UDACCEL accel{0, static_cast<UINT>(Value)};
        SendMessageW(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    }
}

void TCustomUpDown::WndProc(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
        if (hdr->code == UDN_DELTAPOS && OnClick) {
            auto* nm = reinterpret_cast<NMUPDOWN*>(Message.LParam);
            // UDN_DELTAPOS comes before the position changes, so a handler that asks for Position
            // still gets the old one. A delta of 5 gives btNext, one of -5 gives btPrev.
            OnClick(this, nm->iDelta > 0 ? btNext : btPrev);
        }
        // Zero lets the control go ahead with the proposed change.
        Message.Result = 0;
        return;
    }
    if (Message.Msg == CN_VSCROLL || Message.Msg == CN_HSCROLL) {
        // Called for its side effect: it copies the control's position into FPosition, from which
        // InitializeWindow restores it when the window is made again.
        Position();
        Message.Result = 0;
        return;
    }
    TWinControl::WndProc(Message);
}

// ---- TTabSheet, TPageControl ------------------------------------------------------

KV_CLASS_IMPL(TTabSheet)
{
    return {IntProp<TTabSheet>(L"ImageIndex", &TTabSheet::SetImageIndex),
        RefProp<TTabSheet, TPageControl>(L"PageControl", &TTabSheet::SetPageControl)};
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    FParentColor = true;
    // Hidden until LayoutPages finds it to be the active page.
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    Destroying();
    // Leaves the page control without a pointer to a freed sheet, and lets it choose another
    // active page if this was the one.
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value)
{
    SetParent(Value);
}

// Keeps the parent and the page control in step. The sheet leaves its old page control before the
// parent changes and joins the new one afterwards, so that its bounds are set inside the new
// parent. Setting the same page control again does not insert the sheet twice.
void TTabSheet::SetParent(TWinControl* AParent)
{
    if (FPageControl && FPageControl != AParent)
        FPageControl->RemovePage(this);
    TWinControl::SetParent(AParent);
    if (auto* pc = dynamic_cast<TPageControl*>(AParent); pc && pc != FPageControl)
        pc->InsertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!FPageControl)
        return -1;
    auto& v = FPageControl->FPages;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TTabSheet::SetText(const String& Value)
{
    TWinControl::SetText(Value);
    if (FPageControl)
        FPageControl->UpdateTabs();
}

KV_CLASS_IMPL(TPageControl)
{
    return {RefProp<TPageControl, TTabSheet>(L"ActivePage", &TPageControl::SetActivePage),
        EventProp<TPageControl>(L"OnChange", &TPageControl::OnChange)};
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl()
{
    Destroying();
    // A sheet destroyed after this point must not call RemovePage on a page control that is itself
    // being destroyed.
    for (TTabSheet* p : FPages)
        p->FPageControl = nullptr;
    FPages.clear();
}

void TPageControl::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    EnsureCommonControls();
    Params.SubClassOf = WC_TABCONTROLW;
    // Keeps the tab control from painting over its pages.
    Params.Style |= WS_CLIPCHILDREN;
}

void TPageControl::InitializeWindow()
{
    // Pages inserted before there was a window have no tabs yet, since UpdateTabs returns early
    // without a handle.
    UpdateTabs();
}

void TPageControl::InsertPage(TTabSheet* Page)
{
    FPages.push_back(Page);
    // Must come before SetActivePage, which ignores a page that belongs to another control.
    Page->FPageControl = this;
    UpdateTabs();
    if (!FActivePage)
        SetActivePage(Page);
    else
        LayoutPages();
}

void TPageControl::RemovePage(TTabSheet* Page)
{
    auto it = std::find(FPages.begin(), FPages.end(), Page);
    if (it == FPages.end())
        return;
    FPages.erase(it);
    Page->FPageControl = nullptr;
    if (FActivePage == Page) {
        FActivePage = nullptr;
        // The first remaining page takes over, without an OnChange. The tabs still show the old
        // list at this point; UpdateTabs below rebuilds them and selects again.
        if (!FPages.empty() && !ComponentState().Contains(csDestroying))
            SetActivePage(FPages.front());
    }
    if (!ComponentState().Contains(csDestroying))
        UpdateTabs();
}

void TPageControl::UpdateTabs()
{
    if (!HandleAllocated())
        return;
    HWND h = Handle();
    // Rebuilds the whole row so that tab i always stands for FPages[i], which WndProc relies on
    // when it turns the selected tab into a page. Deleting the tabs loses the selection, so it is
    // set again below.
    SendMessageW(h, TCM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < FPages.size(); ++i) {
        String text = FPages[i]->Text();
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(h, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    int active = ActivePageIndex();
    if (active >= 0)
        SendMessageW(h, TCM_SETCURSEL, static_cast<WPARAM>(active), 0);
    LayoutPages();
}

RECT TPageControl::DisplayRect()
{
    RECT r = ClientRect();
    // Without a window the tab row's size is only estimated: a control of 289 by 193 gives 4, 24,
    // 285, 189. InitializeWindow lays the pages out again with the real area.
    if (HandleAllocated())
        SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    else
        r = RECT{4, 24, Width() - 4, Height() - 4};
    return r;
}

void TPageControl::LayoutPages()
{
    RECT r = DisplayRect();
    for (TTabSheet* p : FPages) {
        // Hidden pages are sized too, so they already fit when they are shown.
        p->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        p->SetVisible(p == FActivePage);
    }
}

void TPageControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    LayoutPages();
}

void TPageControl::FitContentsToText()
{
    const RECT r = DisplayRect();
    int gw = 0, gh = 0;
    for (TTabSheet* p : FPages) {
        FitChildrenToText(p);
        // Finds the largest shortfall over all pages: with an area 281 wide and pages needing 300
        // and 320, gw ends as 39.
        gw = std::max<int>(gw, p->Width() - (r.right - r.left));
        gh = std::max<int>(gh, p->Height() - (r.bottom - r.top));
    }
    // FPages.size() - 1 is unsigned and would wrap round with no pages, hence the check for empty.
    if (HandleAllocated() && !FPages.empty()) {
        RECT last{};
        if (SendMessageW(Handle(), TCM_GETITEMRECT, FPages.size() - 1, reinterpret_cast<LPARAM>(&last)))
            gw = std::max<int>(gw, last.right + ScaleToPPI(4, CurrentPPI()) - ClientWidth());
    }
    // SetBounds lays out the pages after growing. Without growth that is done directly, because
    // fitting may have left the pages with differing sizes.
    if (gw > 0 || gh > 0)
        SetBounds(Left(), Top(), Width() + gw, Height() + gh);
    else
        LayoutPages();
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    LayoutPages();
}

int TPageControl::ActivePageIndex() const
{
    auto it = std::find(FPages.begin(), FPages.end(), FActivePage);
    return it == FPages.end() ? -1 : static_cast<int>(it - FPages.begin());
}

void TPageControl::SetActivePageIndex(int Index)
{
    if (Index >= 0 && Index < PageCount())
        SetActivePage(FPages[static_cast<size_t>(Index)]);
}

// Null hides every page, and a page of another control is ignored. OnChange is not raised here;
// WndProc and SelectNextPage raise it themselves after a user's choice.
void TPageControl::SetActivePage(TTabSheet* Page)
{
    if (Page && Page->FPageControl != this)
        return;
    FActivePage = Page;
    if (HandleAllocated() && Page)
        SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(ActivePageIndex()), 0);
    LayoutPages();
}

bool TPageControl::SelectNextPage(bool Forward)
{
    const int count = PageCount();
    if (count < 2)
        return false;
    const int at = ActivePageIndex();
    // Going back adds count - 1 instead of subtracting 1, so the remainder never gets a negative
    // operand: with three pages, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 0.
    // With no active page, it starts at the first or the last one.
    SetActivePageIndex(at < 0 ? (Forward ? 0 : count - 1) : (at + (Forward ? 1 : count - 1)) % count);
    if (OnChange)
        OnChange(this);
    return true;
}

void TPageControl::WndProc(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
        if (hdr->code == TCN_SELCHANGE) {
            // The control has already switched tabs when TCN_SELCHANGE arrives, so this reads the
            // new selection. If no tab is selected, the index is -1 and the active page stays.
            SetActivePageIndex(static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)));
            if (OnChange)
                OnChange(this);
        }
        Message.Result = 0;
        return;
    }
    TWinControl::WndProc(Message);
}

KV_CLASS_IMPL(TUpDown)
{
    return {};
}

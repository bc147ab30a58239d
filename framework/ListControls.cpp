/*
 * Keeps the items, selection and row height of list boxes and combo boxes across the loss and
 * re-creation of their windows. While a window exists it is the store of the items, and the calls
 * on them become messages to it; without one, a plain list and a remembered index stand in.
 * InitializeWindow moves the kept items into a new window and then restores height and selection,
 * and DestroyWnd copies items and selection back before the handle goes. Both controls share one
 * items class, told apart by a table of message numbers.
 */
#include "framework/ListControls.h"

#include "framework/SysUtils.h"
#include "framework/TextFit.h"

#include <algorithm>

// ---- list items -----------------------------------------------------------------------

KV_CLASS_IMPL(TControlItems)
{
    return {};
}

TControlItems::TControlItems(TWinControl* Control, const Messages& Msgs) : FControl(Control), FMsgs(Msgs)
{
}

// Decides where the items are right now: in the window if it has a handle, otherwise in FKept. The
// methods ask again at each call, since the window can come and go between two of them.
bool TControlItems::Live() const
{
    return FControl->HandleAllocated();
}

int TControlItems::Count() const
{
    if (!Live())
        return FKept.Count();
    return static_cast<int>(SendMessageW(FControl->Handle(), FMsgs.GetCount, 0, 0));
}

String TControlItems::Get(int Index) const
{
    if (!Live())
        return FKept.Get(Index);
    // The length comes first, then the text into a buffer with room for the closing zero: 5
    // characters get a buffer of 6, cut back to the 5 that the second message reports. A negative
    // length is the window's answer to a bad index.
    LRESULT n = SendMessageW(FControl->Handle(), FMsgs.GetTextLen, static_cast<WPARAM>(Index), 0);
    if (n < 0)
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    String s(static_cast<size_t>(n) + 1, L'\0');
    n = SendMessageW(
        FControl->Handle(), FMsgs.GetText, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
    return s;
}

void TControlItems::Put(int Index, const String& S)
{
    // The system's list windows have no message that replaces an item's text, so the base class
    // does it.
    TStrings::Put(Index, S);
}

void TControlItems::Insert(int Index, const String& S)
{
    if (!Live()) {
        FKept.Insert(Index, S);
        return;
    }
    // At the end of the list the Add message is used, because it lets a sorted window choose the
    // place; the Insert message puts the text exactly at Index even in a sorted one. With 3 items,
    // Index 3 adds and Index 1 inserts.
    LRESULT r = Index == Count()
        ? SendMessageW(FControl->Handle(), FMsgs.Add, 0, reinterpret_cast<LPARAM>(S.c_str()))
        : SendMessageW(FControl->Handle(), FMsgs.Insert, static_cast<WPARAM>(Index),
            reinterpret_cast<LPARAM>(S.c_str()));
    // Both failure answers are negative: -1 for a refused call and -2 for lack of space.
    if (r < 0)
        throw EOutOfResources(L"Cannot insert the item " + S);
}

void TControlItems::Delete(int Index)
{
    if (!Live()) {
        FKept.Delete(Index);
        return;
    }
    SendMessageW(FControl->Handle(), FMsgs.Delete, static_cast<WPARAM>(Index), 0);
}

void TControlItems::Clear()
{
    if (!Live()) {
        FKept.Clear();
        return;
    }
    SendMessageW(FControl->Handle(), FMsgs.Reset, 0, 0);
}

TObject* TControlItems::GetObject(int Index) const
{
    if (!Live())
        return FKept.GetObject(Index);
    // The pointer travels as the item's data, a number the window stores and never follows, so
    // neither deleting an item nor clearing the list frees the object.
    return reinterpret_cast<TObject*>(
        SendMessageW(FControl->Handle(), FMsgs.GetData, static_cast<WPARAM>(Index), 0));
}

void TControlItems::PutObject(int Index, TObject* AObject)
{
    if (!Live()) {
        FKept.PutObject(Index, AObject);
        return;
    }
    SendMessageW(
        FControl->Handle(), FMsgs.SetData, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
}

int TControlItems::IndexOf(const String& S) const
{
    if (!Live())
        return FKept.IndexOf(S);
    // Starting after item -1 searches the whole list from its first item. The message compares
    // complete texts and ignores case.
    LRESULT r = SendMessageW(
        FControl->Handle(), FMsgs.FindExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str()));
    return r < 0 ? -1 : static_cast<int>(r);
}

void TControlItems::SetUpdateState(bool Updating)
{
    if (Live())
        SendMessageW(FControl->Handle(), WM_SETREDRAW, !Updating, 0);
    // Changes made while redrawing was off left the old picture on the screen, so the whole window
    // is painted again.
    if (Live() && !Updating)
        InvalidateRect(FControl->Handle(), nullptr, TRUE);
}

void TControlItems::WindowCreated()
{
    for (int i = 0; i < FKept.Count(); ++i) {
        String s = FKept.Get(i);
        // A sorted window may put the item somewhere other than i, so the object is attached at
        // the position it answers. With "b" and "a" kept, "a" is added second but lands at 0.
        LRESULT at = SendMessageW(FControl->Handle(), FMsgs.Add, 0, reinterpret_cast<LPARAM>(s.c_str()));
        if (at >= 0)
            SendMessageW(FControl->Handle(), FMsgs.SetData, static_cast<WPARAM>(at),
                reinterpret_cast<LPARAM>(FKept.GetObject(i)));
    }
    FKept.Clear();
}

void TControlItems::WindowDestroying()
{
    // Count, Get and GetObject still ask the window here, so this must run before the handle is
    // gone.
    TStringList kept;
    for (int i = 0, n = Count(); i < n; ++i)
        kept.AddObject(Get(i), GetObject(i));
    // The objects are put again after Assign, so they survive whether or not Assign carries them
    // over.
    FKept.Assign(&kept);
    for (int i = 0; i < kept.Count(); ++i)
        FKept.PutObject(i, kept.GetObject(i));
}

// ---- TCustomListBox -----------------------------------------------------------------

namespace {
// The values are matched to the fields of Messages by position. Two swapped entries would still
// compile, as they are all plain numbers.
const TControlItems::Messages kListBoxMessages{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING,
    LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_GETITEMDATA, LB_SETITEMDATA,
    LB_FINDSTRINGEXACT};
const TControlItems::Messages kComboBoxMessages{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING,
    CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA, CB_SETITEMDATA,
    CB_FINDSTRINGEXACT};
} // namespace

KV_CLASS_IMPL(TCustomListBox)
{
    return {ObjectProp<TCustomListBox>(L"Items", &TCustomListBox::Items),
        IntProp<TCustomListBox>(L"ItemHeight", &TCustomListBox::SetItemHeight),
        IntProp<TCustomListBox>(L"ItemIndex", &TCustomListBox::SetItemIndex),
        BoolProp<TCustomListBox>(L"Sorted", &TCustomListBox::SetSorted)};
}

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TControlItems>(this, kListBoxMessages))
{
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    FColor = clWindow;
}

TCustomListBox::~TCustomListBox()
{
    DestroyHandle(); // while the items object still exists
}

void TCustomListBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.SubClassOf = L"LISTBOX";
    // LBS_HASSTRINGS makes the window keep the texts, which the items read back later. LBS_NOTIFY
    // brings the selection and double-click notices that WndProc handles, and LBS_NOINTEGRALHEIGHT
    // stops the system from trimming the height to whole rows.
    Params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | LBS_HASSTRINGS;
    if (FSorted)
        Params.Style |= LBS_SORT;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::InitializeWindow()
{
    // The items go in before the selection, which can only be set on an item that exists. An index
    // of -1 means no selection.
    FItems->WindowCreated();
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, WindowItemHeight());
    if (FItemIndex >= 0)
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TCustomListBox::DestroyWnd()
{
    if (HandleAllocated()) {
        // Index and items are both read from the window, so they are saved before the base class
        // destroys it.
        FItemIndex = ItemIndex();
        FItems->WindowDestroying();
    }
    TWinControl::DestroyWnd();
}

int TCustomListBox::ItemIndex()
{
    // The user can move the selection without FItemIndex being told, so the field counts only
    // while there is no window.
    if (!HandleAllocated())
        return FItemIndex;
    return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int Value)
{
    FItemIndex = Value;
    // Setting the selection by message sends no LBN_SELCHANGE, so OnSelect isn't called for it. A
    // value of -1 clears the selection.
    if (HandleAllocated())
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TCustomListBox::SetItemHeight(int Value)
{
    FItemHeight = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, WindowItemHeight());
}

int TCustomListBox::WindowItemHeight() const
{
    // MulDiv rounds to the nearest: a height of 13 at 144 DPI is 19.5 and becomes 20. If a line of
    // the font needs 24, the result is 24.
    return std::max(MulDiv(FItemHeight, CurrentPPI(), 96),
        static_cast<int>(MeasureText(Font(), L"Ag", DT_SINGLELINE, 0).cy));
}

void TCustomListBox::FontChanged()
{
    TWinControl::FontChanged();
    if (HandleAllocated())
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, WindowItemHeight());
}

void TCustomListBox::SetSorted(bool Value)
{
    if (FSorted != Value) {
        FSorted = Value;
        // The system heeds LBS_SORT only at creation. The items are sorted as they are added to
        // the new window; switching sorting off later leaves them in the sorted order.
        RecreateWnd();
    }
}

void TCustomListBox::WndProc(TMessage& Message)
{
    // The notification code is in the high word of WParam. These notices end here, handled or not,
    // and don't reach the base class.
    if (Message.Msg == CN_COMMAND) {
        if (HIWORD(Message.WParam) == LBN_SELCHANGE && OnSelect)
            OnSelect(this);
        if (HIWORD(Message.WParam) == LBN_DBLCLK)
            DblClick();
        return;
    }
    TWinControl::WndProc(Message);
}

// ---- TCustomComboBox -----------------------------------------------------------------

const TEnumInfo ComboBoxStyleInfo{{L"csDropDown", L"csSimple", L"csDropDownList"}};

KV_CLASS_IMPL(TCustomComboBox)
{
    return {ObjectProp<TCustomComboBox>(L"Items", &TCustomComboBox::Items),
        IntProp<TCustomComboBox>(L"ItemHeight", &TCustomComboBox::SetItemHeight),
        IntProp<TCustomComboBox>(L"ItemIndex", &TCustomComboBox::SetItemIndex),
        IntProp<TCustomComboBox>(L"DropDownCount", &TCustomComboBox::SetDropDownCount),
        EnumProp<TCustomComboBox, TComboBoxStyle>(L"Style", ComboBoxStyleInfo, &TCustomComboBox::SetStyle),
        EventProp<TCustomComboBox>(L"OnChange", &TCustomComboBox::OnChange)};
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TControlItems>(this, kComboBoxMessages))
{
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    FColor = clWindow;
}

TCustomComboBox::~TCustomComboBox()
{
    // After this body FItems is destroyed and virtual calls no longer reach this class's
    // DestroyWnd, so the window has to go now.
    DestroyHandle();
}

bool TCustomComboBox::TextFitSize(SIZE& Size)
{
    LONG widest = 0;
    // DT_NOPREFIX measures an "&" as the visible character it is in the list.
    for (int i = 0; i < FItems->Count(); ++i)
        widest = std::max(widest, MeasureText(Font(), FItems->Strings(i), DT_SINGLELINE | DT_NOPREFIX, 0).cx);
    if (widest == 0)
        return false;
    // The scroll bar's width is given for the system's DPI and is rescaled: 17 pixels at 96 become
    // 26 at 144.
    const int ppi = CurrentPPI();
    // The button is a scroll bar's width; the edit's frame and margins take the rest.
    const int button = MulDiv(GetSystemMetrics(SM_CXVSCROLL), ppi, SystemPPI());
    Size = SIZE{widest + button + ScaleToPPI(10, ppi), Height()};
    return true;
}

void TCustomComboBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.SubClassOf = L"COMBOBOX";
    Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    // Exactly one of these may be set, because they share bits: CBS_SIMPLE is 1, CBS_DROPDOWN 2
    // and CBS_DROPDOWNLIST 3. The height below then adds the list: 21 for the control, 8 rows of
    // 16 and 2 more make 151.
    Params.Style |= FStyle == csDropDownList ? CBS_DROPDOWNLIST
        : FStyle == csSimple                 ? CBS_SIMPLE
                                             : CBS_DROPDOWN;
    // The window's height includes the drop-down list.
    Params.Height = Height() + WindowItemHeight() * FDropDownCount + 2;
}

void TCustomComboBox::InitializeWindow()
{
    FItems->WindowCreated();
    // Index 0 sets the height of the list's rows; the selection field would be index -1 and keeps
    // its own.
    SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, WindowItemHeight());
    if (FItemIndex >= 0)
        SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TCustomComboBox::DestroyWnd()
{
    if (HandleAllocated()) {
        FItemIndex = ItemIndex();
        FItems->WindowDestroying();
    }
    TWinControl::DestroyWnd();
}

int TCustomComboBox::ItemIndex()
{
    if (!HandleAllocated())
        return FItemIndex;
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int Value)
{
    FItemIndex = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        // The kind of combo box is fixed when its window is made, so a new style needs a new
        // window.
        RecreateWnd();
    }
}

void TCustomComboBox::SetItemHeight(int Value)
{
    FItemHeight = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, WindowItemHeight());
}

int TCustomComboBox::WindowItemHeight() const
{
    return std::max(MulDiv(FItemHeight, CurrentPPI(), 96),
        static_cast<int>(MeasureText(Font(), L"Ag", DT_SINGLELINE, 0).cy));
}

void TCustomComboBox::FontChanged()
{
    TWinControl::FontChanged();
    if (HandleAllocated())
        SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, WindowItemHeight());
}

bool TCustomComboBox::DroppedDown()
{
    return HandleAllocated() && SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0);
}

void TCustomComboBox::WndProc(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND) {
        switch (HIWORD(Message.WParam)) {
            case CBN_SELCHANGE:
                // At this notice the edit field can still show the old text; ItemIndex already
                // gives the new choice. A choice calls OnSelect and then OnChange, while typing
                // calls OnChange alone.
                if (OnSelect)
                    OnSelect(this);
                if (OnChange)
                    OnChange(this);
                break;
            case CBN_EDITCHANGE:
                if (OnChange)
                    OnChange(this);
                break;
        }
        return;
    }
    TWinControl::WndProc(Message);
}

KV_CLASS_IMPL(TListBox)
{
    // An empty table is enough, as the property search goes on to the parent class.
    return {};
}

KV_CLASS_IMPL(TComboBox)
{
    return {};
}

/*
 * Ties control objects to real windows and keeps the two in step. Handle leads through
 * CreateHandle, CreateWnd, CreateParams and CreateWindowHandle, and the children's windows follow
 * their parent's. Messages enter at KvStdWndProc, which finds the object and calls its WndProc;
 * DefaultHandler ends the path by calling the procedure kept in FDefWndProc. While FHandle is
 * null, many setters only store values, which creation applies later. The order of FControls
 * decides tab order, alignment and painting.
 */
#include "framework/WinControl.h"

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/Subclass.h"
#include "framework/SysUtils.h"
#include "framework/TextFit.h"
#include "framework/WindowClass.h"

#include <commctrl.h>

#include <algorithm>

namespace {
// Only on subclassed system controls, whose window slots belong to their class: the
// control object, and the class's own procedure.
const wchar_t kControlProp[] = L"KvControl";
const wchar_t kControlProcProp[] = L"KvControlProc";
// Goes up by one for each child window made, so that WM_MEASUREITEM, which carries only an
// identifier, can be led back to its sender.
UINT_PTR gNextControlId = 1000;

// Looks at the class's procedure, not the window's current one, so subclassing a single window
// does not change the answer. The process is checked first because a procedure address means
// nothing in another process.
bool IsOwnClassWindow(HWND Wnd)
{
    DWORD process = 0;
    return GetWindowThreadProcessId(Wnd, &process) && process == GetCurrentProcessId()
        && GetClassLongPtrW(Wnd, GCLP_WNDPROC) == reinterpret_cast<ULONG_PTR>(&KvStdWndProc);
}
} // namespace

// ---- TWinControl --------------------------------------------------------------

KV_CLASS_IMPL(TWinControl)
{
    return {BoolProp<TWinControl>(L"TabStop", &TWinControl::SetTabStop),
        IntProp<TWinControl>(L"TabOrder", &TWinControl::SetTabOrder),
        IntProp<TWinControl>(L"ClientWidth", &TWinControl::SetClientWidth),
        IntProp<TWinControl>(L"ClientHeight", &TWinControl::SetClientHeight)};
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
    // A system control reports its own clicks (BN_CLICKED...), not through mouse messages.
    FControlStyle >> csClickEvents >> csDoubleClicks;
}

TWinControl::~TWinControl()
{
    Destroying();
    // The form must not keep pointing at a control that is going away. A form is its own root,
    // hence the test against this.
    if (auto* form = GetParentForm(this); form && form != this && form->FActiveControl == this)
        form->FActiveControl = nullptr;
    // Each delete shortens the list, so the last entry is fetched afresh every time instead of
    // holding an iterator.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        delete c; // removes itself from FControls
    }
    // Derived parts are already destroyed here, so virtual calls made on the way, such as
    // DestroyWnd, reach this class's versions and not an override.
    DestroyHandle();
}

// Gives null also for an own window before WM_NCCREATE has stored the object, and for a window
// after DetachWindow. KvStdWndProc depends on that to know there is no object to call.
TWinControl* TWinControl::FromHandle(HWND Wnd)
{
    if (!Wnd)
        return nullptr;
    if (IsOwnClassWindow(Wnd))
        return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    return static_cast<TWinControl*>(GetPropW(Wnd, kControlProp));
}

TWinControl* FindControl(HWND Wnd)
{
    return TWinControl::FromHandle(Wnd);
}

// Only the topmost parent is tested, so a chain that ends in something other than a form gives
// null, and a form without a parent gives itself.
TCustomForm* GetParentForm(TControl* Control)
{
    TControl* c = Control;
    while (c && c->Parent())
        c = c->Parent();
    return dynamic_cast<TCustomForm*>(c);
}

HWND TWinControl::Handle()
{
    // During destruction a missing window stays missing: merely asking for the handle must not
    // create one for an object being torn down.
    if (!FHandle && !ComponentState().Contains(csDestroying))
        CreateHandle();
    return FHandle;
}

void TWinControl::SetParentWindow(HWND Value)
{
    if (FParentWindow == Value)
        return;
    FParentWindow = Value;
    // With a Parent, CreateParams takes the parent's window and ignores this value, so there is
    // nothing to recreate.
    if (FHandle && !Parent())
        RecreateWnd();
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params.Caption = TControl::Text();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    Params.WndParent = Parent() ? Parent()->Handle() : FParentWindow;
    // A ClassName of TFoo gives KvTFoo. The first registration of a name stays, so a different
    // ClassStyle for a later object of the same class has no effect.
    Params.WinClassName = L"Kv" + ClassName();
    // Without this style the system sends two single clicks and no double-click messages.
    Params.ClassStyle = CS_DBLCLKS;
}

void TWinControl::CreateHandle()
{
    if (FHandle)
        return;
    // The own window comes first because the children need it as their parent. The loop below
    // walks a copy, so an insertion or reordering during creation does not disturb it.
    CreateWnd();
    // Children get their windows now, in insertion order (which is tab order).
    for (TControl* c : std::vector<TControl*>(FControls))
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->CreateHandle();
    WindowsCreated();
    // Does nothing when the window was created with a WS_VISIBLE that matches Visible(); it acts
    // when an override of CreateParams chose otherwise.
    UpdateShowing();
}

// With WS_POPUP as well, the system makes an owned top-level window, whose menu
// argument must be a real menu, not a child identifier.
static bool IsChildStyle(DWORD style)
{
    return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
}

void TWinControl::CreateWnd()
{
    TCreateParams p;
    CreateParams(p);
    // Checked here so that the error names the control, instead of leaving a bare system error
    // from CreateWindowEx.
    if (IsChildStyle(p.Style) && !p.WndParent)
        throw EComponentError(L"Control '" + Name() + L"' has no parent window");
    if (p.SubClassOf.empty())
        RegisterWindowClass({p.WinClassName, &KvStdWndProc, p.ClassStyle});
    // Zero is a valid request and -1 means none. With a frame of 8 pixels on each side, a wanted
    // client width of 300 gives a rectangle from -8 to 308, so the window is made 316 wide.
    if (FWantClientWidth >= 0 || FWantClientHeight >= 0) {
        RECT r{0, 0, FWantClientWidth >= 0 ? FWantClientWidth : 0,
            FWantClientHeight >= 0 ? FWantClientHeight : 0};
        AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
        if (FWantClientWidth >= 0)
            p.Width = r.right - r.left;
        if (FWantClientHeight >= 0)
            p.Height = r.bottom - r.top;
        // The request is used once; otherwise a window made again would go back to this old size.
        FWantClientWidth = FWantClientHeight = -1;
    }
    CreateWindowHandle(p);
    if (!FHandle)
        RaiseLastOSError(L"CreateWindowEx");
    // The system may have chosen another place or size than the one asked for, so the real
    // rectangle is read back. A child's position counts from its parent's client area, hence the
    // mapping from screen coordinates.
    RECT wr;
    GetWindowRect(FHandle, &wr);
    if (p.WndParent && IsChildStyle(p.Style))
        MapWindowPoints(HWND_DESKTOP, p.WndParent, reinterpret_cast<POINT*>(&wr), 2);
    // The base version is named because this class's SetBounds would call SetWindowPos on the
    // window just measured.
    TControl::SetBounds(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), FALSE);
    InitializeWindow();
}

void EnsureCommonControls()
{
    // The initialiser of a local static runs once, at the first call, even when two threads arrive
    // together.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc,
            ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

void TWinControl::CreateWindowHandle(const TCreateParams& p)
{
    HMENU id = IsChildStyle(p.Style) ? reinterpret_cast<HMENU>(gNextControlId++) : nullptr;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!p.SubClassOf.empty()) {
        // A system control: the manifest's version of the common controls draws it.
        EnsureCommonControls();
        HWND w = CreateWindowExW(p.ExStyle, p.SubClassOf.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y,
            p.Width, p.Height, p.WndParent, id, inst, nullptr);
        if (!w)
            return;
        // The link is made only after creation, so messages sent while a system control is being
        // created do not reach WndProc; for our own classes they do, from WM_NCCREATE on.
        FHandle = w;
        // Set before subclassing, so that the first message through KvStdWndProc already finds the
        // object.
        SetPropW(w, kControlProp, this);
        FDefWndProc = SubclassWindow(w, &KvStdWndProc, kControlProcProp);
        return;
    }
    // Set before the window is made because messages arrive while CreateWindowExW is still
    // running. This value also marks an own-class window for DetachWindow and for the painting in
    // WndProc.
    FDefWndProc = DefWindowProcW;
    // The window finds this object through the creation parameters (WM_NCCREATE).
    HWND w = CreateWindowExW(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
        p.Height, p.WndParent, id, inst, this);
    if (!w && FHandle) // creation failed after WM_NCCREATE attached us
        FHandle = nullptr;
}

void TWinControl::DetachWindow(HWND Wnd)
{
    if (FDefWndProc == DefWindowProcW)
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    else {
        // With the property gone, FromHandle finds no object even if our procedure has to stay in
        // the window's chain.
        RemovePropW(Wnd, kControlProp);
        UnsubclassWindow(Wnd, &KvStdWndProc, kControlProcProp);
    }
    FHandle = nullptr;
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    // The system would destroy child windows along with this one; going through the children first
    // lets each run its own DestroyWnd.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    if (!FHandle)
        return;
    // Keep the text for a window made again later.
    if (!FDestroyingHandle) {
        // DestroyWindow sends messages before it returns. A handler that calls DestroyWnd again
        // skips this block and only detaches the window.
        FDestroyingHandle = true;
        HWND w = FHandle;
        // WM_NCDESTROY arrives during this call, and KvStdWndProc then detaches the window, which
        // normally leaves FHandle null afterwards.
        DestroyWindow(w);
        FDestroyingHandle = false;
    }
    if (FHandle) // a window of another thread, or a failed destroy: forget it anyway
        DetachWindow(FHandle);
}

void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    // Read from the live window, where the user may have typed, and then put into the stored text
    // that CreateParams uses as the caption.
    String text = Text();
    DestroyHandle();
    TControl::SetText(text);
    CreateHandle();
}

void TWinControl::InsertControl(TControl* AControl)
{
    // Inserting the same control twice has no effect, so a child appears in the list once.
    if (std::find(FControls.begin(), FControls.end(), AControl) != FControls.end())
        return;
    FControls.push_back(AControl);
    // Must be set before the child's window is made, since CreateParams asks Parent() for the
    // window to sit in.
    AControl->FParent = this;
    AControl->ParentFontChanged();
    if (AControl->FParentColor)
        AControl->FColor = Color();
    if (auto* w = dynamic_cast<TWinControl*>(AControl);
        w && FHandle && !ComponentState().Contains(csDestroying))
        w->CreateHandle();
    if (AControl->Align() != alNone)
        Realign();
    // The last argument tells the two uses apart: TRUE for a control added, FALSE for one removed.
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

void TWinControl::RemoveControl(TControl* AControl)
{
    auto it = std::find(FControls.begin(), FControls.end(), AControl);
    if (it == FControls.end())
        return;
    if (auto* form = GetParentForm(this))
        if (auto* w = dynamic_cast<TWinControl*>(AControl); w && form->ActiveControl() == w)
            form->FActiveControl = nullptr;
    // Done while FParent is still set. A control without a window has only its area on the parent
    // to repaint, and needs the parent to find it.
    if (auto* w = dynamic_cast<TWinControl*>(AControl))
        w->DestroyHandle();
    else
        AControl->Invalidate();
    // Searched again because destroying the window sends messages, and a handler that changed the
    // list would have made the first iterator invalid.
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    AControl->FParent = nullptr;
    if (!ComponentState().Contains(csDestroying))
        Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
}

void TWinControl::SetTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    // The system's dialog navigation reads the style from the window, so a live window has to be
    // changed too.
    if (FHandle) {
        LONG_PTR s = GetWindowLongPtrW(FHandle, GWL_STYLE);
        SetWindowLongPtrW(
            FHandle, GWL_STYLE, Value ? (s | WS_TABSTOP) : (s & ~static_cast<LONG_PTR>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED);
}

// Counts only windowed siblings: in a list of label, edit, label, button, the edit is 0 and the
// button is 1. Without a parent the answer is -1.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    int i = 0;
    for (TControl* c : Parent()->FControls) {
        if (c == this)
            return i;
        if (dynamic_cast<TWinControl*>(c))
            ++i;
    }
    return -1;
}

void TWinControl::SetTabOrder(int Value)
{
    // Tab order follows the order of the parent's list; move ourselves there.
    if (!Parent() || Value < 0)
        return;
    auto& v = Parent()->FControls;
    // Taken out first, so that Value is the place in the finished order. Moving A to 1 in A, B, C
    // leaves B, C; the loop stops at C and the result is B, A, C. A Value past the end puts the
    // control last.
    v.erase(std::find(v.begin(), v.end(), this));
    int wins = 0;
    auto it = v.begin();
    for (; it != v.end(); ++it)
        if (dynamic_cast<TWinControl*>(*it) && wins++ == Value)
            break;
    v.insert(it, this);
    if (FHandle) {
        // Z order is tab order for the dialog navigation of the system.
        HWND after = HWND_TOP;
        // Finds the nearest earlier sibling that has a window, to be placed behind it; with none,
        // HWND_TOP puts this control first.
        for (TControl* c : v) {
            if (c == this)
                break;
            if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FHandle)
                after = w->FHandle;
        }
        SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// One hidden or disabled ancestor is enough to refuse. It judges by the properties alone, so it
// also works before a window exists.
bool TWinControl::CanFocus() const
{
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused()
{
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus()
{
    // Creating the form's window first also creates those of its children in list order, instead
    // of starting from this one control.
    if (auto* form = GetParentForm(this); form && form != this && !form->HandleAllocated())
        form->HandleNeeded();
    ::SetFocus(Handle());
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    bool resized = AWidth != Width() || AHeight != Height();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FHandle)
        SetWindowPos(FHandle, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    else if (resized)
        Realign();
}

int TWinControl::ClientWidth() const
{
    if (FHandle) {
        RECT r;
        GetClientRect(FHandle, &r);
        return r.right;
    }
    return Width();
}

int TWinControl::ClientHeight() const
{
    if (FHandle) {
        RECT r;
        GetClientRect(FHandle, &r);
        return r.bottom;
    }
    return Height();
}

void TWinControl::SetClientWidth(int Value)
{
    if (!FHandle) {
        // The frame is known only with the window's styles: settled in CreateWnd.
        FWantClientWidth = Value;
        // Until the window exists ClientWidth returns Width, so storing the value as the outer
        // width keeps the two consistent.
        SetWidth(Value);
        return;
    }
    // Width less ClientWidth is the frame: a control 316 wide with a client width of 300, asked
    // for 400, becomes 416 wide.
    SetWidth(Width() - ClientWidth() + Value);
}

void TWinControl::SetClientHeight(int Value)
{
    if (!FHandle) {
        FWantClientHeight = Value;
        SetHeight(Value);
        return;
    }
    SetHeight(Height() - ClientHeight() + Value);
}

// Only the topmost control asks its window; below it, Visible at each level decides.
bool TWinControl::Showing() const
{
    if (!Visible())
        return false;
    if (Parent())
        return Parent()->Showing();
    return FHandle && IsWindowVisible(FHandle);
}

void TWinControl::VisibleChanging()
{
    UpdateShowing();
}

void TWinControl::UpdateShowing()
{
    if (!FHandle)
        return;
    // Reads the window's own style bit because IsWindowVisible is also false under a hidden
    // parent, which would look like a difference here.
    bool visible = (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible != Visible()) {
        ShowWindow(FHandle, Visible() ? SW_SHOWNA : SW_HIDE);
        Perform(CM_SHOWINGCHANGED);
    }
}

void TWinControl::SetVisible(bool Value)
{
    TControl::SetVisible(Value);
}

void TWinControl::SetEnabled(bool Value)
{
    TControl::SetEnabled(Value);
    if (FHandle)
        EnableWindow(FHandle, Value);
}

String TWinControl::Text() const
{
    if (!FHandle)
        return TControl::Text();
    int n = GetWindowTextLengthW(FHandle);
    // The extra character is for the terminating null, which GetWindowTextW counts in its limit.
    // The reported length can exceed the real one, so the second count sets the final size.
    String s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(FHandle, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void TWinControl::SetText(const String& Value)
{
    if (FHandle) {
        // Setting an equal text again would make an edit control report a change and lose its
        // caret position.
        if (Text() == Value)
            return;
        SetWindowTextW(FHandle, Value.c_str());
    }
    TControl::SetText(Value);
    // A new text that no longer fits: the form makes room for it again.
    SIZE need;
    if (FHandle && !ComponentState().Contains(csLoading) && TextFitSize(need)
        && (need.cx > Width() || need.cy > Height()))
        if (TCustomForm* form = GetParentForm(this); form && form != this)
            form->RefitText();
}

void TWinControl::SetColor(TColor Value)
{
    TControl::SetColor(Value);
    for (TControl* c : FControls)
        if (c->FParentColor) {
            c->FColor = Value;
            c->Invalidate();
        }
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    if (FHandle)
        SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
    for (TControl* c : FControls)
        c->ParentFontChanged();
}

void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::ScaleBy(int M, int D)
{
    TControl::ScaleBy(M, D);
    for (TControl* c : std::vector<TControl*>(FControls))
        c->ScaleBy(M, D);
}

void TWinControl::FitContentsToText()
{
    FitChildrenToText(this);
}

void TWinControl::Realign()
{
    // Moving a child can lead back here; a nested layout would start from the full area while this
    // one is half done.
    if (FAligning)
        return;
    FAligning = true;
    RECT r = ClientRect();
    // r is the area still free, and each placed child cuts its strip off. In 400 by 300, a top of
    // 30, a bottom of 20 and a left of 100 leave alClient 300 by 250 at 100, 30.
    auto place = [&](TAlign which) {
        for (TControl* c : FControls) {
            if (c->Align() != which || !c->Visible())
                continue;
            switch (which) {
                case alTop:
                    c->SetBounds(r.left, r.top, r.right - r.left, c->Height());
                    // Read again after SetBounds, so that the strip matches the height the child
                    // really has.
                    r.top += c->Height();
                    break;
                case alBottom:
                    c->SetBounds(r.left, r.bottom - c->Height(), r.right - r.left, c->Height());
                    r.bottom -= c->Height();
                    break;
                case alLeft:
                    c->SetBounds(r.left, r.top, c->Width(), r.bottom - r.top);
                    r.left += c->Width();
                    break;
                case alRight:
                    c->SetBounds(r.right - c->Width(), r.top, c->Width(), r.bottom - r.top);
                    r.right -= c->Width();
                    break;
                case alClient:
                    // The other children may have used more than there was, which would make these
                    // sizes negative. Several alClient children get the same rectangle.
                    c->SetBounds(r.left, r.top, std::max<int>(r.right - r.left, 0),
                        std::max<int>(r.bottom - r.top, 0));
                    break;
                default:
                    break;
            }
        }
    };
    // The order matters: top and bottom take the full width, left and right share the height
    // between them, and alClient gets the rest.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
        place(a);
    FAligning = false;
}

HBRUSH TWinControl::BackgroundBrush()
{
    // Kept until the colour changes. The control still owns the brush it hands out, so callers
    // must not delete it.
    if (!FBrush.Get() || FBrushColor != Color()) {
        FBrush.Reset(CreateSolidBrush(ColorToRGB(Color())));
        FBrushColor = Color();
    }
    return FBrush.Get();
}

void TWinControl::PaintControls(HDC DC)
{
    for (TControl* c : FControls) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        int saved = SaveDC(DC);
        // Clipped before the origin moves, since these are the parent's coordinates: for a child
        // at 10, 20, the same rectangle after the move would start at 20, 40.
        IntersectClipRect(DC, g->Left(), g->Top(), g->Left() + g->Width(), g->Top() + g->Height());
        POINT old;
        OffsetViewportOrgEx(DC, g->Left(), g->Top(), &old);
        TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
        g->WndProc(m);
        // Undoes the clipping, the origin and whatever the child selected into the DC, so the next
        // child starts clean.
        RestoreDC(DC, saved);
    }
}

bool TWinControl::ReflectNotification(TMessage& Message)
{
    HWND from = nullptr;
    switch (Message.Msg) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
            // Zero for a WM_COMMAND from a menu or an accelerator; no control is found then and
            // the message is handled as this window's own.
            from = reinterpret_cast<HWND>(Message.LParam);
            break;
        case WM_NOTIFY:
            from = reinterpret_cast<NMHDR*>(Message.LParam)->hwndFrom;
            break;
        case WM_DRAWITEM:
            from = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam)->hwndItem;
            break;
        case WM_DELETEITEM:
            from = reinterpret_cast<DELETEITEMSTRUCT*>(Message.LParam)->hwndItem;
            break;
        case WM_COMPAREITEM:
            from = reinterpret_cast<COMPAREITEMSTRUCT*>(Message.LParam)->hwndItem;
            break;
        case WM_MEASUREITEM:
            if (FHandle)
                from = GetDlgItem(
                    FHandle, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam)->CtlID));
            break;
        default:
            return false;
    }
    TWinControl* c = FromHandle(from);
    if (!c || c == this)
        return false;
    // The sender's result becomes the answer to the original message, which counts as handled even
    // if the control did nothing with it.
    Message.Result = c->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

void TWinControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_SETFOCUS:
            if (auto* form = GetParentForm(this); form && form != this)
                form->FocusChanged(this);
            break;
        case WM_ERASEBKGND:
            // System controls paint and erase themselves; only windows of our own classes are
            // filled here.
            if (FDefWndProc == DefWindowProcW) {
                RECT r;
                GetClientRect(FHandle, &r);
                FillRect(reinterpret_cast<HDC>(Message.WParam), &r, BackgroundBrush());
                Message.Result = 1;
                return;
            }
            break;
        case WM_PAINT:
            if (FDefWndProc == DefWindowProcW) {
                PAINTSTRUCT ps;
                // A DC in WParam belongs to the caller and needs no BeginPaint. Otherwise
                // BeginPaint and EndPaint must pair up, and they also clear the update region,
                // without which WM_PAINT would keep coming.
                HDC dc = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : BeginPaint(FHandle, &ps);
                PaintControls(dc);
                if (!Message.WParam)
                    EndPaint(FHandle, &ps);
                return;
            }
            break;
        case WM_SETCURSOR:
            // A parent also gets this message for its child windows, so WParam must name this
            // window. Outside the client area the system keeps its own cursors, such as those for
            // sizing.
            if (LOWORD(Message.LParam) == HTCLIENT && Cursor() != crDefault
                && reinterpret_cast<HWND>(Message.WParam) == FHandle) {
                ::SetCursor(CursorHandle(Cursor()));
                Message.Result = 1;
                return;
            }
            break;
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam);
            RECT r;
            GetWindowRect(FHandle, &r);
            HWND parent = GetParent(FHandle);
            // For a window that is not a child GetParent returns the owner, and its position stays
            // in screen coordinates.
            if (parent && (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD))
                MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
            // Compared before SetBounds below overwrites the stored size.
            bool resized = (r.right - r.left) != Width() || (r.bottom - r.top) != Height();
            (void)wp;
            TControl::SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (resized)
                Realign();
            break;
        }
        case CN_CTLCOLORSTATIC:
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORLISTBOX:
        case CN_CTLCOLORBTN:
            if (UsesOwnColors()) {
                HDC dc = reinterpret_cast<HDC>(Message.WParam);
                SetTextColor(dc, ColorToRGB(Font()->Color()));
                SetBkColor(dc, ColorToRGB(Color()));
                Message.Result = reinterpret_cast<LRESULT>(BackgroundBrush());
                return;
            }
            break;
        default:
            if (ReflectNotification(Message))
                return;
    }
    TControl::WndProc(Message);
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    // A control without a window can still be sent messages through Perform; unhandled ones end
    // here with zero.
    if (!FHandle) {
        Message.Result = 0;
        return;
    }
    // Reflected system messages lie below 0x400 before CN_BASE is added, so 0x3FF closes the
    // range.
    if (Message.Msg >= CM_BASE && Message.Msg <= CN_BASE + 0x3FF) {
        // Our own messages and unhandled reflections mean nothing to the system.
        Message.Result = 0;
        return;
    }
    Message.Result = CallWindowProcW(
        FDefWndProc ? FDefWndProc : DefWindowProcW, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

LRESULT CALLBACK KvStdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE && IsOwnClassWindow(Wnd)) {
        auto* created = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        if (created) {
            // From here on FromHandle finds the object, so WM_NCCREATE itself already reaches its
            // WndProc.
            created->FHandle = Wnd;
            SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        }
    }
    TWinControl* c = TWinControl::FromHandle(Wnd);
    // Detached from its control, a subclassed system control whose procedure someone
    // replaced since still calls ours: its own procedure gets the messages.
    if (!c)
        return CallKeptProc(Wnd, Msg, WParam, LParam, kControlProcProp);
    TMessage m{Msg, WParam, LParam, 0};
    // An exception must not travel through the system code that called this procedure.
    try {
        c->WndProc(m);
    } catch (...) {
        Application->HandleCurrentException();
    }
    // Comes after WndProc so the object still sees the message, and also covers a window the
    // system destroyed with its parent.
    if (Msg == WM_NCDESTROY) {
        // The object may be gone already if it deleted itself; the window tells.
        if (TWinControl* still = TWinControl::FromHandle(Wnd))
            still->DetachWindow(Wnd);
        // Kept while ours stayed in the chain; the window's last message has passed.
        RemovePropW(Wnd, kControlProcProp);
    }
    // The result is in a local variable, so it can be returned even if the object deleted itself
    // meanwhile.
    return m.Result;
}

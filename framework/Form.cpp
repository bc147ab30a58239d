#include "framework/Form.h"

#include "framework/Application.h"
#include "framework/ComControls.h"
#include "framework/Dpi.h"
#include "framework/FormReader.h"
#include "framework/ScopeGuard.h"
#include "framework/StdControls.h"
#include "framework/SysUtils.h"
#include "framework/TextFit.h"

#include <algorithm>

// Windows 10 1703 and later; the headers offer it only for that target.
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

const TEnumInfo FormBorderStyleInfo{
    {L"bsNone", L"bsSingle", L"bsSizeable", L"bsDialog", L"bsToolWindow", L"bsSizeToolWin"}};
const TEnumInfo PositionInfo{
    {L"poDesigned", L"poDefault", L"poDefaultPosOnly", L"poDefaultSizeOnly", L"poScreenCenter"}};

bool InitInheritedComponent(TComponent* Root, TClass cls)
{
    for (TClass c = cls; c; c = c->Parent) {
        if (c == TForm::StaticClass() || c == TCustomForm::StaticClass() || c == TDataModule::StaticClass())
            break;
        String text;
        if (FindFormResource(c->Name, text)) {
            ReadComponentText(Root, c, text, c->Name);
            return true;
        }
    }
    return false;
}

namespace {
void RecordDesigns(TWinControl* Parent, TComponent* Root)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        // Controls that other controls make for themselves are theirs to place.
        if (c->Owner() == Root)
            c->RecordDesign();
        if (auto* w = dynamic_cast<TWinControl*>(c))
            RecordDesigns(w, Root);
    }
}

void RealignAll(TWinControl* Parent)
{
    Parent->Realign();
    for (int i = 0; i < Parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i)))
            RealignAll(w);
}
} // namespace

// ---- TCustomForm ---------------------------------------------------------------

KV_CLASS_IMPL(TCustomForm)
{
    return {EnumProp<TCustomForm, TFormBorderStyle>(
                L"BorderStyle", FormBorderStyleInfo, &TCustomForm::SetBorderStyle),
        EnumProp<TCustomForm, TPosition>(L"Position", PositionInfo, &TCustomForm::SetPosition),
        RefProp<TCustomForm, TWinControl>(L"ActiveControl", &TCustomForm::SetActiveControl),
        EventProp<TCustomForm>(L"OnShow", &TCustomForm::OnShow),
        EventProp<TCustomForm>(L"OnHide", &TCustomForm::OnHide)};
}

TCustomForm::TCustomForm(TComponent* AOwner, int) : TWinControl(AOwner)
{
    TControl::SetVisible(false);
    SetParentFont(false);
    RegisterModule(this);
}

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomForm(AOwner, 0)
{
    TClass cls = NewClass() ? NewClass() : StaticClass();
    // A plain TForm is designed by nobody and needs no resource.
    const bool plain = cls == TForm::StaticClass() || cls == TCustomForm::StaticClass();
    // A failure here runs the destructor (the delegated constructor has finished), which
    // unregisters the module.
    if (!plain && !InitInheritedComponent(this, cls))
        throw EResNotFound(L"Resource " + cls->ClassName() + L" not found");
    if (!plain) {
        // Designed in pixels at 96 DPI.
        RecordDesign();
        RecordDesigns(this, this);
        FDesignClientWidth = FWantClientWidth;
        FDesignClientHeight = FWantClientHeight;
    }
    LayOut(SystemPPI());
}

TCustomForm::~TCustomForm()
{
    UnregisterModule(this);
    if (FCanvas)
        FCanvas->FreeBorrowed();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    RecreateWnd();
}

TCanvas* TCustomForm::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TControlCanvas>(this);
    HandleNeeded();
    FCanvas->Acquire();
    return FCanvas.get();
}

void TCustomForm::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.Style &= ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    Params.Style |= WS_CLIPCHILDREN;
    const bool child = ParentWindow() != nullptr;
    if (child) {
        Params.Style |= WS_CHILD;
        Params.WndParent = ParentWindow();
    } else
        Params.WndParent = Application->Handle();
    switch (FBorderStyle) {
        case bsNone:
            if (!child)
                Params.Style |= WS_POPUP;
            break;
        case bsSingle:
            Params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        case bsSizeable:
            Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        case bsDialog:
            Params.Style |= WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
            Params.ExStyle |= WS_EX_DLGMODALFRAME;
            break;
        case bsToolWindow:
            Params.Style |= WS_CAPTION | WS_SYSMENU;
            Params.ExStyle |= WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            Params.ExStyle |= WS_EX_TOOLWINDOW;
            break;
    }
    if (!child) {
        switch (FPosition) {
            case poDefault:
                Params.Width = Params.Height = static_cast<int>(CW_USEDEFAULT);
                [[fallthrough]];
            case poDefaultPosOnly:
                Params.X = Params.Y = static_cast<int>(CW_USEDEFAULT);
                break;
            case poScreenCenter:
                Params.X = (GetSystemMetrics(SM_CXSCREEN) - Params.Width) / 2;
                Params.Y = (GetSystemMetrics(SM_CYSCREEN) - Params.Height) / 2;
                break;
            default:
                break;
        }
    }
}

void TCustomForm::CreateWnd()
{
    TWinControl::CreateWnd();
    if (HICON icon = Application->Icon()) {
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

void TCustomForm::DestroyWnd()
{
    if (FCanvas)
        FCanvas->FreeBorrowed();
    TWinControl::DestroyWnd();
}

void TCustomForm::SetVisible(bool Value)
{
    TControl::SetVisible(Value);
}

bool TCustomForm::Showing() const
{
    return FShowing;
}

void TCustomForm::UpdateShowing()
{
    if (!HandleAllocated()) {
        if (Visible())
            CreateHandle(); // ends by calling us again with the window in place
        return;
    }
    if (Visible() == FShowing)
        return;
    FShowing = Visible();
    Perform(CM_SHOWINGCHANGED);
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (HandleAllocated() && !ParentWindow())
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int TCustomForm::ShowModal()
{
    if (Visible() || FModal)
        throw EComponentError(L"Cannot make a visible window modal");
    HWND self = Handle();
    struct Collect {
        HWND self;
        std::vector<HWND> disabled;
    } collect{self, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Collect*>(lp);
            if (w != c->self && IsWindowVisible(w) && IsWindowEnabled(w)) {
                EnableWindow(w, FALSE);
                c->disabled.push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    FModal = true;
    FModalResult = mrNone;
    {
        // Re-enable the others before hiding, so that the system activates one of them.
        TScopeGuard end([&] {
            for (HWND w : collect.disabled)
                if (IsWindow(w))
                    EnableWindow(w, TRUE);
            Hide();
            FModal = false;
        });
        Show();
        while (true) {
            if (Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            Application->HandleMessage();
            if (Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            if (FModalResult != mrNone) {
                // The close query and OnClose may still keep the form open.
                if (!CloseQuery())
                    FModalResult = mrNone;
                else {
                    TCloseAction action = caHide;
                    if (OnClose)
                        OnClose(this, action);
                    if (action == caNone)
                        FModalResult = mrNone;
                }
                if (FModalResult != mrNone)
                    break;
            }
        }
    }
    // Read once the form has hidden: hiding runs handlers that may still close it.
    return FModalResult;
}

void TCustomForm::Close()
{
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = Application->MainForm() == this ? caFree : caHide;
    if (OnClose)
        OnClose(this, action);
    switch (action) {
        case caNone:
            break;
        case caHide:
            Hide();
            break;
        case caMinimize:
            if (HandleAllocated())
                ShowWindow(Handle(), SW_MINIMIZE);
            break;
        case caFree:
            if (Application->MainForm() == this)
                Application->Terminate();
            else
                Release();
            break;
    }
}

bool TCustomForm::CloseQuery()
{
    bool can = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Release()
{
    PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::SetActiveControl(TWinControl* Control)
{
    FActiveControl = Control;
    if (Control && HandleAllocated() && FShowing && Control->CanFocus())
        Control->SetFocus();
}

void TCustomForm::FocusChanged(TWinControl* Control)
{
    if (FActiveControl == Control)
        return;
    TWinControl* previous = FActiveControl;
    if (previous) {
        previous->Perform(CM_EXIT);
        // The control that lost the focus may have taken it back.
        if (!Control->HandleAllocated() || GetFocus() != Control->Handle())
            return;
    }
    FActiveControl = Control;
    Control->Perform(CM_ENTER);
}

namespace {
void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& out)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        if (w->TabStop())
            out.push_back(w);
        CollectTabStops(w, out);
    }
}

TPageControl* FindPageControl(TWinControl* parent)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        if (auto* p = dynamic_cast<TPageControl*>(w))
            return p;
        if (TPageControl* p = FindPageControl(w))
            return p;
    }
    return nullptr;
}

template <class Pred> TButton* FindButton(TWinControl* parent, Pred pred)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        if (auto* b = dynamic_cast<TButton*>(w); b && pred(b))
            return b;
        if (TButton* b = FindButton(w, pred))
            return b;
    }
    return nullptr;
}
} // namespace

void TCustomForm::BroadcastDialogChar(TWinControl* Parent, TMessage& Message)
{
    for (int i = 0; i < Parent->ControlCount() && !Message.Result; ++i) {
        TControl* c = Parent->Controls(i);
        if (!c->Visible() || !c->Enabled())
            continue;
        Message.Result = c->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
        if (auto* w = dynamic_cast<TWinControl*>(c); w && !Message.Result)
            BroadcastDialogChar(w, Message);
    }
}

bool TCustomForm::SelectNext(TWinControl* Current, bool Forward)
{
    std::vector<TWinControl*> stops;
    CollectTabStops(this, stops);
    if (stops.empty())
        return false;
    auto it = std::find(stops.begin(), stops.end(), Current);
    size_t i;
    if (it == stops.end())
        i = Forward ? 0 : stops.size() - 1;
    else {
        size_t at = static_cast<size_t>(it - stops.begin());
        i = Forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    }
    stops[i]->SetFocus();
    return true;
}

bool TCustomForm::SelectNextPage(bool Forward)
{
    // The pages around the focused control, else the form's first page control.
    const HWND focus = GetFocus();
    TPageControl* pages = nullptr;
    for (TControl* c = FindControl(focus); c && !pages; c = c->Parent())
        pages = dynamic_cast<TPageControl*>(c);
    if (!pages)
        pages = FindPageControl(this);
    if (!pages)
        return false;
    TTabSheet* was = pages->ActivePage();
    const bool inPage = was && was->HandleAllocated() && focus && IsChild(was->Handle(), focus);
    if (!pages->SelectNextPage(Forward))
        return false;
    // The focused control went out of sight with its page: the new page's first
    // control takes the focus, or the tabs when it has none.
    if (inPage && pages->ActivePage() != was) {
        std::vector<TWinControl*> stops;
        if (TTabSheet* now = pages->ActivePage())
            CollectTabStops(now, stops);
        if (!stops.empty() && stops.front()->CanFocus())
            stops.front()->SetFocus();
        else if (pages->CanFocus())
            pages->SetFocus();
    }
    return true;
}

void TCustomForm::DialogKey(TMessage& Message)
{
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (Message.WParam) {
        case VK_TAB:
            // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as in the system's tabbed dialogs.
            if (control) {
                Message.Result = SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
                return;
            }
            // A form without controls (a saver window) gets the key itself.
            Message.Result = SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0);
            return;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            Message.Result
                = SelectNext(FActiveControl, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN);
            return;
        case VK_RETURN: {
            TButton* b = dynamic_cast<TButton*>(FindControl(GetFocus()));
            if (!b)
                b = FindButton(this, [](TButton* x) { return x->Default(); });
            if (b) {
                b->Click();
                Message.Result = 1;
            }
            return;
        }
        case VK_NEXT:
        case VK_PRIOR:
            if (control)
                Message.Result = SelectNextPage(Message.WParam == VK_NEXT);
            return;
        case VK_ESCAPE:
            if (TButton* b = FindButton(this, [](TButton* x) { return x->Cancel(); })) {
                b->Click();
                Message.Result = 1;
            }
            return;
    }
}

void TCustomForm::PlaceFromDesign(TWinControl* Parent, int dpi, int old)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        const TDesign& d = c->Design();
        if (d.Valid) {
            if (d.FontHeight != 0)
                c->Font()->SetHeight(MulDiv(d.FontHeight, dpi, 96));
            const RECT& b = d.Bounds;
            c->SetBounds(MulDiv(b.left, dpi, 96), MulDiv(b.top, dpi, 96), MulDiv(b.right - b.left, dpi, 96),
                MulDiv(b.bottom - b.top, dpi, 96));
        } else if (c->Owner() == this && dpi != old) {
            // Made by the form's code after loading: scaled from where it is. Its
            // children are scaled below, with their own designs.
            c->TControl::ScaleBy(dpi, old);
        }
        if (auto* w = dynamic_cast<TWinControl*>(c))
            PlaceFromDesign(w, dpi, old);
    }
}

void TCustomForm::RefitText()
{
    if (!FLayingOut)
        LayOut(FPixelsPerInch);
}

void TCustomForm::LayOut(int dpi)
{
    if (dpi <= 0 || FLayingOut)
        return;
    FLayingOut = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FLayingOut};
    const int old = FPixelsPerInch;
    FPixelsPerInch = dpi;
    // The form's font first: the controls with the parent's font follow it.
    if (Design().Valid)
        Font()->SetHeight(MulDiv(Design().FontHeight, dpi, 96));
    else if (dpi != old)
        Font()->SetHeight(MulDiv(Font()->Height(), dpi, old));
    PlaceFromDesign(this, dpi, old);
    if (FDesignClientWidth > 0)
        SetClientWidth(MulDiv(FDesignClientWidth, dpi, 96));
    if (FDesignClientHeight > 0)
        SetClientHeight(MulDiv(FDesignClientHeight, dpi, 96));
    RealignAll(this);
    // Text is measured in the fonts the windows use, and page controls know their
    // tabs' height only from their window.
    if (HandleAllocated())
        FitControlsToText(this);
}

int TCustomForm::ClientWidth() const
{
    return FMeasuring ? FMeasuredClient.cx : TWinControl::ClientWidth();
}

int TCustomForm::ClientHeight() const
{
    return FMeasuring ? FMeasuredClient.cy : TWinControl::ClientHeight();
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (!FMeasuring) {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // Measuring: the window keeps its size; the client area the layout asks for is noted.
    FMeasuredClient.cx += std::max(AWidth, 0) - Width();
    FMeasuredClient.cy += std::max(AHeight, 0) - Height();
    const bool resized = AWidth != Width() || AHeight != Height();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        Realign();
}

SIZE TCustomForm::MeasureLayOut(int dpi)
{
    const int old = FPixelsPerInch;
    const RECT bounds = BoundsRect();
    FMeasuredClient = SIZE{ClientWidth(), ClientHeight()};
    FMeasuring = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FMeasuring};
    LayOut(dpi);
    const SIZE client = FMeasuredClient;
    FMeasuring = false;
    // Back to the window as it is, until the system moves it to the new DPI.
    TControl::SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    LayOut(old);
    return client;
}

namespace {
// Nothing of the form is drawn while it is laid out again; then all of it at once.
class TRedrawPause {
public:
    explicit TRedrawPause(HWND Wnd) : FWnd(IsWindowVisible(Wnd) ? Wnd : nullptr)
    {
        // Only a visible window: turning drawing back on shows a window.
        if (FWnd)
            SendMessageW(FWnd, WM_SETREDRAW, FALSE, 0);
    }
    ~TRedrawPause()
    {
        if (!FWnd)
            return;
        SendMessageW(FWnd, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(FWnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    TRedrawPause(const TRedrawPause&) = delete;
    TRedrawPause& operator=(const TRedrawPause&) = delete;

private:
    HWND FWnd;
};
} // namespace

void TCustomForm::DpiChanging(TMessage& Message)
{
    // A form laid out from its design takes the size its layout gives it at the new
    // DPI, which is not the old size scaled (neither the frame nor the text grows in
    // proportion). Told that size now, the system suggests it in WM_DPICHANGED, so the
    // form does not change size again once it is on the new monitor: a second change
    // could carry it back across the monitors' boundary, and to the old DPI.
    const int dpi = static_cast<int>(Message.WParam);
    if (FDesignClientWidth <= 0 || FDesignClientHeight <= 0 || dpi <= 0 || FLayingOut) {
        Message.Result = FALSE; // the system's own scaling
        return;
    }
    const TRedrawPause pause(Handle());
    const SIZE client = MeasureLayOut(dpi);
    *reinterpret_cast<SIZE*>(Message.LParam) = WindowSizeForClient(Handle(), client.cx, client.cy, dpi);
    Message.Result = TRUE;
}

void TCustomForm::DpiChanged(TMessage& Message)
{
    // The system's suggestion places the window on the new monitor; the layout then
    // sets the size it needs there (the one DpiChanging told the system). Nothing
    // is drawn in between, at the old DPI's layout in the new size.
    const TRedrawPause pause(Handle());
    const auto* r = reinterpret_cast<const RECT*>(Message.LParam);
    SetWindowPos(Handle(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(HIWORD(Message.WParam));
    Message.Result = 0;
}

void TCustomForm::WindowsCreated()
{
    TWinControl::WindowsCreated();
    // The window is on its monitor now, whose DPI may differ from the system's.
    LayOut(WindowDpi(Handle()));
}

void TCustomForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_CLOSE:
            Close();
            Message.Result = 0;
            return;
        case CM_RELEASE:
            delete this;
            return;
        case CM_DIALOGKEY:
            DialogKey(Message);
            return;
        case CM_DIALOGCHAR:
            // The first control that takes the character as its accelerator answers.
            BroadcastDialogChar(this, Message);
            return;
        case CM_SHOWINGCHANGED:
            if (FShowing) {
                ShowWindow(Handle(), SW_SHOW);
                if (OnShow)
                    OnShow(this);
                if (FActiveControl && FActiveControl->CanFocus())
                    FActiveControl->SetFocus();
                else if (!ParentWindow())
                    SelectNext(nullptr, true);
            } else {
                if (OnHide)
                    OnHide(this);
                ShowWindow(Handle(), SW_HIDE);
            }
            Message.Result = 0;
            return;
        case WM_SETFOCUS:
            if (FActiveControl && FActiveControl->HandleAllocated() && FActiveControl->CanFocus()) {
                ::SetFocus(FActiveControl->Handle());
                return;
            }
            break;
        case WM_GETDPISCALEDSIZE:
            DpiChanging(Message);
            return;
        case WM_DPICHANGED:
            DpiChanged(Message);
            return;
    }
    TWinControl::WndProc(Message);
}

// ---- TForm, TDataModule -------------------------------------------------------

KV_CLASS_IMPL(TForm)
{
    return {};
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner)
{
}
TForm::TForm(TComponent* AOwner, int Dummy) : TCustomForm(AOwner, Dummy)
{
}

KV_CLASS_IMPL(TDataModule)
{
    return {};
}

TDataModule::TDataModule(TComponent* AOwner, int) : TComponent(AOwner)
{
    RegisterModule(this);
}

TDataModule::TDataModule(TComponent* AOwner) : TDataModule(AOwner, 0)
{
    TClass cls = NewClass() ? NewClass() : StaticClass();
    // As for forms, a failure runs the destructor, which unregisters the module.
    if (cls != TDataModule::StaticClass() && !InitInheritedComponent(this, cls))
        throw EResNotFound(L"Resource " + cls->ClassName() + L" not found");
}

TDataModule::~TDataModule()
{
    UnregisterModule(this);
}

void TDataModule::GetChildren(TGetChildProc Proc, TComponent* Root)
{
    (void)Root;
    for (int i = 0; i < ComponentCount(); ++i)
        Proc(Components(i));
}

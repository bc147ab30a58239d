/*
 * Wraps system windows as components whose fields hold the state and whose windows follow it.
 * CreateParams turns the fields into window styles when a window is made, and InitializeWindow
 * sends what only a message can set. A setter stores its value first, then sends a message if the
 * handle exists, rebuilds the window for a style fixed at creation, or just repaints. In the other
 * direction, WndProc turns CN_COMMAND notifications into Click, Toggle or Change. The
 * KV_CLASS_IMPL tables tie property names to the same setters, so code there must allow for
 * csLoading.
 */
#include "framework/StdControls.h"

#include "framework/Form.h"
#include "framework/SysUtils.h"
#include "framework/TextFit.h"

#include <commctrl.h>

#include <algorithm>

// ---- TLabel ------------------------------------------------------------------------

KV_CLASS_IMPL(TLabel)
{
    return {BoolProp<TLabel>(L"AutoSize", &TLabel::SetAutoSize),
        BoolProp<TLabel>(L"WordWrap", &TLabel::SetWordWrap),
        EnumProp<TLabel, TAlignment>(L"Alignment", AlignmentInfo, &TLabel::SetAlignment),
        RefProp<TLabel, TWinControl>(L"FocusControl", &TLabel::SetFocusControl)};
}

TLabel::TLabel(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 65, 17);
    FParentColor = true;
}

void TLabel::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.SubClassOf = L"STATIC";
    // Without SS_NOTIFY a static window lets the mouse through by itself, and a label with its own
    // Cursor would not get it.
    Params.Style |= SS_NOTIFY;
    switch (FAlignment) {
        case taLeftJustify:
            Params.Style |= FWordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
            break;
        case taRightJustify:
            Params.Style |= SS_RIGHT;
            break;
        case taCenter:
            Params.Style |= SS_CENTER;
            break;
    }
}

// Switching it off keeps the present size, as AdjustSize then returns at once.
void TLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    AdjustSize();
}

void TLabel::SetWordWrap(bool Value)
{
    if (FWordWrap != Value) {
        FWordWrap = Value;
        // Wrapping is a creation style, so the window is rebuilt. The new mode also measures
        // differently, hence the resize.
        RecreateWnd();
        AdjustSize();
    }
}

void TLabel::SetAlignment(TAlignment Value)
{
    if (FAlignment != Value) {
        FAlignment = Value;
        RecreateWnd();
    }
}

void TLabel::SetText(const String& Value)
{
    // The text has to be stored first: AdjustSize measures what Text() returns.
    TWinControl::SetText(Value);
    AdjustSize();
}

void TLabel::Loaded()
{
    TWinControl::Loaded();
    AdjustSize(); // skipped while the properties were arriving
}

// Without word wrap both dimensions follow the text. With it the width is the given limit and only
// the height changes: a label 65 wide whose text breaks into three lines of 13 becomes 65 by 39.
void TLabel::AdjustSize()
{
    if (!FAutoSize || ComponentState().Contains(csLoading))
        return;
    // Measures on a device context of no particular window, so the label's own need not exist yet.
    TWindowDC dc(nullptr);
    TSelectObject font(dc, Font()->Handle());
    String text = Text();
    RECT r{0, 0, FWordWrap ? Width() : 0, 0};
    // DT_CALCRECT only computes r and draws nothing. An empty caption is measured as a blank,
    // which keeps the label one line high.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
    SetBounds(Left(), Top(), FWordWrap ? Width() : static_cast<int>(r.right), r.bottom);
}

bool TLabel::TextFitSize(SIZE& Size)
{
    const String text = Text();
    if (text.empty())
        return false;
    // The static window breaks lines at its width for every alignment but the
    // plain left one without word wrap; "&" marks an accelerator there.
    const bool wraps = FWordWrap || FAlignment != taLeftJustify;
    const SIZE s = MeasureText(Font(), text, DT_EXPANDTABS | (wraps ? DT_WORDBREAK : 0), Width());
    // Wrapped text claims at least the label's width, since alignment works within it: at width 65
    // a measured 40 gives 65, and a measured 80 gives 80.
    Size = SIZE{wraps ? std::max<LONG>(s.cx, Width()) : s.cx, s.cy};
    return true;
}

void TLabel::SetFocusControl(TWinControl* Value)
{
    if (FFocusControl == Value)
        return;
    // The old target's notification is dropped before the new one is asked for, so the label hears
    // only from the control it points to.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // The target is going away; keeping the pointer would leave WndProc calling into a freed
    // control.
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TLabel::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_DIALOGCHAR) {
        // The focus goes to the linked control, not to the label. Result 1 marks the character as
        // used; without a match it is left as it came.
        if (FFocusControl && IsAccel(Message.WParam, Text()) && FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            Message.Result = 1;
        }
        return;
    }
    // A label with a Cursor stays visible to the mouse, as Windows asks the window under the
    // pointer to set the cursor.
    if (Message.Msg == WM_NCHITTEST && !Cursor()) {
        // Clicks go through a label to its parent, as for a graphic label.
        Message.Result = HTTRANSPARENT;
        return;
    }
    TWinControl::WndProc(Message);
}

// ---- buttons -------------------------------------------------------------------------

KV_CLASS_IMPL(TButtonControl)
{
    return {};
}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TButtonControl::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_DIALOGCHAR) {
        if (IsAccel(Message.WParam, Text()) && CanFocus()) {
            SetFocus();
            // A push button only clicks. A check box changes state instead, and its SetState does
            // the clicking, so calling Click here too would fire it twice. Other descendants just
            // take the focus.
            if (dynamic_cast<TButton*>(this))
                Click();
            else if (auto* box = dynamic_cast<TCustomCheckBox*>(this))
                box->SetChecked(!box->Checked());
            Message.Result = 1;
        }
        return;
    }
    // Check boxes never get here with BN_CLICKED: TCustomCheckBox::WndProc takes it first. Codes
    // not listed go on to the base class.
    if (Message.Msg == CN_COMMAND) {
        switch (HIWORD(Message.WParam)) {
            case BN_CLICKED:
                Click();
                return;
            case BN_DOUBLECLICKED:
                DblClick();
                return;
        }
    }
    TWinControl::WndProc(Message);
}

bool TButtonControl::TextFitSize(SIZE& Size)
{
    const String text = Text();
    if (text.empty())
        return false;
    const int ppi = CurrentPPI();
    const SIZE s = MeasureText(Font(), text, DT_SINGLELINE, 0);
    // The box is 13 pixels at 96 DPI; the text follows it after a gap, with room
    // for the focus rectangle around it.
    const int box = ScaleToPPI(13, ppi);
    // At 96 DPI a text of 50 by 13 needs 13 + 6 + 50 + 2 = 71 across and the larger of 13 and 15,
    // so 15, down.
    Size = SIZE{
        box + ScaleToPPI(6, ppi) + s.cx + ScaleToPPI(2, ppi), std::max<LONG>(box, s.cy + ScaleToPPI(2, ppi))};
    return true;
}

KV_CLASS_IMPL(TButton)
{
    return {BoolProp<TButton>(L"Default", &TButton::SetDefault),
        BoolProp<TButton>(L"Cancel", &TButton::SetCancel),
        EnumProp<TButton, TModalResultValue>(
            L"ModalResult", ModalResultInfo, [](TButton& b, TModalResultValue v) { b.SetModalResult(v); })};
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(0, 0, 75, 25);
}

// Replaces the inherited measure, as a push button has no box beside its text. At 96 DPI a text of
// 40 by 13 gives 52 by 19.
bool TButton::TextFitSize(SIZE& Size)
{
    const String text = Text();
    if (text.empty())
        return false;
    const int ppi = CurrentPPI();
    const SIZE s = MeasureText(Font(), text, DT_SINGLELINE, 0);
    // The raised frame and the focus rectangle inside it, with air either side.
    Size = SIZE{s.cx + ScaleToPPI(12, ppi), s.cy + ScaleToPPI(6, ppi)};
    return true;
}

void TButton::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    Params.SubClassOf = L"BUTTON";
    Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool Value)
{
    FDefault = Value;
    // The button style can change on a live window, so no rebuild is needed. Before the window
    // exists the field is enough: CreateParams reads it.
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click()
{
    // The form gets its result before the inherited Click runs, so an OnClick handler can still
    // replace it. A button outside a form only clicks.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::WndProc(TMessage& Message)
{
    TButtonControl::WndProc(Message);
}

KV_CLASS_IMPL(TCustomCheckBox)
{
    return {BoolProp<TCustomCheckBox>(L"Checked", &TCustomCheckBox::SetChecked),
        EnumProp<TCustomCheckBox, TAlignment>(L"Alignment", AlignmentInfo, &TCustomCheckBox::SetAlignment)};
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(0, 0, 97, 17);
    FParentColor = true; // its text sits on the parent's background
}

void TCustomCheckBox::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    Params.SubClassOf = L"BUTTON";
    // BS_3STATE does not change its own mark on a click, unlike the automatic styles. FState
    // therefore stays the one source of the state, and the window shows what InitializeWindow
    // sends.
    Params.Style |= BS_3STATE;
    if (FAlignment == taLeftJustify)
        Params.Style |= BS_LEFTTEXT;
}

// Serves both a new window, which starts unchecked, and a later change from SetState. BM_SETCHECK
// sends no BN_CLICKED back, so this cannot loop.
void TCustomCheckBox::InitializeWindow()
{
    SendMessageW(Handle(), BM_SETCHECK,
        FState == cbChecked      ? BST_CHECKED
            : FState == cbGrayed ? BST_INDETERMINATE
                                 : BST_UNCHECKED,
        0);
}

void TCustomCheckBox::SetChecked(bool Value)
{
    SetState(Value ? cbChecked : cbUnchecked);
}

// The one path for clicks, accelerators and program code, so setting Checked from code also fires
// Click. Setting the present state does nothing.
void TCustomCheckBox::SetState(TCheckBoxState Value)
{
    if (FState == Value)
        return;
    FState = Value;
    if (HandleAllocated())
        InitializeWindow();
    // A state read from a form resource is not a user's action and must not run handlers while the
    // form is still being built.
    if (!ComponentState().Contains(csLoading))
        Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value)
{
    if (FAlignment != Value) {
        FAlignment = Value;
        // BS_LEFTTEXT is applied in CreateParams, so the new side needs a new window.
        RecreateWnd();
    }
}

void TCustomCheckBox::Toggle()
{
    // A grayed box becomes checked, then alternates between checked and unchecked; clicking never
    // brings gray back.
    SetState(FState == cbChecked ? cbUnchecked : cbChecked);
}

void TCustomCheckBox::WndProc(TMessage& Message)
{
    // Must come before the inherited handler, which would call Click without changing the state.
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == BN_CLICKED) {
        Toggle(); // clicks through SetState
        return;
    }
    TButtonControl::WndProc(Message);
}

KV_CLASS_IMPL(TCheckBox)
{
    return {};
}

KV_CLASS_IMPL(TGroupBox)
{
    return {};
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 185, 105);
    FParentColor = true;
}

void TGroupBox::WndProc(TMessage& Message)
{
    // The system's group box paints only its frame; under it the parent
    // (which clips its children) paints nothing, so the box fills itself.
    if (Message.Msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(Message.WParam), &r, BackgroundBrush());
        // A nonzero result tells Windows that the background is done.
        Message.Result = 1;
        return;
    }
    TWinControl::WndProc(Message);
}

// Only the width depends on the caption: 60 wide at 96 DPI gives 80. The height is handed back as
// it is.
bool TGroupBox::TextFitSize(SIZE& Size)
{
    const String text = Text();
    if (text.empty())
        return false;
    const SIZE s = MeasureText(Font(), text, DT_SINGLELINE, 0);
    // The caption is indented from the frame's corners on both sides.
    Size = SIZE{s.cx + ScaleToPPI(20, CurrentPPI()), Height()};
    return true;
}

void TGroupBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.SubClassOf = L"BUTTON";
    // WS_CLIPCHILDREN keeps the fill in WndProc from painting over the controls inside the box.
    Params.Style |= BS_GROUPBOX | WS_CLIPCHILDREN;
}

// The names stand in the order of TPanelBevel's values.
const TEnumInfo PanelBevelInfo{{L"bvNone", L"bvLowered", L"bvRaised"}};

KV_CLASS_IMPL(TPanel)
{
    return {EnumProp<TPanel, TPanelBevel>(L"BevelOuter", PanelBevelInfo, &TPanel::SetBevelOuter),
        EnumProp<TPanel, TPanelBevel>(L"BevelInner", PanelBevelInfo, &TPanel::SetBevelInner)};
}

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
    SetControlStyle(ControlStyle() << csAcceptsControls);
}

void TPanel::SetBevelOuter(TPanelBevel Value)
{
    // Bevels are drawn in Paint and are no window style, so a repaint is enough.
    FBevelOuter = Value;
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel Value)
{
    FBevelInner = Value;
    Invalidate();
}

void TPanel::Paint()
{
    RECT r = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    for (TPanelBevel b : {FBevelOuter, FBevelInner})
        if (b != bvNone) {
            // BF_ADJUST shrinks r by the edge just drawn. The inner bevel therefore lands inside
            // the outer one, and the order of the list matters.
            DrawEdge(Canvas()->Handle(), &r, b == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                BF_RECT | BF_ADJUST);
        }
    String text = Text();
    if (!text.empty()) {
        // A clear brush keeps the text from painting a filled box behind itself; it is set back to
        // solid afterwards for later fills.
        Canvas()->Brush()->SetStyle(bsClear);
        SetTextColor(Canvas()->Handle(), ColorToRGB(Font()->Color()));
        SIZE s = Canvas()->TextExtent(text);
        // With one bevel a panel 185 wide has r.right at 184, so a caption 60 wide starts at 62.
        Canvas()->TextOut((r.right - s.cx) / 2, (r.bottom - s.cy) / 2, text);
        Canvas()->Brush()->SetStyle(bsSolid);
    }
}

// ---- TCustomEdit ------------------------------------------------------------------

KV_CLASS_IMPL(TCustomEdit)
{
    return {BoolProp<TCustomEdit>(L"ReadOnly", &TCustomEdit::SetReadOnly),
        IntProp<TCustomEdit>(L"MaxLength", &TCustomEdit::SetMaxLength),
        EventProp<TCustomEdit>(L"OnChange", &TCustomEdit::OnChange)};
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    FColor = clWindow;
}

void TCustomEdit::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.SubClassOf = L"EDIT";
    // Without ES_AUTOHSCROLL typing would stop at the right edge of the box.
    Params.Style |= ES_AUTOHSCROLL | ES_LEFT;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
    if (FReadOnly)
        Params.Style |= ES_READONLY;
}

void TCustomEdit::InitializeWindow()
{
    // A limit of 0, the default, means the system's own maximum, not an edit that takes nothing.
    // The limit holds for typing, not for text set by the program.
    SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TCustomEdit::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    if (HandleAllocated())
        SendMessageW(Handle(), EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetMaxLength(int Value)
{
    FMaxLength = Value;
    if (HandleAllocated())
        InitializeWindow();
}

int TCustomEdit::SelStart()
{
    DWORD s = 0, e = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(s);
}

// The end is the position after the last selected character: 2 and 5 give a length of 3.
int TCustomEdit::SelLength()
{
    DWORD s = 0, e = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(e - s);
}

void TCustomEdit::SetSelStart(int Value)
{
    // Both ends get the same position, which clears any selection. Set the start before the
    // length: start 2, then length 3, selects from 2 to 5.
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

void TCustomEdit::SetSelLength(int Value)
{
    int s = SelStart();
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(s), s + Value);
}

void TCustomEdit::SelectAll()
{
    // From 0 to -1 is the edit window's way of saying everything.
    SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::WndProc(TMessage& Message)
{
    // Windows sends EN_CHANGE after the display is updated, so a handler already finds the new
    // text.
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == EN_CHANGE) {
        Change();
        return;
    }
    TWinControl::WndProc(Message);
}

KV_CLASS_IMPL(TEdit)
{
    return {};
}

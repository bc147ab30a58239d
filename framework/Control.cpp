/*
 * Holds the state that visible controls share, such as bounds, text, color, font and parent, and
 * turns changes to it into messages and repaints. Text, color and font changes go through Perform,
 * which runs the virtual WndProc at once, and then invalidate. A control without its own window
 * depends on its parent's, so painting and coordinate conversion go through FParent. The font
 * reports back through OnChange, which is how a control stops following its parent's font.
 */
#include "framework/Control.h"

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/SysUtils.h"

#include <algorithm>
#include <cwctype>

const TEnumInfo AlignInfo{{L"alNone", L"alTop", L"alBottom", L"alLeft", L"alRight", L"alClient"}};
const TEnumInfo AlignmentInfo{{L"taLeftJustify", L"taRightJustify", L"taCenter"}};
const TEnumInfo AnchorsInfo{{L"akLeft", L"akTop", L"akRight", L"akBottom"}};
// The names stand in the order of the enum's values: mrCancel is IDCANCEL, 2, and comes third.
const TEnumInfo ModalResultInfo{
    {L"mrNone", L"mrOk", L"mrCancel", L"mrAbort", L"mrRetry", L"mrIgnore", L"mrYes", L"mrNo"}};

namespace {
struct CursorName {
    const wchar_t* name;
    TCursor cursor;
    LPCWSTR id;
};
const CursorName kCursors[] = {
    {L"crDefault", crDefault, nullptr},
    {L"crNone", crNone, nullptr},
    {L"crArrow", crArrow, IDC_ARROW},
    {L"crCross", crCross, IDC_CROSS},
    {L"crIBeam", crIBeam, IDC_IBEAM},
    {L"crSizeNESW", crSizeNESW, IDC_SIZENESW},
    {L"crSizeNS", crSizeNS, IDC_SIZENS},
    {L"crSizeNWSE", crSizeNWSE, IDC_SIZENWSE},
    {L"crSizeWE", crSizeWE, IDC_SIZEWE},
    {L"crUpArrow", crUpArrow, IDC_UPARROW},
    {L"crHourGlass", crHourGlass, IDC_WAIT},
    {L"crNo", crNo, IDC_NO},
    {L"crAppStart", crAppStart, IDC_APPSTARTING},
    {L"crHelp", crHelp, IDC_HELP},
    {L"crHandPoint", crHandPoint, IDC_HAND},
    {L"crSizeAll", crSizeAll, IDC_SIZEALL},
};
} // namespace

bool IdentToCursor(const String& Ident, TCursor& Cursor)
{
    for (const auto& c : kCursors)
        if (SameText(Ident, c.name)) {
            Cursor = c.cursor;
            return true;
        }
    return false;
}

// A null result means that there is no cursor to set: crDefault and crNone have no id, and an
// unknown value ends the same way. The others are shared system cursors, which callers must not
// destroy.
HCURSOR CursorHandle(TCursor Cursor)
{
    for (const auto& c : kCursors)
        if (c.cursor == Cursor)
            return c.id ? LoadCursorW(nullptr, c.id) : nullptr;
    return nullptr;
}

// Only the first single & counts, and a doubled one stands for a literal &. In "Save && E&xit" the
// pair is skipped and x is compared, ignoring case. The bound i + 1 < size ignores a trailing &
// and copes with an empty caption.
bool IsAccel(WPARAM Key, const String& Caption)
{
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != L'&')
            continue;
        if (Caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        return towupper(Caption[i + 1]) == towupper(static_cast<wchar_t>(Key));
    }
    return false;
}

// ---- TControl ------------------------------------------------------------------

KV_CLASS_IMPL(TControl)
{
    return {IntProp<TControl>(L"Left", &TControl::SetLeft), IntProp<TControl>(L"Top", &TControl::SetTop),
        IntProp<TControl>(L"Width", &TControl::SetWidth), IntProp<TControl>(L"Height", &TControl::SetHeight),
        BoolProp<TControl>(L"Visible", &TControl::SetVisible),
        BoolProp<TControl>(L"Enabled", &TControl::SetEnabled),
        StrProp<TControl>(L"Caption", &TControl::SetText), StrProp<TControl>(L"Text", &TControl::SetText),
        ColorProp<TControl>(L"Color", &TControl::SetColor),
        IntProp<TControl>(L"Cursor", &TControl::SetCursor),
        EnumProp<TControl, TAlign>(L"Align", AlignInfo, &TControl::SetAlign),
        SetOfProp<TControl, TAnchorKind>(L"Anchors", AnchorsInfo, &TControl::SetAnchors),
        BoolProp<TControl>(L"ParentFont", &TControl::SetParentFont),
        ObjectProp<TControl>(L"Font", &TControl::Font), EventProp<TControl>(L"OnClick", &TControl::OnClick),
        EventProp<TControl>(L"OnDblClick", &TControl::OnDblClick)};
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>())
{
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl()
{
    if (FParent)
        FParent->RemoveControl(this);
}

// FParent is not written here; RemoveControl and InsertControl do the linking, so the old parent
// is left before the new one is entered.
void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EComponentError(L"A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* Value)
{
    if (auto* w = dynamic_cast<TWinControl*>(Value))
        SetParent(w);
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A control without a window is drawn on its parent, so the parent is invalidated before the
    // move to clear the old place, and the new rectangle afterwards. A windowed control skips
    // both.
    if (FParent && !dynamic_cast<TWinControl*>(this))
        FParent->Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    if (FParent && !dynamic_cast<TWinControl*>(this))
        Invalidate();
}

// Without a window the offset is added and the parent asked. For a control at (10, 20) whose
// parent's client area starts at screen (100, 200), the point (1, 2) becomes (11, 22) and then
// (111, 222).
POINT TControl::ClientToScreen(POINT P) const
{
    POINT r = P;
    if (auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated()) {
        ::ClientToScreen(w->FHandle, &r);
        return r;
    }
    r.x += FLeft;
    r.y += FTop;
    return FParent ? FParent->ClientToScreen(r) : r;
}

POINT TControl::ScreenToClient(POINT P) const
{
    POINT r = P;
    if (auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated()) {
        ::ScreenToClient(w->FHandle, &r);
        return r;
    }
    // The reverse order of ClientToScreen: the parent converts first, then the own offset comes
    // off, so (111, 222) gives (11, 22) and then (1, 2).
    if (FParent)
        r = FParent->ScreenToClient(r);
    r.x -= FLeft;
    r.y -= FTop;
    return r;
}

void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    VisibleChanging();
    // The parent is invalidated because the control's own Invalidate does nothing once FVisible is
    // false, and a hidden control must still be wiped off.
    if (FParent)
        FParent->Invalidate();
}

bool TControl::Showing() const
{
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value)
{
    FEnabled = Value;
    Invalidate();
}

String TControl::Text() const
{
    return FText;
}

void TControl::SetText(const String& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    Perform(CM_TEXTCHANGED);
    Invalidate();
}

void TControl::SetColor(TColor Value)
{
    // Cleared before the comparison, so a color set explicitly counts as the control's own even if
    // it equals the current one.
    FParentColor = false;
    if (FColor == Value)
        return;
    FColor = Value;
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetParentFont(bool Value)
{
    FParentFont = Value;
    if (Value)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    FFont->Assign(FParent->Font());
    FParentFont = true; // the copy is not a font of our own
}

// Reached through the font's OnChange, so editing the font directly also ends ParentFont.
// ParentFontChanged has to set the flag again after its copy for this reason.
void TControl::FontChanged()
{
    FParentFont = false;
    Perform(CM_FONTCHANGED);
    Invalidate();
}

void TControl::SetCursor(TCursor Value)
{
    FCursor = Value;
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    FAlign = Value;
    if (FParent)
        FParent->Realign();
}

// Synchronous: the message skips the queue, and the result is 0 unless a handler sets it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m{Msg, WParam, LParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_LBUTTONUP:
            if (FControlStyle.Contains(csClickEvents))
                Click();
            break;
        case WM_LBUTTONDBLCLK:
            if (FControlStyle.Contains(csDoubleClicks))
                DblClick();
            break;
    }
    DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage&)
{
}

void TControl::Invalidate()
{
    if (FParent && FParent->HandleAllocated() && FVisible) {
        RECT r = BoundsRect();
        InvalidateRect(FParent->FHandle, &r, TRUE);
    }
}

void TControl::Update()
{
    if (FParent && FParent->HandleAllocated())
        UpdateWindow(FParent->FHandle);
}

// The order matters, because UpdateWindow paints only if something has been invalidated.
void TControl::Repaint()
{
    Invalidate();
    Update();
}

// With M = 144 and D = 96, a Left of 10 becomes 15 and a Width of 7 becomes 11, as MulDiv rounds
// 10.5 up. A font taken from the parent is left alone, since it follows the parent's own scaling.
void TControl::ScaleBy(int M, int D)
{
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
    if (!FParentFont) {
        FFont->SetHeight(MulDiv(FFont->Height(), M, D));
        FParentFont = false;
    }
}

bool TControl::TextFitSize(SIZE&)
{
    return false;
}

int TControl::CurrentPPI() const
{
    // Starts with the control itself, so a form answers with its own value.
    for (const TControl* c = this; c; c = c->FParent)
        if (auto* f = dynamic_cast<const TCustomForm*>(c))
            return f->PixelsPerInch();
    return 96;
}

void TControl::RecordDesign()
{
    FDesign.Bounds = BoundsRect();
    FDesign.FontHeight = FParentFont ? 0 : FFont->Height();
    FDesign.Valid = true;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::Changed()
{
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

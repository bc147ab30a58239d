/*
 * Draws four clickable cells in the corners of a control and keeps one action character per corner
 * in a four-character string. A mouse press is turned into a posted message, which opens a menu
 * over the cell hit; the chosen item's character then goes through SetCorner, the one place that
 * writes the string. SetCorner repaints and reports the change, or leaves the report pending while
 * an update is open. Painting and hit testing both take their rectangles from GetCornerRect, so
 * what is drawn and what reacts stay the same.
 */
#include "saverlib/controls/NotifyCorners.h"

#include "framework/Application.h"
#include "framework/ScopeGuard.h"
#include "framework/SysUtils.h"

#include <windowsx.h>

namespace {
constexpr int kCellWidth = 24, kCellHeight = 22;
// The menu's actions in their order, each with the character it stands for.
constexpr struct {
    const wchar_t* Caption;
    // Travels in the menu item's Tag, from which CornerClick reads the action back. ShowMenuAt
    // picks items by position, so the order of the rows matters too.
    wchar_t Char;
} kMenu[3] = {{L"Now", L'Y'}, {L"Never", L'N'}, {L"Default", L'-'}};
} // namespace

KV_CLASS_IMPL(TNotifyCorners)
{
    return {};
}

TNotifyCorners::TNotifyCorners(TComponent* AOwner)
    : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>())
{
    SetControlStyle(ControlStyle() << csOpaque);
    SetBounds(0, 0, 120, 160);
    FColor = clBackground;
    FPicture->OnChange = TNotifyEvent(this, &TNotifyCorners::PictureChanged);
    FPopup = new TPopupMenu(this);
    for (int i = 0; i < 3; ++i) {
        FItems[i] = new TMenuItem(this);
        FItems[i]->Caption = kMenu[i].Caption;
        FItems[i]->Tag = kMenu[i].Char;
        FItems[i]->OnClick = TNotifyEvent(this, &TNotifyCorners::CornerClick);
        FPopup->Items()->Add(FItems[i]);
    }
}

TNotifyCorners::~TNotifyCorners()
{
    // The handler points at this control, so it is detached before the members are destroyed.
    FPicture->OnChange = nullptr;
}

void TNotifyCorners::RestorePicture(TPicture* Value)
{
    FPicture->Assign(Value);
}

void TNotifyCorners::SetPicture(TPicture* Value)
{
    FPicture->Assign(Value);
}

void TNotifyCorners::PictureChanged(TObject*)
{
    Invalidate();
}

TCornerAction TNotifyCorners::CornerActionFromChar(wchar_t C)
{
    return C == L'Y' ? caNow : C == L'N' ? caNever : caDefault;
}

wchar_t TNotifyCorners::CharFromCornerAction(TCornerAction Action)
{
    return Action == caNow ? L'Y' : Action == caNever ? L'N' : L'-';
}

TCornerAction TNotifyCorners::GetCorner(int Corner)
{
    if (Corner < 0 || Corner > 3)
        return caDefault;
    return CornerActionFromChar(FCorners[static_cast<size_t>(Corner)]);
}

void TNotifyCorners::SetCorner(int Corner, TCornerAction Action)
{
    if (Corner < 0 || Corner > 3)
        return;
    const wchar_t c = CharFromCornerAction(Action);
    // Setting the action a corner already has neither repaints nor reports a change.
    if (FCorners[static_cast<size_t>(Corner)] == c)
        return;
    FCorners[static_cast<size_t>(Corner)] = c;
    Invalidate();
    FPending = true;
    if (FUpdateCount == 0)
        Changed();
}

void TNotifyCorners::SetCornersFromString(const String& S)
{
    // The padding guarantees four characters to read: "YN" becomes "YN----", giving Y, N, -, -.
    // Characters past the fourth are ignored, and unknown ones become the default.
    const String padded = S + L"----";
    SetUpdating(true);
    TScopeGuard endUpdate([this] { SetUpdating(false); });
    for (int i = 0; i < 4; ++i)
        SetCorner(i, CornerActionFromChar(padded[static_cast<size_t>(i)]));
}

String TNotifyCorners::GetStringFromCorners()
{
    return FCorners;
}

void TNotifyCorners::SetUpdating(bool Updating)
{
    if (Updating) {
        ++FUpdateCount;
        return;
    }
    // Updates nest, and only the outermost end reports, and then only if a corner really changed.
    // An end without a matching start leaves the count at 0.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending)
        Changed();
}

void TNotifyCorners::Changed()
{
    // Cleared before the handler runs, so a corner the handler itself sets is marked as a new
    // change.
    FPending = false;
    if (OnCornerChange)
        OnCornerChange(this);
}

void TNotifyCorners::SetColor(TColor Value)
{
    if (Color() == Value)
        return;
    TCustomControl::SetColor(Value);
    Invalidate();
}

RECT TNotifyCorners::GetCornerRect(int Corner)
{
    // The built-in cells are 24 x 22 at 96 DPI and drawn for the form's DPI.
    const int ppi = CurrentPPI();
    // At 144 DPI a built-in cell is 36 x 33. A picture of one's own is not scaled: it holds two
    // columns and three rows, so 48 x 66 pixels make cells of 24 x 22.
    int w = MulDiv(kCellWidth, ppi, 96), h = MulDiv(kCellHeight, ppi, 96);
    if (!FPicture->Empty()) {
        w = FPicture->Width() / 2;
        h = FPicture->Height() / 3;
    }
    // Corners run clockwise from the top left, so 1 and 2 are on the right, 2 and 3 at the bottom.
    // With a width of 120 and cells of 24, the right ones start at 96.
    const int x = (Corner == 1 || Corner == 2) ? Width() - w : 0;
    const int y = (Corner == 2 || Corner == 3) ? Height() - h : 0;
    return RECT{x, y, x + w, y + h};
}

int TNotifyCorners::CornerAt(POINT P)
{
    int hit = -1;
    for (int i = 0; i < 4; ++i) {
        const RECT r = GetCornerRect(i);
        if (P.x >= r.left && P.x < r.right && P.y >= r.top && P.y < r.bottom)
            hit = i;
    }
    return hit;
}

void TNotifyCorners::CornerClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    SetCorner(FClickedCorner, CornerActionFromChar(static_cast<wchar_t>(item->Tag)));
}

void TNotifyCorners::ShowMenuAt(POINT P)
{
    const int corner = CornerAt(P);
    if (corner < 0)
        return;
    FClickedCorner = corner;
    const wchar_t current = FCorners[static_cast<size_t>(corner)];
    TMenuItem* mark = current == L'Y' ? FItems[0] : current == L'N' ? FItems[1] : FItems[2];
    mark->Checked = true;
    const POINT screen = ClientToScreen(P);
    TScopeGuard unmark([&] {
        mark->Checked = false;
        FClickedCorner = -1;
    });
    FPopup->Popup(screen.x, screen.y, GetAncestor(Handle(), GA_ROOT));
    // Delivers a menu choice that is still queued while FClickedCorner names its corner. Once the
    // guard has set it to -1, SetCorner would ignore the choice.
    Application->ProcessMessages();
}

void TNotifyCorners::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // The menu runs from the message loop, not inside the mouse message.
            if (AreHotServicesRunning() && !ComponentState().Contains(csDesigning))
                PostMessageW(Handle(), WM_APP, 0, Message.LParam);
            break;
        case WM_APP:
            if (Enabled())
                ShowMenuAt(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
            return;
    }
    TCustomControl::WndProc(Message);
}

TBitmap* TNotifyCorners::Source()
{
    if (!FPicture->Empty())
        return FPicture->Bitmap();
    return FBuiltIn.For(CurrentPPI());
}

void TNotifyCorners::Paint()
{
    const int width = Width(), height = Height();
    if (width <= 0 || height <= 0)
        return;
    TBitmap buffer;
    buffer.SetSize(width, height);
    TCanvas* out = buffer.Canvas();
    out->Brush()->SetColor(Color());
    out->FillRect(RECT{0, 0, width, height});
    TBitmap* source = Source();
    const bool live = AreHotServicesRunning();
    const COLORREF background = ColorToRGB(Color());
    TMemoryDC cells(out->Handle());
    TSelectObject selected(cells, source ? source->Handle() : nullptr);
    SetStretchBltMode(out->Handle(), COLORONCOLOR);
    for (int corner = 0; corner < 4; ++corner) {
        const RECT r = GetCornerRect(corner);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const wchar_t c = FCorners[static_cast<size_t>(corner)];
        // The rows of the bitmap follow the menu's order: now, never, default.
        const int row = c == L'Y' ? 0 : c == L'N' ? 1 : 2;
        if (!source) {
            out->Brush()->SetColor(clGray);
            out->Pen()->SetColor(clBlack);
            out->Rectangle(r.left, r.top, r.right, r.bottom);
        } else {
            // Cells of the size shown are copied as they are; others are stretched.
            const int sw = source->Width() / 2, sh = source->Height() / 3;
            // The right column is the mask: its white pixels keep the background and its black
            // ones clear it. The left column is then combined in with OR, so it must be black
            // wherever the background is to show through.
            StretchBlt(out->Handle(), r.left, r.top, w, h, cells, sw, row * sh, sw, sh, SRCAND);
            StretchBlt(out->Handle(), r.left, r.top, w, h, cells, 0, row * sh, sw, sh, SRCPAINT);
        }
        // Without the services, every other pixel is overwritten with the background in a
        // checkerboard, even columns on even rows and odd on odd, which makes the cell look
        // dimmed.
        if (!live)
            for (int j = 0; j < h; ++j)
                for (int i = j % 2; i < w; i += 2)
                    ::SetPixel(out->Handle(), r.left + i, r.top + j, background);
    }
    BitBlt(Canvas()->Handle(), 0, 0, width, height, out->Handle(), 0, 0, SRCCOPY);
}

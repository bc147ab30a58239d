/*
 * Draws a list whose rows each have a tick kept in the row's item data, and a pane that loads one
 * figure and animates it. A click on a box or Space goes through WndProc to OnToggle; the tick
 * itself changes when SetPerforms is called, which has that row redrawn by DrawItem. In the pane,
 * ShowFigure loads and poses the figure, then a timer tick runs Step for a new pose and
 * invalidates the window, and Paint draws that pose through PaintTo. Rows selected before the list
 * has a window wait in FPendingRows until InitializeWindow.
 */
#include "app/FigurePage.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "app/Main.h"
#include "figures/Catalogue.h"
#include "figures/Render.h"
#include "framework/Handles.h"
#include "framework/SysUtils.h"
#include "framework/TextFit.h"

namespace {

// Runs during static initialisation, so both classes are registered before the entry function
// starts.
const bool gRegistered = [] {
    RegisterClasses({TFigureList::StaticClass(), TFigurePreview::StaticClass()});
    return true;
}();

// Item data of a row whose figure is left out; 0 (every new row's) means it performs.
constexpr LPARAM kLeftOut = 1;

// The saver's frame interval: the preview moves as the parade does.
constexpr unsigned kPreviewTickMs = 30;

} // namespace

// ---- TFigureList --------------------------------------------------------------------

KV_CLASS_IMPL(TFigureList)
{
    return {};
}

TFigureList::TFigureList(TComponent* AOwner) : TCustomListBox(AOwner)
{
}

void TFigureList::CreateParams(TCreateParams& Params)
{
    TCustomListBox::CreateParams(Params);
    // Extended selection is also what LB_SETSEL and LB_GETSELITEMS depend on: both fail on a
    // single-selection list.
    Params.Style |= LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL;
}

void TFigureList::InitializeWindow()
{
    TCustomListBox::InitializeWindow();
    DragAcceptFiles(Handle(), TRUE);
    // Selecting by message sends no selection notice, so OnSelect is called by hand once the
    // waiting rows are in place.
    if (!FPendingRows.empty()) {
        SelectRows(FPendingRows);
        FPendingRows.clear();
        if (OnSelect)
            OnSelect(this);
    }
}

bool TFigureList::Performs(int Index) const
{
    // The object slot holds a plain number, not a pointer to an object, and must not be
    // dereferenced.
    return reinterpret_cast<LPARAM>(Items()->GetObject(Index)) != kLeftOut;
}

void TFigureList::SetPerforms(int Index, bool Value)
{
    Items()->PutObject(Index, reinterpret_cast<TObject*>(Value ? 0 : kLeftOut));
    if (HandleAllocated()) {
        RECT r{};
        if (SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r))
            != LB_ERR)
            InvalidateRect(Handle(), &r, TRUE);
    }
}

int TFigureList::CaretIndex()
{
    // The count is checked first so that an empty list gives -1, whatever the control would report
    // as its caret.
    if (!HandleAllocated() || Items()->Count() == 0)
        return -1;
    return static_cast<int>(SendMessageW(Handle(), LB_GETCARETINDEX, 0, 0));
}

void TFigureList::SelectRows(const std::vector<int>& Rows)
{
    // A later call made before the window exists replaces the rows of an earlier one.
    if (!HandleAllocated()) {
        FPendingRows = Rows;
        return;
    }
    // An index of -1 addresses every row, so this clears the old selection.
    SendMessageW(Handle(), LB_SETSEL, FALSE, -1);
    for (int row : Rows)
        SendMessageW(Handle(), LB_SETSEL, TRUE, row);
    // The caret is set after the rows are selected, so that it ends on the first of them and not
    // on the last one touched. With no rows, caret and scroll position stay as they were.
    if (!Rows.empty()) {
        SendMessageW(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(Rows.front()), FALSE);
        SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(Rows.front()), 0);
    }
}

std::vector<int> TFigureList::SelectedRows()
{
    std::vector<int> rows;
    if (!HandleAllocated())
        return rows;
    const int count = static_cast<int>(SendMessageW(Handle(), LB_GETSELCOUNT, 0, 0));
    // Covers both an empty selection (0) and LB_ERR (-1), which would otherwise become a huge
    // vector size.
    if (count <= 0)
        return rows;
    rows.resize(static_cast<size_t>(count));
    SendMessageW(Handle(), LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
    return rows;
}

int TFigureList::BoxColumn() const
{
    return ScaleToPPI(18, CurrentPPI());
}

int TFigureList::BoxAt(LPARAM Point)
{
    const int x = GET_X_LPARAM(Point);
    if (x < 0 || x >= BoxColumn())
        return -1;
    // The point keeps the packing of the mouse message. The answer holds the nearest row in its
    // low word; a nonzero high word means the point lies outside the client area.
    const LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, Point);
    if (HIWORD(hit) != 0)
        return -1;
    return static_cast<int>(LOWORD(hit));
}

void TFigureList::DrawItem(const DRAWITEMSTRUCT& Item)
{
    HDC dc = Item.hDC;
    RECT r = Item.rcItem;
    // DrawFocusRect inverts pixels, so the same call shows the rectangle and removes it again; the
    // row's content needs no repainting for a focus change.
    if (Item.itemAction == ODA_FOCUS) {
        DrawFocusRect(dc, &r);
        return;
    }
    const bool selected = (Item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list that gets the focus asks for item -1, which has no title or tick to draw.
    if (static_cast<int>(Item.itemID) >= 0 && static_cast<int>(Item.itemID) < Items()->Count()) {
        const int index = static_cast<int>(Item.itemID);
        const bool performs = Performs(index);
        // The box is as tall as a line of the list's text, centred in its column.
        const int side = std::min(static_cast<int>(r.bottom - r.top) - 2, ScaleToPPI(13, CurrentPPI()));
        const int column = BoxColumn();
        // With a column 18 wide, a row 16 high and a side of 13, the box starts 2 from the left
        // and 1 from the top.
        RECT box{r.left + (column - side) / 2, r.top + (r.bottom - r.top - side) / 2, 0, 0};
        box.right = box.left + side;
        box.bottom = box.top + side;
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (performs ? DFCS_CHECKED : 0));
        RECT text = r;
        text.left += column + ScaleToPPI(2, CurrentPPI());
        const String title = Items()->Get(index);
        SetBkMode(dc, TRANSPARENT);
        // A figure left out is greyed, as a choice that is off.
        SetTextColor(dc,
            GetSysColor(selected ? COLOR_HIGHLIGHTTEXT
                    : performs   ? COLOR_WINDOWTEXT
                                 : COLOR_GRAYTEXT));
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (Item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &r);
}

void TFigureList::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case CN_DRAWITEM:
            DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam));
            Message.Result = TRUE;
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A click on a box changes that row; a double click there is a second click
            // on the box, not a double click on the row.
            const int row = BoxAt(Message.LParam);
            if (row >= 0) {
                if (Message.Msg == WM_LBUTTONDBLCLK)
                    Message.Msg = WM_LBUTTONDOWN;
                // The base class handles the click first, so the row is already selected and
                // focused when OnToggle runs.
                TCustomListBox::WndProc(Message);
                if (OnToggle)
                    OnToggle(row);
                return;
            }
            break;
        }
        case WM_KEYDOWN:
            if (Message.WParam == VK_SPACE) {
                if (const int row = CaretIndex(); row >= 0 && OnToggle)
                    OnToggle(row);
                // Space stops here even on an empty list, since the list box would otherwise use
                // it to change the selection.
                return;
            }
            break;
        case WM_CHAR:
            // Space is the box's key, not the start of a title to look for.
            if (Message.WParam == L' ')
                return;
            break;
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(Message.WParam);
            std::vector<String> paths;
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // The length leaves out the terminating null, so a path of 8 characters needs a
                // buffer of 9 and is cut back to 8 afterwards.
                const UINT length = DragQueryFileW(drop, i, nullptr, 0);
                String path(length + 1, L'\0');
                DragQueryFileW(drop, i, path.data(), length + 1);
                path.resize(length);
                paths.push_back(path);
            }
            // The paths are copies by now, so the drop handle can go before the handler runs.
            DragFinish(drop);
            if (OnDropFiles && !paths.empty())
                OnDropFiles(paths);
            return;
        }
    }
    TCustomListBox::WndProc(Message);
}

// ---- TFigurePreview -----------------------------------------------------------------

KV_CLASS_IMPL(TFigurePreview)
{
    return {};
}

TFigurePreview::TFigurePreview(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
    auto style = ControlStyle();
    SetControlStyle(style << csOpaque);
    FTimer = new TTimer(this);
    FTimer->SetInterval(kPreviewTickMs);
    FTimer->SetOnTimer(TNotifyEvent(this, &TFigurePreview::Tick));
}

TFigurePreview::~TFigurePreview()
{
    // Stops the ticks before the figure and levels that Tick uses are destroyed.
    if (FTimer)
        FTimer->SetEnabled(false);
}

void TFigurePreview::ShowFigure(const std::string& Source)
{
    // A source that already gave a figure or a failure message is not read again; a failed one is
    // retried only after another source has been shown.
    if (Source == FSource && (FFigure || !FMessage.empty()))
        return;
    FSource = Source;
    FFigure.reset();
    FMessage.clear();
    if (!Source.empty()) {
        // Loads into a local first, so FFigure stays empty unless the load succeeds and yields a
        // figure.
        std::unique_ptr<body::TBody> figure;
        char err[body::kErrLen] = {};
        if (body::LoadFigureSource(figure, Source, err) && figure)
            FFigure = std::move(figure);
        else
            FMessage = FromUtf8(body::LoadFailure(err));
    }
    FLastRefill = 0;
    // Poses the figure at once, so that the first paint does not have to wait for a tick.
    Step(GetTickCount());
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE);
}

// The order matters: the levels are fetched, then turned into the figure's driving values, and the
// pose is computed from those. Without a figure nothing happens.
void TFigurePreview::Step(std::uint32_t Now)
{
    if (!FFigure)
        return;
    if (Levels)
        Levels(Now, FLevels);
    else
        body::RefillRandomBands(FLevels, FLastRefill, Now);
    body::SetDrivingValues(*FFigure, FLevels);
    body::ComputePose(*FFigure);
}

void TFigurePreview::Tick(TObject*)
{
    // Only a pane on the screen moves: the page behind another costs nothing.
    if (!FFigure || !HandleAllocated() || !IsWindowVisible(Handle()))
        return;
    Step(GetTickCount());
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TFigurePreview::PaintTo(HDC DC, int Width, int Height)
{
    RECT all{0, 0, Width, Height};
    FillRect(DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (FFigure) {
        // The largest centred square, as the parade gives each figure.
        const int side = std::min(Width, Height);
        // A pane of 200 x 100 gives a side of 100 and a square from 50 to 150 across. Right and
        // bottom are left and top plus the side, so an odd remainder cannot distort it: 105 x 100
        // runs from 2 to 102.
        const RECT square{
            (Width - side) / 2, (Height - side) / 2, (Width - side) / 2 + side, (Height - side) / 2 + side};
        // Undoes whatever the figure drawing selects or sets in the DC, which the caller goes on
        // using.
        const int saved = SaveDC(DC);
        DrawPreviewFigure(DC, square, *FFigure);
        RestoreDC(DC, saved);
    } else if (!FMessage.empty()) {
        RECT text = all;
        InflateRect(&text, -ScaleToPPI(4, CurrentPPI()), -ScaleToPPI(4, CurrentPPI()));
        const TSelectObject font(DC, Font()->Handle());
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, RGB(255, 255, 255));
        DrawTextW(DC, FMessage.c_str(), static_cast<int>(FMessage.size()), &text,
            DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_EDITCONTROL);
    }
}

void TFigurePreview::Paint()
{
    HDC target = Canvas()->Handle();
    RECT client{};
    GetClientRect(Handle(), &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0)
        return;
    // Composed off-screen and copied whole, so the dance does not flicker; a 32-bit
    // image, which the smooth drawing draws into.
    TMemoryDC memory(target);
    // The negative height makes the image top-down, with its first row at the top.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    TBitmapHandle bitmap(CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Without the off-screen image the pane is still painted, straight to the window.
    if (!memory.Get() || !bitmap.Get()) {
        PaintTo(target, w, h);
        return;
    }
    {
        // Declared after the bitmap and so released before it, because GDI does not delete a
        // bitmap that is still selected into a DC.
        const TSelectObject select(memory, bitmap.Get());
        PaintTo(memory, w, h);
        BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
    }
}

// Without a main form the figure is drawn smooth. The setting is asked for at each call, so a
// change shows with the next frame.
void DrawPreviewFigure(HDC DC, const RECT& Rect, const body::TBody& Figure)
{
    // Drawn the way the saver draws, as "Drawing" chooses.
    if (MainForm && !MainForm->SmoothDrawing()) {
        body::DrawBody(DC, Rect, Figure);
        return;
    }
    body::DrawBodySmooth(DC, Rect, Figure);
}

#include "figures/Render.h"

#include "figures/AssertReport.h"
#include "figures/RenderGeom.h"
#include "figures/WinText.h"
#include "framework/Handles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace body {

namespace {

static_assert(sizeof(TPt) == sizeof(POINT) && offsetof(TPt, Y) == offsetof(POINT, y),
    "outline points are handed to GDI as POINTs");

long gGdiAlive = 0;

// Counts the GDI objects this renderer holds.
struct TRenderTally {
    static void Made() { ++gGdiAlive; }
    static void Gone() { --gGdiAlive; }
};
template <class H> using TGdiObj = TGdiObject<H, TRenderTally>;

// A memory context for bitmaps, made on first use; it gets its first bitmap back
// before it is deleted.
class TMemDC {
public:
    explicit TMemDC(HDC like) : FLike(like) { }
    // Selects b and returns the context, or nullptr when none could be made.
    HDC With(HBITMAP b)
    {
        if (!FDC) {
            FDC.emplace(FLike);
            if (!FDC->Get()) {
                FDC.reset();
                return nullptr;
            }
        }
        if (!FFirst)
            FFirst.emplace(*FDC, b);
        else
            SelectObject(*FDC, b);
        return *FDC;
    }

private:
    HDC FLike;
    std::optional<TBasicMemoryDC<TRenderTally>> FDC;
    std::optional<TSelectObject> FFirst; // goes before the context does
};

COLORREF ColorOf(const TRgb& c)
{
    if (c.r == -1 || c.g == -1 || c.b == -1)
        return RGB(255, 255, 255);
    return RGB(c.r, c.g, c.b);
}

// The pen cache: a new pen only when width or colour change. The previous pen
// stays alive because it may still be selected in the context.
class TSimpleAutoPen {
public:
    explicit TSimpleAutoPen(HDC dc) : FDC(dc) { }
    void Select(double width, COLORREF col)
    {
        if (FCur.Get() && width == FWidth && col == FCol)
            return;
        FPrev.Reset(FCur.Release());
        FCur.Reset(CreatePen(PS_SOLID, PenWidthPixels(width), col));
        FWidth = width;
        FCol = col;
        SelectObject(FDC, FCur.Get());
    }
    int Pixels() const { return PenWidthPixels(FWidth); }
    COLORREF Colour() const { return FCol; }

private:
    HDC FDC;
    TGdiObj<HPEN> FCur, FPrev;
    double FWidth = 0;
    COLORREF FCol = RGB(255, 255, 255);
};

// Puts back the pen and brush that were selected when the call began.
class TRestorePenBrush {
public:
    explicit TRestorePenBrush(HDC dc)
        : FDC(dc), FPen(GetCurrentObject(dc, OBJ_PEN)), FBrush(GetCurrentObject(dc, OBJ_BRUSH))
    {
    }
    TRestorePenBrush(const TRestorePenBrush&) = delete;
    TRestorePenBrush& operator=(const TRestorePenBrush&) = delete;
    ~TRestorePenBrush()
    {
        if (FBrush)
            SelectObject(FDC, FBrush);
        if (FPen)
            SelectObject(FDC, FPen);
    }

private:
    HDC FDC;
    HGDIOBJ FPen, FBrush;
};

class TBodyPainter {
public:
    TBodyPainter(HDC dc, const TBody& body, const TMapping& map)
        : FDC(dc), FBody(body), FMap(map), FPen(dc), FMem(dc)
    {
    }

    void Run(const RECT& rect, bool fillBackground)
    {
        const int n = LimbCount();
        TGdiObj<HBRUSH> background(CreateSolidBrush(ColorOf(FBody.limbs[0].col)));
        // Declared after the objects it protects, so they are deselected before deletion.
        TRestorePenBrush restore(FDC);
        SelectObject(FDC, background.Get());
        FPen.Select(0, RGB(255, 255, 255));
        // Advanced mode for rotated bitmaps.
        SetGraphicsMode(FDC, GM_ADVANCED);
        SetStretchBltMode(FDC, COLORONCOLOR);
        if (fillBackground)
            FillRect(FDC, &rect, background.Get());
        for (const TShape& shape : FBody.shapes) {
            if (shape.limbs) {
                DrawLimbs(n);
            } else {
                DrawShape(shape);
            }
        }
    }

private:
    int LimbCount() const { return std::min(FBody.nlimbs, static_cast<int>(FBody.limbs.size())); }

    void DrawLimbs(int n)
    {
        SelectObject(FDC, GetStockObject(NULL_BRUSH));
        for (int i = 0; i < n; ++i) {
            const TLimb& l = FBody.limbs[i];
            if (!l.visible)
                continue;
            const int x = FMap.MapX(l.startX), y = FMap.MapY(l.startY);
            const int x2 = FMap.MapX(l.endX), y2 = FMap.MapY(l.endY);
            FPen.Select(FMap.s * l.thickness, ColorOf(l.col));
            switch (l.type) {
                case 0:
                case 2: // a spring is drawn straight: its springiness is its changing length
                    MoveToEx(FDC, x, y, nullptr);
                    LineTo(FDC, x2, y2);
                    AddInkLine(FInk, x, y, x2, y2, FPen.Pixels());
                    break;
                case 1: {
                    const TArcDraw a = ArcLimbGeometry(l, x, y, FMap.s);
                    if (a.Straight) {
                        MoveToEx(FDC, a.P1.X, a.P1.Y, nullptr);
                        LineTo(FDC, a.P2.X, a.P2.Y);
                        AddInkLine(FInk, a.P1.X, a.P1.Y, a.P2.X, a.P2.Y, FPen.Pixels());
                    } else if (CurveBoxDrawable(a.Left, a.Top, a.Right, a.Bottom)) {
                        const int w = FPen.Pixels();
                        if (!FillArcBand(FDC, a.Left, a.Top, a.Right, a.Bottom, POINT{a.P1.X, a.P1.Y},
                                POINT{a.P2.X, a.P2.Y}, w, PenBrush()))
                            Arc(FDC, a.Left, a.Top, a.Right, a.Bottom, a.P1.X, a.P1.Y, a.P2.X, a.P2.Y);
                        AddInkArc(FInk, a.Left, a.Top, a.Right, a.Bottom, a.P1, a.P2, w);
                    }
                    break;
                }
                case 3: {
                    const int r = TruncToInt(std::hypot(l.endX - l.startX, l.endY - l.startY) * FMap.s);
                    if (CurveBoxDrawable(x - r, y - r, x + r, y + r))
                        HollowEllipse(x - r, y - r, x + r, y + r);
                    break;
                }
                default:
                    break;
            }
        }
    }

    // The outline of an ellipse in the current pen; a wide one as a filled ring (see
    // FillEllipseRing), with one brush per colour.
    void HollowEllipse(int left, int top, int right, int bottom)
    {
        const int w = FPen.Pixels();
        AddInkArc(FInk, left, top, right, bottom, TPt{right, (top + bottom) / 2},
            TPt{right, (top + bottom) / 2}, w);
        if (w < 2) {
            TSelectObject brushSel(FDC, GetStockObject(NULL_BRUSH));
            Ellipse(FDC, left, top, right, bottom);
            return;
        }
        FillEllipseRing(FDC, left, top, right, bottom, w, PenBrush());
    }

    // A brush in the current pen's colour, for the wide strokes drawn as fills.
    HBRUSH PenBrush()
    {
        if (!FRingBrush.Get() || FRingColour != FPen.Colour()) {
            FRingBrush.Reset(CreateSolidBrush(FPen.Colour()));
            FRingColour = FPen.Colour();
        }
        return FRingBrush.Get();
    }

    void DrawShape(const TShape& shape)
    {
        SetPolyFillMode(FDC, shape.alternate ? ALTERNATE : WINDING);
        if ((shape.bindex == -1) != shape.bitmap.empty()) {
            AssertReport(FBody, "Failed", "(shape.bindex==-1)==(shape.bitmap==\"\")", 581);
        }
        if (IsCircleShape(FBody, shape)) {
            DrawCircleShape(shape);
        } else {
            DrawPolygonShape(shape);
        }
    }

    void DrawCircleShape(const TShape& shape)
    {
        const TLimb& l = FBody.limbs[shape.points[0].limb];
        const double r = std::hypot(l.endX - l.startX, l.endY - l.startY);
        const TBox box{FMap.MapX(l.startX - r), FMap.MapY(l.startY - r), FMap.MapX(l.startX + r),
            FMap.MapY(l.startY + r)};
        bool drewBitmap = false;
        if (shape.bindex != -1 && shape.brush) {
            // A bad index is reported and never used to read a bitmap.
            if (shape.bindex >= 0 && shape.bindex < static_cast<int>(FBody.bmps.size())) {
                const TBmp& bmp = FBody.bmps[shape.bindex];
                if (bmp.hbm) {
                    const TBox fit = FitBitmapBox(box, bmp.width, bmp.height);
                    if (CurveBoxDrawable(fit.X1, fit.Y1, fit.X2, fit.Y2))
                        DrawRotatedBitmap(bmp, fit, l.angle);
                    drewBitmap = true;
                }
            } else {
                AssertReport(FBody, "Failed", "shape.bindex>=0 && shape.bindex<(int)body->bmps.size()", 586);
            }
        }

        if (!CurveBoxDrawable(box.X1, box.Y1, box.X2, box.Y2))
            return;
        if (shape.line)
            FPen.Select(FMap.s * shape.thickness, ColorOf(shape.linecol));
        // The outline surrounds a bitmap; a shape without one is filled, then outlined
        // (a wide outline as a ring, see HollowEllipse).
        const bool wideLine = shape.line && FPen.Pixels() >= 2;
        if (shape.brush && !drewBitmap) {
            TGdiObj<HBRUSH> brush(CreateSolidBrush(ColorOf(shape.brushcol)));
            TSelectObject brushSel(FDC, brush.Get());
            std::optional<TSelectObject> penSel;
            if (!shape.line || wideLine)
                penSel.emplace(FDC, GetStockObject(NULL_PEN));
            Ellipse(FDC, box.X1, box.Y1, box.X2, box.Y2);
            AddInk(FInk, box.X1, box.Y1, box.X2, box.Y2, shape.line ? FPen.Pixels() : 0);
        } else if (shape.line && !wideLine) {
            TSelectObject brushSel(FDC, GetStockObject(HOLLOW_BRUSH));
            Ellipse(FDC, box.X1, box.Y1, box.X2, box.Y2);
            AddInk(FInk, box.X1, box.Y1, box.X2, box.Y2, FPen.Pixels());
        }
        if (wideLine)
            HollowEllipse(box.X1, box.Y1, box.X2, box.Y2);
    }

    void DrawRotatedBitmap(const TBmp& bmp, const TBox& b, double angle)
    {
        const bool rotate = angle != 0;
        {
            // Turned about its middle, the picture stays inside the circle through its corners.
            const double cx = b.X1 + (b.X2 - b.X1) / 2.0, cy = b.Y1 + (b.Y2 - b.Y1) / 2.0;
            const double r = std::hypot(b.X2 - b.X1, b.Y2 - b.Y1) / 2;
            AddInk(FInk, TruncToInt(cx - r) - 1, TruncToInt(cy - r) - 1, TruncToInt(cx + r) + 1,
                TruncToInt(cy + r) + 1, 0);
        }
        if (rotate) {
            const double c = std::cos(angle), s = std::sin(angle);
            const double cx = b.X1 + (b.X2 - b.X1) / 2, cy = b.Y1 + (b.Y2 - b.Y1) / 2;
            const XFORM xf{static_cast<FLOAT>(c), static_cast<FLOAT>(s), static_cast<FLOAT>(-s),
                static_cast<FLOAT>(c), static_cast<FLOAT>(cx - cx * c + cy * s),
                static_cast<FLOAT>(cy - cx * s - cy * c)};
            SetWorldTransform(FDC, &xf);
        }
        // A one-bit mask maps 0 to the text colour and 1 to the background colour;
        // pin them, since a caption drawn earlier leaves the text white.
        const COLORREF oldText = SetTextColor(FDC, RGB(0, 0, 0));
        const COLORREF oldBk = SetBkColor(FDC, RGB(255, 255, 255));
        const int w = b.X2 - b.X1, h = b.Y2 - b.Y1;
        if (bmp.hmask) {
            if (HDC mem = FMem.With(bmp.hmask))
                StretchBlt(FDC, b.X1, b.Y1, w, h, mem, 0, 0, bmp.width, bmp.height, SRCAND);
        }
        if (HDC mem = FMem.With(bmp.hbm)) {
            StretchBlt(
                FDC, b.X1, b.Y1, w, h, mem, 0, 0, bmp.width, bmp.height, bmp.hmask ? SRCPAINT : SRCCOPY);
        }
        SetTextColor(FDC, oldText);
        SetBkColor(FDC, oldBk);
        if (rotate)
            ModifyWorldTransform(FDC, nullptr, MWT_IDENTITY);
    }

    void DrawPolygonShape(const TShape& shape)
    {
        BuildOutline(FBody, shape, FMap, FPts);
        const POINT* pts = reinterpret_cast<const POINT*>(FPts.Data());
        const int count = FPts.Count();
        // The last point is the closing copy, which Polygon does not need.
        if (shape.brush && count - 1 >= 2) {
            TGdiObj<HPEN> nullPen(CreatePen(PS_NULL, 0, 0));
            TGdiObj<HBRUSH> brush(CreateSolidBrush(ColorOf(shape.brushcol)));
            TSelectObject penSel(FDC, nullPen.Get());
            TSelectObject brushSel(FDC, brush.Get());
            Polygon(FDC, pts, count - 1);
            AddOutlineInk();
        }
        if (shape.line && count >= 2) {
            FPen.Select(FMap.s * shape.thickness, ColorOf(shape.linecol));
            Polyline(FDC, pts, count);
            AddInkPolyline(FInk, FPts.Data(), count, FPen.Pixels());
        }
    }

    // The box of a filled outline.
    void AddOutlineInk()
    {
        const TPt* p = FPts.Data();
        const int count = FPts.Count();
        if (count == 0)
            return;
        int l = p[0].X, t = p[0].Y, r = l, b = t;
        for (int i = 1; i < count; ++i) {
            l = std::min(l, static_cast<int>(p[i].X)), r = std::max(r, static_cast<int>(p[i].X));
            t = std::min(t, static_cast<int>(p[i].Y)), b = std::max(b, static_cast<int>(p[i].Y));
        }
        AddInk(FInk, l, t, r, b, 0);
    }

public:
    // Boxes that hold everything drawn over the background so far.
    std::vector<TInkRect> FInk;

private:
    HDC FDC;
    const TBody& FBody;
    TMapping FMap;
    TSimpleAutoPen FPen;
    // The brush of wide rings and arcs, in the colour of the pen they stand for.
    TGdiObj<HBRUSH> FRingBrush;
    COLORREF FRingColour = 0;
    TMemDC FMem;
    TEffPt FPts;
};

} // namespace

void FillEllipseRing(HDC dc, int left, int top, int right, int bottom, int width, HBRUSH brush)
{
    // Boxes matched to Wine's wide strokes in advanced graphics mode (fitted by
    // counting differing pixels over many boxes and widths).
    const int out = width / 2 + 1, outEnd = (width - 1) / 2, in = width - width / 2;
    if (!CurveBoxDrawable(left - out, top - out, right + outEnd, bottom + outEnd))
        return;
    TSelectObject penSel(dc, GetStockObject(NULL_PEN));
    TSelectObject brushSel(dc, brush);
    const int oldMode = SetPolyFillMode(dc, ALTERNATE);
    BeginPath(dc);
    Ellipse(dc, left - out, top - out, right + outEnd, bottom + outEnd);
    if (right - left > 2 * in + 1 && bottom - top > 2 * in + 1)
        Ellipse(dc, left + in, top + in, right - in - 1, bottom - in - 1);
    EndPath(dc);
    FillPath(dc);
    SetPolyFillMode(dc, oldMode);
}

bool FillArcBand(
    HDC dc, int left, int top, int right, int bottom, POINT Start, POINT End, int width, HBRUSH brush)
{
    // Advanced graphics mode takes the box's right and bottom edges in.
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
    const double h = width / 2.0;
    // Wine's thinnest wide pens come out a pixel wider than a fill.
    if (width < 5 || std::min(rx, ry) <= h + 1)
        return false;
    double a0, sweep;
    ArcSweep(left, top, right, bottom, TPt{Start.x, Start.y}, TPt{End.x, End.y}, a0, sweep);
    // Chords of a turn by Angle at Radius, each within a third of a pixel of the curve.
    auto chords = [](double Angle, double Radius, int Most) {
        const double step = 2 * std::acos(std::max(0.0, 1 - 0.33 / Radius));
        return std::clamp(static_cast<int>(std::ceil(Angle / std::max(step, 1e-3))), 4, Most);
    };
    const int n = chords(sweep, std::max(rx, ry) + h, 2048);
    const int capN = chords(kRenderPi, h, 256);
    // Kept from call to call: no allocation for each arc of each frame.
    thread_local std::vector<POINT> pts;
    pts.clear();
    pts.reserve(2 * (n + 1) + 2 * (capN + 1));
    auto at = [&](double a, double off, double tx, double ty) {
        // The point of the ellipse at parameter a, moved off along its outward normal
        // and by (tx, ty).
        const double px = rx * std::cos(a), py = ry * std::sin(a);
        double nx = ry * std::cos(a), ny = rx * std::sin(a);
        const double len = std::hypot(nx, ny);
        nx /= len, ny /= len;
        pts.push_back(POINT{static_cast<LONG>(std::lround(cx + px + nx * off + tx)),
            static_cast<LONG>(std::lround(cy + py + ny * off + ty))});
    };
    // The unit tangent in the direction of travel (falling angle) at parameter a.
    auto tangent = [&](double a, double& tx, double& ty) {
        tx = rx * std::sin(a), ty = -ry * std::cos(a);
        const double len = std::hypot(tx, ty);
        tx /= len, ty /= len;
    };
    for (int i = 0; i <= n; ++i)
        at(a0 - sweep * i / n, h, 0, 0);
    // The round end at End: from the outer edge, around the far side, to the inner one.
    double tx, ty;
    tangent(a0 - sweep, tx, ty);
    for (int i = 1; i < capN; ++i) {
        const double b = kRenderPi * i / capN;
        at(a0 - sweep, h * std::cos(b), tx * h * std::sin(b), ty * h * std::sin(b));
    }
    for (int i = n; i >= 0; --i)
        at(a0 - sweep * i / n, -h, 0, 0);
    // The round end at Start, from the inner edge around the back to the outer one.
    tangent(a0, tx, ty);
    for (int i = 1; i < capN; ++i) {
        const double b = kRenderPi * i / capN;
        at(a0, -h * std::cos(b), -tx * h * std::sin(b), -ty * h * std::sin(b));
    }
    TSelectObject penSel(dc, GetStockObject(NULL_PEN));
    TSelectObject brushSel(dc, brush);
    // Where the ends overlap each other or the band, every part is filled once.
    const int oldMode = SetPolyFillMode(dc, WINDING);
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    SetPolyFillMode(dc, oldMode);
    return true;
}

bool DrawsBackground(const TBody& body)
{
    return body.nlimbs >= 1 && !body.limbs.empty();
}

COLORREF BackgroundColour(const TBody& body)
{
    return DrawsBackground(body) ? ColorOf(body.limbs[0].col) : RGB(0, 0, 0);
}

void DrawBody(HDC dc, const RECT& rect, const TBody& body, TDrawnBody* drawn, bool FillBackground)
{
    if (drawn) {
        drawn->filled = false;
        drawn->background = 0;
        drawn->inks.clear(); // keeps its room for the next call
    }
    if (!DrawsBackground(body))
        return; // no root, so no background colour
    const TMapping map
        = MakeMapping(rect.left, rect.top, rect.right, rect.bottom, body.offsetX, body.offsetY);
    // The painter holds the outline list (8 KB) and the GDI objects of this call.
    TBodyPainter painter(dc, body, map);
    painter.Run(rect, FillBackground);
    if (drawn) {
        drawn->filled = FillBackground;
        drawn->background = ColorOf(body.limbs[0].col);
        MergeInk(painter.FInk);
        for (const TInkRect& r : painter.FInk)
            drawn->inks.push_back(RECT{r.left, r.top, r.right, r.bottom});
    }
}

namespace {

HFONT MakeCaptionFont(int height)
{
    return CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, nullptr);
}

// Widest line (each measured alone) and the height of the whole text at that width.
void MeasureCaption(HDC dc, const std::wstring& text, int& wmax, int& hmax)
{
    wmax = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(L"\r\n", from);
        const std::wstring line
            = text.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        wmax = std::max(wmax, static_cast<int>(r.right - r.left));
        if (at == std::wstring::npos)
            break;
        from = at + 2;
    }
    RECT all{0, 0, wmax, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_CALCRECT);
    hmax = all.bottom - all.top;
}

// A caption's fitted font height and text size. The parade draws the same caption
// every tick, and fitting it costs a font and several text measurements per size
// tried, so the last few fits are kept (per thread, as contexts are).
struct TCaptionFit {
    std::wstring text;
    int height = 0, rw = 0, rh = 0; // what was asked
    bool fits = false;
    int fitted = 0, wmax = 0, hmax = 0;
};

constexpr int kCaptionFits = 4;
thread_local TCaptionFit gCaptionFits[kCaptionFits];
thread_local int gNextCaptionFit = 0;

const TCaptionFit* FindCaptionFit(const std::wstring& text, int height, int rw, int rh)
{
    for (const TCaptionFit& f : gCaptionFits) {
        if (f.height == height && f.rw == rw && f.rh == rh && f.height > 0 && f.text == text)
            return &f;
    }
    return nullptr;
}

// Shrinks the font from the asked height until the text fits.
TCaptionFit FitCaption(HDC dc, int height, int rw, int rh, const std::wstring& text)
{
    TCaptionFit fit{text, height, rw, rh, false, 0, 0, 0};
    TGdiObj<HFONT> font(MakeCaptionFont(height));
    for (;;) {
        {
            TSelectObject sel(dc, font.Get());
            MeasureCaption(dc, text, fit.wmax, fit.hmax);
        }
        if (fit.wmax <= rw && fit.hmax <= rh) {
            fit.fits = true;
            fit.fitted = height;
            return fit;
        }
        font.Reset();
        if (height <= 6)
            return fit;
        const int smaller = height * 9 / 10;
        height = smaller != height ? smaller : height - 1;
        font.Reset(MakeCaptionFont(height));
    }
}

} // namespace

int DrawCaption(HDC dc, int height, const RECT& rect, const std::wstring& text, RECT* drawn)
{
    if (drawn)
        *drawn = RECT{0, 0, 0, 0};
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    const TCaptionFit* fit = height > 0 ? FindCaptionFit(text, height, rw, rh) : nullptr;
    if (!fit) {
        TCaptionFit& slot = gCaptionFits[gNextCaptionFit];
        gNextCaptionFit = (gNextCaptionFit + 1) % kCaptionFits;
        slot = FitCaption(dc, height, rw, rh, text);
        fit = &slot;
    }
    if (!fit->fits)
        return 0;
    height = fit->fitted;
    const int wmax = fit->wmax, hmax = fit->hmax;
    TGdiObj<HFONT> font(MakeCaptionFont(height));
    TSelectObject sel(dc, font.Get());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, RGB(255, 255, 255));
    const int cx = rect.left + rw / 2, cy = rect.top + rh / 2;
    RECT r{cx - wmax / 2, cy - hmax / 2, cx + wmax / 2, cy + hmax / 2};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_NOCLIP | DT_CENTER);
    if (drawn) {
        // Glyphs may overhang their cells a little on either side.
        const int m = height / 4 + 2;
        *drawn = RECT{r.left - m, r.top - m, r.right + m, r.bottom + m};
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    return height;
}

int DrawCaption(HDC dc, int height, const RECT& rect, const std::string& utf8, RECT* drawn)
{
    return DrawCaption(dc, height, rect, WidenUtf8(utf8), drawn);
}

long RenderGdiObjectsAlive()
{
    return gGdiAlive;
}

} // namespace body

/*
 * Turns colour values and font, pen and brush settings into GDI objects and draws with them on a
 * device context. A settings object makes its GDI handle on the first Handle() call and keeps it
 * until a setter or Assign reaches Changed. The canvas listens to its own font, pen and brush
 * through OnChange and drops the matching selection, so the next drawing call that needs it
 * selects a fresh handle. A context must be given through SetHandle before drawing, and must
 * outlive the selections made in it.
 */
#include "framework/Graphics.h"
#include "framework/Bitmap.h"

#include "framework/SysUtils.h"

#include <algorithm>

namespace {
struct ColorName {
    const wchar_t* name;
    TColor color;
};
const ColorName kColors[] = {
    {L"clBlack", clBlack},
    {L"clMaroon", clMaroon},
    {L"clGreen", clGreen},
    {L"clOlive", clOlive},
    {L"clNavy", clNavy},
    {L"clPurple", clPurple},
    {L"clTeal", clTeal},
    {L"clGray", clGray},
    {L"clSilver", clSilver},
    {L"clRed", clRed},
    {L"clLime", clLime},
    {L"clYellow", clYellow},
    {L"clBlue", clBlue},
    {L"clFuchsia", clFuchsia},
    {L"clAqua", clAqua},
    {L"clWhite", clWhite},
    {L"clScrollBar", clScrollBar},
    {L"clBackground", clBackground},
    {L"clActiveCaption", clActiveCaption},
    {L"clInactiveCaption", clInactiveCaption},
    {L"clMenu", clMenu},
    {L"clWindow", clWindow},
    {L"clWindowFrame", clWindowFrame},
    {L"clMenuText", clMenuText},
    {L"clWindowText", clWindowText},
    {L"clCaptionText", clCaptionText},
    {L"clActiveBorder", clActiveBorder},
    {L"clInactiveBorder", clInactiveBorder},
    {L"clAppWorkSpace", clAppWorkSpace},
    {L"clHighlight", clHighlight},
    {L"clHighlightText", clHighlightText},
    {L"clBtnFace", clBtnFace},
    {L"clBtnShadow", clBtnShadow},
    {L"clGrayText", clGrayText},
    {L"clBtnText", clBtnText},
    {L"clInactiveCaptionText", clInactiveCaptionText},
    {L"clBtnHighlight", clBtnHighlight},
    {L"cl3DDkShadow", cl3DDkShadow},
    {L"cl3DLight", cl3DLight},
    {L"clInfoText", clInfoText},
    {L"clInfoBk", clInfoBk},
    {L"clNone", clNone},
    {L"clDefault", clDefault},
};
} // namespace

// The special values are tested first because masking would turn clNone (0x1FFFFFFF) into white. A
// system colour has all eight top bits set and its index in the low byte: clBtnFace is 0xFF00000F,
// so it asks GetSysColor for index 15.
COLORREF ColorToRGB(TColor Color)
{
    if (Color == clNone || Color == clDefault)
        return 0;
    if ((Color & clSystemColor) == clSystemColor)
        return GetSysColor(Color & 0xFF);
    return static_cast<COLORREF>(Color) & 0xFFFFFF;
}

// Color is left untouched when the name is not in the table.
bool IdentToColor(const String& Ident, TColor& Color)
{
    for (const auto& c : kColors)
        if (SameText(Ident, c.name)) {
            Color = c.color;
            return true;
        }
    return false;
}

String ColorToString(TColor Color)
{
    for (const auto& c : kColors)
        if (c.color == Color)
            return c.name;
    // The unsigned cast keeps a value with the top bit set from being formatted as a negative
    // number.
    return L"0x" + IntToHex(static_cast<unsigned>(Color), 8);
}

// ---- graphics objects ----------------------------------------------------------

KV_CLASS_IMPL(TGraphicsObject)
{
    return {};
}

// FHandle is already empty when the listeners run, so a Handle() call from one of them builds an
// object from the new settings. The old object is deleted when this function returns.
void TGraphicsObject::Changed()
{
    // Listeners first deselect or replace the old object, which goes last.
    TGdiObject<HGDIOBJ> old(FHandle.Release());
    if (OnChange)
        OnChange(this);
}

// A null Object (creation failed) leaves the cache empty, so the next Handle() call tries again.
HGDIOBJ TGraphicsObject::Cache(HGDIOBJ Object)
{
    FHandle.Reset(Object);
    return Object;
}

// The names stand in the order of the TFontStyle enumerators; keep the two in step, and likewise
// for the pitch names below.
const TEnumInfo FontStyleInfo{{L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"}};
const TEnumInfo FontPitchInfo{{L"fpDefault", L"fpVariable", L"fpFixed"}};

KV_CLASS_IMPL(TFont)
{
    // Height and Size both end in SetHeight, so the one assigned last decides the font's height.
    return {StrProp<TFont>(L"Name", &TFont::SetName), IntProp<TFont>(L"Height", &TFont::SetHeight),
        IntProp<TFont>(L"Size", &TFont::SetSize), ColorProp<TFont>(L"Color", &TFont::SetColor),
        SetOfProp<TFont, TFontStyle>(L"Style", FontStyleInfo, &TFont::SetStyle),
        EnumProp<TFont, TFontPitch>(L"Pitch", FontPitchInfo, &TFont::SetPitch),
        IntProp<TFont>(L"Charset", &TFont::SetCharset)};
}

TFont::TFont() = default;

int TFont::Size() const
{
    // With the default height of -11 at 96 pixels per inch, MulDiv rounds -8.25 to -8 and the size
    // is 8. A positive (cell) height gives a negative size.
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int Value)
{
    // Size 8 at 96 pixels per inch is 10.67, rounded to 11 and stored as -11, the sign that means
    // character height.
    SetHeight(-MulDiv(Value, PixelsPerInch, 72));
}

HFONT TFont::Handle()
{
    if (!Cached()) {
        LOGFONTW lf{};
        lf.lfHeight = FHeight;
        lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.Contains(fsItalic);
        lf.lfUnderline = FStyle.Contains(fsUnderline);
        lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        lf.lfCharSet = static_cast<BYTE>(FCharset);
        lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH
            : FPitch == fpVariable              ? VARIABLE_PITCH
                                                : DEFAULT_PITCH;
        lf.lfQuality = DEFAULT_QUALITY;
        // Copies at most LF_FACESIZE - 1 characters and always ends the name with a null, so a
        // longer name is cut.
        lstrcpynW(lf.lfFaceName, FName.c_str(), LF_FACESIZE);
        Cache(CreateFontIndirectW(&lf));
    }
    return static_cast<HFONT>(Cached());
}

// Fields are copied directly instead of through the setters, so listeners hear one change and not
// one per field. OnChange stays with this object.
void TFont::Assign(TPersistent* Source)
{
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this)
            return;
        FName = f->FName;
        FHeight = f->FHeight;
        FColor = f->FColor;
        FStyle = f->FStyle;
        FPitch = f->FPitch;
        FCharset = f->FCharset;
        // Copied along with the height so that Size() gives the same points as in the source.
        PixelsPerInch = f->PixelsPerInch;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

KV_CLASS_IMPL(TPen)
{
    return {ColorProp<TPen>(L"Color", &TPen::SetColor), IntProp<TPen>(L"Width", &TPen::SetWidth)};
}

HPEN TPen::Handle()
{
    if (!Cached()) {
        // Indexed by TPenStyle, so the entries must keep that enum's order; psClear picks PS_NULL.
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
        // A system colour is resolved here, and the pen keeps that RGB value until it is made
        // again.
        Cache(CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor)));
    }
    return static_cast<HPEN>(Cached());
}

void TPen::Assign(TPersistent* Source)
{
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

KV_CLASS_IMPL(TBrush)
{
    return {ColorProp<TBrush>(L"Color", &TBrush::SetColor)};
}

HBRUSH TBrush::Handle()
{
    if (!Cached()) {
        if (FStyle == bsClear) {
            // A null brush paints nothing, so shapes drawn with bsClear keep what is behind them.
            LOGBRUSH lb{BS_NULL, 0, 0};
            Cache(CreateBrushIndirect(&lb));
        } else
            Cache(CreateSolidBrush(ColorToRGB(FColor)));
    }
    return static_cast<HBRUSH>(Cached());
}

void TBrush::Assign(TPersistent* Source)
{
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        FColor = b->FColor;
        FStyle = b->FStyle;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// ---- TCanvas -----------------------------------------------------------------------

KV_CLASS_IMPL(TCanvas)
{
    return {};
}

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    // A changed object is selected again when next needed; the old one must
    // leave the context first so that it can be deleted.
    FFont->OnChange = [this](TObject*) { FFontSelected.reset(); };
    FPen->OnChange = [this](TObject*) { FPenSelected.reset(); };
    FBrush->OnChange = [this](TObject*) { FBrushSelected.reset(); };
}

TCanvas::~TCanvas()
{
    // Restores the context's own objects, so the context must still exist here unless
    // SetHandle(nullptr) was called before it went away.
    DeselectAll();
}

void TCanvas::DeselectAll()
{
    FFontSelected.reset();
    FPenSelected.reset();
    FBrushSelected.reset();
}

void TCanvas::SetHandle(HDC Value)
{
    if (FHandle == Value)
        return;
    // Without this the selections would still count as made, and the Require methods would select
    // nothing into the new context. The old context must still be valid at this point.
    DeselectAll();
    FHandle = Value;
}

void TCanvas::RequireFont()
{
    if (!FFontSelected)
        FFontSelected.emplace(FHandle, FFont->Handle());
    // Colours and background mode are set on each call, because a brush change resets only the
    // brush selection and would otherwise go unnoticed by text.
    SetTextColor(FHandle, ColorToRGB(FFont->Color()));
    if (FBrush->Style() == bsClear)
        SetBkMode(FHandle, TRANSPARENT);
    else {
        SetBkMode(FHandle, OPAQUE);
        SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
    }
}

void TCanvas::RequirePenAndBrush()
{
    if (!FPenSelected)
        FPenSelected.emplace(FHandle, FPen->Handle());
    if (!FBrushSelected)
        FBrushSelected.emplace(FHandle, FBrush->Handle());
}

void TCanvas::MoveTo(int X, int Y)
{
    // The position is kept by the device context, not the canvas, so it does not follow a
    // SetHandle to another context.
    MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y)
{
    RequirePenAndBrush();
    ::LineTo(FHandle, X, Y);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    RequirePenAndBrush();
    ::Rectangle(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    RequirePenAndBrush();
    ::Ellipse(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::Polygon(const POINT* Points, int Count)
{
    RequirePenAndBrush();
    ::Polygon(FHandle, Points, Count);
}

void TCanvas::Polyline(const POINT* Points, int Count)
{
    RequirePenAndBrush();
    ::Polyline(FHandle, Points, Count);
}

// The brush is passed straight to GDI, so nothing has to be selected first; FrameRect works the
// same way.
void TCanvas::FillRect(const RECT& Rect)
{
    ::FillRect(FHandle, &Rect, FBrush->Handle());
}

void TCanvas::FrameRect(const RECT& Rect)
{
    ::FrameRect(FHandle, &Rect, FBrush->Handle());
}

void TCanvas::TextOut(int X, int Y, const String& Text)
{
    RequireFont();
    ::TextOutW(FHandle, X, Y, Text.c_str(), static_cast<int>(Text.size()));
}

SIZE TCanvas::TextExtent(const String& Text)
{
    // Measuring depends on the selected font, so it is selected first; the text colours and
    // background mode are set as a side effect.
    RequireFont();
    SIZE s{};
    GetTextExtentPoint32W(FHandle, Text.c_str(), static_cast<int>(Text.size()), &s);
    return s;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic)
{
    // A null or empty graphic draws nothing. Otherwise the rectangle has the graphic's own size:
    // 20 wide at X = 5 gives a right edge of 25.
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(this, RECT{X, Y, X + Graphic->Width(), Y + Graphic->Height()});
}

void TCanvas::StretchDraw(const RECT& Rect, TGraphic* Graphic)
{
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(this, Rect);
}

void TCanvas::CopyRect(const RECT& Dest, TCanvas* Source, const RECT& Src)
{
    // Decides how pixels are dropped when Dest is smaller than Src; the mode stays set on this
    // context afterwards.
    SetStretchBltMode(FHandle, COLORONCOLOR);
    StretchBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, Source->FHandle,
        Src.left, Src.top, Src.right - Src.left, Src.bottom - Src.top, SRCCOPY);
}

TColor TCanvas::Pixel(int X, int Y) const
{
    // GetPixel gives CLR_INVALID for a point outside the clipping region, which arrives here as
    // -1.
    return static_cast<TColor>(GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Color)
{
    ::SetPixel(FHandle, X, Y, ColorToRGB(Color));
}

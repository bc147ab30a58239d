// Colours, fonts, pens, brushes and canvases over device contexts (bitmaps and
// pictures are in Bitmap.h).
#pragma once

#include "framework/Component.h"
#include "framework/Handles.h"

#include <windows.h>

#include <optional>

class TGraphic;

// A colour: 0x00BBGGRR for an RGB colour, clSystemColor | COLOR_xxx for a
// system colour, or clNone / clDefault.
using TColor = int;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

constexpr TColor clScrollBar
    = clSystemColor | COLOR_SCROLLBAR,
    clBackground = clSystemColor | COLOR_BACKGROUND, clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION,
    clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION, clMenu = clSystemColor | COLOR_MENU,
    clWindow = clSystemColor | COLOR_WINDOW, clWindowFrame = clSystemColor | COLOR_WINDOWFRAME,
    clMenuText = clSystemColor | COLOR_MENUTEXT, clWindowText = clSystemColor | COLOR_WINDOWTEXT,
    clCaptionText = clSystemColor | COLOR_CAPTIONTEXT, clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER,
    clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER,
    clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE, clHighlight = clSystemColor | COLOR_HIGHLIGHT,
    clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT, clBtnFace = clSystemColor | COLOR_BTNFACE,
    clBtnShadow = clSystemColor | COLOR_BTNSHADOW, clGrayText = clSystemColor | COLOR_GRAYTEXT,
    clBtnText = clSystemColor | COLOR_BTNTEXT,
    clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT,
    clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT, cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW,
    cl3DLight = clSystemColor | COLOR_3DLIGHT, clInfoText = clSystemColor | COLOR_INFOTEXT,
    clInfoBk = clSystemColor | COLOR_INFOBK;

// The RGB value of a colour (system colours looked up now; clNone gives black).
COLORREF ColorToRGB(TColor Color);
// "clBtnFace" -> clBtnFace; false for an unknown name.
bool IdentToColor(const String& Ident, TColor& Color);
String ColorToString(TColor Color);

// ---- Graphic objects ---------------------------------------------------------

// Base of fonts, pens and brushes: OnChange fires after each change. Each keeps
// the GDI object made for its current settings until they change.
class TGraphicsObject : public TPersistent {
    KV_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    // Drops the GDI object of the old settings and tells the listeners.
    virtual void Changed();
    // Assigns Value to Field and calls Changed when they differ.
    template <class T> void Change(T& Field, const T& Value)
    {
        if (!(Field == Value)) {
            Field = Value;
            Changed();
        }
    }
    HGDIOBJ Cached() const { return FHandle.Get(); }
    // Keeps Object (owned) as the GDI object of the current settings.
    HGDIOBJ Cache(HGDIOBJ Object);

private:
    TGdiObject<HGDIOBJ> FHandle;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
extern const TEnumInfo FontStyleInfo;
extern const TEnumInfo FontPitchInfo;

class TFont : public TGraphicsObject {
    KV_CLASS(TFont, TGraphicsObject)
public:
    TFont();

    const String& Name() const { return FName; }
    void SetName(const String& Value) { Change(FName, Value); }
    // Negative: character height in pixels; positive: cell height.
    int Height() const { return FHeight; }
    void SetHeight(int Value) { Change(FHeight, Value); }
    // Size in points at the font's PixelsPerInch (96 unless set).
    int Size() const;
    void SetSize(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value) { Change(FStyle, Value); }
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value) { Change(FPitch, Value); }
    int Charset() const { return FCharset; }
    void SetCharset(int Value) { Change(FCharset, Value); }
    int PixelsPerInch = 96;

    // A font made for these settings, owned by this object.
    HFONT Handle();
    void Assign(TPersistent* Source) override;

private:
    String FName = L"MS Sans Serif";
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontPitch FPitch = fpDefault;
    int FCharset = DEFAULT_CHARSET;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TPen : public TGraphicsObject {
    KV_CLASS(TPen, TGraphicsObject)
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { Change(FWidth, Value); }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value) { Change(FStyle, Value); }
    HPEN Handle();
    void Assign(TPersistent* Source) override;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
    KV_CLASS(TBrush, TGraphicsObject)
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Change(FColor, Value); }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value) { Change(FStyle, Value); }
    HBRUSH Handle();
    void Assign(TPersistent* Source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Drawing on a device context with a font, a pen and a brush that are
// selected when an operation needs them. The canvas does not own the device
// context it is given.
class TCanvas : public TPersistent {
    KV_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    HDC Handle() const { return FHandle; }
    // Deselects our objects from the previous context and adopts this one (may be null).
    void SetHandle(HDC Value);

    TFont* Font() const { return FFont.get(); }
    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Polygon(const POINT* Points, int Count);
    void Polyline(const POINT* Points, int Count);
    void FillRect(const RECT& Rect);
    void FrameRect(const RECT& Rect);
    void TextOut(int X, int Y, const String& Text);
    SIZE TextExtent(const String& Text);
    int TextWidth(const String& Text) { return TextExtent(Text).cx; }
    int TextHeight(const String& Text) { return TextExtent(Text).cy; }
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const RECT& Rect, TGraphic* Graphic);
    void CopyRect(const RECT& Dest, TCanvas* Source, const RECT& Src);
    TColor Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);

protected:
    // Selects the current font, pen or brush into the context.
    void RequireFont();
    void RequirePenAndBrush();
    void DeselectAll();

private:
    HDC FHandle = nullptr;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    // Our font, pen and brush while selected; each puts the context's previous one back.
    std::optional<TSelectObject> FFontSelected, FPenSelected, FBrushSelected;
};

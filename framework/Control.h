// Controls: the common base of everything visible. Windowed controls are in
// WinControl.h, controls that paint themselves in ControlCanvas.h.
#pragma once

#include "framework/Graphics.h"
#include "framework/Messages.h"

#include <memory>

class TWinControl;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
extern const TEnumInfo AlignInfo;
extern const TEnumInfo AlignmentInfo;
// The parent's edges a control keeps its distance to when the parent grows to make
// room for text (left and top by default).
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
extern const TEnumInfo AnchorsInfo;

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks
};
using TControlStyle = TSet<TControlStyleFlag>;

// Cursors: crDefault leaves the window class's cursor; the others are the system's.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;
// "crHandPoint" -> crHandPoint; false for an unknown name.
bool IdentToCursor(const String& Ident, TCursor& Cursor);
HCURSOR CursorHandle(TCursor Cursor); // null for crNone and crDefault

enum TModalResultValue {
    mrNone = 0,
    mrOk = IDOK,
    mrCancel = IDCANCEL,
    mrAbort = IDABORT,
    mrRetry = IDRETRY,
    mrIgnore = IDIGNORE,
    mrYes = IDYES,
    mrNo = IDNO
};
using TModalResult = int;
extern const TEnumInfo ModalResultInfo;

struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT ClassStyle = 0;
    // The window class: our own (registered once per name) unless SubClassOf
    // names a system class ("BUTTON", "EDIT"...), which is then subclassed.
    String WinClassName;
    String SubClassOf;
};

class TControl : public TComponent {
    KV_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* Value) override;
    TComponent* GetParentComponent() const override;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    RECT BoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }
    RECT ClientRect() const { return RECT{0, 0, ClientWidth(), ClientHeight()}; }
    POINT ClientToScreen(POINT P) const;
    POINT ScreenToClient(POINT P) const;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and the parents up to a window are too.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    // The caption or text (the window's text when the control has a window).
    virtual String Text() const;
    virtual void SetText(const String& Value);
    String Caption() const { return Text(); }
    void SetCaption(const String& Value) { SetText(Value); }

    TColor Color() const { return FColor; }
    virtual void SetColor(TColor Value);
    TFont* Font() const { return FFont.get(); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

    // Sends a message straight to WndProc and returns its result.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);
    virtual void Invalidate();
    void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    // Multiplies position, size and font height by M / D (DPI scaling).
    virtual void ScaleBy(int M, int D);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value) { FAnchors = Value; }
    // The smallest size that shows the control's whole text in its current font,
    // for text that wraps at the current width; false for a control without text
    // to fit. The form grows controls to it (see TextFit.h).
    virtual bool TextFitSize(SIZE& Size);
    // The dots per inch the control is laid out for: its form's (96 without one).
    int CurrentPPI() const;
    // Where the form resource put the control and its own font's height, at 96 DPI;
    // a form lays its controls out from these for each DPI.
    struct TDesign {
        RECT Bounds{};
        int FontHeight = 0; // 0: the parent's font
        bool Valid = false;
    };
    const TDesign& Design() const { return FDesign; }
    void RecordDesign();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    virtual void Click();
    virtual void DblClick();
    // Sends CM_CHANGED to the control itself.
    void Changed();

protected:
    virtual void FontChanged();
    // Called when Parent/Visible change so that the window follows.
    virtual void VisibleChanging() { }
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};

private:
    friend class TWinControl;
    void ParentFontChanged();
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    String FText;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TDesign FDesign;
};

// Whether Key (a character) is the accelerator of Caption ("&Mouse" has 'm').
bool IsAccel(WPARAM Key, const String& Caption);

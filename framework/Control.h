// Controls: the common base of everything visible, windowed controls that
// wrap a real window, and controls that paint themselves.
//
// Every window of a windowed control goes through one window procedure that
// finds the control through a window property and calls its virtual WndProc
// with a TMessage; the default handling is the window class's own procedure.
// A parent reflects WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLOR*,
// WM_DRAWITEM and the other control notifications back to the control that
// sent them as CN_xxx (CN_BASE + the message), so each control handles its own
// notifications; the parent's WndProc sees the original message first.
#pragma once

#include "framework/Graphics.h"
#include "framework/Messages.h"

#include <memory>
#include <vector>

class TWinControl;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
extern const TEnumInfo AlignInfo;
extern const TEnumInfo AlignmentInfo;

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
};

class TWinControl : public TControl {
    KV_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    // Destroys its child controls and its window.
    ~TWinControl() override;

    // The window, created (with the parents' windows) when first asked for.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    // A window outside the framework to be a child of, for a control without
    // a Parent. Setting it recreates the window if there is one.
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    void DestroyHandle();
    void RecreateWnd();

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool CanFocus() const;
    bool Focused();
    virtual void SetFocus();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    bool Showing() const override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    String Text() const override;
    void SetText(const String& Value) override;
    void SetColor(TColor Value) override;
    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Invalidate() override;
    void ScaleBy(int M, int D) override;
    // Lays out child controls with an Align other than alNone.
    void Realign();
    // The brush the control's background is painted with (its Color).
    HBRUSH BackgroundBrush();

    // The framework control that owns a window, or null.
    static TWinControl* FromHandle(HWND Wnd);

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateHandle();
    virtual void DestroyWnd();
    // Called after the window exists, to give it state kept while there was none.
    virtual void InitializeWindow() { }
    // Paints graphic child controls onto DC.
    void PaintControls(HDC DC);
    void FontChanged() override;
    void VisibleChanging() override;
    // Whether a reflected CN_CTLCOLOR* should paint with Color and Font.
    virtual bool UsesOwnColors() const { return false; }
    // Shows or hides the window to match Showing().
    virtual void UpdateShowing();

private:
    friend LRESULT CALLBACK KvStdWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class TControl;
    friend class TCustomForm;
    bool ReflectNotification(TMessage& Message);
    // Forgets the window: clears its link to this object and FHandle.
    void DetachWindow(HWND Wnd);
    HWND FHandle = nullptr;
    WNDPROC FDefWndProc = nullptr;
    HWND FParentWindow = nullptr;
    std::vector<TControl*> FControls;
    bool FTabStop = false;
    TBrushHandle FBrush;
    TColor FBrushColor = clNone;
    bool FDestroyingHandle = false;
    bool FAligning = false;
    int FWantClientWidth = -1, FWantClientHeight = -1; // asked for before the window existed
};

// The canvas of a control. Inside Paint it draws on the paint context;
// asked for at any other time it borrows the window's device context (the
// parent's, moved and clipped to the control, for a graphic control), which
// goes back when the message loop next runs out of messages
// (FreeDeviceContexts), at the next paint, or when the control moves.
class TControlCanvas : public TCanvas {
    KV_CLASS(TControlCanvas, TCanvas)
public:
    explicit TControlCanvas(TControl* Control) : FControl(Control) { }
    ~TControlCanvas() override;
    // Makes sure there is a context to draw on (false when the window is missing).
    bool Acquire();
    void FreeBorrowed();

private:
    TControl* FControl;
    HWND FBorrowedFrom = nullptr;
    HDC FBorrowed = nullptr;
};

// Returns every borrowed device context (the application's loop calls it when idle).
void FreeDeviceContexts();

// A control without a window, painted by its parent: override Paint and draw on Canvas.
class TGraphicControl : public TControl {
    KV_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas();
    void WndProc(TMessage& Message) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    virtual void Paint() { }

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control that paints itself: override Paint and draw on Canvas.
class TCustomControl : public TWinControl {
    KV_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas();
    void WndProc(TMessage& Message) override;

protected:
    virtual void Paint() { }
    void DestroyWnd() override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// Whether Key (a character) is the accelerator of Caption ("&Mouse" has 'm').
bool IsAccel(WPARAM Key, const String& Caption);

// The windowed control that owns Wnd, or null (as its window procedure finds it).
TWinControl* FindControl(HWND Wnd);
// The form a control sits on, or null.
TCustomForm* GetParentForm(TControl* Control);

// Messages for a window of the framework pass through this procedure.
LRESULT CALLBACK KvStdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Windowed controls: controls that wrap a real window.
//
// Every window of a windowed control goes through one window procedure that
// finds the control (our own classes: the window's user data, attached at
// WM_NCCREATE; a subclassed system control: a window property) and calls its
// virtual WndProc with a TMessage; the default handling is the window class's
// own procedure.
// A parent reflects WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLOR*,
// WM_DRAWITEM and the other control notifications back to the control that
// sent them as CN_xxx (CN_BASE + the message), so each control handles its own
// notifications; the parent's WndProc sees the original message first.
#pragma once

#include "framework/Control.h"

#include <vector>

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
    // Gives the child controls the room their text needs, growing this control
    // when they no longer fit (TextFit.h).
    virtual void FitContentsToText();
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
    // Called when the window and its children's windows exist, before it is shown.
    virtual void WindowsCreated() { }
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

// The windowed control that owns Wnd, or null (as its window procedure finds it).
TWinControl* FindControl(HWND Wnd);

// Loads and initialises the common controls once, before the first control made from a
// system window class: the program does not load them at its start.
void EnsureCommonControls();
// The form a control sits on, or null.
TCustomForm* GetParentForm(TControl* Control);

// Messages for a window of the framework pass through this procedure.
LRESULT CALLBACK KvStdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Forms and data modules: the roots that form resources are loaded into.
//
// The constructor (owner) loads the form resource named after the most
// derived class (see FormResources.md) before the derived class's own
// constructor runs, so a derived constructor finds every component in place.
// The constructor (owner, dummy) makes an empty form without a resource.
// While a base constructor loads the resource the object is not yet of its
// derived class: Loaded of the root itself runs as the framework class's, and
// a derived class does its after-load work in its constructor body.
#pragma once

#include "framework/ControlCanvas.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
extern const TEnumInfo FormBorderStyleInfo;
extern const TEnumInfo PositionInfo;

using TCloseEvent = TClosure<void(TObject* Sender, TCloseAction& Action)>;

class TCustomForm : public TWinControl {
    KV_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* AOwner);
    TCustomForm(TComponent* AOwner, int Dummy);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TCanvas* Canvas();

    // Shows the form (not modally) and brings it to the front.
    void Show();
    // Disables the application's other windows, shows the form and runs
    // messages until ModalResult is set (buttons, Close, keys) and the close
    // query agrees; returns ModalResult. mrCancel when the application terminates.
    virtual int ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Modal() const { return FModal; }
    // A modal form: ModalResult = mrCancel. Otherwise the close query, then
    // OnClose's action (hide by default; the main form ends the application).
    virtual void Close();
    // OnCloseQuery's answer (true when unassigned).
    virtual bool CloseQuery();
    // Deletes the form from the message loop (through CM_RELEASE), once the
    // current message has been handled.
    void Release();

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    // Moves the focus to the next (or previous) control that takes it; false
    // when no control takes it.
    bool SelectNext(TWinControl* Current, bool Forward);
    // Turns to the next (or previous) page of the page control holding the focus
    // (or the form's first one); the focus follows when its page went. False when
    // there is no page to turn to.
    bool SelectNextPage(bool Forward);
    // Called when a control of this form gets the focus: CM_EXIT to the one
    // that had it, CM_ENTER to the new one.
    void FocusChanged(TWinControl* Control);

    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    void WndProc(TMessage& Message) override;
    void SetVisible(bool Value) override;
    bool Showing() const override;
    // The dots per inch the form is laid out for: its monitor's once it has a
    // window, the system's before. Sizes in the form resource are at 96.
    int PixelsPerInch() const { return FPixelsPerInch; }
    // Lays the form out again for its DPI: a control's new text that no longer fits
    // gets its room (TWinControl::SetText asks for it).
    void RefitText();
    // While the layout is measured for another DPI, the window keeps its size and
    // these report the client area the layout asks for.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void UpdateShowing() override;
    // CM_DIALOGKEY: Tab and arrows move the focus, Ctrl+Tab, Ctrl+Shift+Tab,
    // Ctrl+PageDown and Ctrl+PageUp turn the pages, Enter clicks the default
    // button (or the focused one), Escape the cancel button.
    virtual void DialogKey(TMessage& Message);
    static void BroadcastDialogChar(TWinControl* Parent, TMessage& Message);
    void WindowsCreated() override;

private:
    // Lays the form out for dpi: fonts, places and sizes from the design (what
    // the code made after loading, scaled from where it is), then room for text
    // once the windows exist.
    void LayOut(int dpi);
    void PlaceFromDesign(TWinControl* Parent, int dpi, int old);
    // The client size the layout gives the form at dpi, the window left as it is.
    SIZE MeasureLayOut(int dpi);
    // WM_GETDPISCALEDSIZE and WM_DPICHANGED.
    void DpiChanging(TMessage& Message);
    void DpiChanged(TMessage& Message);
    bool FMeasuring = false;
    SIZE FMeasuredClient{0, 0};
    int FDesignClientWidth = -1, FDesignClientHeight = -1;
    bool FLayingOut = false;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TPosition FPosition = poDesigned;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FShowing = false;
    TWinControl* FActiveControl = nullptr;
    std::unique_ptr<TControlCanvas> FCanvas;
    int FPixelsPerInch = 96;
    friend class TApplication;
    friend class TWinControl;
};

class TForm : public TCustomForm {
    KV_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner);
    TForm(TComponent* AOwner, int Dummy);
};

class TDataModule : public TComponent {
    KV_CLASS(TDataModule, TComponent)
public:
    explicit TDataModule(TComponent* AOwner);
    TDataModule(TComponent* AOwner, int Dummy);
    ~TDataModule() override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
};

// Loads the form resource of cls (found by class name, then by its ancestors'
// names) into Root. Used by the constructors above; false when no class in the
// chain up to Root's framework class has a resource.
bool InitInheritedComponent(TComponent* Root, TClass cls);

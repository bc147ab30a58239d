// Standard controls wrapping the system's BUTTON, STATIC and EDIT windows,
// plus a panel. List boxes and combo boxes are in ListControls.h.
#pragma once

#include "framework/ControlCanvas.h"

// A label: a STATIC window showing Caption with the control's font and colours.
class TLabel : public TWinControl {
    KV_CLASS(TLabel, TWinControl)
public:
    explicit TLabel(TComponent* AOwner);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The control that Alt and the caption's underlined letter give the focus to.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    void SetText(const String& Value) override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;
    bool TextFitSize(SIZE& Size) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    bool UsesOwnColors() const override { return true; }
    void AdjustSize();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FAutoSize = true;
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
    TWinControl* FFocusControl = nullptr;
};

// Buttons, check boxes and radio buttons.
class TButtonControl : public TWinControl {
    KV_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* AOwner);
    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool Value) { (void)Value; }
    void WndProc(TMessage& Message) override;
    // A check box's or radio button's: the box, a gap and the text.
    bool TextFitSize(SIZE& Size) override;

protected:
    bool UsesOwnColors() const override { return true; }
};

class TButton : public TButtonControl {
    KV_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* AOwner);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    // Sets the form's ModalResult to ours (when not mrNone), then OnClick.
    void Click() override;
    void WndProc(TMessage& Message) override;
    bool TextFitSize(SIZE& Size) override;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
    KV_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    bool Checked() const override { return FState == cbChecked; }
    void SetChecked(bool Value) override;
    TCheckBoxState State() const { return FState; }
    virtual void SetState(TCheckBoxState Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;
    // A click of the box: toggles the state.
    virtual void Toggle();

private:
    TCheckBoxState FState = cbUnchecked;
    TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    KV_CLASS(TCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TGroupBox : public TWinControl {
    KV_CLASS(TGroupBox, TWinControl)
public:
    explicit TGroupBox(TComponent* AOwner);
    void WndProc(TMessage& Message) override;
    // Wide enough for the caption in the frame's top edge.
    bool TextFitSize(SIZE& Size) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    bool UsesOwnColors() const override { return true; }
};

enum TPanelBevel { bvNone, bvLowered, bvRaised };
extern const TEnumInfo PanelBevelInfo;

// A plain area holding other controls: filled with Color, a bevel inside
// (outer, then inner) and Caption centred.
class TPanel : public TCustomControl {
    KV_CLASS(TPanel, TCustomControl)
public:
    explicit TPanel(TComponent* AOwner);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);

protected:
    void Paint() override;

private:
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
};

class TCustomEdit : public TWinControl {
    KV_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* AOwner);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    void SelectAll();
    // EN_CHANGE.
    TNotifyEvent OnChange;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;
    bool UsesOwnColors() const override { return true; }
    virtual void Change();

private:
    bool FReadOnly = false;
    int FMaxLength = 0;
};

class TEdit : public TCustomEdit {
    KV_CLASS(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};

// A radio button that does not check itself and never unchecks its siblings: in a
// group, the value the buttons are bound to keeps them exclusive.
#pragma once

#include "framework/StdControls.h"

class TNotifyRadioButton : public TButtonControl {
    KV_CLASS(TNotifyRadioButton, TButtonControl)
public:
    explicit TNotifyRadioButton(TComponent* AOwner);
    bool Checked() const override { return FChecked; }
    void SetChecked(bool Value) override;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Called after every change of the check state.
    virtual void StateChanged() { }
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void InitializeWindow() override;

private:
    TAlignment FAlignment = taRightJustify;
    bool FChecked = false;
};

/*
 * Wraps the Windows radio button but keeps the check state in FChecked, with the window only
 * showing it. A click, a program call and a bound value all go through SetChecked, which updates
 * the tab stop and the window and then tells Click and StateChanged.
 */
#include "saverlib/controls/NotifyRadioButton.h"

KV_CLASS_IMPL(TNotifyRadioButton)
{
    return {BoolProp<TNotifyRadioButton>(L"Checked", &TNotifyRadioButton::SetChecked),
        EnumProp<TNotifyRadioButton, TAlignment>(
            L"Alignment", AlignmentInfo, &TNotifyRadioButton::SetAlignment)};
}

namespace {
const bool gRegistered = [] {
    RegisterClass(TNotifyRadioButton::StaticClass());
    return true;
}();
} // namespace

TNotifyRadioButton::TNotifyRadioButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(0, 0, 113, 17);
    SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
    FParentColor = true; // its text sits on the parent's background
    SetTabStop(false);   // only the checked button of a group is a tab stop
}

void TNotifyRadioButton::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    Params.SubClassOf = L"BUTTON";
    // Without the automatic style Windows changes neither this button nor its siblings on a click;
    // SetChecked sets the mark.
    Params.Style |= BS_RADIOBUTTON;
    if (FAlignment == taLeftJustify)
        Params.Style |= BS_LEFTTEXT;
}

void TNotifyRadioButton::InitializeWindow()
{
    // Carries over a state set before the window existed, or before SetAlignment had it recreated.
    SendMessageW(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TNotifyRadioButton::SetAlignment(TAlignment Value)
{
    if (FAlignment != Value) {
        FAlignment = Value;
        RecreateWnd();
    }
}

void TNotifyRadioButton::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    // Stored before the calls below, so a handler that sets the same state again returns at the
    // check above.
    FChecked = Value;
    SetTabStop(Value);
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (Value) {
        Changed();
        // Click follows checking only, and not while a form is loading; StateChanged below runs in
        // both directions.
        if (!ComponentState().Contains(csLoading))
            Click();
    }
    StateChanged();
}

void TNotifyRadioButton::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
        case CN_COMMAND:
            if (HIWORD(Message.WParam) == BN_CLICKED) {
                SetChecked(true);
                return;
            }
            if (HIWORD(Message.WParam) == BN_DOUBLECLICKED) {
                DblClick();
                return;
            }
            break;
        case CM_DIALOGCHAR:
            if (IsAccel(Message.WParam, Text()) && CanFocus()) {
                SetFocus();
                Message.Result = 1;
            }
            return;
    }
    TButtonControl::WndProc(Message);
}

/*
 * Checks the text after each edit and tracks whether it is valid, which text was last valid and
 * whether a change still waits to be reported. WndProc drives this: an edit notification runs
 * UpdateValidity, which colours the text or rolls it back, and a pending change then goes out
 * through ContentsChanged, either at once or on exit. An invalid text can also hold the focus, and
 * the installed hook lets a form ask its edits before OK closes it.
 */
#include "saverlib/controls/NotifyEdit.h"

#include "framework/ScopeGuard.h"
#include "saverlib/core/ScrHooks.h"

#include <algorithm>

const TEnumInfo NotifyEditInvalidityAllowedInfo{
    {L"iaNever", L"iaInsideOnly", L"iaInsideMainly", L"iaAlways"}};
const TEnumInfo NotifyEditNotifyImmediacyInfo{{L"niImmediate", L"niOnKillFocus"}};

KV_CLASS_IMPL(TNotifyEdit)
{
    return {};
}

namespace {
// The dialog base asks the controls, through the core's hook, whether OK may close.
const bool gInstalled = [] {
    NotifyEditIsDialogOkayProc = &NotifyEditIsDialogOkayImplementation;
    RegisterClass(TNotifyEdit::StaticClass());
    return true;
}();
} // namespace

TNotifyEdit::TNotifyEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    // The starting text counts as valid, so a roll-back has something to restore before any check
    // has run.
    FLastValidText = Text();
}

void TNotifyEdit::SetInvalidityAllowed(TNotifyEditInvalidityAllowed Value)
{
    FInvalidityAllowed = Value;
}

void TNotifyEdit::SetNotifyImmediacy(TNotifyEditNotifyImmediacy Value)
{
    if (FNotifyImmediacy == Value)
        return;
    FNotifyImmediacy = Value;
    // A change held back under niOnKillFocus goes out now if the new mode, or the lack of focus,
    // leaves no exit to wait for.
    if (FPending && (Value == niImmediate || !Focused()))
        ContentsChanged();
}

bool TNotifyEdit::ValidateOrChange(String& Text)
{
    bool valid = true;
    if (OnValidateOrChange) {
        String copy = Text; // the handler judges; it does not edit
        OnValidateOrChange(this, copy, valid);
    }
    return valid;
}

void TNotifyEdit::UpdateValidity()
{
    String text = Text();
    FValid = ValidateOrChange(text);
    if (FValid) {
        FPending = true;
        FLastValidText = Text();
        IndicateValidity();
        return;
    }
    if (FInvalidityAllowed != iaNever || FRollingBack) {
        // A text restored by the roll-back that no longer passes stays, coloured,
        // rather than being restored again and again.
        IndicateValidity();
        return;
    }
    if (!HandleAllocated()) {
        // No window yet: no caret to keep, and no edit notification to check the
        // restored text, so it is checked here.
        FRollingBack = true;
        // The nested UpdateValidity runs with the flag set, so it stops at the check above even if
        // the restored text fails too.
        TScopeGuard rolledBack([this] { FRollingBack = false; });
        SetText(FLastValidText);
        UpdateValidity();
        return;
    }
    // Put the last valid text back with the caret where the user had it before the
    // refused edit (the text shrinks by what was inserted).
    const int grown = static_cast<int>(text.size()) - static_cast<int>(FLastValidText.size());
    const int selLength = SelLength();
    const int selStart
        = std::clamp(SelStart() - std::max(grown, 0), 0, static_cast<int>(FLastValidText.size()));
    FRollingBack = true;
    {
        TScopeGuard rolledBack([this] { FRollingBack = false; });
        SetText(FLastValidText);
    }
    SetSelStart(selStart);
    SetSelLength(std::min(selLength, static_cast<int>(FLastValidText.size()) - selStart));
}

void TNotifyEdit::IndicateValidity()
{
    // Goes to the base's setter, because the override would store the invalid colour as
    // FNormalColor.
    TCustomEdit::SetColor(FValid ? FNormalColor : FColorInvalid);
}

void TNotifyEdit::SetColor(TColor Value)
{
    if (FNormalColor == Value)
        return;
    FNormalColor = Value;
    IndicateValidity();
}

void TNotifyEdit::SetColorInvalid(TColor Value)
{
    if (FColorInvalid == Value)
        return;
    FColorInvalid = Value;
    IndicateValidity();
}

void TNotifyEdit::ContentsChanged()
{
    // Cleared before the handler runs, so that a change the handler makes can become pending
    // again.
    FPending = false;
    if (OnChange)
        OnChange(this);
}

bool TNotifyEdit::IsDialogOkay()
{
    // InvalidityAllowed plays no part here: even under iaAlways an invalid text keeps the dialog
    // open.
    if (!FValid) {
        if (CanFocus())
            SetFocus();
        return false;
    }
    if (FPending)
        ContentsChanged();
    return true;
}

void TNotifyEdit::WndProc(TMessage& Message)
{
    if (Designing()) {
        TCustomEdit::WndProc(Message);
        return;
    }
    switch (Message.Msg) {
        case CN_COMMAND:
            // EN_UPDATE arrives before the changed text is drawn, so a refused edit can be undone
            // before it shows.
            if (HIWORD(Message.WParam) == EN_UPDATE) {
                UpdateValidity();
                if (FPending && (FNotifyImmediacy == niImmediate || !Focused()))
                    ContentsChanged();
            }
            break;
        case WM_KILLFOCUS: {
            auto* button = dynamic_cast<TButton*>(FindControl(reinterpret_cast<HWND>(Message.WParam)));
            // Kept for CM_EXIT, which does not say where the focus goes; that case reads the flag
            // once and clears it.
            FCancelFocus = button && button->ModalResult() == mrCancel;
            break;
        }
        case CM_EXIT: {
            const bool toCancel = FCancelFocus;
            FCancelFocus = false;
            TCustomEdit::WndProc(Message);
            // iaNever and iaInsideOnly hold the focus on an invalid text, iaInsideMainly lets it
            // go only to a Cancel button, and iaAlways lets it go anywhere.
            if (!FValid && FInvalidityAllowed != iaAlways
                && !(FInvalidityAllowed == iaInsideMainly && toCancel)) {
                Message.Result = 0;
                if (CanFocus())
                    SetFocus();
                return;
            }
            if (FValid && FPending)
                ContentsChanged();
            return;
        }
    }
    TCustomEdit::WndProc(Message);
}

bool NotifyEditIsDialogOkayImplementation(TForm* Form)
{
    if (!Form)
        return true;
    // Stops at the first refusal, by which time the edits before it have already reported their
    // pending changes.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* edit = dynamic_cast<TNotifyEdit*>(Form->Components(i)); edit && !edit->IsDialogOkay())
            return false;
    return true;
}

// An edit that checks its text as it is typed, shows invalid text in its own colour,
// decides whether the focus may leave an invalid field, and reports a finished change
// once (at once or when the focus leaves).
#pragma once

#include "framework/Form.h"
#include "framework/StdControls.h"

enum TNotifyEditInvalidityAllowed { iaNever, iaInsideOnly, iaInsideMainly, iaAlways };
enum TNotifyEditNotifyImmediacy { niImmediate, niOnKillFocus };
extern const TEnumInfo NotifyEditInvalidityAllowedInfo;
extern const TEnumInfo NotifyEditNotifyImmediacyInfo;

// Sender, the text to judge, and the verdict (true on entry) to clear when invalid.
using TValidateOrChangeEvent = TClosure<void(TObject* Sender, String& Text, bool& Valid)>;

class TNotifyEdit : public TCustomEdit {
    KV_CLASS(TNotifyEdit, TCustomEdit)
public:
    explicit TNotifyEdit(TComponent* AOwner);

    TNotifyEditInvalidityAllowed InvalidityAllowed() const { return FInvalidityAllowed; }
    virtual void SetInvalidityAllowed(TNotifyEditInvalidityAllowed Value);
    TNotifyEditNotifyImmediacy NotifyImmediacy() const { return FNotifyImmediacy; }
    virtual void SetNotifyImmediacy(TNotifyEditNotifyImmediacy Value);

    // Checks the current text, remembers it when valid, colours or rolls back.
    virtual void UpdateValidity();
    virtual bool ValidateOrChange(String& Text);
    virtual void IndicateValidity();
    // Reports the text as changed (OnChange) and clears the pending change.
    virtual void ContentsChanged();
    // The colour of a valid text; the control shows ColorInvalid while invalid.
    void SetColor(TColor Value) override;
    virtual void SetColorInvalid(TColor Value);
    TColor NormalColor() const { return FNormalColor; }
    TColor ColorInvalid() const { return FColorInvalid; }

    bool Valid() const { return FValid; }
    bool ChangePending() const { return FPending; }
    // False after giving the focus to an invalid edit; reports a pending change first.
    bool IsDialogOkay();

    TValidateOrChangeEvent OnValidateOrChange;
    void WndProc(TMessage& Message) override;

protected:
    // EN_CHANGE reports nothing here: OnChange follows ContentsChanged.
    void Change() override { }
    // A change that came from the program rather than the user is not reported.
    void ForgetPendingChange() { FPending = false; }
    bool Designing() const { return ComponentState().Contains(csDesigning); }

private:
    TNotifyEditInvalidityAllowed FInvalidityAllowed = iaInsideMainly;
    TNotifyEditNotifyImmediacy FNotifyImmediacy = niImmediate;
    bool FValid = true;
    bool FPending = false;
    String FLastValidText;
    TColor FNormalColor = clWindow;
    TColor FColorInvalid = clRed;
    bool FCancelFocus = false;
    bool FRollingBack = false;
};

// False at the first edit owned by Form whose IsDialogOkay is false.
bool NotifyEditIsDialogOkayImplementation(TForm* Form);

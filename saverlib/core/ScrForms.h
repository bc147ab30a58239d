// The bases of the saver library's forms: TScrBase applies the control component's
// creation suggestions; TScrForm is the base of saver windows, TScrDialog of dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Form.h"
#include "saverlib/core/ScrMode.h"

class TScrBase : public TForm {
    KV_CLASS(TScrBase, TForm)
public:
    // From the form's resource.
    explicit TScrBase(TComponent* AOwner);
    // Without a resource.
    TScrBase(TComponent* AOwner, int Dummy);

    TScrMode Mode() const { return FMode; }
    const std::string& Nesting() const { return FNesting; }

    // Applies the suggestions of the mode operation creating this form, if any.
    void UseScrControlSuggestions();
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

    TScrMode FMode = smNone;
    DWORD FStyleAnd = 0xFFFFFFFF, FStyleOr = 0, FExStyleAnd = 0xFFFFFFFF, FExStyleOr = 0;
    std::string FNesting;

private:
    void CommonConstruction();
};

// What input asked a saver form to do, posted to the form as "Veltrix_msg".
enum TScrAction : std::uint8_t { saNone, saClose, saActiveConfig };

// The base of saver windows: input ends the saver (through the password check where
// the system asks for one) or opens the active configuration; other programs'
// attempts to close or deactivate it are refused; child windows are watched so that
// input on them counts too. Nothing is done inside the handling that notices the
// input: the action is posted to the form and done when that message arrives.
class TScrForm : public TScrBase {
    KV_CLASS(TScrForm, TScrBase)
public:
    explicit TScrForm(TComponent* AOwner);
    TScrForm(TComponent* AOwner, int Dummy);
    // Ends the run when a full-screen or command-line preview form goes.
    ~TScrForm() override;

    void WndProc(TMessage& Message) override;
    // For a watched child window: true lets the message go on to the child.
    virtual bool ChildWindowProc(HWND Window, TMessage& Message);
    // Posts the pending action, unless a message handling is still in progress.
    virtual void DoScrAction();
    // The input rules, for the form and its watched children: true lets the message go on.
    virtual bool CommonWndProc(HWND Window, TMessage& Message);
    // Descendants may record a pending action for the input messages.
    virtual void GenScrAction(TMessage& Message);
    virtual void ActiveConfig(int X, int Y, bool Centre);
    virtual bool TestRequirePassword();
    virtual bool VerifyPassword();
    // Ends a full-screen run when the close query agrees; nothing in other modes.
    void Close() override;
    bool CloseQuery() override;
    // Whether a child window's input counts as the form's; true here.
    virtual bool HandleChildMessageQuery(TControl* Control, HWND Window, TMessage& Message);
    virtual void ScrBeginDialog();
    virtual void ScrEndDialog(bool Result);
    // Starts or ends the watch of a child window that was created or destroyed.
    void ParentNotifyCheck(WPARAM WParam, LPARAM LParam);

    TScrAction PendingAction() const { return FPendingAction; }
    bool DialogShowing() const { return FDialogShowing; }
    UINT ScrMessage() const { return FScrMessage; }

protected:
    bool Designing() const { return ComponentState().Contains(csDesigning); }

    bool FDialogShowing = false;
    bool FInWndProc = false;
    POINT FStartCursor = {};
    DWORD FCreatedTick = 0;
    DWORD FGuzzleUntil = 0;
    int FGuzzleCount = 1;
    int FActiveConfigX = 0, FActiveConfigY = 0;
    bool FActiveConfigCentre = false;
    TScrAction FPendingAction = saNone;
    bool FReleased = false;
    UINT FScrMessage = 0;

private:
    // The form's own handling, before the input rules and the inherited handling, one
    // family of messages each: true when the message has been handled in full and goes
    // no further (as in the dialog's).
    bool HandleOwnMessage(TMessage& Message);
    // Full screen: losing the activation ends the run, unless a dialog of ours takes it.
    bool HandleDeactivation(TMessage& Message);
    // Full screen: only the saver itself closes the saver, and no second saver starts.
    bool HandleCloseRequest(TMessage& Message);
    // The action posted to the form arrives.
    void HandleScrMessage(WPARAM Action);
    void CommonConstruction();
    void MouseMovement();
    bool ActiveConfigAvailable() const;
    bool Compact() const;
};

class TScrDialog : public TScrBase {
    KV_CLASS(TScrDialog, TScrBase)
public:
    explicit TScrDialog(TComponent* AOwner);
    TScrDialog(TComponent* AOwner, int Dummy);

    // Shows the dialog modally over its owner window; OK saves the setting values,
    // a cancelled active configuration reloads them.
    virtual int ShowModalEx();
    bool InShowModalEx() const { return FInShowModalEx; }
    void WndProc(TMessage& Message) override;

protected:
    HICON FOldBigIcon = nullptr, FOldSmallIcon = nullptr;
    bool FInShowModalEx = false;

private:
    // The dialog's own handling of one family of messages each: true when the message
    // has been handled in full.
    bool HandleOwnMessage(TMessage& Message);
    // The about item in the system menu of a configuration dialog, and the program's icon.
    void AddAboutItemAndIcon();
    // Full screen: only a window of this program may take the activation.
    bool RefuseForeignActivation(TMessage& Message);
};

/*
 * Shapes the saver's forms from the control component's suggestions and turns input, lost
 * activation and close requests into one controlled end of the run or into a dialog. In the saver
 * form, handlers merely note an action in FPendingAction; once the outermost WndProc call is done,
 * it is posted back to the form, and HandleScrMessage closes or opens the active configuration,
 * asking for a password where one is required. Watched child windows feed the same input checks
 * through ChildWindowProc. FDialogShowing holds these reactions back while a dialog is up. Dialogs
 * run through ShowModalEx, which saves or reloads settings according to the result.
 */
#include "saverlib/core/ScrForms.h"

#include "framework/ScopeGuard.h"

#include <cstdint>
#include <cstdlib>

#include "saverlib/core/MessageName.h"
#include "saverlib/core/ScrChildWatch.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrHooks.h"
#include "saverlib/core/ScrText.h"

KV_CLASS_IMPL(TScrBase)
{
    return {};
}

KV_CLASS_IMPL(TScrForm)
{
    return {};
}

KV_CLASS_IMPL(TScrDialog)
{
    return {};
}

namespace {

// Runs during static initialization, because TScrFormClass finds a form class by its name in the
// registry and these three must be there before such a lookup. The constant itself carries no
// information; it exists so that the lambda is run.
const bool gRegistered = [] {
    RegisterClasses({TScrBase::StaticClass(), TScrForm::StaticClass(), TScrDialog::StaticClass()});
    return true;
}();

} // namespace

TScrBase::TScrBase(TComponent* AOwner) : TForm(AOwner)
{
    CommonConstruction();
}

TScrBase::TScrBase(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy)
{
    CommonConstruction();
}

// Runs from both constructors. The masks start out neutral, And with all bits set and Or with
// none, so a form made without style suggestions gets its window styles through CreateParams
// unchanged.
void TScrBase::CommonConstruction()
{
    FStyleAnd = FExStyleAnd = 0xFFFFFFFF;
    FStyleOr = FExStyleOr = 0;
    UseScrControlSuggestions();
    // Checked after the suggestions, which return early without a control component. The
    // constructor still completes here; Terminate is what ends the run.
    if (!gScrControl) {
        ScrDebugErr(ScrToAnsi(Name())
            + " form being created--but the ScrControl doesn't exist yet! You need a ScrControl on your "
              "single main form; no other form may be auto-created.");
        Application->Terminate();
    }
}

// Copies just the values whose flag is in Use; the others keep what the form already had. The
// order matters: the mode and the size must be set before the position, which depends on both.
// Does nothing for a form created outside a mode operation, when the suggestions are null.
void TScrBase::UseScrControlSuggestions()
{
    if (!gScrControl)
        return;
    const TScrFormCreateSuggestions* s = gScrControl->GetFormCreateSuggestions();
    if (!s)
        return;
    if (s->Use.Contains(fcsParentWindow))
        SetParentWindow(s->ParentWindow);
    if (s->Use.Contains(fcsBorderStyle))
        SetBorderStyle(s->BorderStyle);
    if (s->Use.Contains(fcsPosition))
        SetPosition(s->Position);
    // Must precede the fcsLeftTop step, which reads FMode to decide whether the form is kept on
    // the screen.
    if (s->Use.Contains(fcsMode))
        FMode = s->Mode;
    if (s->Use.Contains(fcsSize)) {
        SetWidth(s->Width);
        SetHeight(s->Height);
    }
    if (s->Use.Contains(fcsLeftTop)) {
        // Left and Top are the corner, or the centre when fcsCentreOnPoint is also set. A 300 by
        // 200 form centred on (400, 300) gets its corner at (250, 200).
        int x = s->Left, y = s->Top;
        if (s->Use.Contains(fcsCentreOnPoint)) {
            x -= Width() / 2;
            y -= Height() / 2;
        }
        // Keep dialogs on the screen; the full-screen saver places itself, and a
        // preview's place is in its host's client area, not on the screen.
        if (FMode != smSFull && FMode != smSPMain && FMode != smSPConfig) {
            if (x < 0)
                x = 0;
            if (y < 0)
                y = 0;
            // The right and bottom limits leave a margin of 16 pixels. With a full-screen client
            // width of 1024 the limit is 1008, so a form 300 wide at x = 900 would end at 1200 and
            // is moved to 708.
            const int right = GetSystemMetrics(SM_CXFULLSCREEN) - 16;
            const int bottom = GetSystemMetrics(SM_CYFULLSCREEN) - 16;
            if (x + Width() > right)
                x = right - Width();
            if (y + Height() > bottom)
                y = bottom - Height();
        }
        SetLeft(x);
        SetTop(y);
    }
    // Kept in the form because the suggestions are gone once the mode operation has created it,
    // while CreateParams may run again later.
    if (s->Use.Contains(fcsStyleMasks)) {
        FStyleAnd = s->StyleAnd;
        FStyleOr = s->StyleOr;
    }
    if (s->Use.Contains(fcsExStyleMasks)) {
        FExStyleAnd = s->ExStyleAnd;
        FExStyleOr = s->ExStyleOr;
    }
}

void TScrBase::CreateParams(TCreateParams& Params)
{
    inherited::CreateParams(Params);
    // While the suggestions are valid they are used directly, so the result doesn't depend on
    // whether the constructor has already copied the masks into the form.
    const TScrFormCreateSuggestions* s = gScrControl ? gScrControl->GetFormCreateSuggestions() : nullptr;
    if (s) {
        // The And mask clears bits first and the Or mask sets bits afterwards, so a bit named in
        // both ends up set. For example 0x80CF0000 with And 0xFF3FFFFF and Or 0x40000000 gives
        // 0x800F0000 and then 0xC00F0000.
        if (s->Use.Contains(fcsStyleMasks))
            Params.Style = (Params.Style & s->StyleAnd) | s->StyleOr;
        if (s->Use.Contains(fcsExStyleMasks))
            Params.ExStyle = (Params.ExStyle & s->ExStyleAnd) | s->ExStyleOr;
    } else {
        // A window made again later keeps the styles it was created with.
        Params.Style = (Params.Style & FStyleAnd) | FStyleOr;
        Params.ExStyle = (Params.ExStyle & FExStyleAnd) | FExStyleOr;
    }
}

void TScrBase::WndProc(TMessage& Message)
{
    // The release frees the form: nothing of it may be touched afterwards, so it is
    // not counted as a nesting.
    if (Message.Msg == CM_RELEASE) {
        inherited::WndProc(Message);
        return;
    }
    // One dot per nested handling, so message traces show the nesting.
    struct Nest {
        std::string& n;
        // The dot is removed in the destructor, so the depth stays right even when a handler
        // throws. A message handled inside another one's handler is traced behind one dot, the
        // next level behind two.
        explicit Nest(std::string& s) : n(s) { n.push_back('.'); }
        ~Nest() { n.pop_back(); }
    } nest(FNesting);
    inherited::WndProc(Message);
}

TScrForm::TScrForm(TComponent* AOwner) : TScrBase(AOwner)
{
    CommonConstruction();
}

TScrForm::TScrForm(TComponent* AOwner, int Dummy) : TScrBase(AOwner, Dummy)
{
    CommonConstruction();
}

// Runs after the base constructor, so FMode may already hold the suggested mode and is left alone
// here.
void TScrForm::CommonConstruction()
{
    FDialogShowing = FInWndProc = FReleased = false;
    FPendingAction = saNone;
    FGuzzleCount = 1;
    // Registering by name gives a message number that doesn't collide with the window's ordinary
    // messages. The call returns 0 on failure, which HandleOwnMessage checks for.
    FScrMessage = RegisterWindowMessageW(L"Veltrix_msg");
}

TScrForm::~TScrForm()
{
    ScrDebugMsg("~TScrForm destructor");
    // The window outlives this part of the form: its watched children must not call
    // back into it.
    if (HandleAllocated())
        ScrUnwatchChildrenOf(Handle(), this);
    // In these two modes the form is the whole run, so its end must also end the message loop. In
    // other modes the application goes on without it.
    if (FMode == smSPMain || FMode == smSFull) {
        ScrDebugMsg("~TScrForm destructor: telling app to terminate.");
        Application->Terminate();
    }
    // Cleared only if it still points here, so destroying one form doesn't drop the pointer to
    // another.
    if (gScrSaver == this)
        gScrSaver = nullptr;
}

// In compact debugging the full-screen form neither closes on deactivation or mouse movement nor
// hides or moves the cursor; clicks and keys still count.
bool TScrForm::Compact() const
{
    return gScrControl && gScrControl->DebugLevel() == dlCompact;
}

// True when a registered class is named for the active configuration and the GetActiveConfig
// setting allows it. Otherwise the right button and the control keys close the saver like other
// input.
bool TScrForm::ActiveConfigAvailable() const
{
    return gScrControl && gScrControl->FormActiveConfig()->GetMetaClass() && gScrControl->GetActiveConfig();
}

// The form's own handling comes first, then the input check shared with child windows, then the
// inherited handling unless one of the two has taken the message. The input check runs even for a
// message already handled. The number is saved at the start, so the later steps don't depend on
// what handlers do to Message.
void TScrForm::WndProc(TMessage& Message)
{
    const UINT msg = Message.Msg;
    if (msg != WM_NCHITTEST)
        ScrDebugAll(FNesting + ScrModeName(FMode) + " " + MessageName(msg));
    // Saved and restored rather than simply cleared, so a nested call leaves the flag true and
    // only the outermost one ends with it false. DoScrAction relies on this to post after all
    // handlers have returned.
    const bool savedInWndProc = FInWndProc;
    FInWndProc = true;
    bool handled = HandleOwnMessage(Message);
    {
        TScopeGuard leave([&] { FInWndProc = savedInWndProc; });
        if (!CommonWndProc(HandleAllocated() ? Handle() : nullptr, Message))
            handled = true;
        if (!handled)
            inherited::WndProc(Message);
    }

    switch (msg) {
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_KEYDOWN:
        case WM_SYSCOMMAND:
        case WM_CLOSE:
        case WM_SETCURSOR:
            GenScrAction(Message);
            break;
        default:
            break;
    }
    // After FReleased is set, messages that arrive while the form is going away must not post
    // further actions to its window.
    if (!FReleased)
        DoScrAction();

    if (msg == CM_RELEASE) {
        // A pending action was posted above, before the form goes.
        ScrDebugMsg("Just now doing the CM_RELEASE");
        FReleased = true;
        inherited::WndProc(Message); // frees the form: nothing of it is touched after this
    }
}

bool TScrForm::HandleOwnMessage(TMessage& Message)
{
    const UINT msg = Message.Msg;
    // If registration failed, FScrMessage is 0, which is also WM_NULL; without the second test
    // every WM_NULL would count as an action.
    if (msg == FScrMessage && FScrMessage != 0) {
        HandleScrMessage(Message.WParam);
        return true;
    }
    switch (msg) {
        case WM_CREATE:
            // The reference point for MouseMovement and the start of the password delay.
            // FGuzzleUntil is set to the present moment, so no movement is swallowed until a
            // display change moves it forward.
            GetCursorPos(&FStartCursor);
            FCreatedTick = FGuzzleUntil = GetTickCount();
            return false;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            return HandleDeactivation(Message);
        case WM_CLOSE:
        case WM_SYSCOMMAND:
            return HandleCloseRequest(Message);
        case WM_PARENTNOTIFY:
            ParentNotifyCheck(Message.WParam, Message.LParam);
            return false;
        // Reported as handled so that the inherited release is skipped for now; WndProc performs
        // it as its very last step, after a pending action has been posted.
        case CM_RELEASE:
            ScrDebugMsg("CM_RELEASE: will do it in a sec.");
            return true;
        // A mode change can move the cursor by itself. Up to five mouse movements within the next
        // 2000 ms are therefore swallowed by MouseMovement.
        case WM_DISPLAYCHANGE:
            FGuzzleUntil = GetTickCount() + 2000;
            FGuzzleCount = 5;
            return false;
        default:
            return false;
    }
}

// Losing activation closes the full-screen saver, unless one of its own dialogs took the
// activation. Only a WM_NCACTIVATE that takes activation away is answered here; the other messages
// just note the close and go on to the inherited handling.
bool TScrForm::HandleDeactivation(TMessage& Message)
{
    if (FMode != smSFull || Compact())
        return false;
    if (Message.Msg != WM_NCACTIVATE) {
        if (LOWORD(Message.WParam) == 0 && !FDialogShowing) {
            FPendingAction = saClose;
            ScrDebugMsg("Full activation message: closing...");
        }
        return false;
    }
    if (Message.WParam) {
        ScrDebugMsg("Got a WM_NCACTIVATE:true. Letting it continue.");
        return false;
    }
    if (FDialogShowing) {
        ScrDebugMsg("Got a WM_NCACTIVATE:false relating to a dialog. Letting it continue.");
        return false;
    }
    // A zero result to WM_NCACTIVATE refuses the change, so the saver stays active while the
    // posted close, and perhaps a password dialog, is still to come.
    Message.Result = 0;
    FPendingAction = saClose;
    ScrDebugMsg("Got a WM_NCACTIVATE:false. Denying its loose-focus request, and doing saClose.");
    return true;
}

// Full-screen only. WM_CLOSE is dropped; SC_CLOSE goes through the pending action instead, and so
// through CloseQuery and its password check.
bool TScrForm::HandleCloseRequest(TMessage& Message)
{
    if (FMode != smSFull || Designing())
        return false;
    if (Message.Msg == WM_CLOSE) {
        Message.Result = 0;
        ScrDebugMsg("WM_CLOSE: but we're ignoring it, since it wasn't legit");
        return true;
    }
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing: 0xF063 is still SC_CLOSE, 0xF060.
    const WPARAM command = Message.WParam & 0xFFF0;
    if (command == SC_SCREENSAVE) {
        Message.Result = 0;
        ScrDebugMsg("SC_SCREENSAVE: gobbling up!");
        return true;
    }
    if (command == SC_CLOSE) {
        FPendingAction = saClose;
        Message.Result = 0;
        ScrDebugMsg("SC_CLOSE: saClosing it");
        return true;
    }
    return false;
}

// Carries out a posted action outside the handler that noticed it, so a modal dialog can run here
// without nesting in that handler.
void TScrForm::HandleScrMessage(WPARAM Action)
{
    // A close noticed while a password dialog is up must not open a second one
    // inside the first one's loop.
    if (FDialogShowing)
        return;
    if ((Action & 0xFF) == saClose) {
        ScrDebugMsg("got the saClose at last...");
        Close();
    } else if ((Action & 0xFF) == saActiveConfig) {
        ScrDebugMsg("got the saActiveConfig at last...");
        bool allowed = true;
        // With this option the active configuration is guarded like the end of the saver: where a
        // password is required, a failed check means the dialog isn't opened.
        if (gScrControl && gScrControl->Options().Contains(scoCheckActivePassword))
            allowed = TestRequirePassword() ? VerifyPassword() : true;
        if (allowed)
            ActiveConfig(FActiveConfigX, FActiveConfigY, FActiveConfigCentre);
    }
}

// The input rules for both the form and its watched children. It normally notes an action in
// FPendingAction and returns true, so the message still reaches its window; false means the
// message has been answered and must go no further.
bool TScrForm::CommonWndProc(HWND Window, TMessage& Message)
{
    (void)Window;
    const bool compact = Compact();
    // Input counts only in a full-screen run with scoHandleInput set and no dialog open. Cursor
    // hiding below tests its own conditions and doesn't depend on that option.
    const bool full = FMode == smSFull && !FDialogShowing && !Designing() && gScrControl
        && gScrControl->Options().Contains(scoHandleInput);
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (full) {
                FPendingAction = saClose;
                ScrDebugMsg("Full mouse down: closing...");
            }
            break;
        case WM_RBUTTONDOWN:
            if (!full)
                break;
            if (ActiveConfigAvailable()) {
                FPendingAction = saActiveConfig;
                FActiveConfigCentre = true;
                // The default cursor is the one WM_SETCURSOR hides, so its position means nothing
                // to the user. In that case the dialog goes to the middle of the screen, (512,
                // 384) on 1024 by 768, and the pointer is brought there.
                if (Cursor() != crDefault) {
                    FActiveConfigX = LOWORD(Message.LParam);
                    FActiveConfigY = HIWORD(Message.LParam);
                } else {
                    FActiveConfigX = GetSystemMetrics(SM_CXSCREEN) / 2;
                    FActiveConfigY = GetSystemMetrics(SM_CYSCREEN) / 2;
                    if (!compact)
                        SetCursorPos(FActiveConfigX, FActiveConfigY);
                }
                ScrDebugMsg("Full right mouse: active config...");
            } else {
                FPendingAction = saClose;
                ScrDebugMsg("Full right mouse: closing...");
            }
            break;
        case WM_MOUSEMOVE:
            if (full && !compact)
                MouseMovement();
            break;
        case WM_KEYDOWN:
            if (!full)
                break;
            if ((Message.WParam == VK_SHIFT || Message.WParam == VK_CONTROL || Message.WParam == VK_SCROLL)
                && ActiveConfigAvailable()) {
                FPendingAction = saActiveConfig;
                FActiveConfigCentre = true;
                // The form's far corner. For a 1024 by 768 form at the origin this is (1024, 768);
                // a dialog centred there is pulled back by the limits in UseScrControlSuggestions
                // and so sits at the lower right.
                const POINT corner = ClientToScreen(POINT{Width(), Height()});
                FActiveConfigX = corner.x;
                FActiveConfigY = corner.y;
                ScrDebugMsg("Full control key down: active config...");
            } else {
                FPendingAction = saClose;
                ScrDebugMsg("Full key down: closing...");
            }
            break;
        case WM_SETCURSOR:
            if (FMode == smSFull && Cursor() == crDefault && !FDialogShowing
                && LOWORD(Message.LParam) == HTCLIENT && !compact) {
                ::SetCursor(nullptr);
                // A nonzero result stops further cursor processing, and returning false keeps the
                // inherited handler from setting the cursor again.
                Message.Result = 1;
                return false;
            }
            break;
        default:
            break;
    }
    return true;
}

// Decides whether the mouse has really been moved. The position is read in screen coordinates,
// like FStartCursor, because the message may come from a child window whose coordinates have
// another origin.
void TScrForm::MouseMovement()
{
    const DWORD now = GetTickCount();
    if (FGuzzleCount > 0 && now < FGuzzleUntil) {
        --FGuzzleCount;
        ScrDebugMsg("Mouse movement, but we guzzled it because of that recent mode-change. "
            + std::to_string(FGuzzleCount) + " left.");
        return;
    }
    ScrDebugMsg(
        "Mouse movement. guzzle=0, " + std::to_string(now) + "ms > " + std::to_string(FGuzzleUntil) + "ms");
    POINT at = {};
    GetCursorPos(&at);
    // A radius, in 64 bits: no threshold or distance overflows.
    const std::int64_t dx = std::llabs(std::int64_t(at.x) - FStartCursor.x);
    const std::int64_t dy = std::llabs(std::int64_t(at.y) - FStartCursor.y);
    const std::int64_t t = gScrControl ? gScrControl->GetMouseThreshold() : 0;
    // The comparison is strict. With a threshold of 5, a move of 3 by 4 gives 25 against 25 and is
    // ignored, while 4 by 4 gives 32 and closes. With 0 the smallest move closes, but a message
    // without any change of position doesn't.
    if (dx * dx + dy * dy > t * t) {
        FPendingAction = saClose;
        ScrDebugMsg("Full mouse move: closing...");
    } else
        ScrDebugMsg("Mouse movement, but it wasn't enough to be a problem.");
}

// Does nothing here. WndProc calls it for activation, input and close messages after their
// handling and just before DoScrAction, so an action set at this point would still go out in the
// same pass.
void TScrForm::GenScrAction(TMessage& Message)
{
    (void)Message;
}

// Posts the pending action once and clears it. Within a nested WndProc call, or without a window
// to post to, the action stays pending for a later pass.
void TScrForm::DoScrAction()
{
    if (FInWndProc || !HandleAllocated())
        return;
    if (FPendingAction == saClose) {
        ScrDebugMsg("saClose... posting message");
        PostMessageW(Handle(), FScrMessage, saClose, 0);
        FPendingAction = saNone;
    }
    if (FPendingAction == saActiveConfig) {
        ScrDebugMsg("saActiveConfig... posting message");
        PostMessageW(Handle(), FScrMessage, saActiveConfig, 0);
        FPendingAction = saNone;
    }
}

// In full-screen mode a granted query ends the application instead of just closing the form. In
// other modes only the query runs.
void TScrForm::Close()
{
    if (CloseQuery() && FMode == smSFull) {
        ScrDebugMsg("ScrForm::Close - telling ScrControl to terminate");
        Application->Terminate();
    }
}

// The inherited query comes first, so its refusal spares the user the password dialog. Each of the
// later tests can let the close through; a failed verification is the one that cancels it.
bool TScrForm::CloseQuery()
{
    if (!inherited::CloseQuery())
        return false;
    ScrDebugMsg("CloseQuery");
    if (FMode != smSFull) {
        ScrDebugMsg("Close-query was not full-screen: so, it's fine.");
        return true;
    }
    if (!TestRequirePassword()) {
        ScrDebugMsg("Close-query doesn't require password: so, it's fine.");
        return true;
    }
    if (VerifyPassword()) {
        ScrDebugMsg("Close-query checked password and it was okay.");
        return true;
    }
    ScrDebugMsg("Close-query checked passwords and it wasn't okay. So, cancel.");
    return false;
}

// Goes from the general to the particular: design time and NT-based Windows need no password, nor
// does a close within the delay after creation; only then is the setting consulted.
bool TScrForm::TestRequirePassword()
{
    if (Designing())
        return false;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return false;
#pragma GCC diagnostic pop
    ScrDebugMsg("NeedPassword? Checking the timer");
    // Unsigned subtraction stays right when the tick counter wraps: created at 0xFFFFFF00 and read
    // at 0x100 gives 512 ms.
    const DWORD elapsed = GetTickCount() - FCreatedTick;
    // A delay of 0 or less gives no grace period.
    const std::int64_t delay = gScrControl ? gScrControl->GetPasswordDelay() : 0;
    // The delay is in seconds, the elapsed time in milliseconds. A delay of 5 gives 5000, so after
    // 3200 ms no password is needed and from 5000 ms on the setting decides. The product is formed
    // in 64 bits and can't overflow.
    if (delay > 0 && delay * 1000 > std::int64_t(elapsed)) {
        ScrDebugMsg("Nope, we're within the delay.");
        return false;
    }
    ScrDebugMsg("NeedPassword?: checking the registry");
    if (gScrControl && gScrControl->GetUsePassword()) {
        ScrDebugMsg("NeedPassword: yes registry says we do.");
        return true;
    }
    ScrDebugMsg("NeedPassword: no, registry says we don't");
    return false;
}

bool TScrForm::VerifyPassword()
{
    ScrBeginDialog();
    bool result = false;
    // The guard ends the dialog state even if the verification throws; FDialogShowing left true
    // would make the saver ignore input for good. It captures result by reference and so passes on
    // the final value, or false after an exception.
    TScopeGuard end([&] { ScrEndDialog(result); });
    result = gScrControl ? gScrControl->ExecuteVerifyPassword(this) : true;
    return result;
}

void TScrForm::ActiveConfig(int X, int Y, bool Centre)
{
    if (!gScrControl || !gScrControl->FormActiveConfig()->GetMetaClass())
        return;
    ScrBeginDialog();
    TScopeGuard end([this] { ScrEndDialog(false); });
    gScrControl->ExecuteActiveConfig(this, X, Y, Centre);
}

// A plain flag, not a counter, so dialogs must not be nested; HandleScrMessage ensures this by
// dropping actions while it is set.
void TScrForm::ScrBeginDialog()
{
    FDialogShowing = true;
}

void TScrForm::ScrEndDialog(bool Result)
{
    (void)Result;
    // Movement is measured from where the mouse is when the dialog goes.
    GetCursorPos(&FStartCursor);
    FDialogShowing = false;
}

// True lets CommonWndProc look at the child's message; false would make ChildWindowProc pass it on
// unexamined. Here every message is examined.
bool TScrForm::HandleChildMessageQuery(TControl* Control, HWND Window, TMessage& Message)
{
    (void)Control;
    (void)Window;
    (void)Message;
    return true;
}

// Returns true to let the message go on to the child, false when CommonWndProc has answered it.
// The control is null for a window the framework doesn't know, which is then traced as "child".
bool TScrForm::ChildWindowProc(HWND Window, TMessage& Message)
{
    TWinControl* control = FindControl(Window);
    ScrDebugAll(FNesting + ScrModeName(FMode) + "-"
        + (control ? ScrToAnsi(control->Name()) : std::string("child")) + " " + MessageName(Message.Msg));
    if (HandleChildMessageQuery(control, Window, Message))
        return CommonWndProc(Window, Message);
    return true;
}

// Starts watching children as they are created and stops as they are destroyed, so that input over
// them can also end the saver.
void TScrForm::ParentNotifyCheck(WPARAM WParam, LPARAM LParam)
{
    const UINT event = LOWORD(WParam);
    // This test must come before LParam is used: WM_PARENTNOTIFY also reports mouse clicks, and
    // then LParam holds coordinates, not a window handle.
    if ((event != WM_CREATE && event != WM_DESTROY) || !gScrControl
        || !gScrControl->Options().Contains(scoHandlePanelsAlso))
        return;
    const HWND child = reinterpret_cast<HWND>(LParam);
    if (!IsWindow(child))
        return;
    std::string description = event == WM_CREATE ? "+ " : "- ";
    if (TWinControl* control = FindControl(child))
        description += ScrToAnsi(control->Name());
    else {
        wchar_t text[260] = {};
        GetWindowTextW(child, text, 260);
        description += "hwnd:" + ScrToAnsi(text);
    }
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_CHILD)) {
        ScrDebugMsg(description + " not a child");
        return;
    }
    if (event == WM_CREATE)
        ScrWatchChild(child, this);
    else if (!ScrUnwatchChild(child))
        ScrDebugMsg("SaverForm: parent-notiy oops! someone has snitched our wndproc!");
    ScrDebugMsg("SaverForm: parent-notify " + description);
}

TScrDialog::TScrDialog(TComponent* AOwner) : TScrBase(AOwner)
{
}

TScrDialog::TScrDialog(TComponent* AOwner, int Dummy) : TScrBase(AOwner, Dummy)
{
}

namespace {

constexpr UINT kAboutCommand = 3500, kAboutSeparator = 3501;

} // namespace

void TScrDialog::WndProc(TMessage& Message)
{
    const UINT msg = Message.Msg;
    ScrDebugAll(FNesting + ScrModeName(FMode) + " " + MessageName(msg));
    if (HandleOwnMessage(Message))
        return;
    inherited::WndProc(Message);
    // An OK is only an OK when every edit of the dialog holds acceptable content.
    if (FInShowModalEx && (msg == WM_COMMAND || msg == CM_DIALOGKEY) && ModalResult() == mrOk) {
        // Taken back before asking, so that a refusal leaves the modal loop without a result and
        // the dialog stays open. Only WM_COMMAND and CM_DIALOGKEY, a button or a dialog key, are
        // checked this way.
        SetModalResult(mrNone);
        if (NotifyEditIsDialogOkay(this))
            SetModalResult(mrOk);
    }
}

// True means the message is finished and WndProc must not pass it on. The cases that need the
// inherited result first call the inherited handler themselves and then return true, so that it
// doesn't run twice.
bool TScrDialog::HandleOwnMessage(TMessage& Message)
{
    const bool designing = ComponentState().Contains(csDesigning);
    switch (Message.Msg) {
        case WM_CREATE:
            if (!designing)
                AddAboutItemAndIcon();
            return false;
        // Puts back the icons that AddAboutItemAndIcon replaced; a window that had none before is
        // left as it is.
        case WM_DESTROY:
            if (FOldBigIcon)
                SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FOldBigIcon));
            if (FOldSmallIcon)
                SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FOldSmallIcon));
            return false;
        case WM_SYSCOMMAND:
            // Compared unmasked, unlike the system's own commands: 3500 is 0xDAC, and masking with
            // 0xFFF0 would give 3488, which never matches.
            if (Message.WParam == kAboutCommand) {
                ScrDebugMsg("About system menu click: executing about dialog...");
                if (gScrControl)
                    gScrControl->ExecuteAboutDialog(this);
            } else if (FMode == smSFull && !designing && (Message.WParam & 0xFFF0) == SC_SCREENSAVE) {
                Message.Result = 0;
                ScrDebugMsg("SC_SCREENSAVE to dialog: gobbling up!");
                return true;
            }
            return false;
        case WM_NCACTIVATE:
            return RefuseForeignActivation(Message);
        case CM_SHOWINGCHANGED:
            if (!Showing())
                return false;
            ScrDebugMsg("About to do a positive CM_SHOWINGCHANGED");
            inherited::WndProc(Message);
            if (GetForegroundWindow() != Handle() && FMode == smPasswordVerify) {
                ScrDebugMsg("Oh dear... we're not in the foreground");
                SetForegroundWindow(Handle());
            }
            ScrDebugMsg("At the end of a positive CM_SHOWINGCHANGED");
            return true;
        case WM_NCHITTEST:
            if (FMode != smCActive || !gScrControl || !gScrControl->Options().Contains(scoActiveDragging))
                return false;
            inherited::WndProc(Message);
            // Reporting the client area as the caption lets the user drag the active configuration
            // by its background. Other hit-test results, such as borders and buttons, are kept.
            if (Message.Result == HTCLIENT) {
                Message.Result = HTCAPTION;
                ScrDebugMsg("Active-config nc-hittest: tell it we're in Caption country");
            }
            return true;
        default:
            return false;
    }
}

void TScrDialog::AddAboutItemAndIcon()
{
    const TScrFormCreateSuggestions* s = gScrControl ? gScrControl->GetFormCreateSuggestions() : nullptr;
    // The suggested mode comes first because the window may be created before
    // UseScrControlSuggestions has set FMode.
    const TScrMode mode = s ? s->Mode : FMode;
    if ((mode == smCRegular || mode == smCActive) && gScrControl
        && gScrControl->Options().Contains(scoAboutMenuItem)
        && (GetWindowLongW(Handle(), GWL_STYLE) & WS_SYSMENU)) {
        if (HMENU menu = GetSystemMenu(Handle(), FALSE)) {
            AppendMenuW(menu, MF_SEPARATOR, kAboutSeparator, nullptr);
            AppendMenuW(menu, MF_STRING, kAboutCommand, L"&About...");
        }
    }
    if (HICON icon = Application->Icon()) {
        FOldBigIcon = reinterpret_cast<HICON>(
            SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)));
        FOldSmallIcon = reinterpret_cast<HICON>(
            SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
}

// Keeps a dialog over the full-screen saver active against windows of other processes. Once a
// modal result is set the dialog is closing, and it must then be allowed to lose activation.
bool TScrDialog::RefuseForeignActivation(TMessage& Message)
{
    if (Message.WParam != 0 || gScrMode != smSFull || ModalResult() != mrNone)
        return false;
    DWORD process = 0;
    const HWND other = reinterpret_cast<HWND>(Message.LParam);
    // A window of this process may take over, for example a message box opened by the dialog. A
    // null handle doesn't pass this test and is refused.
    if (other && GetWindowThreadProcessId(other, &process) && process == GetCurrentProcessId()) {
        ScrDebugMsg("Got a WM_NCACTIVATE from a friendly window showing: let it activate");
        return false;
    }
    Message.Result = 0;
    ScrDebugMsg("Got a WM_NCACTIVATE deactivate request. Not one of ours, so denying it.");
    return true;
}

int TScrDialog::ShowModalEx()
{
    // The owner is the top-level window above the parent window, unless it is disabled.
    HWND owner = ParentWindow();
    // A child window can't own a dialog, so the search climbs until it meets a window without
    // WS_CHILD. From a panel inside a host's form this arrives at the form itself.
    while (owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD))
        owner = GetParent(owner);
    // An owner that is already disabled is dropped; otherwise the end of this dialog would enable
    // a window that something else had disabled.
    if (owner && !IsWindowEnabled(owner))
        owner = nullptr;

    ShowWindow(Application->Handle(), SW_HIDE);
    if (owner)
        EnableWindow(owner, FALSE);
    FInShowModalEx = true;
    int result = mrNone;
    {
        // Enables the owner again even if the dialog throws, since a disabled owner would accept
        // no more input.
        TScopeGuard end([&] {
            FInShowModalEx = false;
            if (owner)
                EnableWindow(owner, TRUE);
        });
        result = ShowModal();
    }
    // Comes after the guard's scope, when the owner is enabled again and can take the activation.
    if (owner)
        SetActiveWindow(owner);
    // Only a configuration's OK stores the settings; a password or about dialog's does not.
    if (result == mrOk && (FMode == smCRegular || FMode == smCActive))
        gScrControl->SaveValuesToRegistry();
    else if (result == mrCancel && FMode == smCActive)
        gScrControl->ReloadValuesFromRegistry();
    return result;
}

/*
 * Runs a screen saver from one component: the constructor reads the command line into gScrMode and
 * gScrHWnd and posts itself a message, and Execute then starts the one operation that fits the
 * mode. Each operation looks up its form class by name, fills the shared FSuggestions and creates
 * the form through CreateSuggestedForm, which marks those suggestions valid only for that call.
 * FSuggestions is overwritten by each operation, so it has to be filled directly before the
 * creation it is meant for. The full-screen run and the main preview pump messages here until
 * Application is terminated, while dialogs go through RunDialog as modal calls.
 */
#include "saverlib/core/ScrControl.h"

#include "framework/Dpi.h"
#include "framework/ScopeGuard.h"

#include "saverlib/core/ScrAboutDialog.h"
#include "saverlib/core/ScrForms.h"
#include "saverlib/core/ScrPreview.h"
#include "saverlib/core/ScrPreviewProxy.h"
#include "saverlib/core/ScrSystemCommandLine.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/core/ScrText.h"

// Set by the constructor outside design mode and cleared by the destructor only if it still points
// to the object being destroyed.
TScrControl* gScrControl = nullptr;
// The form that counts as the running saver. PerformFull and PerformPreview set it, and
// TFullRunScope compares against it to learn whether its form still exists.
TCustomForm* gScrSaver = nullptr;
// Non-null only while RunDialog has a configuration dialog open, be it the regular or the active
// one.
TCustomForm* gScrConfig = nullptr;

const TEnumInfo ScrDebugLevelInfo{{L"dlCompact", L"dlFull", L"dlFullTopmost", L"dlRelease"}};
const TEnumInfo ScrTraceLevelInfo{{L"tlAll", L"tlMsg", L"tlUsr", L"tlErr", L"tlNone"}};
const TEnumInfo ScrControlOptionInfo{{L"scoHandleInput", L"scoHandlePanelsAlso", L"scoAboutMenuItem",
    L"scoCheckActivePassword", L"scoActiveDragging"}};

KV_CLASS_IMPL(TScrFormClass)
{
    return {StrProp<TScrFormClass>(L"FormClassName", &TScrFormClass::SetFormClassName)};
}

KV_CLASS_IMPL(TScrControl)
{
    return {
        ObjectProp<TScrControl>(L"FormConfig", &TScrControl::FormConfig),
        ObjectProp<TScrControl>(L"FormFullScreen", &TScrControl::FormFullScreen),
        ObjectProp<TScrControl>(L"FormPreview", &TScrControl::FormPreview),
        ObjectProp<TScrControl>(L"FormActiveConfig", &TScrControl::FormActiveConfig),
        ObjectProp<TScrControl>(L"FormPwordChange", &TScrControl::FormPwordChange),
        ObjectProp<TScrControl>(L"FormPwordVerify", &TScrControl::FormPwordVerify),
        ObjectProp<TScrControl>(L"FormAbout", &TScrControl::FormAbout),
        EnumProp<TScrControl, TScrDebugLevel>(L"DebugLevel", ScrDebugLevelInfo, &TScrControl::SetDebugLevel),
        EnumProp<TScrControl, TScrTraceLevel>(
            L"DebugLogLevel", ScrTraceLevelInfo, &TScrControl::SetDebugLogLevel),
        StrProp<TScrControl>(L"DebugLog", &TScrControl::SetDebugLog),
        SetOfProp<TScrControl, TScrControlOption>(L"Options", ScrControlOptionInfo, &TScrControl::SetOptions),
    };
}

namespace {

// The constant exists for its initialiser: the lambda registers both classes during static
// initialisation, without an explicit call from elsewhere.
const bool gRegistered = [] {
    RegisterClasses({TScrFormClass::StaticClass(), TScrControl::StaticClass()});
    return true;
}();

// An AND mask with every bit set leaves a style as it was, so only the OR mask that goes with it
// has an effect.
constexpr DWORD kKeepAll = 0xFFFFFFFF;

// Marks the suggestions valid for exactly one form creation, exceptions included.
class SuggestionScope {
public:
    explicit SuggestionScope(bool& valid) : FValid(valid) { FValid = true; }
    // Writes false rather than restoring the earlier value, so a creation nested in another one
    // ends the validity for the outer one as well.
    ~SuggestionScope() { FValid = false; }
    SuggestionScope(const SuggestionScope&) = delete;
    SuggestionScope& operator=(const SuggestionScope&) = delete;

private:
    bool& FValid;
};

// Narrows the configured class name for the trace messages, which are built as std::string. An
// empty name shows up there as two adjacent quotes.
std::string NameOf(const TScrFormClass* formClass)
{
    return ScrToAnsi(formClass->FormClassName());
}

// What a full-screen run does to the system, undone on every way out of the run,
// exceptions included: the hook on the application window, the system's knowledge
// that a saver runs, and the saver form, unless it was released during the run (its
// destructor then cleared gScrSaver), so that each form is freed exactly once.
class TFullRunScope {
public:
    explicit TFullRunScope(TWindowHook Hook) : FHook(std::move(Hook)) { Application->HookMainWindow(FHook); }
    ~TFullRunScope()
    {
        // The hook goes first, while this object and its FHook are still whole; hooking and
        // unhooking use the same stored value.
        Application->UnhookMainWindow(FHook);
        if (FSaverRunning) {
            BOOL previous = FALSE;
            SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
        }
        if (FForm) {
            // FForm may dangle by now, so it is only compared here and dereferenced after the
            // comparison has shown that the form is still the registered saver.
            if (gScrSaver == FForm)
                FForm->Free();
            gScrSaver = nullptr;
        }
    }
    TFullRunScope(const TFullRunScope&) = delete;
    TFullRunScope& operator=(const TFullRunScope&) = delete;

    // Must be called after gScrSaver has been set to the same form: if the two differ, the
    // destructor takes the form as already released and does not free it.
    void SetForm(TCustomForm* Form) { FForm = Form; }
    void TellSystemSaverRuns()
    {
        BOOL previous = FALSE;
        SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
        // Remembered so that the destructor sends the matching FALSE only in runs that sent TRUE.
        FSaverRunning = true;
    }

private:
    TWindowHook FHook;
    TCustomForm* FForm = nullptr;
    bool FSaverRunning = false;
};

} // namespace

// ---- TScrFormClass ----------------------------------------------------------

void TScrFormClass::SetFormClassName(const String& Value)
{
    if (Value != FFormClassName)
        FFormClassName = Value;
}

// Resolves the name afresh on each call, so a changed FormClassName takes effect at the next
// operation. An empty name gives null without a lookup; callers take null as "no form configured"
// and fall back to a default or a message.
TClass TScrFormClass::GetMetaClass() const
{
    if (FFormClassName.empty())
        return nullptr;
    return GetClass(FFormClassName);
}

void TScrFormClass::Assign(TPersistent* Source)
{
    // Only the class name is copied. A null source or one of another type fails the cast and is
    // left to the inherited method.
    if (auto* other = dynamic_cast<TScrFormClass*>(Source)) {
        SetFormClassName(other->FFormClassName);
        return;
    }
    inherited::Assign(Source);
}

// ---- TScrControl: construction ---------------------------------------------

TScrControl::TScrControl(TComponent* AOwner)
    : TComponent(AOwner),
      FFormFullScreen(std::make_unique<TScrFormClass>()),
      FFormPreview(std::make_unique<TScrFormClass>()),
      FFormConfig(std::make_unique<TScrFormClass>()),
      FFormActiveConfig(std::make_unique<TScrFormClass>()),
      FFormPwordChange(std::make_unique<TScrFormClass>()),
      FFormPwordVerify(std::make_unique<TScrFormClass>()),
      FFormAbout(std::make_unique<TScrFormClass>())
{
    // In the designer the component stays passive: it claims no global, reads no command line and
    // creates no window, so the destructor's resets then meet an empty FWindow.
    if (Designing())
        return;

    if (gScrControl) {
        ScrDebugErr("You can only have one ScrControl object!");
        Application->Terminate();
    }
    gScrControl = this;

    Application->ShowMainForm = false;
    StopAppWindowFromAppearingOnTaskbar();

    // A data module never becomes the main form; a hidden plain form keeps Run looping.
    if (!Application->MainForm()) {
        TForm* hidden = nullptr;
        Application->CreateForm(TForm::StaticClass(), hidden);
        if (hidden)
            hidden->SetVisible(false);
    }

    // Fills the two globals that Execute dispatches on later; nothing is started yet, because the
    // forms and properties around this component may still be loading.
    ParseCommandLine(&gScrMode, &gScrHWnd);
    if (gScrMode == smNone)
        Application->Terminate();

    // Posted, so Execute runs once the whole data module exists.
    FWindow = std::make_unique<TMessageWindow>(
        TWndMethod(this, &TScrControl::ControlWindowProc), HiddenWindowParams());
    PostMessageW(FWindow->Handle(), WM_APP, 0, 0);
}

TScrControl::~TScrControl()
{
    // The message window goes before the rest, since its procedure is a method of this object and
    // would otherwise be bound to one that is half torn down.
    FWindow.reset();
    FFormFullScreen.reset();
    FFormPreview.reset();
    FFormConfig.reset();
    FFormActiveConfig.reset();
    FFormPwordChange.reset();
    FFormPwordVerify.reset();
    FFormAbout.reset();
    if (gScrControl == this)
        gScrControl = nullptr;
}

bool TScrControl::Designing() const
{
    // A control without an owner counts as running, not as being designed.
    return Owner() && Owner()->ComponentState().Contains(csDesigning);
}

// WM_APP is the message the constructor posted to itself. Execute runs inside its handling, so for
// a full-screen run or main preview this call does not return until the run is over.
void TScrControl::ControlWindowProc(TMessage& Message)
{
    if (Message.Msg == WM_APP) {
        Execute();
        return;
    }
    Message.Result = DefWindowProcW(FWindow->Handle(), Message.Msg, Message.WParam, Message.LParam);
}

// ---- Properties --------------------------------------------------------------

void TScrControl::TraceSettingsChanged()
{
    // Each of the three setters below ends here and passes on the log level and log name as they
    // stand. When several properties are set in turn, the earlier calls carry partial settings and
    // the last one carries them all.
    if (!Designing())
        ScrDebugSettings(FDebugLogLevel, ScrToAnsi(FDebugLog), gScrMode);
}

void TScrControl::SetDebugLevel(TScrDebugLevel Value)
{
    FDebugLevel = Value;
    TraceSettingsChanged();
}

void TScrControl::SetDebugLogLevel(TScrTraceLevel Value)
{
    FDebugLogLevel = Value;
    TraceSettingsChanged();
}

void TScrControl::SetDebugLog(const String& Value)
{
    FDebugLog = Value;
    TraceSettingsChanged();
}

// ---- Execute -----------------------------------------------------------------

void TScrControl::Execute()
{
    ScrDebugMsg("====== NEW RUN EXECUTING ===== ");
    ScrDebugMsg(GetCommandLineA());
    SYSTEMTIME now;
    // This is UTC, not local time, and the parts are not padded: 9 hours, 5 minutes and 7 seconds
    // are traced as "time= 9:5.7".
    GetSystemTime(&now);
    ScrDebugMsg("time= " + std::to_string(now.wHour) + ":" + std::to_string(now.wMinute) + "."
        + std::to_string(now.wSecond));
    InitialiseRegistry();

    // Every mode ends the run. An exception out of one (a form that cannot be read or
    // made) is shown by the message loop, which would then go on with nothing to do:
    // the run ends here as well.
    TScopeGuard endRun([] { Application->Terminate(); });
    // The full-screen and main preview branches stay in message loops of their own and return
    // after termination; the configuration and password branches return when their dialog closes
    // and then end the run themselves.
    switch (gScrMode) {
        case smSFull:
            PerformFull();
            break;
        case smSPMain:
            PerformPreview(gScrHWnd, true);
            break;
        case smCRegular:
            PerformConfig(gScrHWnd, false, 0, 0, false);
            // With Active false the position arguments are never read, so the zeros are only
            // placeholders.
            break;
        case smPasswordChange:
            PerformChangePassword(gScrHWnd);
            break;
        default:
            ScrDebugErr("Command line gave odd result");
            Application->Terminate();
            break;
    }
    endRun.Dismiss();
}

// ---- Form creation -------------------------------------------------------------

TCustomForm* TScrControl::CreateSuggestedForm(TClass cls)
{
    // Starts as null so that a creation that yields no form can be told apart; each caller checks
    // for this. FSuggestions must be complete before the call, as the form can rely on it only
    // while CreateForm runs.
    TCustomForm* form = nullptr;
    SuggestionScope scope(FSuggestionsValid);
    Application->CreateForm(cls, form);
    return form;
}

// Fills FSuggestions for a dialog; the Use set tells which fields count. ParentAlways decides what
// a null Parent means: with true the null is stated as the wanted parent, with false the parent is
// left out of Use.
void TScrControl::SuggestDialog(TScrMode Mode, HWND Parent, bool ParentAlways, DWORD StyleAnd, DWORD StyleOr)
{
    FSuggestions = TScrFormCreateSuggestions{};
    FSuggestions.Mode = Mode;
    FSuggestions.Use << fcsMode << fcsPosition << fcsStyleMasks;
    if (Parent || ParentAlways) {
        FSuggestions.ParentWindow = Parent;
        FSuggestions.Use << fcsParentWindow;
    }
    if (Parent) {
        RECT r;
        GetWindowRect(Parent, &r);
        // The point is the middle of the parent: edges at 200 and 1000 give 600. Top and bottom
        // are halved separately, so two odd values come out one lower: 101 and 301 give 50 + 150 =
        // 200.
        FSuggestions.Left = (r.left + r.right) / 2;
        FSuggestions.Top = r.top / 2 + r.bottom / 2;
        // Left and Top are now the centre of the dialog and not its corner; this flag carries that
        // difference.
        FSuggestions.Use << fcsLeftTop << fcsCentreOnPoint;
    }
    // Without a parent no point was computed and Left and Top are not in Use, so the position is
    // left to the default.
    FSuggestions.Position = Parent ? poDesigned : poDefaultPosOnly;
    FSuggestions.StyleAnd = StyleAnd;
    FSuggestions.StyleOr = StyleOr;
}

// ---- Mode operations -------------------------------------------------------------

void TScrControl::PerformFull()
{
    ScrDebugMsg("Perfom full"); // sic: the trace text is the system's own
    // The class is checked before TFullRunScope exists, so these early returns have nothing to
    // undo.
    const TClass cls = FFormFullScreen->GetMetaClass();
    if (!cls) {
        ScrDebugErr("No full form found. FormFullScreen='" + NameOf(FFormFullScreen.get()) + "'");
        Application->Terminate();
        return;
    }
    if (!cls->InheritsFrom(TScrForm::StaticClass())) {
        ScrDebugErr("Saver class doesn't descend from TScrForm");
        Application->Terminate();
        return;
    }

    // Created before the form, so that whatever happens from here on, including an exception from
    // the form's constructor, passes through its destructor.
    TFullRunScope run(TWindowHook(this, &TScrControl::AppWindowHookMessageProc));
    const bool topmost = FDebugLevel == dlFullTopmost || FDebugLevel == dlRelease;
    if (topmost)
        SetWindowPos(Application->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    FSuggestions = TScrFormCreateSuggestions{};
    FSuggestions.Mode = smSFull;
    FSuggestions.Use << fcsMode << fcsBorderStyle << fcsParentWindow << fcsLeftTop << fcsSize << fcsPosition;
    FSuggestions.ParentWindow = nullptr;
    // The compact level gives a small window for debugging: on a 1920 x 1080 primary screen it
    // suggests 480 x 270 at 192, 108.
    if (FDebugLevel == dlCompact) {
        FSuggestions.BorderStyle = bsSingle;
        FSuggestions.Left = screenWidth / 10;
        FSuggestions.Top = screenHeight / 10;
        FSuggestions.Width = screenWidth / 4;
        FSuggestions.Height = screenHeight / 4;
        FSuggestions.Position = poDefaultPosOnly;
    } else {
        // Every monitor goes dark, not only the primary one: the form spans the virtual
        // screen, whose origin is left of or above the primary monitor's when others are.
        FSuggestions.BorderStyle = bsNone;
        // With a second 1920-pixel-wide monitor to the left of an equally wide primary one, Left
        // is -1920 and Width is 3840, so negative origins are normal here.
        FSuggestions.Left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        FSuggestions.Top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        FSuggestions.Width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        FSuggestions.Height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        FSuggestions.Position = poDesigned;
        if (topmost) {
            // Keeps all extended style bits and adds the topmost one. The masks are put in Use
            // only in this branch; at the other levels the extended style gets no suggestion.
            FSuggestions.ExStyleAnd = kKeepAll;
            FSuggestions.ExStyleOr = WS_EX_TOPMOST;
            FSuggestions.Use << fcsExStyleMasks;
        }
    }

    TCustomForm* form = CreateSuggestedForm(cls);
    if (!form) {
        ScrDebugErr("No saver form found. Did you include ScrSysDefs in the main project? FormFullScreen='"
            + NameOf(FFormFullScreen.get()) + "'");
        Application->Terminate();
        return;
    }

    // Both assignments come before Show, so that an exception while showing still finds the form
    // registered and frees it through the scope.
    gScrSaver = form;
    run.SetForm(form);
    // Only the release level tells the system that a saver runs; at the debug levels the system's
    // state stays untouched.
    if (FDebugLevel == dlRelease)
        run.TellSystemSaverRuns();
    ScrDebugMsg("ScrControl::PerfomFull... showing saver form"); // sic
    form->Show();
    // A loop of its own, because control is still inside the handling of the posted message. It
    // ends once something calls Terminate, and only then does the scope undo the run.
    while (!Application->Terminated())
        Application->HandleMessage();
    ScrDebugMsg("ScrControl::PerformFull... saver form has done a terminate");
}

// Installed only while a TFullRunScope lives. Returning true swallows the system's request to
// start the screen saver, which would otherwise start another one over the running one.
bool TScrControl::AppWindowHookMessageProc(TMessage& Message)
{
    if (Message.Msg == WM_SYSCOMMAND && Message.WParam == SC_SCREENSAVE) {
        ScrDebugMsg("SC_SCREENSAVE to app window: gobbling up!");
        return true;
    }
    return false;
}

// Returns the modal result, or nullopt when no dialog could be shown, in which case Terminate has
// already been called. The class must not be null; callers handle that case first with their own
// fallback.
std::optional<int> TScrControl::RunDialog(TClass cls, const char* Kind, const std::function<void()>& Suggest,
    const std::string& NotFound, TCustomForm** Running)
{
    // This check is what makes the static_cast to TScrDialog further down valid.
    if (!cls->InheritsFrom(TScrDialog::StaticClass())) {
        ScrDebugErr(std::string(Kind) + " class doesn't descend from TScrDialog");
        Application->Terminate();
        return std::nullopt;
    }
    // Called this late so that the shared FSuggestions is filled right before the creation that
    // uses it.
    Suggest();
    if (Running)
        *Running = nullptr;
    TCustomForm* form = CreateSuggestedForm(cls);
    if (!form) {
        ScrDebugErr(NotFound);
        Application->Terminate();
        return std::nullopt;
    }
    // Published only for the time the dialog is open; it was null during creation and is null
    // again after Free.
    if (Running)
        *Running = form;
    const int result = static_cast<TScrDialog*>(form)->ShowModalEx();
    form->Free();
    if (Running)
        *Running = nullptr;
    return result;
}

void TScrControl::PerformConfig(HWND Parent, bool Active, int X, int Y, bool Centre)
{
    ScrDebugMsg(std::string("Perform Config ") + (Active ? "(active)" : "(regular)"));
    // The active and the regular configuration each have a class name of their own, and neither
    // falls back to the other.
    TScrFormClass* formClass = Active ? FFormActiveConfig.get() : FFormConfig.get();
    const TClass cls = formClass->GetMetaClass();
    if (!cls) {
        // Owned by the control panel's window, not by a form of ours.
        MessageBoxW(Parent, L"This screen saver has no settings to configure", L"Screen saver", MB_OK);
        // An active configuration is opened from a form that is already up, so a missing dialog
        // must not end that run; the regular one is the whole run.
        if (!Active)
            Application->Terminate();
        return;
    }
    const auto suggest = [&] {
        if (!Active) {
            // The mask clears both WS_POPUP and WS_CHILD, so the regular dialog is suggested as an
            // ordinary overlapped window.
            SuggestDialog(smCRegular, Parent, false, ~DWORD(WS_POPUP | WS_CHILD), 0);
            return;
        }
        FSuggestions = TScrFormCreateSuggestions{};
        FSuggestions.Mode = smCActive;
        FSuggestions.ParentWindow = Parent;
        FSuggestions.Left = X;
        FSuggestions.Top = Y;
        FSuggestions.Position = poDesigned;
        FSuggestions.StyleAnd = kKeepAll;
        FSuggestions.StyleOr = WS_POPUP;
        FSuggestions.Use << fcsMode << fcsParentWindow << fcsLeftTop << fcsPosition << fcsStyleMasks;
        // Decides how X and Y are read: as the centre of the dialog with the flag, as its top left
        // corner without it.
        if (Centre)
            FSuggestions.Use << fcsCentreOnPoint;
    };
    const std::string notFound = Active
        ? "No active config form found. Did you include ScrSysDefs in the main project? FormActiveConfig='"
            + NameOf(formClass) + "'"
        : "No config form found. Did you include ScrSysDefs in the main project? FormConfig='"
            + NameOf(formClass) + "'";
    // Tests whether the optional holds a value, not what the value is: a dialog closed with result
    // 0 still ends the regular run. For nullopt RunDialog has already called Terminate.
    if (RunDialog(cls, "Config", suggest, notFound, &gScrConfig) && !Active)
        Application->Terminate();
}

bool TScrControl::PerformVerifyPassword(HWND Parent)
{
    ScrDebugMsg("Perform Verify Password");
    const TClass cls = FFormPwordVerify->GetMetaClass();
    if (!cls)
        return DefaultVerifyPasswordDialog(Parent);
    // Only mrOk counts as verified, so closing the dialog in any other way gives false and keeps
    // the saver running.
    const std::optional<int> result = RunDialog(
        cls, "VerifyPassword",
        [&] { SuggestDialog(smPasswordVerify, Parent, true, ~DWORD(WS_CHILD), WS_POPUP); },
        "No such verify-password found. Did you include ScrSysDefs in the main project? FormPwordVerify='"
            + NameOf(FFormPwordVerify.get()) + "'");
    // A run that is ending lets the saver go.
    return !result || *result == mrOk;
}

void TScrControl::PerformAboutDialog(HWND Parent)
{
    ScrDebugMsg("Perform About Dialog");
    const TClass cls = FFormAbout->GetMetaClass();
    if (!cls) {
        DefaultAboutDialog(Parent);
        return;
    }
    // The result is dropped, and a closed about box does not end the run, unlike the regular
    // configuration.
    RunDialog(
        cls, "About", [&] { SuggestDialog(smAbout, Parent, true, ~DWORD(WS_CHILD), WS_POPUP); },
        "No such about-dialog found. Did you include ScrSysDefs in the main project? FormAbout='"
            + NameOf(FFormAbout.get()) + "'");
}

void TScrControl::PerformChangePassword(HWND Parent)
{
    ScrDebugMsg("Perform change password");
    const TClass cls = FFormPwordChange->GetMetaClass();
    if (!cls)
        DefaultChangePasswordDialog(Parent);
    else
        RunDialog(
            cls, "Change-password",
            [&] {
                // SuggestDialog supplies the centre of the parent first; the lines below then
                // replace the point. Its flag for centring stays set, so the new point is still
                // the middle of the dialog.
                SuggestDialog(smPasswordChange, Parent, true, ~DWORD(WS_POPUP | WS_CHILD), 0);
                if (Parent) {
                    // Horizontally centred, a third of the way down the parent.
                    RECT r;
                    GetWindowRect(Parent, &r);
                    FSuggestions.Left = (r.left + r.right) / 2;
                    // For a parent with top 90 and bottom 690 this gives 230 + 60 = 290, which is
                    // 200 down its height of 600.
                    FSuggestions.Top = r.bottom / 3 + (2 * r.top) / 3;
                }
            },
            "No change-password form found. Did you include ScrSysDefs in the main project? FormPwordChange='"
                + NameOf(FFormPwordChange.get()) + "'");
    // Changing the password is a run of its own, so it ends here whether the default dialog, a
    // configured one or none was shown.
    Application->Terminate();
}

// With Main true the call lasts until the run ends and returns null. With Main false it returns at
// once with the preview's window, and the caller's message loop keeps it alive; null then means
// that no preview could be made.
HWND TScrControl::PerformPreview(HWND Host, bool Main)
{
    ScrDebugMsg(
        Main ? "Perform main preview" : "Preform config preview"); // sic: the trace text is the system's own
    const TClass cls = FFormPreview->GetMetaClass();
    if (!cls) {
        HWND window = DefaultPreviewWindow(Host, Main);
        if (!window) {
            ScrDebugErr("Default preview not working");
            Application->Terminate();
            return nullptr;
        }
        // A default preview in the configuration dialog needs no loop here, since the dialog
        // already pumps messages.
        if (!Main)
            return window;
        while (!Application->Terminated())
            Application->HandleMessage();
        return nullptr;
    }
    if (!cls->InheritsFrom(TScrForm::StaticClass())) {
        ScrDebugErr("Saver class doesn't descend from TScrForm");
        Application->Terminate();
        return nullptr;
    }

    // The host may belong to a process of another DPI awareness: the preview's windows
    // are made in the host's, so that the sizes computed here are the host's.
    auto awareness = std::make_unique<TDpiAwarenessScope>(Host);
    // Freed on every way out until the form takes it over.
    std::unique_ptr<TPreviewProxy> proxy(new TPreviewProxy(this));
    if (!proxy->Registered())
        return nullptr;
    proxy->SetHostWindow(Host);
    // Without a window in the host nothing would ever end the command-line preview.
    if (Main && !proxy->ChildWindow()) {
        ScrDebugErr("Preview host is not a window: nothing to show the preview in");
        Application->Terminate();
        return nullptr;
    }

    RECT client = {};
    // A null host leaves the zeroed rectangle, so a configuration preview without a host gets a
    // suggested size of 0 x 0.
    if (Host)
        GetClientRect(Host, &client);
    FSuggestions = TScrFormCreateSuggestions{};
    FSuggestions.BorderStyle = bsNone;
    // The form sits in the proxy's window rather than directly in the host, so Left and Top of 0
    // refer to that window.
    FSuggestions.ParentWindow = proxy->ChildWindow();
    FSuggestions.Left = 0;
    FSuggestions.Top = 0;
    FSuggestions.Width = client.right - client.left;
    FSuggestions.Height = client.bottom - client.top;
    FSuggestions.Position = poDesigned;
    FSuggestions.Mode = Main ? smSPMain : smSPConfig;
    FSuggestions.Use << fcsBorderStyle << fcsParentWindow << fcsLeftTop << fcsSize << fcsPosition << fcsMode;

    TCustomForm* form = CreateSuggestedForm(cls);
    if (!form) {
        ScrDebugErr("No preview form found. Did you include ScrSysDefs in the main project? FormPreview='"
            + NameOf(FFormPreview.get()) + "'");
        Application->Terminate();
        return nullptr;
    }
    // From here on the form, the proxy and its window go together (this component,
    // the proxy's owner, frees it at the latest).
    proxy.release()->SetChildForm(form);
    // A second preview in the configuration dialog leaves the first one the running saver.
    if ((gScrMode == smSPMain && Main) || (gScrMode != smSFull && !gScrSaver))
        gScrSaver = form;

    // gScrSaver is settled before this call, so code that runs while the form is being shown
    // already finds the right saver there.
    form->Show();
    // Made: each window keeps its awareness, and the thread goes back to its own.
    awareness.reset();
    if (!Main)
        return form->Handle();
    while (!Application->Terminated())
        Application->HandleMessage();
    return nullptr;
}

// Entry for a form that wants the configuration opened from it. Active is true, so closing the
// dialog does not end the run; a null Form gives a dialog without a parent.
void TScrControl::ExecuteActiveConfig(TCustomForm* Form, int X, int Y, bool Centre)
{
    PerformConfig(Form ? Form->Handle() : nullptr, true, X, Y, Centre);
}

// True means that the saver may close: the password was accepted, or the run is ending anyway.
bool TScrControl::ExecuteVerifyPassword(TCustomForm* Form)
{
    return PerformVerifyPassword(Form ? Form->Handle() : nullptr);
}

void TScrControl::ExecuteAboutDialog(TCustomForm* Form)
{
    PerformAboutDialog(Form ? Form->Handle() : nullptr);
}

// ---- Values and system settings ----------------------------------------------------

void TScrControl::SaveValuesToRegistry()
{
    ::SaveValuesToRegistry(Owner());
}

// Loading, like saving, starts from the component that owns this control, so the control has to be
// given an owner whose values are to be kept.
void TScrControl::ReloadValuesFromRegistry()
{
    ::LoadValuesFromRegistry(Owner());
}

int TScrControl::GetPasswordDelay()
{
    return GetSysValue(svPasswordDelay, Owner());
}

int TScrControl::GetMouseThreshold()
{
    return GetSysValue(svMouseThreshold, Owner());
}

// The stored number becomes a flag: zero and negative values both read as false. The two flag
// getters below follow the same rule.
bool TScrControl::GetMute()
{
    return GetSysValue(svMuteSound, Owner()) > 0;
}

bool TScrControl::GetActiveConfig()
{
    return GetSysValue(svActiveConfig, Owner()) > 0;
}

// Asked without an owner, unlike the four getters above, so the answer cannot depend on the
// component that owns this control.
bool TScrControl::GetUsePassword()
{
    return GetSysValue(svUsePassword, nullptr) > 0;
}

// ---- Library functions -----------------------------------------------------------

TComponent* ScrCreateOwnedComponent(TComponent* Owner, TClass ComponentClass)
{
    // A null class gives null instead of a call through it, so callers can pass on the result of a
    // failed class lookup and test only what comes back.
    return ComponentClass ? ComponentClass->NewInstance(Owner) : nullptr;
}

void StopAppWindowFromAppearingOnTaskbar()
{
    HWND app = Application->Handle();
    // The tool window style keeps a window off the taskbar. The current style is read first so
    // that its other bits survive.
    SetWindowLongW(app, GWL_EXSTYLE, GetWindowLongW(app, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    ShowWindow(app, SW_HIDE);
}

/*
 * Supplies the dialog, saver form and data module that tests let the control component create, and
 * the global switches that steer them. A test sets switches and asks the control for a mode; the
 * form's constructor, ShowModal or OnShow then writes what it finds into gSeen, which the test
 * reads once the call returns. Because all of this state is global, ControlFixture resets it both
 * before and after a case.
 */
#include "tests/saverlib/TestForms.h"

#include "framework/Application.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/core/ScrText.h"
#include "tests/saverlib/TestFiles.h"

TFormSeen gSeen;
int gDialogResult = mrOk;
bool gRealModal = false;
bool gSendScreenSave = false;
bool gFailConstruction = false;
bool gFailShow = false;
int gClosesWhenShown = 0;
bool gRequirePassword = false;
int gTestFormsAlive = 0;
std::vector<std::string> gHookCalls;

// Leaves gTestFormsAlive alone, because that follows living objects and is not a test's choice.
void ResetTestSwitches()
{
    gSeen = {};
    gDialogResult = mrOk;
    gRealModal = false;
    gSendScreenSave = false;
    gFailConstruction = false;
    gFailShow = false;
    gClosesWhenShown = 0;
    gRequirePassword = false;
    gHookCalls.clear();
    // The hooks are process-wide pointers; one left set would answer for the next case too.
    GetSysValueProc = nullptr;
    SaveValuesToRegistryProc = nullptr;
    LoadValuesFromRegistryProc = nullptr;
    ScrResetSysValueCache();
    if (Application) {
        Application->ResetTerminated();
        // A run at a topmost debug level raises the application window. This lowers it again
        // without moving, resizing or activating it.
        SetWindowPos(Application->Handle(), HWND_NOTOPMOST, 0, 0, 0, 0,
            SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
}

KV_CLASS_IMPL(TTestScrDialog)
{
    return {};
}
KV_CLASS_IMPL(TTestScrForm)
{
    return {};
}
KV_CLASS_IMPL(TTestModule)
{
    return {};
}

namespace {

// Runs during static initialisation, before any test, so the classes can already be found by name
// when a form property asks for them.
const bool gRegistered = [] {
    RegisterClasses({TTestScrDialog::StaticClass(), TTestScrForm::StaticClass(), TTestModule::StaticClass()});
    return true;
}();

// Called after the base constructor, so it reads what the base made of the suggestions. Watched is
// left untouched, which lets a test set it before the form exists.
void Record(TScrBase* form)
{
    gSeen.ThreadAwareness = DpiAwarenessOf();
    gSeen.Suggestions.reset();
    // Copied rather than kept as a pointer, because the control offers suggestions only while a
    // form is being made and answers null afterwards.
    if (const auto* s = gScrControl ? gScrControl->GetFormCreateSuggestions() : nullptr)
        gSeen.Suggestions = *s;
    gSeen.Mode = form->Mode();
    gSeen.Left = form->Left();
    gSeen.Top = form->Top();
    gSeen.Width = form->Width();
    gSeen.Height = form->Height();
    gSeen.ParentWindow = form->ParentWindow();
    gSeen.BorderStyle = form->BorderStyle();
    gSeen.Position = form->Position();
    gSeen.Shown = false;
}

} // namespace

// Looks the functions up at run time, so the program still starts where user32 lacks them; one
// missing function is enough for -1.
int DpiAwarenessOf(HWND Window)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto function
        = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(user32, name)); };
    const auto ofThread = reinterpret_cast<HANDLE(WINAPI*)()>(function("GetThreadDpiAwarenessContext"));
    const auto ofWindow = reinterpret_cast<HANDLE(WINAPI*)(HWND)>(function("GetWindowDpiAwarenessContext"));
    const auto awareness
        = reinterpret_cast<int(WINAPI*)(HANDLE)>(function("GetAwarenessFromDpiAwarenessContext"));
    if (!ofThread || !ofWindow || !awareness)
        return -1;
    return awareness(Window ? ofWindow(Window) : ofThread());
}

TTestScrDialog::TTestScrDialog(TComponent* AOwner) : TScrDialog(AOwner)
{
    // Recorded before the possible throw, so gSeen is filled even when construction fails.
    Record(this);
    if (gFailConstruction)
        throw Exception(L"test dialog cannot be made");
}

int TTestScrDialog::ShowModal()
{
    // The window as the dialog's modal run would make it, without waiting for input.
    HWND window = Handle();
    gSeen.Style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    gSeen.ExStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    gSeen.Shown = true;
    if (gSeen.Watched)
        gSeen.WatchedEnabled = IsWindowEnabled(gSeen.Watched) != FALSE;
    gSeen.AppWindowVisible = IsWindowVisible(Application->Handle()) != FALSE;
    if (!gRealModal)
        return gDialogResult;
    // Closing a modal form cancels it.
    PostMessageW(window, WM_CLOSE, 0, 0);
    // The WM_CLOSE above is posted, not sent, so it waits in the queue until this modal loop
    // fetches it.
    return inherited::ShowModal();
}

TTestScrForm::TTestScrForm(TComponent* AOwner) : TScrForm(AOwner)
{
    Record(this);
    HWND window = Handle();
    gSeen.Style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    gSeen.ExStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    if (gSendScreenSave)
        SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    if (gFailConstruction)
        throw Exception(L"test form cannot be made");
    ++gTestFormsAlive; // counted once the constructor can no longer fail
    OnShow = [this](TObject*) {
        gSeen.Shown = true;
        gSeen.AppWindowTopmost = (GetWindowLongW(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        BOOL running = FALSE;
        // Counts as running only when the query itself succeeds as well.
        gSeen.SaverRunning = SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running;
        if (gFailShow)
            throw Exception(L"test form cannot be shown");
        // What a key press does: the form posts itself the close it then handles.
        const UINT closeMessage = RegisterWindowMessageW(L"Veltrix_msg");
        // Registering the same text gives the same message number across the session, so these
        // posts match the library's own. With two, the second close is still queued if the first
        // is refused.
        for (int i = 0; i < gClosesWhenShown; ++i)
            PostMessageW(Handle(), closeMessage, saClose, 0);
    };
}

TTestScrForm::~TTestScrForm()
{
    --gTestFormsAlive;
}

bool TTestScrForm::TestRequirePassword()
{
    return gRequirePassword || inherited::TestRequirePassword();
}

TTestModule::TTestModule(TComponent* AOwner) : TDataModule(AOwner)
{
}

// The Registry member is built before this body runs, so the module and its control already see
// the scratch key as HKEY_CURRENT_USER.
ControlFixture::ControlFixture()
{
    ResetTestSwitches();
    ScrDebugResetState();
    Log = ScratchPath("control.log");
    Module = new TTestModule(nullptr);
    MSG message;
    while (PeekMessageW(&message, Control()->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    Control()->SetDebugLog(ScrFromAnsi(Log));
}

ControlFixture::~ControlFixture()
{
    // The module goes while the scratch registry is still in force, since members are destroyed
    // only after this body.
    delete Module;
    ResetTestSwitches();
    ScrDebugResetState();
    DeleteFileA(Log.c_str());
}

std::string ControlFixture::Traced() const
{
    return ReadFileBytes(Log);
}

void ControlFixture::ClearLog() const
{
    WriteFileBytes(Log, "");
}

void InstallRecordingHooks()
{
    gHookCalls.clear();
    SaveValuesToRegistryProc
        = [](TComponent* owner) { gHookCalls.push_back("save " + ScrToAnsi(owner->Name())); };
    LoadValuesFromRegistryProc
        = [](TComponent* owner) { gHookCalls.push_back("load " + ScrToAnsi(owner->Name())); };
}

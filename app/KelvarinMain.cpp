// Entry point of Kelvarin.scr: the application object, the main data module (whose
// control component picks and starts the run mode) and the message loop.
#include <cstdlib>
#include <windows.h>

#include "app/Main.h"
#include "app/ProcessHandles.h"
#include "framework/Application.h"
#include "saverlib/core/ScrDebug.h"
#include "saverlib/core/ScrText.h"

namespace {

// KELVARIN_TRACE_LEVEL=tlMsg (or another level name) lowers the trace threshold of
// this run, so the progress lines reach the debugger output without a rebuild.
void ApplyTraceLevelFromEnvironment()
{
    wchar_t level[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"KELVARIN_TRACE_LEVEL", level, 16);
    if (length == 0 || length >= 16 || !MainForm || !MainForm->ScrControl)
        return;
    const int index = ScrTraceLevelInfo.IndexOf(level);
    if (index >= 0)
        MainForm->ScrControl->SetDebugLogLevel(static_cast<TScrTraceLevel>(index));
}

// Inside a catch block: whatever escaped start-up or the loop is traced, and shown
// where a message box can be; nothing may reach std::terminate (no display, for
// one, makes every window fail, the message box's owner too).
void ReportEscapedException() noexcept
{
    try {
        try {
            throw;
        } catch (const Exception& E) {
            ScrDebugErr("Unhandled exception: " + ScrToAnsi(E.Message()));
            Application->ShowException(E);
        } catch (const std::exception& E) {
            ScrDebugErr(std::string("Unhandled exception: ") + E.what());
        } catch (...) {
            ScrDebugErr("Unhandled exception of an unknown kind");
        }
    } catch (...) {
        // Showing it failed as well: the trace is all there is.
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    MarkStart(ssEntered);
    try {
        Application->Initialize();
        Application->CreateForm(TMainForm::StaticClass(), MainForm);
        MarkStart(ssSettingsRead);
        ApplyTraceLevelFromEnvironment();
        Application->Run();
    } catch (...) {
        ReportEscapedException();
    }
    gMainThreadCom.reset();
    return 0;
}

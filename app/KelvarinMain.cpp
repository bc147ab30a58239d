// Entry point of Kelvarin.scr: the application object, the main data module (whose
// control component picks and starts the run mode) and the message loop.
#include <cstdlib>
#include <windows.h>

#include "app/Main.h"
#include "app/ProcessHandles.h"
#include "figures/AssertReport.h"
#include "framework/Application.h"
#include "saverlib/core/ScrDebug.h"
#include "saverlib/core/ScrMode.h"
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

// The figure code's assertion report would be a message box, raised from the saver's
// tick or its loading thread: over a full-screen saver it takes the activation, which
// ends the show, and behind it it holds the loading thread. No mode of this program
// opens one; the report goes to the trace (once per figure, figures/AssertReport.h).
void TraceAssertReport(const std::string& Text)
{
    ScrDebugMsg("Assertion failed: " + Text);
}

// What a message box answers when nobody can see it: OK, or the choice that
// declines (as closing the box would).
int UnseenAnswer(UINT Flags)
{
    switch (Flags & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDCANCEL;
    }
}

// The saver and its previews run where a window of ours would cover the show or take
// its activation (and so end it): every message box the program's code would open
// there (an exception escaping a handler, a sound device's auto-start) goes to the
// trace instead. The system's own password dialog is not among them.
void KeepBoxesOffTheSaver()
{
    if (gScrMode != smSFull && gScrMode != smSPMain && gScrMode != smSPConfig)
        return;
    Application->OnMessageBox = [](const String& Text, const String& Caption, UINT Flags) {
        ScrDebugErr("Not shown over the saver: " + ScrToAnsi(Caption) + ": " + ScrToAnsi(Text));
        return UnseenAnswer(Flags);
    };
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
            if (!Application->OnMessageBox)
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
    // A figure folder on a drive without its medium (a card reader, a disc drive) would
    // have the system ask for the disk in a box of its own, over the saver; the read
    // fails instead, and the figures already there dance.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
    body::SetAssertSink(TraceAssertReport);
    try {
        Application->Initialize();
        Application->CreateForm(TMainForm::StaticClass(), MainForm);
        // The command line has been read: the mode is known, and nothing has run yet.
        KeepBoxesOffTheSaver();
        MarkStart(ssSettingsRead);
        ApplyTraceLevelFromEnvironment();
        Application->Run();
    } catch (...) {
        ReportEscapedException();
    }
    gMainThreadCom.reset();
    return 0;
}

// Forms for tests of the control component: each records what its constructor saw,
// and the dialog answers its modal run with a result the test chooses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrForms.h"
#include "tests/saverlib/ScratchRegistry.h"

// What a test form saw and became.
struct TFormSeen {
    std::optional<TScrFormCreateSuggestions> Suggestions; // as offered to the constructor
    TScrMode Mode = smNone;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    HWND ParentWindow = nullptr;
    TFormBorderStyle BorderStyle = bsSizeable;
    TPosition Position = poDesigned;
    DWORD Style = 0, ExStyle = 0; // of the window made while the form was shown
    bool Shown = false;
    HWND Watched = nullptr; // a window whose state is noted while the dialog is up
    bool WatchedEnabled = true;
    bool AppWindowVisible = true;
    // While a saver form was shown: was the application window topmost, and did the
    // system know that a saver runs?
    bool AppWindowTopmost = false;
    bool SaverRunning = false;
    // The DPI awareness the thread ran in while the form was made (a DPI_AWARENESS);
    // -1 where the system has no awareness contexts.
    int ThreadAwareness = -1;
};

// The awareness (a DPI_AWARENESS) of the calling thread, or of Window when given; -1
// where the system has no awareness contexts.
int DpiAwarenessOf(HWND Window = nullptr);

extern TFormSeen gSeen;
extern int gDialogResult;      // what TTestScrDialog::ShowModal answers
extern bool gRealModal;        // run the framework's modal loop instead, closed at once
extern bool gSendScreenSave;   // TTestScrForm sends SC_SCREENSAVE to the application window
extern bool gFailConstruction; // the test forms' constructors raise, as an unreadable form would
extern bool gFailShow;         // TTestScrForm raises while it is shown
extern int gClosesWhenShown;   // TTestScrForm posts itself this many closes when it is shown
// TTestScrForm's close query asks for the password, as on a system that requires one
// (under Wine, as on every NT system, the library never does).
extern bool gRequirePassword;
// How many TTestScrForm objects exist now: each is freed exactly once.
extern int gTestFormsAlive;

// Puts every switch above back to its start and gSeen to empty.
void ResetTestSwitches();

class TTestScrDialog : public TScrDialog {
    KV_CLASS(TTestScrDialog, TScrDialog)
public:
    explicit TTestScrDialog(TComponent* AOwner);
    int ShowModal() override;
};

class TTestScrForm : public TScrForm {
    KV_CLASS(TTestScrForm, TScrForm)
public:
    explicit TTestScrForm(TComponent* AOwner);
    ~TTestScrForm() override;
    bool TestRequirePassword() override;
};

// A data module holding a control component, as the program's main one does.
class TTestModule : public TDataModule {
    KV_CLASS(TTestModule, TDataModule)
public:
    explicit TTestModule(TComponent* AOwner);
    TFormField<TScrControl> ScrControl{this, L"ScrControl"};
};

// The test module with its control component, the start message it posted taken
// back so no mode runs by itself, and tracing at tlMsg into a fresh log. Every test
// switch, the hooks, the application's terminated flag and what earlier runs left on
// the system (a topmost application window, a running saver) start afresh and are
// reset again afterwards, so a failing case leaks nothing into the next.
struct ControlFixture {
    ScratchRegistry Registry; // the trace marker and system settings stay in a scratch key
    TTestModule* Module = nullptr;
    std::string Log;
    ControlFixture();
    ~ControlFixture();
    TScrControl* Control() const { return Module->ScrControl; }
    std::string Traced() const;
    void ClearLog() const;
};

// Records the hooks' calls.
extern std::vector<std::string> gHookCalls;
void InstallRecordingHooks();

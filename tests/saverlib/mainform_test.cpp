// The program's main data module as its form resource makes it: the control component
// first, naming the program's forms, with the trace and input settings of a release.
#include <doctest.h>

#include "app/Main.h"
#include "framework/Application.h"

TEST_CASE("the main data module streams its control component with the program's settings")
{
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm != nullptr);
    TScrControl* control = MainForm->ScrControl;
    REQUIRE(control != nullptr);
    MSG message;
    while (PeekMessageW(&message, control->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }

    CHECK(MainForm->Components(0) == control);
    CHECK(gScrControl == control);
    CHECK(Application->MainForm() != nullptr); // the hidden form, not the data module
    CHECK(control->FormConfig()->FormClassName() == L"TConfigForm");
    CHECK(control->FormFullScreen()->FormClassName() == L"TSaverForm");
    CHECK(control->FormPreview()->FormClassName() == L"TSaverForm");
    for (TScrFormClass* unnamed : {control->FormActiveConfig(), control->FormPwordChange(),
             control->FormPwordVerify(), control->FormAbout()})
        CHECK(unnamed->FormClassName().empty());
    CHECK(control->DebugLevel() == dlRelease);
    CHECK(control->DebugLogLevel() == tlErr);
    CHECK(control->DebugLog() == L"OutputDebugString");
    CHECK(control->Options()
        == TScrControlOptions{scoHandleInput, scoHandlePanelsAlso, scoAboutMenuItem, scoCheckActivePassword,
            scoActiveDragging});
    CHECK(ScrDebugThreshold() == tlErr);
    CHECK(ScrDebugDestination() == "OutputDebugString");
    // Registered before the entry function runs, so the control component can find it by name.
    CHECK(GetClass(L"TMainForm") == TMainForm::StaticClass());

    MainForm->Free();
    MainForm = nullptr;
}

// The program's main data module as its form resource makes it: the control component
// first, naming the program's forms, with the trace and input settings of a release;
// then the nine setting values, the figure folder filled in on a first run, and
// saving through the control component writing every value.
#include <doctest.h>

#include "ScratchRegistry.h"
#include "app/Main.h"
#include "framework/Application.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/values/ScrValueHooks.h"

#include <string>

namespace {

const char* const kProgramKey = "Software\\Veltrix\\saverlib_mainform";
const char* const kSavers = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

// Creates the module as the entry function does, and drops the start message its
// control component posts, so no mode runs.
TMainForm* CreateMainForm()
{
    ScrResetSysValueLookup();
    Application->CreateForm(TMainForm::StaticClass(), MainForm);
    REQUIRE(MainForm != nullptr);
    REQUIRE(MainForm->ScrControl != nullptr);
    MSG message;
    while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    return MainForm;
}

void FreeMainForm()
{
    MainForm->Free();
    MainForm = nullptr;
    ScrResetSysValueLookup();
}

} // namespace

TEST_CASE("the main data module streams its control component with the program's settings")
{
    ScratchRegistry scratch;
    CreateMainForm();
    TScrControl* control = MainForm->ScrControl;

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

    FreeMainForm();
}

TEST_CASE("the values follow the control component in load and save order")
{
    ScratchRegistry scratch;
    CreateMainForm();
    const struct {
        const wchar_t* Name;
        const wchar_t* Class;
    } expected[] = {
        {L"ScrControl", L"TScrControl"},
        {L"Corners", L"TScrVSysCorners"},
        {L"PasswordDelay", L"TScrVSysPasswordDelay"},
        {L"Mute", L"TScrVSysMute"},
        {L"DisableActiveConfig", L"TScrVSysDisableActiveConfig"},
        {L"MouseThreshold", L"TScrVSysMouseThreshold"},
        {L"EnableListening", L"TScrVBoolean"},
        {L"StickDir", L"TScrVString"},
        {L"AudioSource", L"TScrVIndex"},
        {L"Monitors", L"TScrVIndex"},
        {L"Drawing", L"TScrVIndex"},
        {L"LeftOut", L"TScrVMultiString"},
    };
    REQUIRE(MainForm->ComponentCount() == 12);
    for (int i = 0; i < 12; ++i) {
        CHECK(MainForm->Components(i)->Name() == expected[i].Name);
        CHECK(MainForm->Components(i)->ClassName() == expected[i].Class);
    }
    CHECK(MainForm->EnableListening->Def());
    CHECK(MainForm->StickDir->Def() == L"<init>");
    CHECK(MainForm->StickDir->RegistryPathTemplate() == L"Software\\Veltrix\\<project>\\<name>");
    // Only the figure folder is read at start.
    CHECK(MainForm->StickDir->IsLoaded());
    CHECK_FALSE(MainForm->EnableListening->IsLoaded());
    CHECK_FALSE(MainForm->Mute->IsLoaded());
    FreeMainForm();
}

TEST_CASE("first run: the figure folder comes from the editor, and saving writes every value")
{
    struct Case {
        const char* What;
        const char* Stored; // the stored folder; null for none
        std::string Expected;
    };
    // The test prefix has no figure editor: its folder is "\sticks" alone.
    const Case cases[] = {
        {"nothing stored", nullptr, "\\sticks"},
        {"\"<init>\" stored", "<init>", "\\sticks"},
        {"a chosen folder", "C:\\Figures", "C:\\Figures"},
        {"\"<INIT>\" is a folder name", "<INIT>", "<INIT>"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.What);
        ScratchRegistry scratch;
        if (c.Stored)
            SetString(kProgramKey, "StickDir", c.Stored);
        CreateMainForm();
        const std::wstring folder = MainForm->StickDir->GetValue();
        CHECK(std::string(folder.begin(), folder.end()) == c.Expected);
        // Kept in memory only, until the values are saved.
        std::string stored;
        CHECK(ReadString(kProgramKey, "StickDir", stored) == (c.Stored != nullptr));

        MainForm->ScrControl->SaveValuesToRegistry();
        CHECK(ReadString(kProgramKey, "StickDir", stored));
        CHECK(stored == c.Expected);
        DWORD number = 0;
        CHECK((ReadDword(kProgramKey, "EnableListening", number) && number == 1));
        CHECK((ReadString(kProgramKey, "AudioSource", stored) && stored == "0"));
        CHECK((ReadString(kProgramKey, "Monitors", stored) && stored == "0"));
        CHECK((ReadString(kProgramKey, "Drawing", stored) && stored == "0"));
        DWORD type = 0;
        CHECK((ReadValue(kProgramKey, "LeftOut", stored, type) && type == REG_MULTI_SZ));
        CHECK((ReadDword(kSavers, "Mute", number) && number == 1));
        CHECK((ReadDword(kSavers, "Active Config", number) && number == 1));
        CHECK((ReadDword(kSavers, "Password Delay", number) && number == 15));
        CHECK((ReadDword(kSavers, "Password Delay Index", number) && number == 0));
        CHECK((ReadDword(kSavers, "Mouse Threshold", number) && number == 0));
        CHECK((ReadDword(kSavers, "Mouse Threshold Index", number) && number == 0));
        CHECK((ReadString(kSavers, "Mouse Corners", stored) && stored == "----"));
        FreeMainForm();
    }
}

TEST_CASE("a reload after the registry changed reaches the values; the control component reads through them")
{
    ScratchRegistry scratch;
    SetDword(kSavers, "Mouse Threshold", 350);
    SetDword(kProgramKey, "EnableListening", 0);
    ScrResetSysValueCache();
    CreateMainForm();
    CHECK(MainForm->ScrControl->GetMouseThreshold() == 400);
    CHECK_FALSE(MainForm->EnableListening->GetValue());

    SetDword(kProgramKey, "EnableListening", 1);
    SetDword(kSavers, "Mouse Threshold", 20);
    MainForm->ScrControl->ReloadValuesFromRegistry();
    CHECK(MainForm->EnableListening->GetValue());
    CHECK(MainForm->ScrControl->GetMouseThreshold() == 0);
    FreeMainForm();
    ScrResetSysValueCache();
}

TEST_CASE("the listening source: what the computer plays unless the recording device is stored")
{
    const struct {
        const char* Stored; // null for none
        bool Playback;
        const char* Saved;
    } cases[] = {
        {nullptr, true, "0"},
        {"0", true, "0"},
        {"1", false, "1"},
        {"7", true, "0"},       // a number of no choice reads as the default
        {"none", true, "none"}, // no choice: the default is heard, and the text kept
        {"one", true, "0"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Stored ? c.Stored : "(none)");
        ScratchRegistry scratch;
        if (c.Stored)
            SetString(kProgramKey, "AudioSource", c.Stored);
        CreateMainForm();
        CHECK(MainForm->HearPlayback() == c.Playback);
        MainForm->ScrControl->SaveValuesToRegistry();
        std::string saved;
        CHECK((ReadString(kProgramKey, "AudioSource", saved) && saved == c.Saved));
        FreeMainForm();
    }

    // A change of the stored choice reaches the module on a reload.
    ScratchRegistry scratch;
    CreateMainForm();
    CHECK(MainForm->HearPlayback());
    SetString(kProgramKey, "AudioSource", "1");
    MainForm->ScrControl->ReloadValuesFromRegistry();
    CHECK_FALSE(MainForm->HearPlayback());
    FreeMainForm();
}

TEST_CASE("two choices of index: the default unless the other one is stored")
{
    const struct {
        const char* Name;
        const char* Stored; // null for none
        bool Default;
    } cases[] = {
        {"Monitors", nullptr, true},
        {"Monitors", "0", true},
        {"Monitors", "1", false},
        {"Monitors", "2", true},
        {"Monitors", "all", true},
        {"Drawing", nullptr, true},
        {"Drawing", "0", true},
        {"Drawing", "1", false},
        {"Drawing", "7", true},
        {"Drawing", "smooth", true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        CAPTURE(c.Stored ? c.Stored : "(none)");
        ScratchRegistry scratch;
        if (c.Stored)
            SetString(kProgramKey, c.Name, c.Stored);
        CreateMainForm();
        const bool every = MainForm->EveryMonitor(), smooth = MainForm->SmoothDrawing();
        CHECK((std::string(c.Name) == "Monitors" ? every : smooth) == c.Default);
        CHECK((std::string(c.Name) == "Monitors" ? smooth : every));
        FreeMainForm();
    }
}

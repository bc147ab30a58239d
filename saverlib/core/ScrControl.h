// The saver control component: names the form of each run mode, holds the trace
// settings and options, and carries out the mode the command line selected.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/MessageWindow.h"
#include "saverlib/core/ScrDebug.h"
#include "saverlib/core/ScrHooks.h"
#include "saverlib/core/ScrMode.h"

enum TScrDebugLevel : std::uint8_t { dlCompact, dlFull, dlFullTopmost, dlRelease };
enum TScrControlOption : std::uint8_t {
    scoHandleInput,
    scoHandlePanelsAlso,
    scoAboutMenuItem,
    scoCheckActivePassword,
    scoActiveDragging,
};
using TScrControlOptions = TSet<TScrControlOption>;

extern const TEnumInfo ScrDebugLevelInfo;
extern const TEnumInfo ScrTraceLevelInfo;
extern const TEnumInfo ScrControlOptionInfo;

enum TScrFormCreateSuggestion {
    fcsBorderStyle,
    fcsParentWindow,
    fcsLeftTop,
    fcsSize,
    fcsStyleMasks,
    fcsExStyleMasks,
    fcsPosition,
    fcsMode,
    fcsCentreOnPoint,
};

// How the form a mode operation is creating must look; read by the form's constructor.
struct TScrFormCreateSuggestions {
    TFormBorderStyle BorderStyle = bsNone;
    HWND ParentWindow = nullptr;
    int Left = 0, Top = 0;
    int Width = 0, Height = 0;
    DWORD StyleAnd = 0xFFFFFFFF, StyleOr = 0;
    DWORD ExStyleAnd = 0xFFFFFFFF, ExStyleOr = 0;
    TPosition Position = poDesigned;
    TScrMode Mode = smNone;
    TSet<TScrFormCreateSuggestion> Use;
};

// A form class named by its class name, looked up in the class registry when needed.
class TScrFormClass : public TPersistent {
    KV_CLASS(TScrFormClass, TPersistent)
public:
    TScrFormClass() = default;
    const String& FormClassName() const { return FFormClassName; }
    void SetFormClassName(const String& Value);
    // The registered class of that name; null when the name is empty or unknown.
    TClass GetMetaClass() const;
    void Assign(TPersistent* Source) override;

private:
    String FFormClassName;
};

class TScrControl : public TComponent {
    KV_CLASS(TScrControl, TComponent)
public:
    explicit TScrControl(TComponent* AOwner);
    ~TScrControl() override;

    TScrFormClass* FormConfig() const { return FFormConfig.get(); }
    TScrFormClass* FormFullScreen() const { return FFormFullScreen.get(); }
    TScrFormClass* FormPreview() const { return FFormPreview.get(); }
    TScrFormClass* FormActiveConfig() const { return FFormActiveConfig.get(); }
    TScrFormClass* FormPwordChange() const { return FFormPwordChange.get(); }
    TScrFormClass* FormPwordVerify() const { return FFormPwordVerify.get(); }
    TScrFormClass* FormAbout() const { return FFormAbout.get(); }
    // Assigning copies the class name into the component's own descriptor.
    void SetFormConfig(TScrFormClass* Value) { FFormConfig->Assign(Value); }
    void SetFormFullScreen(TScrFormClass* Value) { FFormFullScreen->Assign(Value); }
    void SetFormPreview(TScrFormClass* Value) { FFormPreview->Assign(Value); }
    void SetFormActiveConfig(TScrFormClass* Value) { FFormActiveConfig->Assign(Value); }
    void SetFormPwordChange(TScrFormClass* Value) { FFormPwordChange->Assign(Value); }
    void SetFormPwordVerify(TScrFormClass* Value) { FFormPwordVerify->Assign(Value); }
    void SetFormAbout(TScrFormClass* Value) { FFormAbout->Assign(Value); }

    TScrDebugLevel DebugLevel() const { return FDebugLevel; }
    void SetDebugLevel(TScrDebugLevel Value);
    TScrTraceLevel DebugLogLevel() const { return FDebugLogLevel; }
    void SetDebugLogLevel(TScrTraceLevel Value);
    const String& DebugLog() const { return FDebugLog; }
    void SetDebugLog(const String& Value);
    TScrControlOptions Options() const { return FOptions; }
    void SetOptions(TScrControlOptions Value) { FOptions = Value; }

    // Runs the mode the command line selected; called once, from the start message.
    void Execute();

    void PerformFull();
    void PerformConfig(HWND Parent, bool Active, int X, int Y, bool Centre);
    bool PerformVerifyPassword(HWND Parent);
    void PerformAboutDialog(HWND Parent);
    void PerformChangePassword(HWND Parent);
    HWND PerformPreview(HWND Host, bool Main);

    void ExecuteActiveConfig(TCustomForm* Form, int X, int Y, bool Centre);
    bool ExecuteVerifyPassword(TCustomForm* Form);
    void ExecuteAboutDialog(TCustomForm* Form);
    HWND CreatePreview(HWND Host) { return PerformPreview(Host, false); }

    // The suggestions while a mode operation creates its form; null at any other time.
    TScrFormCreateSuggestions* GetFormCreateSuggestions()
    {
        return FSuggestionsValid ? &FSuggestions : nullptr;
    }

    void SaveValuesToRegistry();
    void ReloadValuesFromRegistry();

    int GetPasswordDelay();
    int GetMouseThreshold();
    bool GetMute();
    bool GetActiveConfig();
    bool GetUsePassword();

    // On the application window during full-screen saving: swallows SC_SCREENSAVE.
    bool AppWindowHookMessageProc(TMessage& Message);

    // The component's own message window, where the start message arrives.
    HWND ControlWindow() const { return FWindow ? FWindow->Handle() : nullptr; }

private:
    void ControlWindowProc(TMessage& Message);
    void TraceSettingsChanged();
    bool Designing() const;
    // Creates a form of cls under the current suggestions; null when none was made.
    TCustomForm* CreateSuggestedForm(TClass cls);
    // Fills the suggestions of the dialog rows: parent, its centre (or the given
    // point), position and style masks.
    void SuggestDialog(TScrMode Mode, HWND Parent, bool ParentAlways, DWORD StyleAnd, DWORD StyleOr);
    // The common part of the dialog operations: checks that cls is a library dialog,
    // makes it under the suggestions Suggest fills, shows it modally over its owner and
    // frees it, with *Running pointing at it meanwhile. The modal result; nothing when
    // no dialog could be shown (traced at tlErr, and the run ends).
    std::optional<int> RunDialog(TClass cls, const char* Kind, const std::function<void()>& Suggest,
        const std::string& NotFound, TCustomForm** Running = nullptr);

    std::unique_ptr<TScrFormClass> FFormFullScreen, FFormPreview, FFormConfig, FFormActiveConfig,
        FFormPwordChange, FFormPwordVerify, FFormAbout;
    TScrDebugLevel FDebugLevel = dlFull;
    TScrTraceLevel FDebugLogLevel = tlErr;
    String FDebugLog = L"OutputDebugString";
    TScrControlOptions FOptions{
        scoHandleInput, scoHandlePanelsAlso, scoAboutMenuItem, scoCheckActivePassword, scoActiveDragging};
    std::unique_ptr<TMessageWindow> FWindow;
    TScrFormCreateSuggestions FSuggestions;
    bool FSuggestionsValid = false;
};

// The one control component, the running saver form and the configuration dialog.
extern TScrControl* gScrControl;
extern TCustomForm* gScrSaver;
extern TCustomForm* gScrConfig;

// Creates a component of a class known only at run time, owned by Owner.
TComponent* ScrCreateOwnedComponent(TComponent* Owner, TClass ComponentClass);

// Hides the application's own window from the taskbar.
void StopAppWindowFromAppearingOnTaskbar();

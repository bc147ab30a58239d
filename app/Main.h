// The program's main data module: the saver control component and the program's
// eleven setting values. Created first and alive for the whole run.
#pragma once

#include "audio/LoopbackCapture.h"
#include "figures/Catalogue.h"
#include "framework/ComScope.h"
#include "framework/Form.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/values/ScrSysValues.h"
#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVMultiString.h"
#include "saverlib/values/ScrVString.h"

#include <optional>
#include <string>
#include <vector>

class TMainForm : public TDataModule {
    KV_CLASS(TMainForm, TDataModule)
public:
    explicit TMainForm(TComponent* AOwner);

    // The figure catalogue of a folder (UTF-8), the built-in figures when it has none.
    void ListFigures(std::vector<body::TPre>& Pres, const std::string& Folder);

    TFormField<TScrControl> ScrControl{this, L"ScrControl"};
    TFormField<TScrVSysCorners> Corners{this, L"Corners"};
    TFormField<TScrVSysPasswordDelay> PasswordDelay{this, L"PasswordDelay"};
    TFormField<TScrVSysMute> Mute{this, L"Mute"};
    TFormField<TScrVSysDisableActiveConfig> DisableActiveConfig{this, L"DisableActiveConfig"};
    TFormField<TScrVSysMouseThreshold> MouseThreshold{this, L"MouseThreshold"};
    TFormField<TScrVBoolean> EnableListening{this, L"EnableListening"};
    TFormField<TScrVString> StickDir{this, L"StickDir"};
    TFormField<TScrVIndex> AudioSource{this, L"AudioSource"};
    TFormField<TScrVIndex> Monitors{this, L"Monitors"};
    TFormField<TScrVIndex> Drawing{this, L"Drawing"};
    TFormField<TScrVMultiString> LeftOut{this, L"LeftOut"};

    // The figures the user left out, as body::LeaveOut takes them (UTF-8).
    std::vector<std::string> LeftOutFigures();

    // The number AudioSource stands for when listening hears the computer's playback.
    static constexpr int kHearPlayback = 0;
    // Whether listening should hear what the computer plays (the default), read afresh.
    bool HearPlayback();

    // The number Monitors stands for when every monitor shows a parade.
    static constexpr int kEveryMonitor = 0;
    // Whether the saver shows a parade on every monitor (the default), read afresh.
    bool EveryMonitor();

    // The number Drawing stands for when figures are drawn smooth.
    static constexpr int kSmoothDrawing = 0;
    // Whether figures are drawn smooth (the default) rather than classic, read afresh.
    bool SmoothDrawing();
};

extern TMainForm* MainForm;

// The main thread's hold on COM: taken by whatever needs COM there first (the folder
// browser), kept for the rest of the run, and let go by the entry function at the end.
extern std::optional<TComScope> gMainThreadCom;

// The saver form: the window of the parade of figures on a black screen, for
// full-screen saving and the small preview alike. The show itself (figures, stages,
// drawing) is a TSaverShow; the form keeps the window, its painting, power and session
// handling, listening, and dismissal by TScrForm's rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/SaverShow.h"
#include "audio/Listening.h"
#include "figures/Pose.h"
#include "framework/Handles.h"
#include "framework/Timer.h"
#include "saverlib/core/ScrForms.h"

class TSaverForm : public TScrForm {
    KV_CLASS(TSaverForm, TScrForm)
public:
    explicit TSaverForm(TComponent* AOwner);
    // A form whose show gets what Deps gives (for tests): the folder, monitors,
    // figure loading and scan, clock and seed. Where Deps has no sound, the levels
    // come from the form's listening chain.
    TSaverForm(TComponent* AOwner, TSaverShowDeps Deps);
    // What the show needs from the system and the settings: the figure folder, the
    // system's monitors and the monitors setting, the files, the clock, a seed from it.
    static TSaverShowDeps SystemShowDeps();
    ~TSaverForm() override;

    TFormField<TTimer> Timer1{this, L"Timer1"};
    void Timer1Timer(TObject* Sender);

    // One frame at the time Now (ms of the tick counter): move, pose, draw, copy.
    void Tick(std::uint32_t Now);

    // True once the figure catalogue is in; a slow folder scan runs beside the first
    // frames, and the parade starts when it is done.
    bool CatalogueReady() const { return FShow->CatalogueReady(); }
    // Waits for the scan, takes its catalogue and waits for the first figure to load
    // (for tests and benchmarks).
    void AwaitCatalogue() { FShow->AwaitCatalogue(); }

    // The stages, the main monitor's first; none before the first tick.
    const std::vector<std::unique_ptr<TParadeStage>>& Stages() const { return FShow->Stages(); }
    // The first stage's parade and image (empty ones before the first tick).
    const TParade& Parade() const { return FShow->Parade(); }
    const TFigureCache& Figures() const { return FShow->Figures(); }
    const TOffscreenFrame& Frame() const { return FShow->Frame(); }
    // What the figures dance to; it starts once the first frame is shown.
    TListening* Listening() const { return FListening; }

    // Called after each frame reached the window, posed with bandLevels (for benchmarks
    // that time what the screen shows).
    TNotifyEvent OnFrameShown;

    // Left channel bands 0..5, then the right channel; read by every figure's pose.
    body::TBandLevels bandLevels{};

    void WndProc(TMessage& Message) override;

    // Why the parade rests: the display is off, the session is locked or switched away
    // from, the system is suspended. While any of them holds, no tick runs, nothing is
    // drawn and nothing listens; when the last one ends the parade goes on from where
    // it stood, with a fresh frame.
    enum TRestReason : unsigned { rrDisplayOff = 1, rrSessionAway = 2, rrSuspended = 4 };
    unsigned Resting() const { return FResting; }

protected:
    // The window keeps one device context of its own (CS_OWNDC), so that a tick copies
    // to it without borrowing and returning a context from the system's cache.
    void CreateParams(TCreateParams& Params) override;
    void DestroyWnd() override;

private:
    // The window's own context; null without a window.
    HDC WindowDC();
    // Starts or ends one reason to rest.
    void Rest(unsigned Reason, bool On);
    // Asks the system to tell the window when the display sleeps or the session is
    // locked; undone before the window goes.
    void WatchPowerAndSession();
    void UnwatchPowerAndSession();
    // The full-screen form covers the virtual screen again after a display change.
    void CoverVirtualScreen();
    // Makes the show, its levels from this form's listening unless Deps has a sound.
    void MakeShow(TSaverShowDeps Deps);

    // Every few seconds: what the process holds and how late the ticks came, for
    // endurance runs that read the trace.
    void TraceResources(std::uint32_t Now);

    TListening* FListening = nullptr;
    bool FFirstFrameShown = false;
    // A tick is under way (framework/Reentry.h).
    bool FTicking = false;
    std::uint32_t FLastTick = 0, FLastResourceTrace = 0;
    // Since the last resource trace: ticks, ticks more than a third of the interval
    // late, and the latest one's lateness (its gap beyond the timer's interval).
    std::uint32_t FTicks = 0, FLateTicks = 0, FLatest = 0;
    unsigned long FLastCpuMs = 0;
    std::unique_ptr<TSaverShow> FShow;
    unsigned FResting = 0;
    bool FTimerOnWake = false, FListenOnWake = false;
    HPOWERNOTIFY FDisplayNotify = nullptr;
    TLibraryHandle FSessionLibrary;
    HWND FWatched = nullptr;
    // The window's own context and the window it belongs to (it goes with the window).
    HDC FWindowDC = nullptr;
    HWND FWindowDCOf = nullptr;
};

// The figure folder the saver shows: the setting, or the figure editor's folder.
std::string SaverFigureFolder();

// The saver form: the parade of figures on a black screen, for full-screen saving
// and the small preview alike. Its input and dismissal rules are TScrForm's.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/FigureCache.h"
#include "app/OffscreenFrame.h"
#include "app/Parade.h"
#include "app/ParadeStage.h"
#include "audio/Listening.h"
#include "figures/Pose.h"
#include "framework/BackgroundJob.h"
#include "framework/Handles.h"
#include "framework/Timer.h"
#include "saverlib/core/ScrForms.h"

class TSaverForm : public TScrForm {
    KV_CLASS(TSaverForm, TScrForm)
public:
    explicit TSaverForm(TComponent* AOwner);
    ~TSaverForm() override;

    TFormField<TTimer> Timer1{this, L"Timer1"};
    void Timer1Timer(TObject* Sender);

    // One frame at the time Now (ms of the tick counter): move, pose, draw, copy.
    void Tick(std::uint32_t Now);

    // True once the figure catalogue is in; a slow folder scan runs beside the first
    // frames, and the parade starts when it is done.
    bool CatalogueReady() const { return !FScan.Valid(); }
    // Waits for the scan, takes its catalogue and waits for the first figure to load
    // (for tests and benchmarks).
    void AwaitCatalogue();

    // The stages, the main monitor's first; none before the first tick.
    const std::vector<std::unique_ptr<TParadeStage>>& Stages() const { return FStages; }
    // The first stage's parade and image (empty ones before the first tick).
    const TParade& Parade() const;
    const TFigureCache& Figures() const { return FFigures; }
    const TOffscreenFrame& Frame() const;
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
    // Makes the stages match the monitors the window covers (see SaverStageAreas):
    // a stage for each new monitor, none for one gone, a new place for one moved or
    // resized. True when any stage's area changed.
    bool UpdateStages();
    // Fills the client area outside every stage black.
    void PaintOutsideStages(HDC DC) const;

    std::uint32_t Random31();
    // Takes the scanned catalogue when the scan is done (at once when Wait); false
    // while it still runs.
    bool TakeCatalogue(bool Wait);
    void AssignCatalogue(std::vector<body::TPre> Catalogue, std::uint32_t Started);
    // Every few seconds: what the process holds and how late the ticks came, for
    // endurance runs that read the trace.
    void TraceResources(std::uint32_t Now);

    TListening* FListening = nullptr;
    bool FFirstFrameShown = false;
    // A tick is under way (framework/Reentry.h).
    bool FTicking = false;
    std::string FFolder;
    // The folder's listing, under way until taken.
    TBackgroundJob<std::vector<body::TPre>> FScan;
    std::uint32_t FScanStarted = 0;
    std::uint32_t FLastTick = 0, FLastResourceTrace = 0;
    // Since the last resource trace: ticks, ticks more than a third of the interval
    // late, and the latest one's lateness (its gap beyond the timer's interval).
    std::uint32_t FTicks = 0, FLateTicks = 0, FLatest = 0;
    unsigned long FLastCpuMs = 0;

    // The run's seed: the current time in seconds. Runs started in the same second draw
    // the same (the benchmarks compare builds so).
    const unsigned FSeed = static_cast<unsigned>(std::time(nullptr));
    std::mt19937 FRandom;
    TFigureCache FFigures;
    // One off-screen image that the stages take in turns, as large as the largest.
    std::shared_ptr<TOffscreenImage> FImage = std::make_shared<TOffscreenImage>();
    std::vector<std::unique_ptr<TParadeStage>> FStages;
    // The monitors, asked of the system once and again after each display change:
    // under Wine each ask goes to the server.
    std::vector<TSaverMonitor> FMonitors;
    bool FMonitorsKnown = false;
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
// The catalogue of a figure folder; an empty folder text means the built-in figures.
// Once Stop is set the listing ends early and its result does not count.
std::vector<body::TPre> SaverCatalogue(const std::string& Folder, const std::atomic<bool>* Stop = nullptr);
// How the saver form lists a non-empty figure folder, on a thread of its own:
// SaverCatalogue unless a test puts a scan of its own here.
// A scan asked to stop (the form is closing) should end soon.
extern std::function<std::vector<body::TPre>(const std::string& Folder, const std::atomic<bool>& Stop)>
    gSaverCatalogueScan;

// How the saver form loads a figure, on the figure cache's thread: LoadFigureSource
// unless a test puts a loader of its own here (before the form is made).
extern std::function<bool(std::unique_ptr<body::TBody>& Figure, const std::string& Source, char* Err)>
    gSaverFigureLoad;

// How the saver form learns the monitors: SystemMonitors unless a test puts an
// arrangement of its own here.
extern std::function<std::vector<TSaverMonitor>()> gSaverMonitors;

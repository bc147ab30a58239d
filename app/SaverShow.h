// The saver's show apart from its window: the figure catalogue and its scan, the
// figure cache, a parade stage for each monitor, the off-screen image they take in
// turns, and each tick's moving, drawing and copying. Everything it needs from the
// system comes in through TSaverShowDeps, so that tests fill it with fakes; the saver
// form keeps the window, power and session handling, painting and dismissal.
//
// The show lives on the window's thread; only the catalogue scan and the figure
// cache's loads run on threads of their own (see TFigureCache).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/FigureCache.h"
#include "app/OffscreenFrame.h"
#include "app/Parade.h"
#include "app/ParadeStage.h"
#include "figures/Pose.h"
#include "framework/BackgroundJob.h"

// Where the band levels come from each tick (the form's listening chain).
struct TSaverSound {
    // The first frame asks for fresh levels at once.
    std::function<void()> RefillNow;
    // Takes in what was heard since the last tick.
    std::function<void()> Drain;
    // The levels for the frame at Now (ms of the tick counter).
    std::function<void(std::uint32_t Now, body::TBandLevels& Levels)> Fill;
};

// What the show needs from the world outside it.
struct TSaverShowDeps {
    // The figure folder; empty for the built-in figures alone.
    std::string Folder;
    // The figures the user left out of the catalogue (see body::LeaveOut).
    std::vector<std::string> LeftOut;
    // The monitors, asked once and again after each display change.
    std::function<std::vector<TSaverMonitor>()> Monitors = SystemMonitors;
    // Whether every monitor shows a parade (read afresh each tick).
    std::function<bool()> EveryMonitor = [] { return true; };
    // Whether figures are drawn smooth rather than classic (read afresh each tick).
    std::function<bool()> Smooth = [] { return true; };
    // How a figure is read, on the figure cache's thread.
    TFigureCache::TLoader LoadFigure = body::LoadFigureSource;
    // How a non-empty figure folder is listed, on a thread of its own; a scan asked to
    // stop (the show is ending) should end soon.
    std::function<std::vector<body::TPre>(const std::string& Folder, const std::atomic<bool>& Stop)>
        ScanCatalogue;
    // The tick counter, in ms.
    std::function<std::uint32_t()> Clock = [] { return static_cast<std::uint32_t>(GetTickCount()); };
    // The seed of the show's choices (members, dancers) and of the figure loader's
    // random numbers. Runs started in the same second draw the same (the benchmarks
    // compare builds so).
    std::uint32_t Seed = 0;
    // Where the levels come from; without one they stay as they are.
    TSaverSound Sound;
};

// What one tick did.
struct TShowTick {
    // A frame was drawn (and copied to the window when one was given).
    bool Drawn = false;
    // The stages' areas changed: the window's black outside them must be painted again.
    bool Moved = false;
};

class TSaverShow {
public:
    // Levels is the saver form's set of band levels, filled each tick and read by
    // every figure's pose.
    TSaverShow(TSaverShowDeps Deps, body::TBandLevels& Levels);
    // A scan still running is told to stop and left behind after a moment
    // (framework/BackgroundJob.h).
    ~TSaverShow();
    TSaverShow(const TSaverShow&) = delete;
    TSaverShow& operator=(const TSaverShow&) = delete;

    // One frame at Now for a client area of Width x Height whose top left is Origin on
    // the screen: move, pose, draw, and copy the changed parts to Window when given.
    TShowTick Tick(std::uint32_t Now, POINT Origin, int Width, int Height, HDC Window);
    // The monitors are asked again at the next tick (after a display change).
    void MonitorsChanged() { FMonitorsKnown = false; }
    // After a rest: the parades go on from where they stood, drawn afresh whole.
    void Resume(std::uint32_t Now);
    // Paints a client area of Width x Height: every stage's frame whole, black
    // elsewhere. False when there is no stage yet (nothing painted).
    bool Paint(HDC DC, int Width, int Height);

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

private:
    std::uint32_t Random31();
    // Makes the stages match the monitors the window covers (see SaverStageAreas):
    // a stage for each new monitor, none for one gone, a new place for one moved or
    // resized. True when any stage's area changed.
    bool UpdateStages(POINT Origin, int Width, int Height);
    // Takes the scanned catalogue when the scan is done (at once when Wait); false
    // while it still runs.
    bool TakeCatalogue(bool Wait);
    void AssignCatalogue(std::vector<body::TPre> Catalogue);

    TSaverShowDeps FDeps;
    body::TBandLevels& FLevels;
    std::mt19937 FRandom;
    TFigureCache FFigures;
    // The folder's listing, under way until taken.
    TBackgroundJob<std::vector<body::TPre>> FScan;
    std::uint32_t FScanStarted = 0;
    // One off-screen image that the stages take in turns, as large as the largest.
    std::shared_ptr<TOffscreenImage> FImage = std::make_shared<TOffscreenImage>();
    std::vector<std::unique_ptr<TParadeStage>> FStages;
    // The monitors, asked of the system once and again after each display change:
    // under Wine each ask goes to the server.
    std::vector<TSaverMonitor> FMonitors;
    bool FMonitorsKnown = false;
};

// The built-in figures' catalogue.
std::vector<body::TPre> BuiltinCatalogue();
// The catalogue of a figure folder; an empty folder text means the built-in figures.
// Once Stop is set the listing ends early and its result does not count.
std::vector<body::TPre> SaverCatalogue(const std::string& Folder, const std::atomic<bool>* Stop = nullptr);

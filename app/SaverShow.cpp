#include "app/SaverShow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "figures/Catalogue.h"
#include "saverlib/core/ScrDebug.h"

namespace {

// How long the show waits for a folder scan before leaving it to finish beside the
// first frames.
constexpr int kScanGraceMs = 20;

} // namespace

std::vector<body::TPre> BuiltinCatalogue()
{
    std::vector<body::TPre> entries;
    const int count = body::BuiltinFigureCount();
    for (int n = 1; n <= count; ++n) {
        char source[16];
        std::snprintf(source, sizeof source, "*%d", n);
        entries.push_back({source, body::BuiltinFigureTitle(n)});
    }
    return entries;
}

std::vector<body::TPre> SaverCatalogue(const std::string& Folder, const std::atomic<bool>* Stop)
{
    // An empty folder text would scan the whole drive before the first frame.
    if (Folder.empty())
        return BuiltinCatalogue();
    std::vector<body::TPre> catalogue;
    body::ListFigures(catalogue, Folder, Stop);
    return catalogue;
}

TSaverShow::TSaverShow(TSaverShowDeps Deps, body::TBandLevels& Levels)
    : FDeps(std::move(Deps)),
      FLevels(Levels),
      FRandom(FDeps.Seed),
      FFigures(FDeps.LoadFigure, true, FDeps.Seed)
{
    if (!FDeps.ScanCatalogue)
        FDeps.ScanCatalogue = [](const std::string& Folder, const std::atomic<bool>& Stop) {
            return SaverCatalogue(Folder, &Stop);
        };
    // Should every entry fail to load, the built-in figures dance instead.
    FFigures.SetFallback(BuiltinCatalogue());
    FFigures.SetOnDropped([](const std::string& source, const char* err) {
        ScrDebugMsg("Figures: '" + source + "' cannot be loaded and is left out: " + err);
    });
    FScanStarted = FDeps.Clock();
    if (FDeps.Folder.empty()) {
        AssignCatalogue(BuiltinCatalogue());
        return;
    }
    // A folder of thousands of files takes a good part of a second to list; the window
    // shows black meanwhile instead of waiting for it, and the parade starts once the
    // list is in, as it would have started after a scan done here. A quick scan (a
    // missing or small folder) is in before the constructor returns.
    FScan = TBackgroundJob<std::vector<body::TPre>>(
        [scan = FDeps.ScanCatalogue, folder = FDeps.Folder](
            const std::atomic<bool>& Stop) { return scan(folder, Stop); });
    TakeCatalogue(false);
    if (!CatalogueReady() && FScan.WaitFor(std::chrono::milliseconds(kScanGraceMs)))
        TakeCatalogue(true);
}

TSaverShow::~TSaverShow()
{
    // A scan still running is told to stop and waited for a moment, then left behind:
    // a deep folder on a slow drive, or a share that never answers, must not keep the
    // saver on screen after the user came back.
    if (FScan.Valid() && !FScan.Close())
        ScrDebugMsg("Figures: the folder's listing is left behind unfinished");
    // The stages' members borrow their figures from the cache.
    FStages.clear();
    FFigures.Clear();
}

bool TSaverShow::TakeCatalogue(bool Wait)
{
    if (!FScan.Valid())
        return true;
    if (!Wait && !FScan.WaitFor(std::chrono::milliseconds(0)))
        return false;
    std::vector<body::TPre> catalogue;
    try {
        catalogue = FScan.Take();
    } catch (const std::exception& E) {
        // Nothing listed: the built-in figures, as for a folder without figures.
        ScrDebugErr(std::string("Figures: the folder cannot be listed: ") + E.what());
        catalogue = BuiltinCatalogue();
    }
    AssignCatalogue(std::move(catalogue));
    return true;
}

void TSaverShow::AwaitCatalogue()
{
    TakeCatalogue(true);
    FFigures.AwaitLoads(std::chrono::seconds(10));
    FFigures.Prepare([this] { return Random31(); });
}

void TSaverShow::AssignCatalogue(std::vector<body::TPre> Catalogue)
{
    const std::size_t leftOut = body::LeaveOut(Catalogue, FDeps.Folder, FDeps.LeftOut);
    ScrDebugMsg("Figures: " + std::to_string(Catalogue.size()) + " in the catalogue, "
        + std::to_string(leftOut) + " left out, folder '" + FDeps.Folder + "'");
    ScrDebugMsg("Figures: listed in " + std::to_string(FDeps.Clock() - FScanStarted) + " ms");
    FFigures.Assign(std::move(Catalogue));
    // The first figure starts loading at once, beside the window's first frames.
    FFigures.Prepare([this] { return Random31(); });
}

const TParade& TSaverShow::Parade() const
{
    static const TParade none([](TProcessData&) { return false; }, [] { return 0u; });
    return FStages.empty() ? none : FStages.front()->Parade();
}

const TOffscreenFrame& TSaverShow::Frame() const
{
    static const TOffscreenFrame none;
    return FStages.empty() ? none : FStages.front()->Frame();
}

std::uint32_t TSaverShow::Random31()
{
    return static_cast<std::uint32_t>(FRandom() >> 1);
}

bool TSaverShow::UpdateStages(POINT Origin, int Width, int Height)
{
    if (!FMonitorsKnown) {
        FMonitors = FDeps.Monitors ? FDeps.Monitors() : std::vector<TSaverMonitor>{};
        FMonitorsKnown = true;
    }
    const std::vector<TStageArea> areas
        = SaverStageAreas(Origin, Width, Height, FMonitors, !FDeps.EveryMonitor || FDeps.EveryMonitor());
    bool changed = areas.size() != FStages.size();
    std::vector<std::unique_ptr<TParadeStage>> stages;
    stages.reserve(areas.size());
    for (const TStageArea& area : areas) {
        // A monitor keeps its parade through a display change; it is known by its name.
        auto same = std::find_if(FStages.begin(), FStages.end(),
            [&](const std::unique_ptr<TParadeStage>& s) { return s && s->Name() == area.name; });
        if (same != FStages.end()) {
            stages.push_back(std::move(*same));
        } else {
            stages.push_back(std::make_unique<TParadeStage>(
                area.name, FFigures, [this] { return Random31(); }, FImage));
        }
        TParadeStage& stage = *stages.back();
        if (!EqualRect(&stage.Area(), &area.rect))
            changed = true;
        stage.Place(area.rect);
    }
    FStages = std::move(stages);
    return changed;
}

TShowTick TSaverShow::Tick(std::uint32_t Now, POINT Origin, int Width, int Height, HDC Window)
{
    TShowTick result;
    // Each stage composes and copies only its own area each tick; the rest of the
    // window (the areas between monitors) is painted black when the window is painted.
    const bool moved = UpdateStages(Origin, Width, Height);
    // The image fits the largest stage, and shrinks with it.
    int width = 0, height = 0;
    for (const auto& stage : FStages) {
        width = std::max<int>(width, stage->Area().right - stage->Area().left);
        height = std::max<int>(height, stage->Area().bottom - stage->Area().top);
    }
    FImage->Fit(width, height);
    bool drawable = false;
    for (const auto& stage : FStages)
        drawable = stage->Ensure() || drawable;
    // Nothing to draw into (an empty client area): the parade waits, as it could
    // neither be seen nor leave the screen.
    if (!drawable)
        return result;
    // The parades wait for the catalogue; the window is black until then.
    if (!TakeCatalogue(false))
        return result;
    // What finished loading comes in, and the next member's figure is on its way.
    FFigures.Prepare([this] { return Random31(); });
    bool started = false;
    for (const auto& stage : FStages)
        if (stage->Frame().Ready())
            started = stage->Advance(Now) || started;
    if (started && FDeps.Sound.RefillNow)
        FDeps.Sound.RefillNow(); // the first frame refills at once
    if (FDeps.Sound.Drain)
        FDeps.Sound.Drain();
    // One set of levels for every monitor: all dance to the same sound.
    if (FDeps.Sound.Fill)
        FDeps.Sound.Fill(Now, FLevels);
    if (moved) {
        for (const auto& stage : FStages)
            stage->Frame().ShowAll();
        result.Moved = true;
    }
    // Each stage shows its frame before the next one draws in the shared image.
    const bool smooth = !FDeps.Smooth || FDeps.Smooth();
    for (const auto& stage : FStages)
        if (stage->Frame().Ready()) {
            stage->SetSmooth(smooth);
            stage->Draw(FLevels);
            if (Window)
                stage->Show(Window);
        }
    result.Drawn = true;
    return result;
}

void TSaverShow::Resume(std::uint32_t Now)
{
    for (const auto& stage : FStages) {
        stage->Parade().Resume(Now);
        stage->Frame().ShowAll();
    }
}

bool TSaverShow::Paint(HDC DC, int Width, int Height)
{
    if (FStages.empty())
        return false;
    const RECT client = {0, 0, Width, Height};
    const int saved = SaveDC(DC);
    for (const auto& stage : FStages)
        if (stage->Frame().Ready()) {
            const RECT& a = stage->Area();
            ExcludeClipRect(DC, a.left, a.top, a.right, a.bottom);
        }
    FillRect(DC, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(DC, saved);
    for (const auto& stage : FStages)
        if (stage->Frame().Ready())
            stage->ShowWhole(DC, FLevels);
    return true;
}

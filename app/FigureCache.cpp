#include "app/FigureCache.h"

#include "framework/BackgroundJob.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace {

bool IsLeadTitle(std::string title)
{
    std::transform(title.begin(), title.end(), title.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return title.find("corvel") != std::string::npos;
}

// Closing waits for a load under way at most kJobCloseWait before leaving it behind,
// the one rule for background work (framework/BackgroundJob.h): a read stuck on a
// vanished share must not keep the saver on screen.
constexpr auto kCloseWait = kJobCloseWait;

bool RunLoader(const TFigureCache::TLoader& Loader, std::unique_ptr<body::TBody>& Figure,
    const std::string& Source, char* Err)
{
    bool loaded = false;
    try {
        loaded = Loader(Figure, Source, Err) && Figure;
    } catch (const std::exception& E) {
        std::snprintf(Err, body::kErrLen, "%s", E.what());
    }
    // A dropped file's trace says why even where the reader gave no reason.
    if (!loaded && !Err[0])
        std::snprintf(Err, body::kErrLen, "%s", body::kNotAFigure);
    return loaded;
}

} // namespace

// What the cache and its loading thread share: one load asked for, one finished. The
// thread holds a reference of its own, so it may outlive a cache that left it behind.
struct TFigureLoads {
    TFigureCache::TLoader loader;
    std::uint32_t seed = 0;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false, exited = false;
    bool asked = false, busy = false;
    std::string askedSource;
    std::uint32_t askedGeneration = 0;
    bool done = false, doneLoaded = false;
    std::unique_ptr<body::TBody> doneFigure;
    std::uint32_t doneGeneration = 0;
    char doneErr[body::kErrLen] = {};

    static void Work(std::shared_ptr<TFigureLoads> Self);
};

void TFigureLoads::Work(std::shared_ptr<TFigureLoads> Self)
{
    std::srand(Self->seed);
    std::unique_lock<std::mutex> held(Self->lock);
    while (true) {
        Self->wake.wait(held, [&] { return Self->stop || Self->asked; });
        if (Self->stop)
            break;
        const std::string source = Self->askedSource;
        const std::uint32_t generation = Self->askedGeneration;
        Self->asked = false;
        Self->busy = true;
        held.unlock();
        auto figure = std::make_unique<body::TBody>();
        char err[body::kErrLen] = {};
        const bool loaded = RunLoader(Self->loader, figure, source, err);
        held.lock();
        Self->busy = false;
        Self->done = true;
        Self->doneLoaded = loaded;
        Self->doneFigure = loaded ? std::move(figure) : nullptr;
        Self->doneGeneration = generation;
        std::memcpy(Self->doneErr, err, sizeof err);
        Self->wake.notify_all();
    }
    Self->exited = true;
    Self->wake.notify_all();
}

std::uint32_t TFigureCache::RunSeed()
{
    return std::random_device{}();
}

TFigureCache::TFigureCache(TLoader Loader, bool Background, std::uint32_t Seed) : FLoader(std::move(Loader))
{
    if (!Background)
        return;
    FLoads = std::make_shared<TFigureLoads>();
    FLoads->loader = FLoader;
    FLoads->seed = Seed;
    FLoads->thread = std::thread(TFigureLoads::Work, FLoads);
}

TFigureCache::~TFigureCache()
{
    if (!FLoads)
        return;
    std::unique_lock<std::mutex> held(FLoads->lock);
    FLoads->stop = true;
    FLoads->wake.notify_all();
    const bool exited = FLoads->wake.wait_for(held, kCloseWait, [this] { return FLoads->exited; });
    held.unlock();
    if (exited)
        FLoads->thread.join();
    else
        FLoads->thread.detach(); // it finishes on its own and drops what it loaded
}

void TFigureCache::Clear()
{
    FEntries.clear();
    FLeadIndex = -1;
    FNext = -1;
    FRequested = false;
    ++FGeneration;
}

void TFigureCache::Assign(const std::vector<body::TPre>& Catalogue)
{
    Clear();
    FEntries.resize(Catalogue.size());
    for (std::size_t i = 0; i < Catalogue.size(); ++i) {
        FEntries[i].source = Catalogue[i].source;
        FEntries[i].title = Catalogue[i].title;
        if (IsLeadTitle(Catalogue[i].title))
            FLeadIndex = static_cast<int>(i);
    }
    FLeadSource = FLeadIndex >= 0 ? FEntries[FLeadIndex].source : std::string();
}

void TFigureCache::Collect()
{
    if (!FLoads)
        return;
    std::unique_lock<std::mutex> held(FLoads->lock);
    if (!FLoads->done)
        return;
    FLoads->done = false;
    const bool loaded = FLoads->doneLoaded;
    std::unique_ptr<body::TBody> figure = std::move(FLoads->doneFigure);
    const std::uint32_t generation = FLoads->doneGeneration;
    char err[body::kErrLen];
    std::memcpy(err, FLoads->doneErr, sizeof err);
    held.unlock();
    // A load for an earlier catalogue counts for nothing.
    if (generation == FGeneration && FRequested)
        Finish(loaded, std::move(figure), err);
}

void TFigureCache::Finish(bool Loaded, std::unique_ptr<body::TBody> Figure, const char* Err)
{
    FRequested = false;
    if (FNext < 0 || static_cast<std::size_t>(FNext) >= FEntries.size())
        return;
    if (Loaded) {
        FEntries[FNext].figure = std::move(Figure);
        return;
    }
    // Unreadable (gone with its folder, or not a figure): never shown for the rest of
    // the run, and no word of it on the screen.
    if (FOnDropped)
        FOnDropped(FEntries[FNext].source, Err);
    FEntries.erase(FEntries.begin() + FNext);
    if (FLeadIndex > FNext)
        --FLeadIndex;
    FNext = -1;
}

void TFigureCache::Request()
{
    FRequested = true;
    const std::string& source = FEntries[FNext].source;
    if (FLoads) {
        std::lock_guard<std::mutex> held(FLoads->lock);
        FLoads->asked = true;
        FLoads->askedSource = source;
        FLoads->askedGeneration = FGeneration;
        FLoads->wake.notify_all();
        return;
    }
    auto figure = std::make_unique<body::TBody>();
    char err[body::kErrLen] = {};
    const bool loaded = RunLoader(FLoader, figure, source, err);
    Finish(loaded, std::move(figure), err);
}

void TFigureCache::Prepare(const TRandom& Random)
{
    Collect();
    while (true) {
        if (FNext >= 0) {
            if (FEntries[FNext].figure || FRequested)
                return;
            Request(); // loaded, dropped or under way; the loop sees which
            continue;
        }
        if (FEntries.empty()) {
            // Every entry failed (a folder of figures too new to read, or one that has
            // gone): the built-in figures, once; after that the screen stays black.
            if (FFallback.empty())
                return;
            Assign(FFallback);
            FFallback.clear();
            continue;
        }
        const std::size_t n = FEntries.size();
        std::size_t i = Random() % n;
        if (FLeadIndex != -1 && static_cast<std::size_t>(FLeadIndex) < n)
            i = static_cast<std::size_t>(FLeadIndex);
        FLeadIndex = -1;
        FNext = static_cast<int>(i);
    }
}

bool TFigureCache::Pick(TProcessData& Member, const TRandom& Random)
{
    Prepare(Random);
    std::size_t take = FEntries.size();
    if (FNext >= 0 && FEntries[FNext].figure) {
        take = static_cast<std::size_t>(FNext);
        FNext = -1;
    } else {
        // The chosen figure is still being read: one already loaded dances instead.
        const auto loaded = static_cast<std::uint32_t>(
            std::count_if(FEntries.begin(), FEntries.end(), [](const TBodyInfo& e) { return !!e.figure; }));
        if (loaded == 0)
            return false;
        std::uint32_t k = Random() % loaded;
        for (take = 0; !FEntries[take].figure || k-- != 0; ++take) { }
    }
    Member.figure = FEntries[take].figure.get();
    // Every member shows its entry's title when it dances, not only the first.
    Member.title = FEntries[take].title;
    Prepare(Random); // the member after this one starts loading now
    return true;
}

bool TFigureCache::Pick(TProcessData& Member, const TRandom& Random, bool& LeadPending)
{
    if (LeadPending && !FLeadSource.empty()) {
        Collect();
        const auto lead = std::find_if(FEntries.begin(), FEntries.end(),
            [this](const TBodyInfo& e) { return e.figure && e.source == FLeadSource; });
        if (lead != FEntries.end()) {
            // Chosen ahead for this parade too: it would come twice in a row.
            if (FNext == static_cast<int>(lead - FEntries.begin()))
                FNext = -1;
            Member.figure = lead->figure.get();
            Member.title = lead->title;
            LeadPending = false;
            Prepare(Random);
            return true;
        }
    }
    const bool picked = Pick(Member, Random);
    if (picked)
        LeadPending = false;
    return picked;
}

bool TFigureCache::AwaitLoads(std::chrono::milliseconds Limit)
{
    if (!FLoads)
        return true;
    std::unique_lock<std::mutex> held(FLoads->lock);
    const bool idle = FLoads->wake.wait_for(held, Limit, [this] { return !FLoads->asked && !FLoads->busy; });
    held.unlock();
    Collect();
    return idle;
}

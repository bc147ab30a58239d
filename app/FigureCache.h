// The figures the parade can show: one entry per catalogue entry, each loaded once and
// kept until the cache goes. The next member's figure is chosen one member ahead and
// loaded then, on a thread of the cache's own when asked to, so that a figure file
// that takes seconds to read (a hung network share) never holds up the caller.
// Portable: the loader is handed in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Parade.h"
#include "figures/Body.h"
#include "figures/Catalogue.h"

struct TBodyInfo {
    std::string source;
    std::string title;
    std::unique_ptr<body::TBody> figure; // none until the entry is first shown
};

struct TFigureLoads;

class TFigureCache {
public:
    // Loads a source into the figure (which a package load may replace); err holds
    // kErrLen characters. In the background it runs on the cache's thread.
    using TLoader
        = std::function<bool(std::unique_ptr<body::TBody>& figure, const std::string& source, char* err)>;
    using TRandom = std::function<std::uint32_t()>;
    // Called with an entry's source and the reader's message when it is dropped.
    using TDropped = std::function<void(const std::string& source, const char* err)>;

    // With Background the loader runs on a thread of the cache's own; without, it runs
    // in Prepare and Pick as they need it. The loader draws random numbers (a limb
    // without its fraction gets a random one) from the C runtime's sequence, which the
    // runtime keeps per thread and starts at the same seed in every thread: the
    // cache's thread seeds its own with Seed, so that each run draws others (the
    // saver passes its run's seed; by default one of the system's).
    explicit TFigureCache(TLoader Loader, bool Background = false, std::uint32_t Seed = RunSeed());
    // A seed that differs from run to run.
    static std::uint32_t RunSeed();
    ~TFigureCache();
    TFigureCache(const TFigureCache&) = delete;
    TFigureCache& operator=(const TFigureCache&) = delete;

    // Replaces every entry by the catalogue's, none loaded. The lead figure is the last
    // entry whose lower-cased title contains "corvel".
    void Assign(const std::vector<body::TPre>& Catalogue);
    // Entries used, once, when every entry has failed to load.
    void SetFallback(std::vector<body::TPre> Entries) { FFallback = std::move(Entries); }
    void SetOnDropped(TDropped OnDropped) { FOnDropped = std::move(OnDropped); }

    // Takes in what has finished loading and makes sure the next member's figure is
    // chosen (the lead figure first, once, then a random entry) and on its way.
    // Entries that fail to load are dropped. Never waits for a background load.
    void Prepare(const TRandom& Random);

    // Gives the member the figure chosen ahead and its entry's title. While that one is
    // still loading in the background, a random figure already loaded stands in and
    // the chosen one waits for the next member. False when no figure is loaded yet, or
    // no entry can be loaded.
    bool Pick(TProcessData& Member, const TRandom& Random);
    // The same for one of several parades (one a monitor), each of which starts with
    // the lead figure: while LeadPending is set and the lead figure is loaded, the
    // member gets it. LeadPending is cleared once the member has a figure.
    bool Pick(TProcessData& Member, const TRandom& Random, bool& LeadPending);

    // Waits until no background load is under way, at most Limit; true when none is
    // (for tests and benchmarks).
    bool AwaitLoads(std::chrono::milliseconds Limit);

    std::size_t Count() const { return FEntries.size(); }
    const TBodyInfo& Entry(std::size_t Index) const { return FEntries[Index]; }
    int LeadIndex() const { return FLeadIndex; }
    // The entry chosen for the next member, or -1.
    int NextIndex() const { return FNext; }
    void Clear();

private:
    void Collect();
    void Finish(bool Loaded, std::unique_ptr<body::TBody> Figure, const char* Err);
    void Request();

    TLoader FLoader;
    std::shared_ptr<TFigureLoads> FLoads; // null without Background
    std::vector<TBodyInfo> FEntries;
    std::vector<body::TPre> FFallback;
    TDropped FOnDropped;
    int FLeadIndex = -1;
    // The lead figure's source, kept for parades that start later.
    std::string FLeadSource;
    int FNext = -1;
    bool FRequested = false; // FNext's load is under way
    // Counts assignments, so that a load finishing for an earlier catalogue is ignored.
    std::uint32_t FGeneration = 0;
};

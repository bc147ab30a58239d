// The figures the parade can show: one entry per catalogue entry, each loaded the
// first time a member needs it and kept until the cache goes. Portable: the loader
// is handed in.
#pragma once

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

class TFigureCache {
public:
    // Loads a source into the figure (which a package load may replace); err holds
    // kErrLen characters.
    using TLoader
        = std::function<bool(std::unique_ptr<body::TBody>& figure, const std::string& source, char* err)>;

    explicit TFigureCache(TLoader Loader);

    // Replaces every entry by the catalogue's, none loaded. The lead figure is the last
    // entry whose lower-cased title contains "corvel".
    void Assign(const std::vector<body::TPre>& Catalogue);
    // Entries used, once, when every entry has failed to load.
    void SetFallback(std::vector<body::TPre> Entries) { FFallback = std::move(Entries); }

    // Gives the member a figure and its entry's title: the lead figure first, once,
    // then a random entry, loading it on first use. Entries that fail to load are
    // dropped. False when no entry can be loaded.
    bool Pick(TProcessData& Member, const std::function<std::uint32_t()>& Random);

    std::size_t Count() const { return FEntries.size(); }
    const TBodyInfo& Entry(std::size_t Index) const { return FEntries[Index]; }
    int LeadIndex() const { return FLeadIndex; }
    void Clear();

private:
    TLoader FLoader;
    std::vector<TBodyInfo> FEntries;
    std::vector<body::TPre> FFallback;
    int FLeadIndex = -1;
};

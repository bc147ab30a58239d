#include "app/FigureCache.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

bool IsLeadTitle(std::string title)
{
    std::transform(title.begin(), title.end(), title.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return title.find("corvel") != std::string::npos;
}

} // namespace

TFigureCache::TFigureCache(TLoader Loader) : FLoader(std::move(Loader))
{
}

void TFigureCache::Clear()
{
    FEntries.clear();
    FLeadIndex = -1;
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
}

bool TFigureCache::Pick(TProcessData& Member, const std::function<std::uint32_t()>& Random)
{
    while (true) {
        if (FEntries.empty()) {
            // Every entry failed (a folder of figures too new to read, say): the
            // built-in figures, once; after that the screen stays black.
            if (FFallback.empty())
                return false;
            Assign(FFallback);
            FFallback.clear();
            continue;
        }
        const std::size_t n = FEntries.size();
        std::size_t i = Random() % n;
        if (FLeadIndex != -1 && static_cast<std::size_t>(FLeadIndex) < n)
            i = static_cast<std::size_t>(FLeadIndex);
        FLeadIndex = -1;

        TBodyInfo& entry = FEntries[i];
        if (!entry.figure) {
            auto figure = std::make_unique<body::TBody>();
            char err[body::kErrLen] = {};
            if (!FLoader(figure, entry.source, err) || !figure) {
                FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            entry.figure = std::move(figure);
        }
        Member.figure = entry.figure.get();
        // Every member shows its entry's title when it dances, not only the first.
        Member.title = entry.title;
        return true;
    }
}

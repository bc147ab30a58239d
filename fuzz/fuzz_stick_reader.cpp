// The stick text reader on any bytes: the text ends at the first NUL, as in a file.
#include "figures/Body.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    body::TBody fig;
    char err[body::kErrLen];
    std::memset(err, 'x', sizeof err);
    const bool loaded = fig.LoadFromText(text.c_str(), err);
    // The message is always set, and a failure always says why.
    if (std::memchr(err, 0, sizeof err) == nullptr || (std::strcmp(err, "success!") == 0) != loaded)
        __builtin_trap();
    if (loaded) {
        // A loaded figure keeps the invariants pose and drawing index with.
        for (const auto& l : fig.limbs) {
            if (l.root < 0 || l.root >= fig.nlimbs)
                __builtin_trap();
            // Sources 0..2 pick one of six bands.
            if (l.freqSource >= 0 && l.freqSource <= 2 && (l.freqIndex < 0 || l.freqIndex > 5))
                __builtin_trap();
        }
        for (const auto& s : fig.shapes)
            for (const auto& p : s.points)
                if (p.limb < 0 || p.limb >= fig.nlimbs)
                    __builtin_trap();
        if (fig.childIndex.size() != 2 * static_cast<size_t>(fig.nlimbs))
            __builtin_trap();
    }
    return 0;
}

/*
 * Chooses the built-in drawing for a DPI and loads each bitmap resource at most once.
 */
#include "saverlib/controls/ScrPictures.h"

#include "framework/SysUtils.h"

namespace {
// Must stay ascending, as the search takes the first entry that is large enough: 100 gives 120,
// while 200 gives the last, 192.
constexpr int kDpis[] = {96, 120, 144, 168, 192};
}

int BuiltInPictureDpi(int Dpi)
{
    for (int d : kDpis)
        if (d >= Dpi)
            return d;
    return kDpis[std::size(kDpis) - 1];
}

TBitmap* TBuiltInPictures::For(int Dpi)
{
    const int dpi = BuiltInPictureDpi(Dpi);
    auto it = FLoaded.find(dpi);
    if (it == FLoaded.end()) {
        auto bitmap = std::make_unique<TBitmap>();
        const String name = dpi == 96 ? String(FName) : String(FName) + L"_" + std::to_wstring(dpi);
        try {
            bitmap->LoadFromResourceName(GetModuleHandleW(nullptr), name);
        } catch (const EResNotFound&) {
            bitmap.reset(); // a module without the picture: the control draws a plain one
        }
        // A null entry is kept too, so a missing resource is not searched for again.
        it = FLoaded.emplace(dpi, std::move(bitmap)).first;
    }
    return it->second && !it->second->Empty() ? it->second.get() : nullptr;
}

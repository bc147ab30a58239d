/*
 * Keeps a wanted width, height and depth together with the index of the list entry nearest to
 * them. The list is built on demand, from the display or from four fixed sizes, and the index
 * means something only against that list, so OptionsChanged picks it again after discarding the
 * list. Loading turns the stored text into wanted dimensions and scores them against the list;
 * saving writes the text of the chosen entry. SetDimensions and the setters built on it use the
 * same scoring, while SetIndex goes the other way and takes the dimensions from the entry.
 */
#include "saverlib/values/ScrVScreenMode.h"

#include "framework/Handles.h"
#include "framework/SysUtils.h"
#include "saverlib/values/ScrRegistry.h"
#include "saverlib/values/ScrValueText.h"

#include <cstdlib>
#include <tuple>

KV_CLASS_IMPL(TScrVScreenMode)
{
    return {
        IntProp<TScrVScreenMode>(L"DefWidth", &TScrVScreenMode::SetDefWidth),
        IntProp<TScrVScreenMode>(L"DefHeight", &TScrVScreenMode::SetDefHeight),
        IntProp<TScrVScreenMode>(L"DefBpp", &TScrVScreenMode::SetDefBpp),
        BoolProp<TScrVScreenMode>(L"IgnoreBpp", &TScrVScreenMode::SetIgnoreBpp),
        BoolProp<TScrVScreenMode>(L"For3dfx", &TScrVScreenMode::SetFor3dfx),
        StrProp<TScrVScreenMode>(L"RegistryPath", &TScrVScreenMode::SetRegistryPath),
    };
}

namespace {
// The bool only gives the registration a static initialiser to run in.
const bool gRegistered = [] {
    RegisterClasses({TScrVScreenMode::StaticClass()});
    return true;
}();

// Orders modes by width, then height, then depth (an unknown depth as 0), so the
// "normal" entry stays first.
bool Before(const TScrScreenMode& a, const TScrScreenMode& b)
{
    auto key
        = [](const TScrScreenMode& m) { return std::make_tuple(m.Width, m.Height, m.Bpp < 0 ? 0 : m.Bpp); };
    return key(a) < key(b);
}
} // namespace

TScrVScreenMode::TScrVScreenMode(TComponent* AOwner) : TScrValue(AOwner)
{
}

bool TScrVScreenMode::EnumMode(int Index, TScrScreenMode& Mode)
{
    DEVMODEW dm{};
    // Windows reads dmSize to learn which DEVMODEW layout it is given, so it has to be set before
    // the call.
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsW(nullptr, static_cast<DWORD>(Index), &dm))
        return false;
    Mode = {static_cast<int>(dm.dmPelsWidth), static_cast<int>(dm.dmPelsHeight),
        static_cast<int>(dm.dmBitsPerPel)};
    return true;
}

TScrScreenMode TScrVScreenMode::CurrentScreen()
{
    const TWindowDC screen(nullptr);
    // Without a device context the depth is given as 0.
    const int bpp = screen ? GetDeviceCaps(screen, BITSPIXEL) : 0;
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), bpp};
}

const std::vector<TScrScreenMode>& TScrVScreenMode::GetModeList()
{
    // Callers get a reference to FModes itself, so DiscardModeList empties the list under anyone
    // still holding it.
    if (FModesBuilt)
        return FModes;
    FModes.clear();
    FModesBuilt = true;
    if (FFor3dfx) {
        FModes = {{512, 384, -1}, {640, 480, -1}, {800, 600, -1}, {1024, 768, -1}};
        return FModes;
    }
    // The fixed list above has no such entry. Here it is present even when the display reports no
    // modes, so the list never comes out empty.
    FModes.push_back({-1, -1, -1});
    TScrScreenMode mode{};
    for (int i = 0; EnumMode(i, mode); ++i) {
        // With the depth wiped, 800x600 at 16 and at 32 bits become the same entry, and the check
        // below keeps only the first.
        if (FIgnoreBpp)
            mode.Bpp = -1;
        bool known = false;
        for (const TScrScreenMode& m : FModes)
            if (m.Width == mode.Width && m.Height == mode.Height && (FIgnoreBpp || m.Bpp == mode.Bpp))
                known = true;
        if (known)
            continue;
        auto at = FModes.begin();
        // Stops at the first entry that sorts after the new mode, which keeps the list ordered as
        // it grows.
        while (at != FModes.end() && !Before(mode, *at))
            ++at;
        FModes.insert(at, mode);
    }
    return FModes;
}

void TScrVScreenMode::DiscardModeList()
{
    FModes.clear();
    FModesBuilt = false;
}

int TScrVScreenMode::GetCount()
{
    return static_cast<int>(GetModeList().size());
}

TScrScreenMode TScrVScreenMode::GetModes(int Index)
{
    const auto& list = GetModeList();
    if (Index < 0 || Index >= static_cast<int>(list.size()))
        throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return list[static_cast<size_t>(Index)];
}

int TScrVScreenMode::GetIndex()
{
    ValueNeeded();
    return FIndex;
}

void TScrVScreenMode::SetIndex(int Index)
{
    // Throws for an index outside the list before any field has changed.
    const TScrScreenMode m = GetModes(Index);
    FWidth = m.Width;
    FHeight = m.Height;
    FBpp = m.Bpp;
    SetIndexLightly(Index);
}

void TScrVScreenMode::SetIndexLightly(int Index)
{
    // With depths ignored, asking for 801x600 when the 800x600 entry is already chosen changes the
    // wanted width but not the index, and so raises nothing.
    if (Index == FIndex)
        return;
    FIndex = Index;
    Changed(vnChange);
}

void TScrVScreenMode::SetDimensions(int Width, int Height, int Bpp)
{
    FWidth = Width;
    FHeight = Height;
    FBpp = Bpp;
    SetIndexLightly(IndexFromDimensions(Width, Height, Bpp));
}

void TScrVScreenMode::SetWidth(int Value)
{
    if (Value != FWidth)
        SetDimensions(Value, FHeight, FBpp);
}

void TScrVScreenMode::SetHeight(int Value)
{
    if (Value != FHeight)
        SetDimensions(FWidth, Value, FBpp);
}

void TScrVScreenMode::SetBpp(int Value)
{
    if (Value != FBpp)
        SetDimensions(FWidth, FHeight, Value);
}

// The lowest sum of distances wins, and on a tie the earlier entry. With depths ignored, a wanted
// 0x0, which "default" loads as, scores 2 for the "normal" entry and 1120 for 640x480.
int TScrVScreenMode::IndexFromDimensions(int Width, int Height, int Bpp)
{
    TScrScreenMode current = CurrentScreen();
    if (FFor3dfx) {
        // The fixed list has no "normal" entry, so a wanted -1 is measured from this size: 800x600
        // scores 4 and 640x480 scores 284.
        current.Width = 800;
        current.Height = 600;
    }
    // 64-bit sums: the depth weighs 5000 per bit.
    auto part = [](int wanted, int now, int entry, long long missingPenalty) -> long long {
        // The penalty of 2 a side keeps "normal" ahead of a real mode of the current size, 0
        // against 4.
        if (wanted == -1)
            return entry == -1 ? 0 : std::llabs(static_cast<long long>(now) - entry) + missingPenalty;
        return std::llabs(static_cast<long long>(wanted) - entry);
    };
    const auto& list = GetModeList();
    int best = -1;
    long long bestScore = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const TScrScreenMode& m = list[i];
        long long score = part(Width, current.Width, m.Width, 2) + part(Height, current.Height, m.Height, 2);
        if (!FIgnoreBpp && !FFor3dfx) {
            // A wanted 800x600x16 scores 280 for 640x480x16 but 80000 for 800x600x32, so a given
            // depth outweighs the size. A wanted depth of -1 costs one point per bit of difference
            // from the screen.
            if (Bpp == -1)
                score += m.Bpp == -1 ? 0 : std::llabs(static_cast<long long>(current.Bpp) - m.Bpp);
            else
                score += 5000 * std::llabs(static_cast<long long>(Bpp) - m.Bpp);
        }
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

String TScrVScreenMode::StringFromIndex(int Index)
{
    const auto& list = GetModeList();
    if (Index < 0 || Index >= static_cast<int>(list.size()))
        return String();
    const TScrScreenMode& m = list[static_cast<size_t>(Index)];
    if (m == TScrScreenMode{-1, -1, -1})
        return L"normal";
    String text = IntToStr(m.Width) + L"x" + IntToStr(m.Height);
    if (!FIgnoreBpp && !FFor3dfx)
        text += L"x" + IntToStr(m.Bpp);
    return text;
}

void TScrVScreenMode::OptionsChanged()
{
    // The bracket makes vnChange and vnRange go out as one set, after the new index is in place.
    SetUpdating(true);
    DiscardModeList();
    if (IsLoaded()) {
        // The same number may now stand for another entry, so the index is reset to make
        // SetIndexLightly see a difference. A value not yet loaded needs none of this, as loading
        // picks from the new list.
        FIndex = -1;
        SetIndexLightly(IndexFromDimensions(FWidth, FHeight, FBpp));
    }
    Changed(vnRange);
    SetUpdating(false);
}

void TScrVScreenMode::SetIgnoreBpp(bool Value)
{
    if (Value == FIgnoreBpp)
        return;
    FIgnoreBpp = Value;
    OptionsChanged();
}

void TScrVScreenMode::SetFor3dfx(bool Value)
{
    if (Value == FFor3dfx)
        return;
    FFor3dfx = Value;
    OptionsChanged();
}

void TScrVScreenMode::LoadFromRegistry()
{
    LoadWith([this] {
        // The defaults stay in force when nothing is stored or the text does not parse.
        FWidth = FDefWidth;
        FHeight = FDefHeight;
        FBpp = FDefBpp;
        String text;
        if (ReadRegString(GetRegistryPath(), text)) {
            if (text == L"default") {
                FWidth = FHeight = FBpp = 0;
            } else if (text == L"normal") {
                // What saving the "normal" entry writes reads back as that entry.
                FWidth = FHeight = FBpp = -1;
            } else if (const size_t x = text.find(L'x'); x != String::npos) {
                const String width = text.substr(0, x);
                const String rest = text.substr(x + 1);
                const size_t x2 = rest.find(L'x');
                const String height = x2 == String::npos ? rest : rest.substr(0, x2);
                // "800x600" gives depth -1, "800x600x16" gives 16.
                const String depth = x2 == String::npos ? String(L"-1") : rest.substr(x2 + 1);
                int w = 0, h = 0, b = 0;
                // All three parts must parse before a field is touched, so a half-readable text
                // never mixes with the defaults.
                if (ScrTryDecimal(width, w) && ScrTryDecimal(height, h) && ScrTryDecimal(depth, b)) {
                    FWidth = w;
                    FHeight = h;
                    FBpp = b;
                }
            }
        }
        // Set directly, as SetIndexLightly would raise vnChange on the first load too; LoadWith
        // raises it for a reload.
        FIndex = IndexFromDimensions(FWidth, FHeight, FBpp);
    });
}

void TScrVScreenMode::SaveToRegistry()
{
    ValueNeeded();
    // Writes the entry's text, not the wanted dimensions: a wanted 801x600 that chose 800x600 is
    // saved as the latter.
    WriteRegString(GetRegistryPath(), StringFromIndex(FIndex));
}

/*
 * Connects six system-wide settings to registry places that are fixed constants, not a settable
 * path. Each LoadFromRegistry hands LoadWith a lambda that turns the stored form into FValue or
 * FIndex and settles what missing data means. Each SaveToRegistry calls ValueNeeded before it
 * encodes the content, so that a value not loaded yet does not overwrite the stored setting with
 * its initial content. The lambdas assign the fields directly and so bypass the change notice that
 * the inherited number and switch setters raise.
 */
#include "saverlib/values/ScrSysValues.h"

#include "saverlib/core/ScrSysServices.h"
#include "saverlib/values/ScrRegistry.h"

namespace {
// RegisterClasses runs as the initialiser of this constant, during static initialisation; nothing
// reads the constant itself.
const bool gRegistered = [] {
    RegisterClasses({TScrVSysPasswordDelay::StaticClass(), TScrVSysMouseThreshold::StaticClass(),
        TScrVSysMute::StaticClass(), TScrVSysDisableActiveConfig::StaticClass(),
        TScrVSysUsePassword::StaticClass(), TScrVSysCorners::StaticClass()});
    return true;
}();
} // namespace

// ---- Password delay ---------------------------------------------------------------

KV_CLASS_IMPL(TScrVSysPasswordDelay)
{
    return {};
}

TScrVSysPasswordDelay::TScrVSysPasswordDelay(TComponent* AOwner) : TScrVCustomInteger(AOwner)
{
    // Inside a bracket: the vnRange stays pending until a controller listens.
    SetUpdating(true);
    // The order of the ranges matters: LoadFromRegistry takes the number of index 0, here 15, when
    // nothing is stored.
    GetRanges()->AddRange(L"seconds", 0, 60, 15);
    GetRanges()->AddRange(L"minutes", 61, 3600, 120);
    SetUpdating(false);
}

void TScrVSysPasswordDelay::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        FValue = ReadRegDword(kScrSysPasswordDelayPath, &stored) ? stored : IntegerFromIndex(0);
    });
}

void TScrVSysPasswordDelay::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(kScrSysPasswordDelayPath, FValue);
    WriteRegDword(kScrSysPasswordDelayIndexPath, FValue >= 60 ? 1 : 0);
}

// ---- Mouse threshold --------------------------------------------------------------

KV_CLASS_IMPL(TScrVSysMouseThreshold)
{
    return {};
}

TScrVSysMouseThreshold::TScrVSysMouseThreshold(TComponent* AOwner) : TScrVCustomIndex(AOwner)
{
    SetUpdating(true);
    // Index 0 is also the fallback of LoadFromRegistry, so a range added before this one would
    // become the new fallback.
    GetRanges()->AddRange(L"High", 0, 50, 0);
    GetRanges()->AddRange(L"Normal", 51, 300, 200);
    GetRanges()->AddRange(L"Low", 301, 10000, 400);
    GetRanges()->AddRange(L"Ignore mouse movement", 10001, 999999, 999999);
    SetUpdating(false);
}

void TScrVSysMouseThreshold::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        if (!ReadRegDword(kScrSysMouseThresholdPath, &stored))
            stored = IntegerFromIndex(0);
        // A negative index means that no range holds the number: 1000000 and -5 both end up as
        // index 0, while 100 lies in 51..300 and gives 1.
        const int index = IndexFromInteger(stored);
        FIndex = index >= 0 ? index : 0;
    });
}

void TScrVSysMouseThreshold::SaveToRegistry()
{
    ValueNeeded();
    // A stored 100 was loaded as index 1, so 200 is written back; the next load finds 200 in the
    // same range and keeps the choice.
    WriteRegDword(kScrSysMouseThresholdPath, IntegerFromIndex(FIndex));
    WriteRegDword(kScrSysMouseThresholdIndexPath, FIndex);
}

// ---- Switches ---------------------------------------------------------------------

KV_CLASS_IMPL(TScrVSysMute)
{
    return {};
}

TScrVSysMute::TScrVSysMute(TComponent* AOwner) : TScrVCustomBoolean(AOwner)
{
}

void TScrVSysMute::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        // The failed read is tested first, so a missing number gives true whatever stored holds.
        FValue = !ReadRegDword(kScrSysMutePath, &stored) || stored != 0;
    });
}

void TScrVSysMute::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(kScrSysMutePath, FValue ? 1 : 0);
}

KV_CLASS_IMPL(TScrVSysDisableActiveConfig)
{
    return {};
}

TScrVSysDisableActiveConfig::TScrVSysDisableActiveConfig(TComponent* AOwner) : TScrVCustomBoolean(AOwner)
{
}

void TScrVSysDisableActiveConfig::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        // The sense is inverted: 0 gives true. As stored starts at 0, the result of the read must
        // be tested as well, or a missing number would look like a stored 0 and disable
        // configuration.
        FValue = ReadRegDword(kScrSysActiveConfigPath, &stored) && stored == 0;
    });
}

void TScrVSysDisableActiveConfig::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(kScrSysActiveConfigPath, FValue ? 0 : 1);
}

KV_CLASS_IMPL(TScrVSysUsePassword)
{
    return {};
}

TScrVSysUsePassword::TScrVSysUsePassword(TComponent* AOwner) : TScrVCustomBoolean(AOwner)
{
}

void TScrVSysUsePassword::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        // The number is signed here, so a negative one counts as no password, whereas TScrVSysMute
        // takes it as true.
        FValue = ReadRegDword(kScrSysUsePasswordPath, &stored) && stored > 0;
    });
}

void TScrVSysUsePassword::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(kScrSysUsePasswordPath, FValue ? 1 : 0);
}

// ---- Corners ----------------------------------------------------------------------

KV_CLASS_IMPL(TScrVSysCorners)
{
    return {};
}

TScrVSysCorners::TScrVSysCorners(TComponent* AOwner) : TScrVCustomString(AOwner)
{
    FValue = L"----";
}

String TScrVSysCorners::CleanString(const String& Text)
{
    // The dashes are appended before the cut, so even an empty text yields four characters.
    // "YyNNx" becomes "YyNNx----", then "YyNN", and the loop makes it "Y-NN", since lower case
    // does not count.
    String clean = (Text + L"----").substr(0, 4);
    for (wchar_t& c : clean)
        if (c != L'Y' && c != L'N')
            c = L'-';
    return clean;
}

void TScrVSysCorners::SetValue(const String& Value)
{
    TScrVCustomString::SetValue(CleanString(Value));
}

void TScrVSysCorners::SetCorner(TScrCorner Corner, TScrCornerMode Mode)
{
    const int c = static_cast<int>(Corner);
    if (c < 0 || c > 3)
        return;
    String text = GetValue();
    const wchar_t mark = Mode == cmNow ? L'Y' : Mode == cmNever ? L'N' : L'-';
    // Cleaning first guarantees that positions 0 to 3 exist, even if a shorter text came in
    // through the base class's SetValue. With "Y--N", setting scTopRight to cmNever gives "YN-N".
    text = CleanString(text);
    text[static_cast<size_t>(c)] = mark;
    SetValue(text);
}

TScrCornerMode TScrVSysCorners::GetCorner(TScrCorner Corner)
{
    const int c = static_cast<int>(Corner);
    if (c < 0 || c > 3)
        return cmDefault;
    const String text = GetValue();
    // The text is not cleaned on this path, so a string that is too short must be caught before it
    // is indexed.
    if (static_cast<size_t>(c) >= text.size())
        return cmDefault;
    return text[static_cast<size_t>(c)] == L'Y' ? cmNow
        : text[static_cast<size_t>(c)] == L'N'  ? cmNever
                                                : cmDefault;
}

void TScrVSysCorners::LoadFromRegistry()
{
    LoadWith([this] {
        String stored;
        FValue = ReadRegString(kScrSysMouseCornersPath, stored) ? CleanString(stored) : String(L"----");
    });
}

void TScrVSysCorners::SaveToRegistry()
{
    ValueNeeded();
    WriteRegString(kScrSysMouseCornersPath, FValue);
    // This comes last because a service that reread the string before the write would find the old
    // corners.
    NotifyHots();
}

/*
 * Reads and repairs the current user's screen-saver settings in the registry, and reaches password
 * dialogs and hot-corner services through libraries loaded at call time. InitialiseRegistry stores
 * usable values where it can read none. GetSysValue tries a process-wide cache, then the hook,
 * then the registry, guided by a table row per setting. Only a failed value read fills the cache,
 * so a stored setting is read afresh on each call that gets as far as the registry.
 */
#include "saverlib/core/ScrSysServices.h"

#include <cstring>

#include "saverlib/core/ScrDebug.h"
#include "framework/Handles.h"
#include "saverlib/core/ScrLibraries.h"

namespace {

struct SysValuePlace {
    const char* key;
    const char* name;
    int fallback;
};

// Indexed by the numeric value of TScrSysValue, so the row order must follow that enumeration. The
// fallbacks are separate from the defaults InitialiseRegistry writes: Password Delay is 15 here
// and 30 there.
constexpr SysValuePlace kSysValuePlaces[] = {
    {kScrSaversKey, "Password Delay", 15},
    {kScrSaversKey, "Mouse Threshold", 50},
    {kScrSaversKey, "Mute Sound", 0},
    {kScrSaversKey, "Active Config", 0},
    {kScrDesktopKey, "ScreenSaveUsePassword", 0},
};
constexpr std::size_t kSysValueKinds = sizeof kSysValuePlaces / sizeof kSysValuePlaces[0];

struct SysValueCache {
    bool known[kSysValueKinds] = {};
    std::int32_t value[kSysValueKinds] = {};
};

SysValueCache& Cache()
{
    static SysValueCache cache;
    return cache;
}

// Reads a value of any type into a buffer of the given size; false when the value is
// missing or does not fit.
bool ReadRaw(HKEY key, const char* name, void* buffer, DWORD size)
{
    // The size parameter is a local copy, so the byte count the call writes back is lost: callers
    // learn success or failure, not how much was read.
    return RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
}

void WriteDword(HKEY key, const char* name, DWORD value)
{
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// A DWORD setting: written with the default when unreadable or above the limit.
void EnsureDword(HKEY key, const char* name, DWORD fallback, DWORD limit)
{
    DWORD value = 0;
    // With kNoLimit the second test can't be true, so just an unreadable value is replaced. With a
    // limit of 3, a stored 7 is replaced too.
    if (!ReadRaw(key, name, &value, sizeof value) || value > limit)
        WriteDword(key, name, fallback);
}

constexpr DWORD kNoLimit = 0xFFFFFFFF;

} // namespace

void InitialiseRegistry()
{
    TRegKeyHandle key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kScrSaversKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
            nullptr, key.Receive(), nullptr)
        != ERROR_SUCCESS)
        return;
    EnsureDword(key.Get(), "Password Delay", 30, kNoLimit);
    EnsureDword(key.Get(), "Password Delay Index", 0, 1);
    EnsureDword(key.Get(), "Mouse Threshold", 100, kNoLimit);
    EnsureDword(key.Get(), "Mouse Threshold Index", 1, 3);
    // Room for four characters and the terminator. A longer stored text does not fit, so ReadRaw
    // fails and the text is replaced by four dashes.
    char corners[5] = {};
    if (!ReadRaw(key.Get(), "Mouse Corners", corners, sizeof corners)) {
        static const char kNoCorners[] = "----";
        RegSetValueExA(key.Get(), "Mouse Corners", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNoCorners),
            sizeof kNoCorners);
    }
    EnsureDword(key.Get(), "Mute Sound", 0, kNoLimit);
    EnsureDword(key.Get(), "Active Config", 0, kNoLimit);
}

int GetSysValue(TScrSysValue kind, TComponent* owner)
{
    const unsigned index = static_cast<unsigned>(kind);
    // A remembered fallback is returned before the hook is asked, so a hook set after a miss has
    // no effect on that setting until ScrResetSysValueCache. The unsigned index makes a negative
    // kind fail the bound check as well.
    if (index < kSysValueKinds && Cache().known[index])
        return Cache().value[index];

    int answer = 0;
    if (GetSysValueProc && GetSysValueProc(kind, owner, &answer))
        return answer;

    // Tested after the hook, which may answer kinds that have no row in the table.
    if (index >= kSysValueKinds)
        return -1;
    const SysValuePlace& place = kSysValuePlaces[index];

    TRegKeyHandle key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, place.key, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return place.fallback;
    // Whatever the stored type, its first four bytes are the number.
    std::int32_t value = place.fallback;
    if (!ReadRaw(key.Get(), place.name, &value, sizeof value)) {
        // Set again because a failed read may have left other bytes in the variable.
        value = place.fallback;
        Cache().value[index] = value;
        Cache().known[index] = true;
    }
    return value;
}

void ScrResetSysValueCache()
{
    Cache() = SysValueCache{};
}

bool DefaultVerifyPasswordDialog(HWND parent)
{
    TLibraryHandle library = ScrLoadSystemLibrary(L"PASSWORD.CPL");
    if (!library) {
        ScrDebugMsg("DefaultVerifyPasswordDialog: unable to load pwd-provider library. Aborting");
        return true;
    }
    using VerifyProc = BOOL(WINAPI*)(HWND);
    auto verify = library.ProcAs<VerifyProc>("VerifyScreenSavePwd");
    if (!verify) {
        ScrDebugMsg("DefaultVerifyPasswordDialog: could not get verifypw proc address. Aborting");
        return true;
    }
    ScrDebugMsg("DefaultVerifyPasswordDialog: about to call VerifyScreenSavePwd...");
    const BOOL verified = verify(parent);
    // The answer is already in verified; the verify pointer must not be called once the library is
    // released.
    library.Reset();
    if (!verified) {
        ScrDebugMsg("DefaultVerifyPasswordDialog: verifypwd returned FALSE.");
        return false;
    }
    ScrDebugMsg("DefaultVerifyPasswordDialog: verifypwd returned TRUE!");
    return true;
}

void DefaultChangePasswordDialog(HWND parent)
{
    TLibraryHandle library = ScrLoadSystemLibrary(L"MPR.DLL");
    if (!library)
        return;
    using ChangeProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
    auto change = library.ProcAs<ChangeProc>("PwdChangePasswordA");
    if (!change)
        return;
    // The library handle is still in scope here, which keeps the called code loaded until the
    // dialog returns.
    change("SCRSAVE", parent, 0, nullptr);
}

namespace {

constexpr const wchar_t* kHotLibraries[] = {L"Sage.DLL", L"Kestrum.dll"};

} // namespace

bool CheckForHots()
{
    bool running = false;
    // The loop goes on after a positive answer, so each library that loads and has the export is
    // asked; one yes is enough for the result.
    for (const wchar_t* name : kHotLibraries) {
        TLibraryHandle library = ScrLoadServiceLibrary(name);
        if (!library)
            continue;
        using DetectProc = BOOL(WINAPI*)();
        auto detect = library.ProcAs<DetectProc>("System_Agent_Detect");
        if (detect && detect())
            running = true;
    }
    return running;
}

void NotifyHots()
{
    for (const wchar_t* name : kHotLibraries) {
        TLibraryHandle library = ScrLoadServiceLibrary(name);
        // A library that does not load is passed over, and the next one is still notified.
        if (!library)
            continue;
        using ChangedProc = void(WINAPI*)();
        if (auto changed = library.ProcAs<ChangedProc>("Screen_Saver_Changed"))
            changed();
    }
}

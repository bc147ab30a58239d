// The system's own screen-saver settings as values: fixed registry places under
// HKEY_CURRENT_USER shared by every screen saver, with fixed encodings. These
// classes publish neither a default nor a registry path.
#pragma once

#include "saverlib/values/ScrVBoolean.h"
#include "saverlib/values/ScrVIndex.h"
#include "saverlib/values/ScrVInteger.h"
#include "saverlib/values/ScrVString.h"

inline constexpr const wchar_t* kScrSysPasswordDelayPath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Password Delay";
inline constexpr const wchar_t* kScrSysPasswordDelayIndexPath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Password Delay Index";
inline constexpr const wchar_t* kScrSysMouseThresholdPath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mouse Threshold";
inline constexpr const wchar_t* kScrSysMouseThresholdIndexPath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mouse Threshold Index";
inline constexpr const wchar_t* kScrSysMutePath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mute";
inline constexpr const wchar_t* kScrSysActiveConfigPath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Active Config";
inline constexpr const wchar_t* kScrSysMouseCornersPath
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mouse Corners";
inline constexpr const wchar_t* kScrSysUsePasswordPath = L"Control Panel\\Desktop\\ScreenSaveUsePassword";

// Seconds after the saver starts during which no password is asked. Ranges
// "seconds" 0..60 (15) and "minutes" 61..3600 (120).
class TScrVSysPasswordDelay : public TScrVCustomInteger {
    KV_CLASS(TScrVSysPasswordDelay, TScrVCustomInteger)
public:
    explicit TScrVSysPasswordDelay(TComponent* AOwner);
    // A stored number is used unchanged, also outside the ranges; none gives 15.
    void LoadFromRegistry() override;
    // The delay, then the index: 1 from 60 seconds on, else 0.
    void SaveToRegistry() override;
};

// How far the mouse must move to end the saver: one of four choices whose
// numbers are pixel distances (High 0, Normal 200, Low 400, ignore 999999).
class TScrVSysMouseThreshold : public TScrVCustomIndex {
    KV_CLASS(TScrVSysMouseThreshold, TScrVCustomIndex)
public:
    explicit TScrVSysMouseThreshold(TComponent* AOwner);
    // The range holding the stored number; "High" when none does or nothing is stored.
    void LoadFromRegistry() override;
    // The chosen range's number (not the one read), then the index.
    void SaveToRegistry() override;
};

// Sound muted: any number but 0, and none, mean muted.
class TScrVSysMute : public TScrVCustomBoolean {
    KV_CLASS(TScrVSysMute, TScrVCustomBoolean)
public:
    explicit TScrVSysMute(TComponent* AOwner);
    void LoadFromRegistry() override;
    void SaveToRegistry() override;
};

// Configuration over a running saver disabled: stored as "Active Config", 0 when
// disabled; any other number, and none, mean allowed.
class TScrVSysDisableActiveConfig : public TScrVCustomBoolean {
    KV_CLASS(TScrVSysDisableActiveConfig, TScrVCustomBoolean)
public:
    explicit TScrVSysDisableActiveConfig(TComponent* AOwner);
    void LoadFromRegistry() override;
    void SaveToRegistry() override;
};

// Password required: a stored number above 0.
class TScrVSysUsePassword : public TScrVCustomBoolean {
    KV_CLASS(TScrVSysUsePassword, TScrVCustomBoolean)
public:
    explicit TScrVSysUsePassword(TComponent* AOwner);
    void LoadFromRegistry() override;
    void SaveToRegistry() override;
};

// The four screen corners in the corners string's order.
enum TScrCorner { scTopLeft, scTopRight, scBottomRight, scBottomLeft };
// What a corner does: nothing special, start the saver now, never start it.
enum TScrCornerMode { cmDefault, cmNow, cmNever };

// The corners string: four characters, "Y" (now), "N" (never) or "-" (default),
// top-left, top-right, bottom-right, bottom-left; "----" when nothing is stored.
class TScrVSysCorners : public TScrVCustomString {
    KV_CLASS(TScrVSysCorners, TScrVCustomString)
public:
    explicit TScrVSysCorners(TComponent* AOwner);

    // Exactly four characters: padded with "-", cut after four, anything but
    // "Y" or "N" turned into "-".
    static String CleanString(const String& Text);
    // Stores the cleaned text. TScrVCustomString::SetValue stores text as given.
    void SetValue(const String& Value);
    using TScrVCustomString::GetValue;
    // Corners outside 0..3 are ignored (Set) or answer cmDefault (Get).
    void SetCorner(TScrCorner Corner, TScrCornerMode Mode);
    TScrCornerMode GetCorner(TScrCorner Corner);

    void LoadFromRegistry() override;
    // Writes the string, then tells a running hot-corner service to reread it.
    void SaveToRegistry() override;
};

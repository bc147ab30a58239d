// The system values: their fixed places and encodings, the corners string, and the
// hook through which the saver core reads them from a module's components.
#include <doctest.h>

#include "ScratchRegistry.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/values/ScrSysValues.h"
#include "saverlib/values/ScrValueHooks.h"

#include <functional>
#include <string>

namespace {

const char* const kSavers = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
const char* const kDesktop = "Control Panel\\Desktop";

// One row of a registry table. With Stored false nothing is written and Value is ignored, so a
// missing entry stays distinct from a stored 0, which some settings answer differently.
struct DwordCase {
    const char* What;
    bool Stored;
    DWORD Value;
};

// Runs after the case's ScratchRegistry is set up and before the value is read, since a value
// loads at its first read and keeps what it found.
void StoreIf(const DwordCase& c, const char* key, const char* name)
{
    if (c.Stored)
        SetDword(key, name, c.Value);
}

// Reads a number back directly from the registry, past the value classes, so a check on it proves
// what was really written. A missing entry ends the test case at the REQUIRE, so the 0xDEAD filler
// is never returned.
DWORD Written(const char* key, const char* name)
{
    DWORD value = 0xDEAD;
    REQUIRE(ReadDword(key, name, value));
    return value;
}

} // namespace

TEST_CASE("password delay: the stored seconds unchanged, 15 when absent; the index from 60 on")
{
    struct Case {
        DwordCase In;
        int Expected;
        // What saving puts in the companion "Password Delay Index" entry: 0 below 60 seconds, 1
        // from 60 on. 59 gives 0, 60 gives 1, and the negative delay gives 0.
        DWORD Index;
    };
    // The 5000 and -3 rows lie outside the limits of 0 and 3600 that the value reports, yet both
    // are kept as stored: the limits describe the setting and do not clamp what is read.
    const Case cases[] = {
        {{"missing", false, 0}, 15, 0},
        {{"5000", true, 5000}, 5000, 1},
        {{"59", true, 59}, 59, 0},
        {{"60", true, 60}, 60, 1},
        {{"negative", true, static_cast<DWORD>(-3)}, -3, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.In.What);
        ScratchRegistry scratch;
        StoreIf(c.In, kSavers, "Password Delay");
        TScrVSysPasswordDelay value(nullptr);
        CHECK(value.GetValue() == c.Expected);
        CHECK(value.GetMin() == 0);
        CHECK(value.GetMax() == 3600);
        value.SaveToRegistry();
        // The registry holds unsigned numbers, so -3 is stored as 0xFFFFFFFD and has to be cast
        // back to int before it can be compared.
        CHECK(static_cast<int>(Written(kSavers, "Password Delay")) == c.Expected);
        CHECK(Written(kSavers, "Password Delay Index") == c.Index);
    }
}

TEST_CASE("mouse threshold: the range holding the number, High otherwise; saving writes the range's number")
{
    struct Case {
        DwordCase In;
        int Index;
        DWORD Saved;
        // The number IntegerFromCurrentIndex gives for the chosen range. It belongs to the range,
        // not to the stored entry: a stored 120 selects range 1 and yields 200.
        int Hook;
    };
    // 120 falls in range 1, so 200 is both reported and saved, and 10000 falls in range 2 and
    // becomes 400. 999999 is still held by range 3, but 1000000 is in no range and drops to index
    // 0, as do a negative and a missing number.
    const Case cases[] = {
        {{"120", true, 120}, 1, 200, 200},
        {{"-5", true, static_cast<DWORD>(-5)}, 0, 0, 0},
        {{"missing", false, 0}, 0, 0, 0},
        {{"50", true, 50}, 0, 0, 0},
        {{"10000", true, 10000}, 2, 400, 400},
        {{"999999", true, 999999}, 3, 999999, 999999},
        {{"1000000", true, 1000000}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.In.What);
        ScratchRegistry scratch;
        StoreIf(c.In, kSavers, "Mouse Threshold");
        TScrVSysMouseThreshold value(nullptr);
        CHECK(value.GetIndex() == c.Index);
        CHECK(value.IntegerFromCurrentIndex() == c.Hook);
        value.SaveToRegistry();
        // Saving does not preserve the stored number: 50 comes back as 0, because only the range's
        // own number is written.
        CHECK(Written(kSavers, "Mouse Threshold") == c.Saved);
        CHECK(static_cast<int>(Written(kSavers, "Mouse Threshold Index")) == c.Index);
    }
}

TEST_CASE("the switches: mute, active configuration and password, read and written back")
{
    struct Case {
        const char* Class;
        DwordCase In;
        bool Expected;
        DWORD Saved;
    };
    // The "disable" rows are inverted: the entry says whether configuration is active, so a stored
    // 0 reads as true and 5 reads as false, saved as 1. A password counts as on only for numbers
    // above zero when read as signed, so 2 is on and -1 is off. Missing entries give muted, not
    // disabled and no password.
    const Case cases[] = {
        {"mute", {"missing", false, 0}, true, 1},
        {"mute", {"0", true, 0}, false, 0},
        {"mute", {"7", true, 7}, true, 1},
        {"disable", {"5", true, 5}, false, 1},
        {"disable", {"0", true, 0}, true, 0},
        {"disable", {"missing", false, 0}, false, 1},
        {"password", {"0", true, 0}, false, 0},
        {"password", {"1", true, 1}, true, 1},
        {"password", {"2", true, 2}, true, 1},
        {"password", {"negative", true, static_cast<DWORD>(-1)}, false, 0},
        {"password", {"missing", false, 0}, false, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.Class);
        CAPTURE(c.In.What);
        ScratchRegistry scratch;
        const std::string cls = c.Class;
        // The password switch is the one setting here kept under the desktop key; the others share
        // the screen saver key.
        const char* key = cls == "password" ? kDesktop : kSavers;
        const char* name = cls == "mute" ? "Mute"
            : cls == "disable"           ? "Active Config"
                                         : "ScreenSaveUsePassword";
        StoreIf(c.In, key, name);
        std::unique_ptr<TScrVCustomBoolean> value;
        if (cls == "mute")
            value = std::make_unique<TScrVSysMute>(nullptr);
        else if (cls == "disable")
            value = std::make_unique<TScrVSysDisableActiveConfig>(nullptr);
        else
            value = std::make_unique<TScrVSysUsePassword>(nullptr);
        CHECK(value->GetValue() == c.Expected);
        value->SaveToRegistry();
        // Saving normalises the entry to 0 or 1, so a mute of 7 is written back as 1.
        CHECK(Written(key, name) == c.Saved);
    }
}

TEST_CASE("the corners string: cleaned to four actions")
{
    struct Case {
        const wchar_t* In;
        const wchar_t* Clean;
    };
    // Each position is judged by itself: anything but a capital Y or N becomes a dash, then the
    // text is cut or padded to four. "yN" loses its first letter and gains two dashes, giving
    // "-N--"; the space in "Y N-" becomes a dash without shifting the N.
    const Case cases[] = {
        {L"", L"----"},
        {L"yN", L"-N--"},
        {L"YNYNYN", L"YNYN"},
        {L"Y N-", L"Y-N-"},
        {L"nnYY", L"--YY"},
        {L"----", L"----"},
    };
    for (const Case& c : cases)
        CHECK(TScrVSysCorners::CleanString(c.In) == c.Clean);

    struct Stored {
        const char* What;
        const char* Text; // null: nothing stored
        const wchar_t* Expected;
    };
    const Stored stored[] = {
        {"lower-case y, then N", "yN", L"-N--"},
        {"six actions", "YNYNYN", L"YNYN"},
        {"missing", nullptr, L"----"},
    };
    for (const Stored& s : stored) {
        CAPTURE(s.What);
        ScratchRegistry scratch;
        // A null text leaves the entry absent, which is a different case from storing an empty
        // string.
        if (s.Text)
            SetString(kSavers, "Mouse Corners", s.Text);
        TScrVSysCorners corners(nullptr);
        CHECK(corners.GetValue() == s.Expected);
        corners.SaveToRegistry();
        std::string text;
        CHECK(ReadString(kSavers, "Mouse Corners", text));
        // Widening byte by byte is enough here, because a cleaned string holds only Y, N and
        // dashes.
        CHECK(std::wstring(text.begin(), text.end()) == s.Expected);
    }
}

TEST_CASE("corners are set and read one at a time; the same action changes nothing")
{
    ScratchRegistry scratch;
    SetString(kSavers, "Mouse Corners", "Y-N-");
    TScrVSysCorners corners(nullptr);
    TScrValueController c(nullptr);
    c.SetValue(&corners);
    int changes = 0;
    // Attached after linking, so the counter covers only the edits below.
    c.OnChange = [&](TObject*) { ++changes; };

    // The characters stand for top left, top right, bottom right and bottom left, in that order,
    // clockwise. "Y-N-" therefore reads as now, default, never, default.
    CHECK(corners.GetCorner(scTopLeft) == cmNow);
    CHECK(corners.GetCorner(scTopRight) == cmDefault);
    CHECK(corners.GetCorner(scBottomRight) == cmNever);
    // A corner outside 0 to 3 reads as the default action instead of indexing past the text.
    CHECK(corners.GetCorner(static_cast<TScrCorner>(4)) == cmDefault);
    CHECK(corners.GetCorner(static_cast<TScrCorner>(-1)) == cmDefault);

    corners.SetCorner(scBottomLeft, cmNever);
    CHECK(corners.GetValue() == L"Y-NN");
    CHECK(changes == 1);
    corners.SetCorner(scBottomLeft, cmNever);
    // An unknown corner is ignored on writing, so neither this call nor the repeated action before
    // it raises a change.
    corners.SetCorner(static_cast<TScrCorner>(7), cmNow);
    CHECK(changes == 1);
    corners.SetCorner(scTopLeft, static_cast<TScrCornerMode>(9)); // unknown: default
    CHECK(corners.GetValue() == L"--NN");

    // The value's setter cleans; the base class's does not.
    corners.SetValue(L"yyyyy");
    // Lower-case letters are no actions, so all five are dropped and four dashes remain.
    CHECK(corners.GetValue() == L"----");
    // The qualified call goes past the cleaning and leaves a text of two characters, which the
    // corner methods must cope with.
    corners.TScrVCustomString::SetValue(L"YN");
    CHECK(corners.GetValue() == L"YN");
    CHECK(corners.GetCorner(scBottomRight) == cmDefault);
    // Writing the fourth corner of a two-character text first fills the gap: "YN" becomes "YN-Y".
    corners.SetCorner(scBottomLeft, cmNow);
    CHECK(corners.GetValue() == L"YN-Y");
}

TEST_CASE("ranges built by a constructor stay pending until a controller listens")
{
    TScrVSysMouseThreshold value(nullptr);
    // The constructor adds its ranges before any controller can be linked, so the range notice has
    // nobody to go to and is kept.
    CHECK(value.PendingNotifications().Contains(vnRange));
    REQUIRE(value.GetRanges()->Count() == 4);
    CHECK(value.GetRanges()->Items(3)->Caption() == L"Ignore mouse movement");
    TScrValueController c(nullptr);
    c.SetValue(&value);
    TValueNotifications seen;
    c.OnNotify = [&](TObject*, TValueNotifications ns) { seen = ns; };
    value.SetIndex(2);
    // Linking did not use up the pending range notice; the index change carries it along, and both
    // arrive in one set.
    CHECK(seen == TValueNotifications{vnRange, vnChange});
}

TEST_CASE("the system-value hook answers from the module's values, found once per process")
{
    ScratchRegistry scratch;
    SetDword(kSavers, "Mouse Threshold", 120);
    SetDword(kSavers, "Password Delay", 90);
    // "Mute Sound" is not the entry TScrVSysMute reads, which is "Mute". Storing 0 here tells the
    // two sources apart: 1 means the module's value answered, 0 means the registry did.
    SetDword(kSavers, "Mute Sound", 0);
    // What the hook has found lasts for the whole process, so whatever an earlier test case left
    // must be dropped before this module is asked.
    ScrResetSysValueLookup();
    ScrResetSysValueCache();

    TComponent module(nullptr);
    new TScrVString(&module); // not a system value: passed over
    auto* threshold = new TScrVSysMouseThreshold(&module);
    new TScrVSysPasswordDelay(&module);
    auto* mute = new TScrVSysMute(&module);
    auto* disable = new TScrVSysDisableActiveConfig(&module);

    // Through the library's reader, as the control component asks.
    CHECK(GetSysValue(svMouseThreshold, &module) == 200);
    CHECK(GetSysValue(svPasswordDelay, &module) == 90);
    CHECK(GetSysValue(svMuteSound, &module) == 1); // "Mute" absent: muted
    CHECK(GetSysValue(svActiveConfig, &module) == 1);
    disable->SetValue(true);
    // The value says "disabled" while the setting says "active", so true turns into 0.
    CHECK(GetSysValue(svActiveConfig, &module) == 0);
    // What the dialog changes in memory is what the saver sees.
    threshold->SetIndex(3);
    // No save comes between the edit and this read, so the number can only come from the value in
    // memory.
    CHECK(GetSysValue(svMouseThreshold, &module) == 999999);

    // No password value here: the hook says so and the core reads the registry,
    // and a value added later is not looked for again.
    int out = -7;
    CHECK_FALSE(ScrGetSysValueOfOwner(svUsePassword, &module, &out));
    CHECK(out == -7);
    new TScrVSysUsePassword(&module);
    CHECK_FALSE(ScrGetSysValueOfOwner(svUsePassword, &module, &out));

    // A destroyed value is forgotten, not read.
    delete mute;
    CHECK_FALSE(ScrGetSysValueOfOwner(svMuteSound, &module, &out));
    CHECK(GetSysValue(svMuteSound, &module) == 0); // "Mute Sound" from the registry

    // Only a reset makes the hook search the module again, and now it finds the password value
    // added above.
    ScrResetSysValueLookup();
    CHECK(ScrGetSysValueOfOwner(svUsePassword, &module, &out));
    CHECK(out == 0);
    ScrResetSysValueLookup();
    ScrResetSysValueCache();
}

TEST_CASE("the load and save hooks visit a module's values in order")
{
    ScratchRegistry scratch;
    SetDword(kSavers, "Password Delay", 300);
    TComponent module(nullptr);
    auto* delay = new TScrVSysPasswordDelay(&module);
    auto* mute = new TScrVSysMute(&module);
    // A plain component among the values: both passes have to skip it.
    new TComponent(&module);

    LoadValuesFromRegistry(&module);
    CHECK(delay->IsLoaded());
    CHECK(mute->IsLoaded());
    CHECK(delay->GetValue() == 300);

    // Set only after the load. On a value not yet loaded, the next read would fetch the stored 300
    // over it.
    delay->SetValue(45);
    SaveValuesToRegistry(&module);
    CHECK(Written(kSavers, "Password Delay") == 45);
    // Nothing was stored for mute, so the save writes its default, muted.
    CHECK(Written(kSavers, "Mute") == 1);
}

// Trace filter, destinations, log restart and the "HadErrors" marker; message and
// mode names.
#include <doctest.h>

#include "saverlib/core/MessageName.h"
#include "saverlib/core/ScrDebug.h"
#include "tests/saverlib/ScratchRegistry.h"
#include "tests/saverlib/TestFiles.h"

namespace {

// The return value says whether a marker exists at all, so the tests check it before they look at
// text.
bool Marker(std::string& text)
{
    return ReadString(kScrDebugMarkerKey, "HadErrors", text);
}

// The trace settings outlive a single test, so they are reset on both sides of each one. The
// registry member is built before the constructor body and destroyed after the destructor body, so
// both resets run while the scratch registry is in place.
struct TraceFixture {
    ScratchRegistry registry;
    TraceFixture() { ScrDebugResetState(); }
    ~TraceFixture() { ScrDebugResetState(); }
};

} // namespace

TEST_CASE_FIXTURE(TraceFixture, "the threshold drops lower levels and tlNone drops everything")
{
    // This test deletes a tree under HKEY_CURRENT_USER further down, so it stops here unless the
    // scratch registry is in force.
    REQUIRE(registry.Active());
    const std::string log = ScratchPath("levels.log");

    // A line at the threshold itself still passes: with tlUsr, "all" and "msg" are dropped while
    // "usr" and "err" are written.
    ScrDebugSettings(tlUsr, log, smSFull);
    ScrDebugAll("all");
    ScrDebugMsg("msg");
    ScrDebugUsr("usr");
    ScrDebugErr("err");
    CHECK(ReadFileBytes(log) == "usr\r\nerr\r\n");

    const std::string silent = ScratchPath("silent.log");
    ScrDebugResetState();
    // A marker left by the lines that passed above would make the last marker check fail for the
    // wrong reason.
    RegDeleteTreeA(HKEY_CURRENT_USER, kScrDebugMarkerKey);
    ScrDebugSettings(tlNone, silent, smSFull);
    ScrDebugErr("err");
    CHECK_FALSE(FileExists(silent));
    std::string marker;
    CHECK_FALSE(Marker(marker));
    DeleteFileA(log.c_str());
}

TEST_CASE_FIXTURE(TraceFixture, "a log is emptied by the first line that passes, not by the settings")
{
    const std::string log = ScratchPath("restart.log");
    WriteFileBytes(log, "old run\r\n");

    ScrDebugSettings(tlErr, log, smCRegular);
    // Below tlErr, so it neither empties the file nor sets the marker.
    ScrDebugMsg("progress only");
    CHECK(ReadFileBytes(log) == "old run\r\n");
    std::string marker;
    CHECK_FALSE(Marker(marker));

    // The first line that passes empties the file and the second is appended, so both remain and
    // "old run" is gone.
    ScrDebugErr("first error");
    ScrDebugErr("second error");
    CHECK(ReadFileBytes(log) == "first error\r\nsecond error\r\n");
    REQUIRE(Marker(marker));
    CHECK(marker == log);
    DeleteFileA(log.c_str());
}

TEST_CASE_FIXTURE(
    TraceFixture, "lines before the settings: a restart everywhere but in the command-line preview")
{
    const std::string log = ScratchPath("rearm.log");
    struct Row {
        TScrMode mode;
        const char* expected;
    };
    const Row rows[] = {
        {smCRegular, "new line\r\n"},
        {smSFull, "new line\r\n"},
        {smSPMain, "earlier run\r\nnew line\r\n"},
    };
    for (const Row& row : rows) {
        CAPTURE(ScrModeName(row.mode));
        // Without this, only the first row would count as the first settings call of a run.
        ScrDebugResetState();
        WriteFileBytes(log, "earlier run\r\n");
        // This line uses up the start of the log before any destination is known. The settings
        // call that follows arms the start again for smCRegular and smSFull, whereas under
        // smSPMain "new line" lands after "earlier run".
        ScrDebugErr("to the debugger before the settings arrive");
        ScrDebugSettings(tlErr, log, row.mode);
        ScrDebugErr("new line");
        CHECK(ReadFileBytes(log) == row.expected);
    }

    // Only the first settings call of a run re-arms the start.
    ScrDebugResetState();
    ScrDebugSettings(tlErr, log, smSFull);
    ScrDebugErr("one");
    // Same destination and mode as before: "one" must survive, which it would not if this call
    // armed the start again.
    ScrDebugSettings(tlErr, log, smSFull);
    ScrDebugErr("two");
    CHECK(ReadFileBytes(log) == "one\r\ntwo\r\n");
    DeleteFileA(log.c_str());
}

TEST_CASE_FIXTURE(TraceFixture, "the marker holds the destination, the debugger output included")
{
    ScrDebugSettings(tlErr, kScrDebugOutput, smSFull);
    ScrDebugErr("to the debugger");
    std::string marker;
    REQUIRE(Marker(marker));
    CHECK(marker == "OutputDebugString");
}

TEST_CASE_FIXTURE(TraceFixture, "a log that cannot be opened loses its lines quietly")
{
    // The folder does not exist, so the file cannot be created. The marker is still written, with
    // the path that failed.
    const std::string log = ScratchPath("no-such-folder\\x.log");
    ScrDebugSettings(tlErr, log, smSFull);
    ScrDebugErr("lost");
    CHECK_FALSE(FileExists(log));
    std::string marker;
    REQUIRE(Marker(marker));
    CHECK(marker == log);
}

TEST_CASE_FIXTURE(TraceFixture, "a destination longer than 259 characters is cut to 259")
{
    // An empty name yields the bare folder path, so the padding makes longPath exactly 300
    // characters. The folder must be shorter than that, or the unsigned subtraction would wrap.
    const std::string folder = ScratchPath("");
    std::string longPath = folder + std::string(300 - folder.size(), 'a');
    ScrDebugSettings(tlErr, longPath, smSFull);
    CHECK(ScrDebugDestination() == longPath.substr(0, 259));
    ScrDebugErr("line");
    std::string marker;
    REQUIRE(Marker(marker));
    CHECK(marker.size() == 259);

    // A later call replaces both the destination and the threshold, with nothing left over from
    // the long path.
    ScrDebugSettings(tlMsg, "OutputDebugString", smSFull);
    CHECK(ScrDebugDestination() == "OutputDebugString");
    CHECK(ScrDebugThreshold() == tlMsg);
}

TEST_CASE("message names")
{
    struct Row {
        unsigned number;
        const char* name;
    };
    // The rows sit on the edges: 0x038F is the last window name and 0x0390 has none, and 0x0004 is
    // a gap inside the range. A CN_ number is the window message plus 0xBC00, so 0xBD11 is 0x0111,
    // WM_COMMAND; 0xBC00 itself stays unnamed although 0 is WM_NULL.
    const Row rows[] = {
        {0x0000, "WM_NULL"},
        {0x001A, "WM_SETTINGCHANGE"},
        {0x0084, "WM_NCHITTEST"},
        {0x0200, "WM_MOUSEMOVE"},
        {0x038F, "WM_PENWINLAST"},
        {0x0390, "WM_????"},
        {0x0400, "WM_????"},
        {0x0004, "WM_????"},
        {0xB000, "CM_ACTIVATE"},
        {0xB021, "CM_RELEASE"},
        {0xB019, "CM_SHOWINGCHANGED"},
        {0xB037, "CM_CHANGED"},
        {0xB038, "WM_????"},
        {0xBC2B, "CN_DRAWITEM"},
        {0xBD00, "CN_KEYDOWN"},
        {0xBD11, "CN_COMMAND"},
        {0xBE10, "CN_PARENTNOTIFY"},
        {0xBC00, "WM_????"},
        {0xFFFFFFFFu, "WM_????"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.number);
        CHECK(MessageName(row.number) == row.name);
    }

    // The three families, counted over every number they could use.
    int window = 0, component = 0, notification = 0;
    for (unsigned n = 0; n < 0x10000; ++n) {
        const std::string name = MessageName(n);
        if (name == "WM_????")
            continue;
        // A name outside its family's numbers raises no counter, so the totals below would come
        // out short.
        if (name.rfind("WM_", 0) == 0 && n <= 0x038F)
            ++window;
        else if (name.rfind("CM_", 0) == 0 && n >= 0xB000 && n <= 0xB037)
            ++component;
        else if (name.rfind("CN_", 0) == 0 && MessageName(n - 0xBC00) == "WM_" + name.substr(3))
            ++notification;
    }
    CHECK(window == 186);
    // 0xB000 to 0xB037 is 56 numbers, so this family has no gaps.
    CHECK(component == 56);
    CHECK(notification == 23);
}

TEST_CASE("mode names")
{
    // The position in this array is the enum value, so the order must follow TScrMode.
    const char* const names[] = {"smNone", "smSaver", "smSFull", "smSPreview", "smSPConfig", "smSPMain",
        "smConfig", "smCRegular", "smCActive", "smAbout", "smPasswordChange", "smPasswordVerify"};
    for (int i = 0; i < 12; ++i)
        CHECK(ScrModeName(static_cast<TScrMode>(i)) == names[i]);
    // 12 is the first value past the last name.
    CHECK(ScrModeName(static_cast<TScrMode>(12)) == "sm_????");
    CHECK(ScrModeName(static_cast<TScrMode>(255)) == "sm_????");
}

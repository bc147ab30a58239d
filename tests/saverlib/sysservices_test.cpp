// The system's screen-saver settings in the prefix's real registry, the service
// libraries' search places, the program behind a window and the about dialog.
#include <doctest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <winperf.h>

#include "saverlib/core/ScrAboutDialog.h"
#include "saverlib/core/ScrDebug.h"
#include "saverlib/core/ScrLibraries.h"
#include "saverlib/core/ScrModuleName.h"
#include "saverlib/core/ScrSysServices.h"
#include "tests/saverlib/ScratchRegistry.h"
#include "tests/saverlib/TestFiles.h"

namespace {

DWORD Dword(const char* name)
{
    // The starting number matches none that the tests expect, so a read that leaves it alone fails
    // the check instead of passing for 0.
    DWORD value = 0xDEADBEEF;
    ReadDword(kScrSaversKey, name, value);
    return value;
}

std::string Corners()
{
    std::string text;
    ReadString(kScrSaversKey, "Mouse Corners", text);
    return text;
}

} // namespace

TEST_CASE("InitialiseRegistry creates every missing setting")
{
    ScratchRegistry registry;
    REQUIRE(registry.Active());
    InitialiseRegistry();
    CHECK(Dword("Password Delay") == 30);
    CHECK(Dword("Password Delay Index") == 0);
    CHECK(Dword("Mouse Threshold") == 100);
    CHECK(Dword("Mouse Threshold Index") == 1);
    CHECK(Corners() == "----");
    CHECK(Dword("Mute Sound") == 0);
    CHECK(Dword("Active Config") == 0);
}

TEST_CASE("InitialiseRegistry keeps good settings and replaces bad ones")
{
    ScratchRegistry registry;
    struct Row {
        const char* name;
        DWORD stored;
        DWORD after;
    };
    // The index rows sit on both sides of each limit: 1 is kept and 2 falls back to 0 for the
    // password delay, 3 is kept and 4 falls back to 1 for the mouse threshold. The fallbacks are
    // the numbers written when the setting is missing.
    const Row rows[] = {
        {"Password Delay Index", 1, 1},
        {"Password Delay Index", 2, 0},
        {"Mouse Threshold Index", 3, 3},
        {"Mouse Threshold Index", 4, 1},
        {"Password Delay", 7, 7},
        {"Mute Sound", 1, 1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CAPTURE(row.stored);
        SetDword(kScrSaversKey, row.name, row.stored);
        InitialiseRegistry();
        CHECK(Dword(row.name) == row.after);
    }

    // A value too long for its buffer is unreadable and so replaced; the type itself
    // plays no part.
    const unsigned long long wide = 5;
    // Eight bytes do not fit a DWORD's four, and "abcde" is longer than the four corner
    // characters. The text "7" does fit four bytes, so it stays.
    SetRaw(kScrSaversKey, "Mouse Threshold", REG_QWORD, &wide, sizeof wide);
    SetString(kScrSaversKey, "Mouse Corners", "abcde");
    SetString(kScrSaversKey, "Active Config", "7");
    InitialiseRegistry();
    CHECK(Dword("Mouse Threshold") == 100);
    CHECK(Corners() == "----");
    std::string bytes;
    DWORD type = 0;
    REQUIRE(ReadValue(kScrSaversKey, "Active Config", bytes, type));
    // The type is still the string's, which shows that the value was left alone and not written
    // again as a number.
    CHECK(type == REG_SZ);

    SetString(kScrSaversKey, "Mouse Corners", "a-c-");
    InitialiseRegistry();
    CHECK(Corners() == "a-c-");
}

TEST_CASE("GetSysValue: defaults, the missing-value cache and fresh reads of existing values")
{
    ScratchRegistry registry;
    // The remembered defaults outlive a single test, so they are cleared before the first read and
    // again at the end.
    ScrResetSysValueCache();

    // No key at all: defaults, and nothing remembered.
    CHECK(GetSysValue(svPasswordDelay, nullptr) == 15);
    CHECK(GetSysValue(svMouseThreshold, nullptr) == 50);
    CHECK(GetSysValue(svUsePassword, nullptr) == 0);
    SetDword(kScrSaversKey, "Password Delay", 20);
    // The default of 15 was returned while the key was missing. Had it been remembered, neither 20
    // nor the later 25 would show up here.
    CHECK(GetSysValue(svPasswordDelay, nullptr) == 20);
    SetDword(kScrSaversKey, "Password Delay", 25);
    CHECK(GetSysValue(svPasswordDelay, nullptr) == 25);

    // The key exists, the value does not: the default is remembered for the process.
    CHECK(GetSysValue(svMuteSound, nullptr) == 0);
    SetDword(kScrSaversKey, "Mute Sound", 1);
    // The stored 1 stays unseen because the read before it found the key without this value and
    // remembered 0. Only clearing the cache brings the registry back into play.
    CHECK(GetSysValue(svMuteSound, nullptr) == 0);
    ScrResetSysValueCache();
    CHECK(GetSysValue(svMuteSound, nullptr) == 1);

    SetDword(kScrDesktopKey, "ScreenSaveUsePassword", 1);
    CHECK(GetSysValue(svUsePassword, nullptr) == 1);

    // Of the wrong type: its first bytes are the number; too long: the default.
    SetString(kScrSaversKey, "Mouse Threshold", "7");
    // The character '7' is 55, and the bytes after it add nothing, so the number read is 55 and
    // not 7.
    CHECK(GetSysValue(svMouseThreshold, nullptr) == '7');
    SetString(kScrSaversKey, "Active Config", "12345");
    CHECK(GetSysValue(svActiveConfig, nullptr) == 0);

    CHECK(GetSysValue(static_cast<TScrSysValue>(9), nullptr) == -1);
    ScrResetSysValueCache();
}

TEST_CASE("GetSysValue asks the installed hook first")
{
    ScratchRegistry registry;
    ScrResetSysValueCache();
    SetDword(kScrSaversKey, "Mouse Threshold", 80);
    // The address is made up and only ever compared, never followed. Being static, it can be used
    // in the lambda without a capture, which a plain function pointer would not allow.
    static TComponent* const owner = reinterpret_cast<TComponent*>(0x1000);
    GetSysValueProc = [](TScrSysValue kind, TComponent* asked, int* value) {
        // Returning false declines the question, and GetSysValue goes on to the registry: owner
        // gets 3, while a null owner gets the stored 80.
        if (kind != svMouseThreshold || asked != owner)
            return false;
        *value = 3;
        return true;
    };
    CHECK(GetSysValue(svMouseThreshold, owner) == 3);
    CHECK(GetSysValue(svMouseThreshold, nullptr) == 80);
    GetSysValueProc = nullptr;
    CHECK(GetSysValue(svMouseThreshold, owner) == 80);
}

TEST_CASE("service libraries come from the program's and the system folder, never the current one")
{
    const std::wstring programFolder = ScrProgramFolder();
    const std::wstring fake = programFolder + L"\\kv_fake_service.dll";
    REQUIRE(GetFileAttributesW(fake.c_str()) != INVALID_FILE_ATTRIBUTES);
    // The fake library reports through this variable. It is removed first, so that any value found
    // later can only come from a notification made in this test.
    SetEnvironmentVariableW(L"KV_FAKE_SERVICE_CHANGED", nullptr);

    // With no library to be found, the question is answered with no and the notification passes
    // without effect.
    CHECK_FALSE(CheckForHots());
    NotifyHots();

    // Every outside name in the current directory: none of them may be used.
    const std::string cwd = ScratchPath("cwd");
    const std::wstring wcwd(cwd.begin(), cwd.end());
    REQUIRE(CreateDirectoryW(wcwd.c_str(), nullptr));
    for (const wchar_t* name : {L"Sage.DLL", L"Kestrum.dll", L"PASSWORD.CPL"})
        REQUIRE(CopyFileW(fake.c_str(), (wcwd + L"\\" + name).c_str(), FALSE));
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    REQUIRE(SetCurrentDirectoryW(wcwd.c_str()));
    CHECK_FALSE(CheckForHots());
    NotifyHots();
    CHECK(DefaultVerifyPasswordDialog(nullptr)); // the refusing fake was not loaded
    SetCurrentDirectoryW(saved);
    wchar_t count[16] = {};
    CHECK(GetEnvironmentVariableW(L"KV_FAKE_SERVICE_CHANGED", count, 16) == 0);

    // Beside the program it is found, asked and notified.
    const std::wstring beside = programFolder + L"\\Kestrum.dll";
    REQUIRE(CopyFileW(fake.c_str(), beside.c_str(), FALSE));
    // The earlier misses in this same process are not remembered: the library is found as soon as
    // its file lies beside the program.
    CHECK(CheckForHots());
    NotifyHots();
    CHECK(GetEnvironmentVariableW(L"KV_FAKE_SERVICE_CHANGED", count, 16) > 0);
    CHECK(std::wstring(count) == L"1");
    DeleteFileW(beside.c_str());

    for (const wchar_t* name : {L"Sage.DLL", L"Kestrum.dll", L"PASSWORD.CPL"})
        DeleteFileW((wcwd + L"\\" + name).c_str());
    RemoveDirectoryW(wcwd.c_str());
}

TEST_CASE("the default password dialogs without the system's providers")
{
    ScratchRegistry registry;
    ScrDebugResetState();
    const std::string log = ScratchPath("password.log");
    ScrDebugSettings(tlMsg, log, smSFull);
    CHECK(DefaultVerifyPasswordDialog(nullptr));
    DefaultChangePasswordDialog(nullptr);
    const std::string traced = ReadFileBytes(log);
    // Wine has no PASSWORD.CPL: the check counts as passed and says why.
    CHECK(traced == "DefaultVerifyPasswordDialog: unable to load pwd-provider library. Aborting\r\n");
    ScrDebugResetState();
    DeleteFileA(log.c_str());
}

TEST_CASE("the program behind a window")
{
    CHECK(ScrBareModuleName("C:\\Windows\\explorer.exe") == "EXPLORER");
    CHECK(ScrBareModuleName("kelvarin.scr") == "KELVARIN");
    // The dot in the folder name must not be taken for the start of an extension. Folder and
    // extension are dropped and the rest is put in upper case.
    CHECK(ScrBareModuleName("C:\\a.b\\noext") == "NOEXT");
    CHECK(ScrBareModuleName("") == "");

    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self = ScrBareModuleName(path);
    CHECK(ModuleNameBySnapshot(GetCurrentProcessId()) == self);
    CHECK(ModuleNameBySnapshot(0xFFFFFFF0) == "");
    CHECK(ModuleNameFromHWnd(nullptr) == "");

    HWND window
        = CreateWindowExW(0, L"STATIC", L"probe", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    REQUIRE(window);
    const std::string byWindow = ModuleNameFromHWnd(window);
    const std::string byPerf = ModuleNameByPerformanceData(GetCurrentProcessId());
    MESSAGE("performance-data method here gives '" << byPerf << "'");
    // On the NT family the window is looked up in the performance data.
    CHECK(byWindow == byPerf);
    DestroyWindow(window);
}

TEST_CASE("performance-counter names")
{
    // The list alternates number and name, each ended by a zero. The literals are split after a
    // zero that a digit follows, because "\01" in one literal would be read as a single octal
    // escape.
    const char list[] = "1\0"
                        "1847\0"
                        "2\0System\0"
                        "230\0Process\0"
                        "784\0ID Process\0";
    CHECK(FindPerfCounterIndex(list, sizeof list, "Process") == 230);
    CHECK(FindPerfCounterIndex(list, sizeof list, "ID Process") == 784);
    CHECK(FindPerfCounterIndex(list, sizeof list, "Thread") == -1);
    // The last name takes ten characters, its own zero and the literal's closing zero, 12 bytes in
    // all. What remains ends with the number 784 and no name after it.
    CHECK(FindPerfCounterIndex(list, sizeof list - 12, "ID Process") == -1); // cut inside the last name
    CHECK(FindPerfCounterIndex(nullptr, 0, "Process") == -1);
}

namespace {

// A performance-data block with one object and instances named and numbered as given.
std::vector<std::uint8_t> PerfBlock(const std::vector<std::pair<std::wstring, DWORD>>& processes)
{
    // The parts lie end to end: block header, object, two counter definitions, then for each
    // process its instance, name and counter values. A reader gets from one to the next by the
    // stored lengths, so these must match what is appended.
    std::vector<std::uint8_t> data;
    auto put = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        data.insert(data.end(), b, b + n);
    };
    PERF_DATA_BLOCK block = {};
    block.HeaderLength = sizeof block;
    block.NumObjectTypes = 1;
    put(&block, sizeof block);

    PERF_OBJECT_TYPE object = {};
    object.HeaderLength = sizeof object;
    object.NumCounters = 2;
    // Covers the object and both counter definitions, so that the first instance begins right
    // behind them.
    object.DefinitionLength = sizeof object + 2 * sizeof(PERF_COUNTER_DEFINITION);
    object.NumInstances = static_cast<LONG>(processes.size());
    put(&object, sizeof object);
    PERF_COUNTER_DEFINITION counter = {};
    counter.ByteLength = sizeof counter;
    counter.CounterNameTitleIndex = 6; // a counter before the one wanted
    counter.CounterOffset = 8;
    put(&counter, sizeof counter);
    counter.CounterNameTitleIndex = 784;
    counter.CounterOffset = 16;
    put(&counter, sizeof counter);

    for (const auto& [name, id] : processes) {
        // Rounds the name with its terminator up to a multiple of 8. For "explorer", 9 characters
        // make 18 bytes, which become 24.
        const std::size_t nameBytes = ((name.size() + 1) * 2 + 7) / 8 * 8;
        PERF_INSTANCE_DEFINITION instance = {};
        instance.ByteLength = static_cast<DWORD>(sizeof instance + nameBytes);
        instance.NameOffset = sizeof instance;
        instance.NameLength = static_cast<DWORD>((name.size() + 1) * 2);
        put(&instance, sizeof instance);
        // The buffer starts as zeros, and only the characters are copied in, so terminator and
        // padding are already there.
        std::vector<std::uint8_t> nameData(nameBytes, 0);
        std::memcpy(nameData.data(), name.c_str(), name.size() * 2);
        put(nameData.data(), nameData.size());
        // The fields are placed to suit the counter offsets above: the header and pad fill 8
        // bytes, so other is at 8 and id at 16.
        struct {
            PERF_COUNTER_BLOCK header;
            DWORD pad;
            DWORD other;
            DWORD pad2;
            DWORD id;
            DWORD pad3;
        } values = {};
        values.header.ByteLength = sizeof values;
        values.other = id; // a decoy with the same number in the wrong counter
        // Keeps the wanted number apart from the decoy: process 20 is found by 1020, and a search
        // for 20 must find nothing.
        values.id = id + 1000;
        put(&values, sizeof values);
    }
    return data;
}

} // namespace

TEST_CASE("the process name in a performance-data block")
{
    const auto data = PerfBlock({{L"explorer", 10}, {L"kelvarin", 20}, {L"other", 30}});
    CHECK(FindPerfProcessName(data.data(), data.size(), 784, 1020) == L"kelvarin");
    CHECK(FindPerfProcessName(data.data(), data.size(), 784, 1030) == L"other");
    CHECK(FindPerfProcessName(data.data(), data.size(), 784, 20) == L"");       // only the decoy matches
    CHECK(FindPerfProcessName(data.data(), data.size(), 785, 1020) == L"");     // no such counter
    // "other" is the last instance, so its counter values lie in the missing half.
    CHECK(FindPerfProcessName(data.data(), data.size() / 2, 784, 1030) == L""); // cut short
    CHECK(FindPerfProcessName(data.data(), 8, 784, 1010) == L"");
}

namespace {

struct AboutSeen {
    bool found = false;
    bool ownerDrawnIcon = false;
    int lines = 0;
    std::string ok;
    std::string firstLine;
    POINT centre = {};
    int ticks = 0;
};
// A timer callback receives no pointer of the caller's, so what it sees is handed to the test
// through this global.
AboutSeen gAboutSeen;

// Runs from the dialog's own message loop every 50 ms until the window titled "About Veltrix"
// exists, then records its controls and position and presses OK.
void CALLBACK InspectAbout(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowW(nullptr, L"About Veltrix");
    if (!dialog) {
        // Gives up on the 101st miss, after about five seconds. The quit message ends a loop that
        // is still waiting, and the test then fails on found instead of hanging.
        if (++gAboutSeen.ticks > 100) {
            KillTimer(nullptr, timer);
            PostQuitMessage(0);
        }
        return;
    }
    KillTimer(nullptr, timer);
    gAboutSeen.found = true;
    HWND icon = GetDlgItem(dialog, 3);
    // Button types are numbers within the low style bits, not separate flags, so the bits are
    // masked out and compared as a whole.
    gAboutSeen.ownerDrawnIcon = icon && (GetWindowLongW(icon, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
    for (int id = 10; id <= 18; ++id)
        gAboutSeen.lines += GetDlgItem(dialog, id) != nullptr;
    char text[128] = {};
    GetDlgItemTextA(dialog, IDOK, text, sizeof text);
    gAboutSeen.ok = text;
    GetDlgItemTextA(dialog, 10, text, sizeof text);
    gAboutSeen.firstLine = text;
    RECT r;
    GetWindowRect(dialog, &r);
    gAboutSeen.centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Posted and not sent, so this callback has returned before the dialog handles the click.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_CASE("the about dialog from its in-memory template")
{
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(ScrAboutIconImage()), kScrAboutIconBytes, TRUE,
        0x00030000, 32, 32, LR_DEFAULTCOLOR);
    REQUIRE(icon);
    ICONINFO info = {};
    REQUIRE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    CHECK(colour.bmWidth == 32);
    CHECK(colour.bmHeight == 32);
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete apart from the
    // icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);

    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 100, 120, 500, 300, nullptr,
        nullptr, nullptr, nullptr);
    REQUIRE(parent);
    gAboutSeen = {};
    // The timer has to be set first, because DefaultAboutDialog does not return until the dialog
    // has been closed.
    SetTimer(nullptr, 0, 50, InspectAbout);
    DefaultAboutDialog(parent);
    DestroyWindow(parent);

    REQUIRE(gAboutSeen.found);
    CHECK(gAboutSeen.ownerDrawnIcon);
    CHECK(gAboutSeen.lines == 9);
    CHECK(gAboutSeen.ok == "OK");
    // The test program's name and version resources (about_test.rc, CMakeLists.txt).
    CHECK(gAboutSeen.firstLine == "Sample Saver 2.5.7");
    // The parent's middle is 100 + 500 / 2 = 350 across and 120 + 300 / 2 = 270 down. One pixel is
    // allowed for halving an odd size.
    CHECK(std::abs(gAboutSeen.centre.x - 350) <= 1);
    CHECK(std::abs(gAboutSeen.centre.y - 270) <= 1);
}

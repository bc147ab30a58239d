// The default preview window in a host, and the preview utility found or started from
// safe places only.
#include <doctest.h>

#include "framework/Application.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrLibraries.h"
#include "saverlib/core/ScrPreview.h"
#include "tests/saverlib/TestFiles.h"

namespace {

// A 152 x 112 client area inside a frame.
struct Host {
    // The client edge takes two pixels on each side, so 156 - 4 = 152 and 116 - 4 = 112.
    HWND Handle = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 50, 60, 156,
        116, nullptr, nullptr, nullptr, nullptr);
    ~Host()
    {
        // Each test destroys the host itself to see what the preview does, so the destructor acts
        // only when a failed check left the window standing.
        if (IsWindow(Handle))
            DestroyWindow(Handle);
    }
};

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has already taken the quit message off the queue. Dropping it here keeps it
        // from ending a message loop that a later test runs.
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Widens each char by itself, so the text has to be plain ASCII.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

struct UtilityCopy {
    std::wstring Path;
    explicit UtilityCopy(const std::wstring& folder) : Path(folder + L"\\Glimmet.exe")
    {
        const std::wstring built = ScrProgramFolder() + L"\\utility\\Glimmet.exe";
        CopyFileW(built.c_str(), Path.c_str(), FALSE);
    }
    // A running program's file cannot be deleted, so the deletion is tried up to 50 times, 100 ms
    // apart, for about five seconds in all.
    ~UtilityCopy()
    {
        // The started copy may take a moment to end after its window is closed.
        for (int i = 0; i < 50 && !DeleteFileW(Path.c_str()); ++i)
            Sleep(100);
    }
};

void CloseUtility()
{
    if (HWND utility = FindWindowW(L"Glimmet", nullptr)) {
        // The process id is read before the close is posted, because afterwards the window may
        // already be gone. If the process has ended by the time it is opened, there is nothing
        // left to wait for.
        DWORD process = 0;
        GetWindowThreadProcessId(utility, &process);
        PostMessageW(utility, WM_CLOSE, 0, 0);
        if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, process)) {
            WaitForSingleObject(h, 5000);
            CloseHandle(h);
        }
    }
}

} // namespace

TEST_CASE("the default preview fills the host and, for the configuration dialog, does not end the run")
{
    Host host;
    HWND preview = DefaultPreviewWindow(host.Handle, false);
    REQUIRE(preview);
    CHECK(GetParent(preview) == host.Handle);
    wchar_t className[64] = {};
    GetClassNameW(preview, className, 64);
    CHECK(std::wstring(className) == L"ScrDefaultPreviewWindowClass");
    RECT r, client;
    GetWindowRect(preview, &r);
    GetClientRect(host.Handle, &client);
    REQUIRE(client.right == 152);
    CHECK(r.right - r.left == 152);
    CHECK(r.bottom - r.top == 112);
    CHECK(IsWindowVisible(preview));
    UpdateWindow(preview);
    DestroyWindow(host.Handle);
    Pump();
    CHECK_FALSE(IsWindow(preview));
    CHECK_FALSE(Application->Terminated());
}

TEST_CASE(
    "the preview utility is found beside the program and started once, never from the current directory")
{
    // A utility still running from earlier would be found by its window, and the checks for "not
    // started" would mean nothing.
    CloseUtility();
    std::vector<std::string> reports;
    auto report = [&](const std::string& text) { reports.push_back(text); };

    // Only in the current directory: not found, not started.
    const std::string cwd = ScratchPath("cwd");
    REQUIRE(CreateDirectoryW(Wide(cwd).c_str(), nullptr));
    {
        UtilityCopy copy(Wide(cwd));
        REQUIRE(GetFileAttributesW(copy.Path.c_str()) != INVALID_FILE_ATTRIBUTES);
        wchar_t saved[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, saved);
        // The current directory belongs to the whole process. It is put back before the folder is
        // removed, since Windows does not remove a directory that is in use as the current one.
        SetCurrentDirectoryW(Wide(cwd).c_str());
        CHECK(FindPreviewUtilityProgram().empty());
        CHECK(CheckForGlimmet(report) == nullptr);
        SetCurrentDirectoryW(saved);
        CHECK(reports == std::vector<std::string>{"Error creating Glimmet process"});
        CHECK(FindWindowW(L"Glimmet", nullptr) == nullptr);
    }
    RemoveDirectoryW(Wide(cwd).c_str());

    // Beside the program: started, and its child window is the host.
    reports.clear();
    {
        UtilityCopy copy(ScrProgramFolder());
        CHECK(FindPreviewUtilityProgram() == copy.Path);
        HWND child = CheckForGlimmet(report);
        CHECK(reports.empty());
        REQUIRE(child != nullptr);
        HWND utility = FindWindowW(L"Glimmet", nullptr);
        REQUIRE(utility != nullptr);
        CHECK(GetParent(child) == utility);
        // Running already: the same window is used again.
        CHECK(CheckForGlimmet(report) == child);
        CHECK(reports.empty());
        // This has to come before the end of the scope, where the copy's destructor deletes the
        // file the utility was started from.
        CloseUtility();
    }
}

TEST_CASE("the command-line preview ends the run when its host goes")
{
    Host host;
    HWND preview = DefaultPreviewWindow(host.Handle, true);
    REQUIRE(preview);
    CHECK_FALSE(Application->Terminated());
    DestroyWindow(host.Handle);
    // No messages are pumped first: the run must already be marked as ended when DestroyWindow
    // returns.
    CHECK(Application->Terminated());
}

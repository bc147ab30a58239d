#include "saverlib/core/ScrPreview.h"

#include <vector>

#include "framework/Application.h"
#include "saverlib/core/ScrCommandLine.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrLibraries.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/core/ScrText.h"

namespace {

constexpr const wchar_t* kPreviewClass = L"ScrDefaultPreviewWindowClass";
constexpr const wchar_t* kUtilityClass = L"Glimmet";
constexpr const wchar_t* kUtilityFile = L"Glimmet.exe";

LRESULT CALLBACK DefaultPreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_DESTROY:
            if (GetWindowLongPtrW(window, GWLP_USERDATA) != 0)
                Application->Terminate();
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            HICON icon = Application->Icon();
            const int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
            DrawIcon(dc, (client.right - width) / 2, (client.bottom - height) / 2, icon);
            EndPaint(window, &paint);
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool IsAbsoluteFolder(const std::wstring& folder)
{
    return folder.size() >= 3
        && ((folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
            || (folder[0] == L'\\' && folder[1] == L'\\'));
}

} // namespace

HWND DefaultPreviewWindow(HWND Host, bool Main)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    if (!GetClassInfoExW(instance, kPreviewClass, &info)) {
        info = {};
        info.cbSize = sizeof info;
        info.lpfnWndProc = DefaultPreviewProc;
        info.hInstance = instance;
        info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
        info.lpszClassName = kPreviewClass;
        if (!RegisterClassExW(&info)) {
            ScrDebugErr("Failed to register class for default window");
            Application->Terminate();
            return nullptr;
        }
    }
    RECT r = {};
    GetWindowRect(Host, &r);
    HWND window = CreateWindowExW(0, kPreviewClass, L"Preview", WS_CHILD | WS_VISIBLE, 0, 0, r.right - r.left,
        r.bottom - r.top, Host, nullptr, instance,
        reinterpret_cast<void*>(static_cast<LONG_PTR>(Main ? 1 : 0)));
    if (window)
        ShowWindow(window, SW_SHOW);
    return window;
}

std::wstring FindPreviewUtilityProgram()
{
    std::vector<std::wstring> folders = {ScrProgramFolder(), ScrSystemFolder()};
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders.emplace_back(windows, length);
    // PATH, without its relative entries: they would mean the current directory.
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size > 0) {
        std::wstring path(size, L'\0');
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = path.find(L';', start);
            std::wstring folder
                = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
                folder = folder.substr(1, folder.size() - 2);
            if (IsAbsoluteFolder(folder))
                folders.push_back(folder);
            if (end == std::wstring::npos)
                break;
            start = end + 1;
        }
    }
    for (std::wstring folder : folders) {
        if (folder.empty())
            continue;
        if (folder.back() != L'\\' && folder.back() != L'/')
            folder += L'\\';
        const std::wstring candidate = folder + kUtilityFile;
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return candidate;
    }
    return {};
}

HWND CheckForGlimmet(const std::function<void(const std::string&)>& Report)
{
    HWND utility = FindWindowW(kUtilityClass, nullptr);
    if (!utility) {
        const std::wstring program = FindPreviewUtilityProgram();
        std::wstring commandLine = L"Glimmet";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (program.empty()
            || !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process)) {
            Report("Error creating Glimmet process");
            return nullptr;
        }
        const DWORD idle = WaitForInputIdle(process.hProcess, 2000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (idle == WAIT_TIMEOUT) {
            Report("Glimmet never becomes idle");
            return nullptr;
        }
        if (idle != 0) {
            Report("Miscellaneous error after Glimmet execution");
            return nullptr;
        }
        utility = FindWindowW(kUtilityClass, nullptr);
    }
    if (!utility) {
        Report("Unable to find Glimmet window");
        return nullptr;
    }
    SetForegroundWindow(utility);
    HWND child = GetWindow(utility, GW_CHILD);
    if (!child)
        Report("Could not find Glimmet child");
    return child;
}

HWND CheckForGlimmet()
{
    return CheckForGlimmet(
        [](const std::string& text) { Application->MessageBox(ScrFromAnsi(text), L"Error", MB_OK); });
}

TScrCommandLineEnv SystemCommandLineEnv()
{
    TScrCommandLineEnv env;
    env.IsWindow = [](HWND window) { return ::IsWindow(window) != FALSE; };
    env.ForegroundWindow = [] { return GetForegroundWindow(); };
    env.ModuleName = [](HWND window) { return ModuleNameFromHWnd(window); };
    env.FindPreviewUtility = [] { return CheckForGlimmet(); };
    env.PreviewUtilityNotFound
        = [] { Application->MessageBox(L"Could not find Glimmet for preview", L"Error", MB_OK); };
    return env;
}

void ParseCommandLine(TScrMode* mode, HWND* window)
{
    const TScrCommandLine parsed = ParseScrCommandLine(GetCommandLineA(), SystemCommandLineEnv());
    *mode = parsed.Mode;
    *window = parsed.Window;
}

#include "saverlib/core/ScrPreview.h"

#include <vector>

#include "framework/Application.h"
#include "framework/Dpi.h"
#include "framework/Handles.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrLibraries.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/core/ScrText.h"

namespace {

constexpr const wchar_t* kPreviewClass = L"ScrDefaultPreviewWindowClass";
constexpr const wchar_t* kUtilityClass = L"Glimmet";
constexpr const wchar_t* kUtilityFile = L"Glimmet.exe";

// The program's icon in place of a live preview; deleted with its window, which
// the host destroys. The main preview's end ends the run.
class TDefaultPreview : public TMessageWindow {
public:
    TDefaultPreview(const TMessageWindowParams& Params, bool Main)
        : TMessageWindow(TWndMethod(this, &TDefaultPreview::WndProc), Params), FMain(Main)
    {
    }

private:
    void WndProc(TMessage& Message)
    {
        switch (Message.Msg) {
            case WM_DESTROY:
                if (FMain)
                    Application->Terminate();
                break;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(Handle(), &paint);
                RECT client;
                GetClientRect(Handle(), &client);
                const int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
                // A client rectangle starts at 0,0, so right and bottom are its width and height.
                // With a client 152 wide and an icon 32 wide, x is (152 - 32) / 2 = 60.
                DrawIcon(dc, (client.right - width) / 2, (client.bottom - height) / 2, Application->Icon());
                EndPaint(Handle(), &paint);
                break;
            }
            default:
                break;
        }
        // The handled messages come here too; EndPaint has already validated the painted area, so
        // the default WM_PAINT handling has nothing left to draw.
        Message.Result = DefWindowProcW(Handle(), Message.Msg, Message.WParam, Message.LParam);
    }

    bool FMain;
};

// Accepts a drive with a root, such as "C:\Bin", or a path that starts with two backslashes.
// "C:Bin", "\Bin" and "." are refused, since they depend on the current drive or directory. The
// length test comes first because it makes the three indexed characters valid.
bool IsAbsoluteFolder(const std::wstring& folder)
{
    return folder.size() >= 3
        && ((folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
            || (folder[0] == L'\\' && folder[1] == L'\\'));
}

} // namespace

// A class that cannot be registered ends the run, while a window that cannot be created only gives
// null.
HWND DefaultPreviewWindow(HWND Host, bool Main)
{
    TMessageWindowParams params;
    params.ClassName = kPreviewClass;
    // Windows takes a system colour as a class brush when it is given as the colour's index plus
    // one.
    params.Background = reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
    try {
        TMessageWindow::RegisterClassOf(params);
    } catch (const Exception&) {
        ScrDebugErr("Failed to register class for default window");
        Application->Terminate();
        return nullptr;
    }
    // Over the host's client area, in the host's DPI awareness (as the preview form).
    const TDpiAwarenessScope awareness(Host);
    RECT r = {};
    GetClientRect(Host, &r);
    params.Caption = L"Preview";
    params.Style = WS_CHILD | WS_VISIBLE;
    params.ExStyle = 0;
    params.Width = r.right - r.left;
    params.Height = r.bottom - r.top;
    params.Parent = Host;
    params.FreeWithWindow = true;
    try {
        // The object is not kept here: FreeWithWindow ties its life to the window, so callers hold
        // only the handle and must not delete anything.
        HWND window = (new TDefaultPreview(params, Main))->Handle();
        ShowWindow(window, SW_SHOW);
        return window;
    } catch (const Exception&) {
        return nullptr;
    }
}

// The first match wins, in this order: the program's folder, the system folder, the Windows
// folder, then the PATH entries from left to right.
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
        // The size asked for first includes the terminating zero, while the second call returns
        // the length without it; the resize drops that zero.
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
        std::size_t start = 0;
        // For "C:\A;D:\B" the first pass takes characters 0 to 3 and moves start to 5; the second
        // finds no semicolon, takes the rest and leaves. A trailing semicolon gives an empty
        // entry, which IsAbsoluteFolder refuses.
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
        // The program and system folders are empty when they could not be determined; adding a
        // backslash would turn them into the root of the current drive.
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

// Returns the first child window of the Glimmet window, or null after a report. Report must be
// callable, since it is invoked without a test.
HWND CheckForGlimmet(const std::function<void(const std::string&)>& Report)
{
    HWND utility = FindWindowW(kUtilityClass, nullptr);
    if (!utility) {
        const std::wstring program = FindPreviewUtilityProgram();
        // CreateProcessW may write into the command line, so it gets a modifiable string and not a
        // literal.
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
        // Both handles are owned here and closed on each way out of the block; closing them does
        // not end the process.
        const TKernelHandle thread(process.hThread), child(process.hProcess);
        // Waits up to two seconds for the new process to be ready for input, because its window
        // may not exist before that. Zero means ready; a result other than that or a timeout is
        // reported as an error.
        const DWORD idle = WaitForInputIdle(child.Get(), 2000);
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

// The same search with each failure shown in a message box, which holds up the return until the
// user answers it.
HWND CheckForGlimmet()
{
    return CheckForGlimmet(
        [](const std::string& text) { Application->MessageBox(ScrFromAnsi(text), L"Error", MB_OK); });
}

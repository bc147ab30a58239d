// Sends a message to the running saver's window from another program, as other
// programs might: "close" posts WM_CLOSE, "screensave" sends SC_SCREENSAVE.
// "displayoff" and "displayon" send the power-setting notification the system sends
// when the console display turns off or on (its setting block written into the
// saver's own memory, where the system puts it), "lock" and "unlock" the session
// notifications; Wine makes none of these events itself.
// Exit code 0 when the window was found, 1 when not, 2 for a bad argument.
#include <windows.h>

#include <wtsapi32.h>

#include <cwchar>

namespace {

// Sends PBT_POWERSETTINGCHANGE for the console display's state (0 off, 1 on).
bool SendDisplayState(HWND Saver, DWORD State)
{
    constexpr GUID kConsoleDisplayState
        = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    DWORD pid = 0;
    GetWindowThreadProcessId(Saver, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return false;
    struct {
        GUID PowerSetting;
        DWORD DataLength;
        DWORD Data;
    } setting = {kConsoleDisplayState, sizeof(DWORD), State};
    void* remote = VirtualAllocEx(process, nullptr, sizeof setting, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool sent = false;
    if (remote && WriteProcessMemory(process, remote, &setting, sizeof setting, nullptr)) {
        DWORD_PTR result = 0;
        sent = SendMessageTimeoutW(Saver, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                   reinterpret_cast<LPARAM>(remote), SMTO_BLOCK, 5000, &result)
            != 0;
    }
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return sent;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    HWND saver = FindWindowW(nullptr, L"SaverForm");
    if (!saver)
        return 1;
    if (std::wcscmp(argv[1], L"close") == 0)
        PostMessageW(saver, WM_CLOSE, 0, 0);
    else if (std::wcscmp(argv[1], L"screensave") == 0)
        SendMessageW(saver, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    else if (std::wcscmp(argv[1], L"displayoff") == 0 || std::wcscmp(argv[1], L"displayon") == 0)
        return SendDisplayState(saver, std::wcscmp(argv[1], L"displayon") == 0) ? 0 : 1;
    else if (std::wcscmp(argv[1], L"lock") == 0)
        SendMessageW(saver, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    else if (std::wcscmp(argv[1], L"unlock") == 0)
        SendMessageW(saver, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    else
        return 2;
    return 0;
}

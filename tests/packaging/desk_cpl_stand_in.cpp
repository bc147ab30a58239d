// A stand-in for the display control panel's screen saver page (desk.cpl), which Wine
// does not have: the installer test puts it into its prefix's system folder, and it
// writes the command line it was started with to C:\desk-cpl.txt, so the test sees
// whether, and with which saver, the installer opened the screen saver settings.
#include <windows.h>

extern "C" __declspec(dllexport) void CALLBACK InstallScreenSaverW(HWND, HINSTANCE, LPWSTR line, int)
{
    char text[1024];
    const int length = WideCharToMultiByte(CP_UTF8, 0, line, -1, text, sizeof text - 2, nullptr, nullptr);
    if (length <= 0)
        return;
    text[length - 1] = '\n';
    HANDLE file = CreateFileW(L"C:\\desk-cpl.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

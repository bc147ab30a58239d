// Sends a message to the running saver's window from another program, as other
// programs might: "close" posts WM_CLOSE, "screensave" sends SC_SCREENSAVE.
// Exit code 0 when the window was found, 1 when not, 2 for a bad argument.
#include <windows.h>

#include <cwchar>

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
    else
        return 2;
    return 0;
}

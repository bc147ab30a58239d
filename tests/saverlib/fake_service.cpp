// A stand-in for the outside service libraries (hot-corner services, password provider):
// it answers that it runs, refuses every password and counts change notices in an
// environment variable of the process, which outlives the library's unloading.
#include <cwchar>
#include <windows.h>

extern "C" __declspec(dllexport) BOOL System_Agent_Detect()
{
    return TRUE;
}

extern "C" __declspec(dllexport) void Screen_Saver_Changed()
{
    wchar_t count[16] = L"0";
    GetEnvironmentVariableW(L"KV_FAKE_SERVICE_CHANGED", count, 16);
    std::swprintf(count, 16, L"%d", _wtoi(count) + 1);
    SetEnvironmentVariableW(L"KV_FAKE_SERVICE_CHANGED", count);
}

extern "C" __declspec(dllexport) BOOL VerifyScreenSavePwd(HWND)
{
    return FALSE;
}

// A stand-in for the outside service libraries (hot-corner services, password provider):
// it answers that it runs, counts change notices, and answers password checks from a
// script; both live in environment variables of the process, which outlive the
// library's unloading.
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

// Each check takes the next character of KV_FAKE_PASSWORD_ANSWERS: '1' accepts the
// password, anything else (or no script left) refuses it.
extern "C" __declspec(dllexport) BOOL VerifyScreenSavePwd(HWND)
{
    wchar_t answers[64] = L"";
    GetEnvironmentVariableW(L"KV_FAKE_PASSWORD_ANSWERS", answers, 64);
    const BOOL accepted = answers[0] == L'1';
    SetEnvironmentVariableW(L"KV_FAKE_PASSWORD_ANSWERS", answers[0] ? answers + 1 : nullptr);
    return accepted;
}

// Cost of loading the main data module's seven values from the registry, cold: each
// sample is a fresh process that builds the seven values as the module's form
// resource does and loads them all through the load hook once. A warm reload in the
// same process is timed beside it.
//   tools/wine-run build/windows/bench/values/bench_values.exe [processes]

#include "bench/BenchClock.h"
#include "saverlib/core/ScrHooks.h"
#include "saverlib/values/ScrRegistry.h"
#include "saverlib/values/ScrSysValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The module's values in its order, with its settings.
void BuildModule(TComponent& module)
{
    (new TScrVSysCorners(&module))->SetName(L"Corners");
    (new TScrVSysPasswordDelay(&module))->SetName(L"PasswordDelay");
    (new TScrVSysMute(&module))->SetName(L"Mute");
    (new TScrVSysDisableActiveConfig(&module))->SetName(L"DisableActiveConfig");
    (new TScrVSysMouseThreshold(&module))->SetName(L"MouseThreshold");
    (new TScrVBoolean(&module))->SetName(L"EnableListening");
    auto* stickDir = new TScrVString(&module);
    stickDir->SetName(L"StickDir");
    stickDir->SetDef(L"<init>");
}

// One cold sample: prints the seconds of the first load and of a second one.
int MeasureOnce()
{
    TComponent module(nullptr);
    BuildModule(module);
    const double t0 = Now();
    LoadValuesFromRegistry(&module);
    const double t1 = Now();
    LoadValuesFromRegistry(&module);
    const double t2 = Now();
    std::printf("%.9f %.9f\n", t1 - t0, t2 - t1);
    return 0;
}

// Runs this program with --once and reads its two numbers.
bool Sample(double& cold, double& warm)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --once";
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL started
        = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    std::string text;
    if (started) {
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            text.append(buffer, got);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(readEnd);
    return started && std::sscanf(text.c_str(), "%lf %lf", &cold, &warm) == 2;
}

void Report(const char* what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double x : t)
        sum += x;
    std::printf("%-34s median %8.1f us  min %8.1f us  max %8.1f us  mean %8.1f us\n", what,
        t[t.size() / 2] * 1e6, t.front() * 1e6, t.back() * 1e6, sum / static_cast<double>(t.size()) * 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--once")
        return MeasureOnce();
    const int processes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    // The program's own entries as a user who chose them has them.
    WriteRegString(L"Software\\Veltrix\\bench_values\\StickDir", L"C:\\Figures");
    WriteRegDword(L"Software\\Veltrix\\bench_values\\EnableListening", 1);
    std::vector<double> cold, warm;
    for (int i = 0; i < processes; ++i) {
        double c = 0, w = 0;
        if (!Sample(c, w)) {
            std::fprintf(stderr, "sample %d failed\n", i);
            return 1;
        }
        cold.push_back(c);
        warm.push_back(w);
    }
    std::printf("loading the main data module's seven values, %d fresh processes:\n", processes);
    Report("  first load in a process (cold)", cold);
    Report("  second load in the same process", warm);
    return 0;
}

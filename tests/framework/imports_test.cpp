// Late imports: the saver's own import table names no library that its start does not
// need, and the system-folder loader behind the late ones never loads from elsewhere.
#include <doctest.h>

#include <windows.h>

#include <commctrl.h>
#include <delayimp.h>
#include <mmsystem.h>
#include <shlwapi.h>

#include "framework/LateImports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// In tests/framework/absent.def: a library that exists nowhere, imported late.
extern "C" __declspec(dllimport) int KvAbsentFunction();

namespace {

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::wstring Parent(const std::wstring& Folder)
{
    return Folder.substr(0, Folder.find_last_of(L"\\/"));
}

std::string ToNarrow(const std::wstring& S)
{
    return std::string(S.begin(), S.end()); // paths of the test machine: ASCII
}

std::string Lower(std::string S)
{
    std::transform(
        S.begin(), S.end(), S.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return S;
}

// The library names in a module file's import table, lower case.
std::set<std::string> ReadImportNames(const std::wstring& Path)
{
    std::vector<char> bytes;
    if (FILE* file = _wfopen(Path.c_str(), L"rb")) {
        char block[65536];
        for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + n);
        fclose(file);
    }
    REQUIRE(bytes.size() > sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    REQUIRE(dos->e_magic == IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    REQUIRE(nt->Signature == IMAGE_NT_SIGNATURE);
    REQUIRE(nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const auto at = [&](DWORD rva) -> const char* {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress
                && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData)) {
                const DWORD offset = rva - s.VirtualAddress + s.PointerToRawData;
                REQUIRE(offset < bytes.size());
                return bytes.data() + offset;
            }
        }
        FAIL("an address outside every section");
        return nullptr;
    };
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    REQUIRE(imports.VirtualAddress != 0);
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(imports.VirtualAddress)); d->Name; ++d)
        names.insert(Lower(at(d->Name)));
    return names;
}

// The version a loaded copy of the common controls reports: major * 100 + minor.
int ReportedVersion(HMODULE Module)
{
    using TDllGetVersion = HRESULT(CALLBACK*)(DLLVERSIONINFO*);
    const auto get
        = reinterpret_cast<TDllGetVersion>(reinterpret_cast<void*>(GetProcAddress(Module, "DllGetVersion")));
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof info;
    if (!get || FAILED(get(&info)))
        return 0;
    return static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
}

// The major version of the side-by-side assembly a loaded copy comes from (its folder
// is named "<arch>_microsoft.windows.common-controls_<key>_6.0.<build>_..."); 0 for the
// copy in the system folder, which is version 5.
int AssemblyVersion(HMODULE Module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(Module, path, MAX_PATH);
    const std::string lower = Lower(ToNarrow(path));
    const std::string assembly = "microsoft.windows.common-controls_6595b64144ccf1df_";
    const size_t at = lower.find(assembly);
    return at == std::string::npos ? 0 : std::atoi(lower.c_str() + at + assembly.size());
}

// Wine's copy of version 6 answers DllGetVersion with 5.81 all the same.
bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What a handler of the helper's exceptions saw; it continues with a stand-in function,
// the documented way to recover.
struct TDelayFailure {
    std::vector<DWORD> Codes;
    std::string Library;
    DWORD LastError = 0;
} gDelayFailure;

int StandIn()
{
    return 42;
}

LONG CALLBACK OnDelayFailure(EXCEPTION_POINTERS* Pointers)
{
    const DWORD code = Pointers->ExceptionRecord->ExceptionCode;
    if (code != VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND)
        && code != VcppException(ERROR_SEVERITY_ERROR, ERROR_PROC_NOT_FOUND))
        return EXCEPTION_CONTINUE_SEARCH;
    gDelayFailure.Codes.push_back(code);
    if (Pointers->ExceptionRecord->NumberParameters >= 1) {
        auto* info = reinterpret_cast<PDelayLoadInfo>(Pointers->ExceptionRecord->ExceptionInformation[0]);
        if (code == VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND)) {
            gDelayFailure.Library = info->szDll ? info->szDll : "";
            gDelayFailure.LastError = info->dwLastError;
        }
        info->pfnCur = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&StandIn));
    }
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

TEST_CASE("a late library that cannot be loaded raises the module-not-found exception naming it")
{
    PVOID handler = AddVectoredExceptionHandler(1, OnDelayFailure);
    REQUIRE(handler);
    const int result = KvAbsentFunction();
    RemoveVectoredExceptionHandler(handler);
    REQUIRE(!gDelayFailure.Codes.empty());
    CHECK(gDelayFailure.Codes.front() == VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND));
    CHECK(gDelayFailure.Library == "kv-absent.dll");
    CHECK(gDelayFailure.LastError == ERROR_MOD_NOT_FOUND);
    // Continued, the helper asks again for the function and takes the handler's.
    CHECK(result == 42);
}

TEST_CASE("the common controls in use are version 6 or later, on systems with and without the search flags")
{
    const auto version6 = [](HMODULE module) {
        CHECK(AssemblyVersion(module) >= 6);
        if (!UnderWine())
            CHECK(ReportedVersion(module) >= 600);
    };
    // Each load from nothing loaded: a full path in the system folder maps version 5.
    REQUIRE(GetModuleHandleW(L"comctl32.dll") == nullptr);
    for (const bool searchFlags : {true, false}) {
        CAPTURE(searchFlags);
        HMODULE loaded = LoadSystemLibrary("comctl32.dll", searchFlags);
        REQUIRE(loaded != nullptr);
        version6(loaded);
        FreeLibrary(loaded);
    }
    // The late import itself, as the settings dialog makes it.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_STANDARD_CLASSES};
    REQUIRE(InitCommonControlsEx(&init));
    HMODULE used = nullptr;
    REQUIRE(GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&InitCommonControlsEx)), &used));
    version6(used);
}

TEST_CASE("the saver imports at its start only what its start needs")
{
    // build/windows/tests/framework/this.exe -> build/windows/Kelvarin.scr. Each library
    // here is loaded and initialised before the first frame: one that the start does
    // not need belongs in cmake/late/ instead.
    const std::set<std::string> names = ReadImportNames(Parent(Parent(ProgramFolder())) + L"\\Kelvarin.scr");
    CHECK(names
        == std::set<std::string>{"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"});
}

TEST_CASE("a late library loads on its first call, from the system folder")
{
    // The helper library brings an empty hook of its own, which would load by bare name:
    // ours must be the one linked in.
    CHECK(reinterpret_cast<void*>(__pfnDliNotifyHook2) != nullptr);
    // This program calls into the sound library through the same late import table.
    REQUIRE(GetModuleHandleW(L"winmm.dll") == nullptr);
    waveInGetNumDevs();
    HMODULE winmm = GetModuleHandleW(L"winmm.dll");
    REQUIRE(winmm != nullptr);
    wchar_t path[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetModuleFileNameW(winmm, path, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    CHECK(Lower(ToNarrow(path)) == Lower(ToNarrow(system)) + "\\winmm.dll");
}

TEST_CASE("system libraries load from the system folder only")
{
    wchar_t system[MAX_PATH] = {};
    REQUIRE(GetSystemDirectoryW(system, MAX_PATH) > 0);
    const auto folderOf = [](HMODULE m) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(m, path, MAX_PATH);
        const std::wstring p(path);
        return Lower(std::string(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(p.find_last_of(L'\\'))));
    };
    const std::wstring sys(system);
    const std::string systemFolder = Lower(std::string(sys.begin(), sys.end()));

    SUBCASE("a library of the system")
    {
        for (const bool searchFlags : {true, false}) {
            CAPTURE(searchFlags);
            HMODULE winmm = LoadSystemLibrary("winmm.dll", searchFlags);
            REQUIRE(winmm != nullptr);
            CHECK(folderOf(winmm) == systemFolder);
            CHECK(reinterpret_cast<void*>(GetProcAddress(winmm, "waveInOpen")) != nullptr);
            FreeLibrary(winmm);
        }
    }
    SUBCASE("names with a path, empty names and unknown names load nothing")
    {
        const std::string inSystem = systemFolder + "\\winmm.dll";
        for (const char* name :
            {inSystem.c_str(), ".\\winmm.dll", "sub/winmm.dll", "", "kv-no-such-library.dll"}) {
            CAPTURE(name);
            CHECK(LoadSystemLibrary(name) == nullptr);
            CHECK(LoadSystemLibrary(name, false) == nullptr); // without the search flags
        }
        CHECK(LoadSystemLibrary(nullptr) == nullptr);
    }
    SUBCASE("a library that lies only in the current folder is not loaded")
    {
        wchar_t temp[MAX_PATH] = {};
        REQUIRE(GetTempPathW(MAX_PATH, temp) > 0);
        const std::wstring folder = std::wstring(temp) + L"kv-late-imports";
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring planted = folder + L"\\kvplanted.dll";
        // Any loadable library will do: a system one copied under a new name.
        REQUIRE(CopyFileW((sys + L"\\winmm.dll").c_str(), planted.c_str(), FALSE));
        wchar_t previous[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        REQUIRE(SetCurrentDirectoryW(folder.c_str()));
        // The fixture holds: a plain search by name finds the planted copy.
        HMODULE plain = LoadLibraryW(L"kvplanted.dll");
        CHECK(plain != nullptr);
        if (plain)
            FreeLibrary(plain);
        CHECK(LoadSystemLibrary("kvplanted.dll") == nullptr);
        CHECK(LoadSystemLibrary("kvplanted.dll", false) == nullptr);
        SetCurrentDirectoryW(previous);
        DeleteFileW(planted.c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

TEST_CASE("a library loaded from a folder by its full path takes its own imports from that folder")
{
    // latedeps beside the test: kv_late_dep_a.dll imports kv_late_dep_b.dll, which lies
    // only there (neither beside the program nor in the current folder).
    wchar_t exe[MAX_PATH] = {};
    REQUIRE(GetModuleFileNameW(nullptr, exe, MAX_PATH) > 0);
    std::wstring folder(exe);
    folder = folder.substr(0, folder.find_last_of(L'\\')) + L"\\latedeps";
    REQUIRE(GetFileAttributesW((folder + L"\\kv_late_dep_b.dll").c_str()) != INVALID_FILE_ATTRIBUTES);
    HMODULE a = LoadLibraryInFolder(folder, L"kv_late_dep_a.dll");
    REQUIRE(a != nullptr);
    using TAsk = int (*)();
    const auto ask = reinterpret_cast<TAsk>(reinterpret_cast<void*>(GetProcAddress(a, "KvLateDepAsk")));
    REQUIRE(reinterpret_cast<void*>(ask) != nullptr);
    CHECK(ask() == 42);
    FreeLibrary(a);
}

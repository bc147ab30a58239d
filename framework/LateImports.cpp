// Libraries the program needs only after its first frame (sound), or only in the
// settings dialog (common controls, the folder browser, COM), are imported late: the
// linker's delay-load helper loads each one on the first call of one of its functions,
// so that starting the saver neither maps nor initialises them (cmake/LateImports.cmake).
//
// Left alone, the helper would load them by bare name, which searches the program's
// folder and the current folder first. This hook loads them from the system folder
// only (framework/LateImportsPlan.h says how on each system); the program's manifest
// still applies, so the common controls come in the version it names. A library that
// cannot be loaded raises the helper's own module-not-found exception.
#include <windows.h>

#include <delayimp.h>

#include "framework/LateImports.h"
#include "framework/LateImportsPlan.h"

#include <cstring>
#include <string>

namespace {

FARPROC WINAPI LoadLateImport(unsigned Notify, PDelayLoadInfo Info)
{
    if (Notify != dliNotePreLoadLibrary || !Info || !Info->szDll)
        return nullptr;
    if (HMODULE library = LoadSystemLibrary(Info->szDll))
        return reinterpret_cast<FARPROC>(library);
    // Returning nothing would make the helper search by bare name. Instead the failure
    // is raised as the helper itself raises it, so that a report names the library and
    // the loader's error rather than a function that seems missing.
    Info->dwLastError = GetLastError();
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(Info);
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, &argument);
    // A handler that continued: the program's own module has none of the library's
    // functions, so the helper raises again for the function, whose handler may give one.
    return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
}

bool LoaderHasSearchFlags()
{
    static const bool has = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr;
    return has;
}

} // namespace

HMODULE LoadSystemLibrary(const char* Name)
{
    return LoadSystemLibrary(Name, LoaderHasSearchFlags());
}

HMODULE LoadSystemLibrary(const char* Name, bool SearchFlags)
{
    const TLateLoad how = PlanLateLoad(Name ? std::string_view(Name) : std::string_view(), SearchFlags);
    if (how == llRefuse) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::wstring name(Name, Name + std::strlen(Name)); // the import table's names are ASCII
    switch (how) {
        case llSystemFolder:
            return LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        case llManifestName:
            return LoadLibraryW(name.c_str());
        default: {
            wchar_t folder[MAX_PATH];
            const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
            if (length == 0 || length >= MAX_PATH)
                return nullptr;
            return LoadLibraryInFolder(std::wstring(folder, length), name);
        }
    }
}

HMODULE LoadLibraryInFolder(const std::wstring& Folder, const std::wstring& Name)
{
    // Loaded by a full path alone, a library's own imports would be searched for in the
    // program's folder and the current folder before the system folder.
    return LoadLibraryExW((Folder + L'\\' + Name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The delay-load helper reads these; defining both keeps the library's empty ones out.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadLateImport;
PfnDliHook __pfnDliFailureHook2 = nullptr;
}

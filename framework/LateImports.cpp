// Libraries the program needs only after its first frame (sound), or only in the
// settings dialog (common controls, the folder browser, COM), are imported late: the
// linker's delay-load helper loads each one on the first call of one of its functions,
// so that starting the saver neither maps nor initialises them (cmake/LateImports.cmake).
//
// Left alone, the helper would load them by bare name, which searches the program's
// folder and the current folder first. This hook loads them from the system folder
// only; the program's manifest still applies, so the common controls come in the
// version it names.
#include <windows.h>

#include <delayimp.h>

#include "framework/LateImports.h"

#include <cstring>
#include <string>

namespace {

FARPROC WINAPI LoadLateImport(unsigned Notify, PDelayLoadInfo Info)
{
    if (Notify != dliNotePreLoadLibrary || !Info || !Info->szDll)
        return nullptr;
    if (HMODULE library = LoadSystemLibrary(Info->szDll))
        return reinterpret_cast<FARPROC>(library);
    // Returning nothing would make the helper search by bare name. The program's own
    // module has none of the library's functions: the call then fails in the helper,
    // as a missing system library would have stopped the program at its start.
    return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
}

} // namespace

HMODULE LoadSystemLibrary(const char* Name)
{
    if (!Name || !*Name || std::strpbrk(Name, "\\/:"))
        return nullptr;
    const std::wstring name(Name, Name + std::strlen(Name)); // the import table's names are ASCII
    HMODULE library = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library || GetLastError() != ERROR_INVALID_PARAMETER)
        return library;
    // A system without the search flags (Windows 7 before its 2011 loader update): the
    // full path in the system folder.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    return LoadLibraryExW((std::wstring(folder, length) + L'\\' + name).c_str(), nullptr, 0);
}

// The delay-load helper reads these; defining both keeps the library's empty ones out.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadLateImport;
PfnDliHook __pfnDliFailureHook2 = nullptr;
}

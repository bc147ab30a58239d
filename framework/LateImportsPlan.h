// How a system library is loaded late, decided from what the system's loader offers.
// Plain computation, so that its cases run natively too; framework/LateImports.cpp
// does the loading.
#pragma once

#include <cctype>
#include <string_view>

enum TLateLoad {
    llRefuse,       // a name with a path, or no name: nothing is loaded
    llSystemFolder, // by name, with the flag that searches the system folder only
    llManifestName, // by bare name: the manifest's redirection decides, before any folder
    llSystemPath,   // by its full path in the system folder, its own imports searched from there
};

// Name: the library's file name as the import table gives it; SearchFlags: whether the
// loader takes the safe-search flags (AddDllDirectory is present in kernel32: Windows 8,
// and Windows 7 with its 2011 loader update).
//
// Without the flags only a full path keeps the program's and the current folder out of
// the search, but a full path also bypasses the manifest: for the common controls it
// would map the old version 5 copy of the system folder instead of version 6. The
// manifest redirects the bare name to version 6 before any folder is searched.
inline TLateLoad PlanLateLoad(std::string_view Name, bool SearchFlags)
{
    if (Name.empty() || Name.find_first_of("\\/:") != std::string_view::npos)
        return llRefuse;
    if (SearchFlags)
        return llSystemFolder;
    constexpr std::string_view redirected = "comctl32.dll";
    bool same = Name.size() == redirected.size();
    for (std::size_t i = 0; same && i < Name.size(); ++i)
        same = std::tolower(static_cast<unsigned char>(Name[i])) == redirected[i];
    return same ? llManifestName : llSystemPath;
}

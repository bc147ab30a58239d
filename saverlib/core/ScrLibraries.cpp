/*
 * Builds full paths from the system folder or the program's folder and loads libraries only
 * through those paths. A folder that cannot be determined comes back empty, and LoadFrom turns
 * that into an empty handle instead of a search by bare name.
 */
#include "saverlib/core/ScrLibraries.h"

#include <vector>

namespace {

TLibraryHandle LoadFrom(const std::wstring& folder, const wchar_t* name)
{
    if (folder.empty())
        return {};
    std::wstring path = folder;
    if (path.back() != L'\\')
        path += L'\\';
    path += name;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    // The altered search path makes the library's own imports resolve from its folder.
    return TLibraryHandle(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

} // namespace

std::wstring ScrSystemFolder()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    // When the buffer is too small the call returns the size needed, not a length, so MAX_PATH or
    // more counts as failure.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(buffer, length);
}

std::wstring ScrProgramFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A truncated path returns the full buffer size, so only a smaller length is complete;
        // otherwise the buffer doubles, 260 to 520 and so on.
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const auto slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

TLibraryHandle ScrLoadSystemLibrary(const wchar_t* name)
{
    return LoadFrom(ScrSystemFolder(), name);
}

TLibraryHandle ScrLoadServiceLibrary(const wchar_t* name)
{
    if (TLibraryHandle library = LoadFrom(ScrProgramFolder(), name))
        return library;
    return LoadFrom(ScrSystemFolder(), name);
}

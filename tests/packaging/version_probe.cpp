// Prints a program file's version as Windows reads it (the file's properties page):
// "<fixed file version> <ProductVersion text> <CompanyName text>", then on a line of its
// own the first line of the saver's About box; or exits 1 when the file has no version
// resource.
#include <cstdio>
#include <cwchar>
#include <vector>
#include <windows.h>

#include "saverlib/core/ScrAboutDialog.h"

namespace {

const wchar_t* Text(std::vector<BYTE>& block, const wchar_t* name)
{
    wchar_t path[96];
    swprintf(path, 96, L"\\StringFileInfo\\040904B0\\%ls", name);
    void* value = nullptr;
    UINT length = 0;
    return VerQueryValueW(block.data(), path, &value, &length) && length ? static_cast<wchar_t*>(value)
                                                                         : L"-";
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: version_probe FILE\n", stderr);
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    std::vector<BYTE> block(size);
    if (!size || !GetFileVersionInfoW(argv[1], 0, size, block.data())) {
        std::fwprintf(stderr, L"%ls: no version resource\n", argv[1]);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return 1;
    std::wprintf(L"%u.%u.%u.%u %ls %ls\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), Text(block, L"ProductVersion"),
        Text(block, L"CompanyName"));
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 1;
    std::wprintf(L"%ls\n", ScrAboutTitle(module).c_str());
    FreeLibrary(module);
    return 0;
}

/*
 * Wraps GDI deletion, a blocking message box and a whole-file read that sizes its buffer first,
 * then fills it in chunks.
 */
#include "figures/Platform.h"
#include "figures/WinText.h"
#include "framework/Handles.h"

#include <windows.h>

#include <algorithm>

namespace body {

void DeleteBitmapHandle(HBITMAP h)
{
    if (h)
        DeleteObject(h);
}

void ShowAssertBox(const std::string& text)
{
    // With no owner window, MB_TASKMODAL is what disables the thread's other windows until the box
    // closes.
    MessageBoxA(nullptr, text.c_str(), "Assertion failed", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

TReadResult ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<char>& data)
{
    data.clear();
    TKernelHandle f(CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.Valid())
        return rrCannotOpen;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.Get(), &size) || size.QuadPart < 0)
        return rrCannotOpen;
    // Compared in 64 bits, before the casts below could cut a huge size short in a 32-bit build.
    if (static_cast<unsigned long long>(size.QuadPart) > maxSize)
        return rrTooLarge;
    data.reserve(static_cast<std::size_t>(size.QuadPart) + 1); // room for the NUL a caller may add
    data.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    while (got < data.size()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - got, 1u << 30));
        // Zero bytes means the file ended before its measured size; without this test the loop
        // would spin forever. data then keeps its full size, so its contents count only on rrOk.
        if (!ReadFile(f.Get(), data.data() + got, want, &n, nullptr) || n == 0)
            return rrCannotOpen;
        got += n;
    }
    return rrOk;
}

} // namespace body

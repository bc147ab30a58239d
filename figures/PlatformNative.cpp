#include "figures/Platform.h"

#include <cstdio>
#include <memory>

namespace body {

// Native builds create no GDI objects, so there is nothing to delete.
void DeleteBitmapHandle(HBITMAP)
{
}

void ShowAssertBox(const std::string& text)
{
    std::fprintf(stderr, "Assertion failed: %s\n", text.c_str());
}

TReadResult ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<char>& data)
{
    data.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return rrCannotOpen;
    if (std::fseek(f.get(), 0, SEEK_END) != 0)
        return rrCannotOpen;
    const long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return rrCannotOpen;
    if (static_cast<unsigned long>(size) > maxSize)
        return rrTooLarge;
    data.reserve(static_cast<std::size_t>(size) + 1); // room for the NUL a caller may add
    data.resize(static_cast<std::size_t>(size));
    if (size > 0 && std::fread(data.data(), 1, data.size(), f.get()) != data.size())
        return rrCannotOpen;
    return rrOk;
}

} // namespace body

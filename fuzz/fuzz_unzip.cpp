// The zip reader on any bytes. The first input byte steers the reading: the size
// of the pieces an entry is read in, and whether reads of two entries are
// interleaved. The rest is the archive. Each entry read twice from its start
// must give the same bytes, never more than its declared size.
#include "figures/Unzip.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads entry n from wherever the reader stands until it reports the end or an error.
std::string ReadRest(body::HZIP zip, int n, std::size_t piece, const body::ZipEntry& ze, unsigned* result)
{
    std::string out;
    std::vector<char> buf(piece);
    std::size_t got = 0;
    unsigned r;
    while ((r = body::ZipReadEntry(zip, n, buf.data(), buf.size(), &got)) == body::zrMore) {
        if (got == 0 || got > buf.size())
            __builtin_trap(); // "more" means bytes were produced, and only into the buffer
        out.append(buf.data(), got);
        if (out.size() > ze.uncSize)
            __builtin_trap(); // never more than declared
    }
    *result = r;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned steer = data[0];
    const std::size_t piece = 1 + (steer & 0x3F) * 61; // 1 to 3844 bytes
    const bool interleave = (steer & 0x40) != 0;
    const bool backwards = (steer & 0x80) != 0;
    // An exact-size copy, so that any read past the archive is seen.
    const std::vector<char> bytes(data + 1, data + size);

    body::HZIP zip = nullptr;
    if (body::ZipOpen(bytes.data(), bytes.size(), &zip) != body::zrOk) {
        if (zip)
            __builtin_trap(); // a failed open hands out no handle
        return 0;
    }
    body::ZipEntry info;
    if (body::ZipEntryInfo(zip, -1, &info) != body::zrOk || info.index < 0)
        __builtin_trap();
    const int count = info.index < 32 ? info.index : 32;
    for (int k = 0; k < count; ++k) {
        const int i = backwards ? count - 1 - k : k;
        body::ZipEntry ze, again;
        if (body::ZipEntryInfo(zip, i, &ze) != body::zrOk)
            continue;
        if (ze.index != i || ze.name.size() > body::kZipMaxName)
            __builtin_trap();
        if (body::ZipEntryInfo(zip, i, &again) != body::zrOk || again.name != ze.name
            || again.uncSize != ze.uncSize || again.compSize != ze.compSize)
            __builtin_trap(); // describing twice gives the same entry

        unsigned first = 0;
        std::string whole;
        if (interleave && i > 0) {
            // Start this entry, let another one interrupt it, then read it again from its start.
            std::vector<char> head(piece);
            std::size_t got = 0;
            body::ZipReadEntry(zip, i, head.data(), head.size(), &got);
            body::ZipEntry other;
            body::ZipEntryInfo(zip, i - 1, &other);
            char one;
            body::ZipReadEntry(zip, i - 1, &one, 1, &got);
        }
        whole = ReadRest(zip, i, piece, ze, &first);
        unsigned second = 0;
        const std::string replay = ReadRest(zip, i, piece == 1 ? 7 : piece - 1, ze, &second);
        if (first == body::zrOk && second == body::zrOk && replay != whole)
            __builtin_trap(); // the same entry reads the same bytes in other pieces
    }
    if (body::ZipClose(zip) != body::zrOk)
        __builtin_trap();
    return 0;
}

// Figure file loading on any bytes, from memory and from a file as the saver loads
// them: plain texts, packages, their bitmaps; and the zip reader itself, reading
// every entry in small pieces. Bytes that are neither a
// plain text nor a zip archive are taken as parts for a package made here, with true
// CRCs, so that the parts' contents are fuzzed past the zip reader's checks.
#include "figures/AssertReport.h"
#include "figures/Package.h"
#include "figures/Unzip.h"

#include <zlib.h>

#include <algorithm>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
void Quiet(const std::string&)
{
}

// The file each input is written to, in a folder of this process's own.
std::string gFolder, gFile;

void RemoveFile()
{
    std::remove(gFile.c_str());
    rmdir(gFolder.c_str());
}

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8 & 0xff);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// A package of stored entries from parts laid out as: name length (1 byte), name,
// content length (2 bytes, little-endian), content; a part cut short takes what is left.
std::string PackageFromParts(const std::uint8_t* p, std::size_t n)
{
    std::string zip, central;
    unsigned count = 0;
    while (n > 0 && count < 16) {
        const std::size_t nameLen = std::min<std::size_t>(p[0], n - 1);
        const std::string name(reinterpret_cast<const char*>(p + 1), nameLen);
        p += 1 + nameLen;
        n -= 1 + nameLen;
        std::size_t len = n >= 2 ? (p[0] | p[1] << 8) : 0;
        const std::size_t skip = std::min<std::size_t>(n, 2);
        p += skip;
        n -= skip;
        len = std::min(len, n);
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, p, static_cast<uInt>(len)));
        const std::uint32_t at = static_cast<std::uint32_t>(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 10);
        Put16(zip, 0);
        Put16(zip, 0); // stored
        Put32(zip, 0);
        Put32(zip, crc);
        Put32(zip, static_cast<std::uint32_t>(len));
        Put32(zip, static_cast<std::uint32_t>(len));
        Put16(zip, static_cast<unsigned>(nameLen));
        Put16(zip, 0);
        zip += name;
        zip.append(reinterpret_cast<const char*>(p), len);
        Put32(central, 0x02014b50);
        Put16(central, 10);
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(len));
        Put32(central, static_cast<std::uint32_t>(len));
        Put16(central, static_cast<unsigned>(nameLen));
        Put32(central, 0); // extra and comment lengths
        Put32(central, 0); // disk, internal attributes
        Put32(central, 0); // external attributes
        Put32(central, at);
        central += name;
        p += len;
        n -= len;
        ++count;
    }
    const std::uint32_t cdAt = static_cast<std::uint32_t>(zip.size());
    zip += central;
    Put32(zip, 0x06054b50);
    Put32(zip, 0);
    Put16(zip, count);
    Put16(zip, count);
    Put32(zip, static_cast<std::uint32_t>(central.size()));
    Put32(zip, cdAt);
    Put16(zip, 0);
    return zip;
}

// A loaded figure's shapes name only its own bitmaps.
void CheckLoaded(const std::unique_ptr<body::TBody>& fig)
{
    for (const auto& s : fig->shapes)
        if (s.bindex < -1 || s.bindex >= static_cast<int>(fig->bmps.size()))
            __builtin_trap();
}

// Loads the bytes as a figure file's contents.
void Load(const std::vector<char>& bytes, bool withFigure)
{
    auto fig = withFigure ? std::make_unique<body::TBody>() : nullptr;
    char err[body::kErrLen];
    if (body::LoadFigureData(fig, bytes.data(), bytes.size(), err))
        CheckLoaded(fig);
}

// Loads the bytes from a file, as the saver does.
void LoadFile(const std::vector<char>& bytes)
{
    std::FILE* f = std::fopen(gFile.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort(); // the machine's fault, not the reader's
    auto fig = std::make_unique<body::TBody>();
    char err[body::kErrLen];
    if (body::LoadFigureFile(fig, gFile, err))
        CheckLoaded(fig);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    body::SetAssertSink(&Quiet);
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv_fuzz_XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    gFolder = folder;
    gFile = folder + "/figure.stk";
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the data is seen.
    std::vector<char> bytes(data, data + size);
    // Callers come with a figure to replace or none yet: an odd size stands for a load
    // from memory with none, an even one for a load from a file into a figure.
    if (size % 2)
        Load(bytes, false);
    else
        LoadFile(bytes);
    if (size >= 4 && std::memcmp(data, "nlim", 4) != 0 && std::memcmp(data, "PK\3\4", 4) != 0) {
        const std::string zip = PackageFromParts(data, size);
        Load(std::vector<char>(zip.begin(), zip.end()), true);
        return 0;
    }

    const body::TZipOpen zip(bytes.data(), bytes.size());
    if (zip.Opened() != body::zrOk)
        return 0;
    body::ZipEntry info;
    body::ZipEntryInfo(zip, -1, &info);
    char buf[97];
    for (int i = 0; i < info.index && i < 64; ++i) {
        body::ZipEntry ze;
        if (body::ZipEntryInfo(zip, i, &ze) != body::zrOk)
            continue;
        uint64_t total = 0;
        size_t got = 0;
        while (body::ZipReadEntry(zip, i, buf, sizeof buf, &got) == body::zrMore) {
            total += got;
            if (total > ze.uncSize)
                __builtin_trap(); // never more than declared
        }
    }
    return 0;
}

// Figure file loading on any bytes: plain texts, packages, their bitmaps; and the
// zip reader itself, reading every entry in small pieces.
#include "figures/AssertReport.h"
#include "figures/Package.h"
#include "figures/Unzip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {
void Quiet(const std::string&)
{
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    body::SetAssertSink(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the data is seen.
    std::vector<char> bytes(data, data + size);
    auto fig = std::make_unique<body::TBody>();
    char err[body::kErrLen];
    if (body::LoadFigureData(fig, bytes.data(), bytes.size(), err)) {
        for (const auto& s : fig->shapes)
            if (s.bindex < -1 || s.bindex >= static_cast<int>(fig->bmps.size()))
                __builtin_trap();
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

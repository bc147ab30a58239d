#pragma once
// The zip container reader of figure packages: single-volume archives held
// wholly in memory, stored and deflated entries. Raw inflate and CRC-32 come
// from zlib. Portable: no <windows.h>.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace body {

// Result codes of the zip reader.
enum : unsigned {
    zrOk = 0,
    zrMore = 0x600,    // this call produced bytes; the entry stays open
    zrCorrupt = 0x700, // corrupt archive or entry (a CRC mismatch included)
    zrRead = 0x800,
    zrArgs = 0x10000, // no handle, or an entry number out of range
    zrFlate = 0x5000000,
};

// Longest entry name the reader accepts (the name field holds 259 characters).
constexpr std::size_t kZipMaxName = 259;

struct ZipEntry {
    int index = -1;
    std::string name; // as stored, with '/' between folders
    std::uint64_t compSize = 0;
    std::uint64_t uncSize = 0;
};

class TUnzip;

// A handle given to callers: one archive opened for reading.
struct TZipHandle {
    std::unique_ptr<TUnzip> Unzip;
    TZipHandle();
    ~TZipHandle();
};
using HZIP = TZipHandle*;

// Opens the archive in data[0..len). The block must outlive the handle; it is never copied.
unsigned ZipOpen(const void* data, std::size_t len, HZIP* out);
// n = -1: ze->index is the number of entries. Otherwise describes entry n.
unsigned ZipEntryInfo(HZIP h, int n, ZipEntry* ze);
// Writes the next bytes of entry n into buf (opening it first when it is not the
// open one). zrMore when bytes were produced (count in *produced), zrOk when the
// entry had ended (it is then closed and its CRC-32 checked).
unsigned ZipReadEntry(HZIP h, int n, void* buf, std::size_t len, std::size_t* produced = nullptr);
// Closes any open entry and releases the handle.
unsigned ZipClose(HZIP h);

// Opens an archive for one scope and closes it at the scope's end.
class TZipOpen {
public:
    TZipOpen(const void* data, std::size_t len) : FOpened(ZipOpen(data, len, &FZip)) { }
    TZipOpen(const TZipOpen&) = delete;
    TZipOpen& operator=(const TZipOpen&) = delete;
    ~TZipOpen()
    {
        if (FZip)
            ZipClose(FZip);
    }
    // ZipOpen's result; the handle is null unless it is zrOk.
    unsigned Opened() const { return FOpened; }
    HZIP Get() const { return FZip; }
    operator HZIP() const { return FZip; }

private:
    HZIP FZip = nullptr;
    unsigned FOpened;
};

} // namespace body

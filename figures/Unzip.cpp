// The zip reader. Every offset and size read from the archive is checked against
// the memory block before it is used, so any bytes can be handed to it.

#include "figures/Unzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace body {

namespace {

// Reads a zip archive held whole in memory and hands out one entry at a time, stored or deflated.
// ZipOpen wraps the block in a TUnzip, which finds the end record and from it the central
// directory. The other calls check the handle and the entry number, then go to Describe, which
// walks the directory and checks an entry, or to Read, which describes the entry, opens it and
// delivers its bytes piece by piece. A handle has one directory position, one described entry and
// one open entry, so switching between entries starts each again from its first byte.
constexpr std::uint32_t kSigLocal = 0x04034b50;
constexpr std::uint32_t kSigCentral = 0x02014b50;
constexpr std::uint32_t kSigEnd = 0x06054b50;
// Sizes of the fixed parts of the records; names, extra fields and comments follow them.
constexpr std::size_t kEndLen = 22;
constexpr std::size_t kCentralLen = 46;
constexpr std::size_t kLocalLen = 30;
constexpr std::size_t kChunk = 16 * 1024;
// Deflate cannot expand more than 1032:1; a larger declared size cannot be real.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Builds the value byte by byte, low byte first, so neither the host's byte order nor alignment
// matters: bytes 50 4b 03 04 give 0x04034b50. The caller must have checked that four bytes are
// there.
std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct TCentralRecord {
    std::uint16_t Version = 0, Flags = 0, Method = 0;
    std::uint32_t DosTime = 0, Crc = 0;
    std::uint32_t CompSize = 0, UncSize = 0;
    std::uint16_t NameLen = 0, ExtraLen = 0, CommentLen = 0;
    std::uint32_t LocalOffset = 0;
};

} // namespace

// Keeps only a pointer to the archive bytes, so the block must outlive the reader.
class TUnzip {
public:
    TUnzip(const std::uint8_t* data, std::size_t len) : FData(data), FLen(len) { }
    ~TUnzip() { CloseEntry(); }

    unsigned Open();
    int Count() const { return static_cast<int>(FCount); }
    unsigned Describe(int n, ZipEntry* ze);
    unsigned Read(int n, std::uint8_t* buf, std::size_t len, std::size_t* produced);
    unsigned CloseEntry();

private:
    unsigned GoTo(int n);
    unsigned ParseCentral();
    // True when n bytes from pos end at or before limit. Subtracting, rather than adding pos and
    // n, keeps huge values from wrapping round.
    bool Has(std::uint64_t pos, std::uint64_t n, std::uint64_t limit) const
    {
        return pos <= limit && n <= limit - pos;
    }

    const std::uint8_t* FData;
    std::size_t FLen;

    std::uint32_t FCount = 0;
    std::uint64_t FBefore = 0;              // bytes in front of the archive (a self-extracting stub)
    std::uint64_t FCdStart = 0, FCdEnd = 0; // block offsets of the central directory

    int FCurrent = -1;             // entry whose central record is in FRec
    std::uint64_t FCurrentPos = 0; // its central record's block offset
    TCentralRecord FRec;

    // The most recently described entry, so asking twice costs nothing.
    int FDescribed = -1;
    ZipEntry FEntry;
    std::uint32_t FEntryCrc = 0;
    std::uint16_t FEntryMethod = 0;
    std::uint64_t FEntryData = 0; // block offset of its data

    // The open entry.
    int FOpen = -1;
    // Set when the open entry's data has run out; CloseEntry compares the checksum only then.
    bool FEnded = false;
    z_stream FZ{};
    bool FZInit = false;
    std::uint32_t FCrc = 0;
    std::uint64_t FPos = 0, FRemComp = 0, FRemUnc = 0;
};

unsigned TUnzip::Open()
{
    if (FLen < kEndLen)
        return zrCorrupt;
    // The end record is the last signature within the last 65,535 bytes.
    const std::size_t span = std::min<std::size_t>(FLen, 65535);
    std::size_t found = 0;
    // Starts at the last place where four bytes fit and goes down, so the first hit is the last
    // signature. With 100 bytes pos runs from 96 to 0; comparing before the decrement ends the
    // loop without using a wrapped value.
    for (std::size_t pos = FLen - 4 + 1; pos-- > FLen - span;) {
        if (Get32(FData + pos) == kSigEnd) {
            found = pos;
            break;
        }
    }
    if (found == 0 || !Has(found, kEndLen, FLen))
        return zrCorrupt;
    const std::uint8_t* e = FData + found;
    const std::uint16_t disk = Get16(e + 4), cdDisk = Get16(e + 6);
    const std::uint16_t entriesHere = Get16(e + 8), entries = Get16(e + 10);
    const std::uint64_t cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
    // Archives split over several disks are refused.
    if (disk != 0 || cdDisk != 0 || entriesHere != entries)
        return zrCorrupt;
    if (found < cdOffset + cdSize)
        return zrCorrupt;
    // Bytes in front of the archive (a self-extracting stub) shift every offset.
    FBefore = found - (cdOffset + cdSize);
    // The directory is taken to end right at the end record. With that record at 1500, an offset
    // of 900 and a size of 100, FBefore is 500 and the directory spans 1400 to 1500.
    FCdStart = FBefore + cdOffset;
    FCdEnd = FCdStart + cdSize;
    FCount = entries;
    return zrOk;
}

// Reads the record at FCurrentPos into FRec. FCurrent stays -1 until GoTo sets it after success,
// so a walk that fails makes the next one start from the first record.
unsigned TUnzip::ParseCentral()
{
    FCurrent = -1;
    if (!Has(FCurrentPos, kCentralLen, FCdEnd))
        return zrCorrupt;
    const std::uint8_t* c = FData + FCurrentPos;
    if (Get32(c) != kSigCentral)
        return zrCorrupt;
    FRec.Version = Get16(c + 4);
    FRec.Flags = Get16(c + 8);
    FRec.Method = Get16(c + 10);
    FRec.DosTime = Get32(c + 12);
    FRec.Crc = Get32(c + 16);
    FRec.CompSize = Get32(c + 20);
    FRec.UncSize = Get32(c + 24);
    FRec.NameLen = Get16(c + 28);
    FRec.ExtraLen = Get16(c + 30);
    FRec.CommentLen = Get16(c + 32);
    FRec.LocalOffset = Get32(c + 42);
    const std::uint64_t total = kCentralLen + FRec.NameLen + FRec.ExtraLen + FRec.CommentLen;
    // The fixed part had to be read first to learn these lengths; now the whole record must fit in
    // the directory too.
    if (!Has(FCurrentPos, total, FCdEnd))
        return zrCorrupt;
    return zrOk;
}

// Records vary in length and can only be walked forward, so going back means restarting at entry
// 0. Asking in ascending order costs one step per entry.
unsigned TUnzip::GoTo(int n)
{
    if (n < FCurrent || FCurrent < 0) {
        FCurrentPos = FCdStart;
        if (unsigned r = ParseCentral(); r != zrOk)
            return r;
        FCurrent = 0;
    }
    while (FCurrent < n) {
        const int next = FCurrent + 1;
        // Uses the lengths of the record being left, so it must come before ParseCentral
        // overwrites FRec. A name of 9 bytes with no extra field or comment moves 55 bytes on.
        FCurrentPos += kCentralLen + FRec.NameLen + FRec.ExtraLen + FRec.CommentLen;
        if (unsigned r = ParseCentral(); r != zrOk)
            return r;
        FCurrent = next;
    }
    return zrOk;
}

unsigned TUnzip::Describe(int n, ZipEntry* ze)
{
    if (n == FDescribed) {
        *ze = FEntry;
        return zrOk;
    }
    // Read relies on the described entry's method and checksum while an entry is open, so that
    // entry is closed before they are replaced.
    if (FOpen >= 0 && FOpen != n)
        CloseEntry();
    // Forgotten until every check below has passed, so a refused entry never leaves a stale
    // description behind.
    FDescribed = -1;
    if (unsigned r = GoTo(n); r != zrOk)
        return r;
    if (FRec.NameLen > kZipMaxName)
        return zrCorrupt;

    // The local header must agree with the central record, and the entry's data
    // must lie between it and the central directory.
    const std::uint64_t lo = FBefore + FRec.LocalOffset;
    if (!Has(lo, kLocalLen, FCdStart))
        return zrCorrupt;
    const std::uint8_t* l = FData + lo;
    if (Get32(l) != kSigLocal)
        return zrCorrupt;
    if (Get16(l + 8) != FRec.Method)
        return zrCorrupt;
    if (FRec.Method != 0 && FRec.Method != 8)
        return zrCorrupt;
    // Flag bit 3 means the sizes and checksum follow the data and the local header need not hold
    // them; the central record's values are used either way.
    if (!(FRec.Flags & 8)
        && (Get32(l + 14) != FRec.Crc || Get32(l + 18) != FRec.CompSize || Get32(l + 22) != FRec.UncSize))
        return zrCorrupt;
    if (Get16(l + 26) != FRec.NameLen)
        return zrCorrupt;
    // The extra field's length comes from the local header, as it may differ from the central one.
    const std::uint64_t data = lo + kLocalLen + Get16(l + 26) + Get16(l + 28);
    if (!Has(data, FRec.CompSize, FCdStart))
        return zrCorrupt;
    // Sizes the data cannot produce are refused before anyone allocates for them.
    if (FRec.Method == 0 && FRec.CompSize != FRec.UncSize)
        return zrCorrupt;
    // Ten compressed bytes may declare at most 10,320 uncompressed ones.
    if (FRec.Method == 8 && FRec.UncSize > std::uint64_t{FRec.CompSize} * kMaxDeflateRatio)
        return zrCorrupt;

    FEntry.index = n;
    FEntry.name.assign(reinterpret_cast<const char*>(FData + FCurrentPos + kCentralLen), FRec.NameLen);
    FEntry.compSize = FRec.CompSize;
    FEntry.uncSize = FRec.UncSize;
    FEntryCrc = FRec.Crc;
    FEntryMethod = FRec.Method;
    FEntryData = data;
    FDescribed = n;
    *ze = FEntry;
    return zrOk;
}

// Releases the inflate state and gives the checksum verdict. An entry abandoned before its end
// closes with zrOk, since its checksum covers only part of the data.
unsigned TUnzip::CloseEntry()
{
    if (FOpen < 0)
        return zrOk;
    const bool checkCrc = FEnded;
    FOpen = -1;
    FEnded = false;
    if (FZInit) {
        inflateEnd(&FZ);
        FZInit = false;
    }
    return checkCrc && FCrc != FEntryCrc ? zrCorrupt : zrOk;
}

// Returns zrMore whenever it delivers bytes, even the last ones; the end shows only in the next
// call, which delivers none and returns CloseEntry's verdict. For a 10-byte stored entry and a
// 16-byte buffer, the first call gives 10 bytes and zrMore, the second 0 bytes and zrOk or
// zrCorrupt. A third would start the entry again.
unsigned TUnzip::Read(int n, std::uint8_t* buf, std::size_t len, std::size_t* produced)
{
    if (FOpen != n) {
        CloseEntry();
        ZipEntry ze;
        if (unsigned r = Describe(n, &ze); r != zrOk)
            return r;
        if (FEntryMethod == 8) {
            FZ = z_stream{};
            // Negative window bits select raw deflate, as zip entries carry no zlib header.
            if (inflateInit2(&FZ, -MAX_WBITS) != Z_OK)
                return zrFlate;
            FZInit = true;
        }
        FOpen = n;
        FEnded = false;
        FCrc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
        FPos = FEntryData;
        FRemComp = FEntry.compSize;
        FRemUnc = FEntry.uncSize;
    }

    // Covers empty entries and the call after the last byte, neither of which enters the loop.
    if (FRemUnc == 0)
        FEnded = true;
    std::size_t out = 0;
    while (!FEnded && out < len) {
        if (FRemUnc == 0) {
            FEnded = true;
            break;
        }
        // Output never exceeds the declared size, and the last bound keeps the count within zlib's
        // unsigned int.
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>({len - out, FRemUnc, std::uint64_t{UINT_MAX / 2}}));
        std::size_t made = 0, used = 0;
        if (FEntryMethod == 0) {
            made = used = static_cast<std::size_t>(std::min<std::uint64_t>(room, FRemComp));
            std::memcpy(buf + out, FData + FPos, made);
        } else {
            const std::size_t in = static_cast<std::size_t>(std::min<std::uint64_t>(FRemComp, kChunk));
            FZ.next_in = const_cast<Bytef*>(FData + FPos);
            FZ.avail_in = static_cast<uInt>(in);
            FZ.next_out = buf + out;
            FZ.avail_out = static_cast<uInt>(room);
            const int zr = inflate(&FZ, Z_SYNC_FLUSH);
            // Inflate may leave input untaken when the output is full; only what it took is
            // counted, and the rest is offered again next time.
            used = in - FZ.avail_in;
            made = room - FZ.avail_out;
            if (zr == Z_STREAM_END)
                FEnded = true;
            else if (zr != Z_OK && zr != Z_BUF_ERROR) {
                // The entry is closed, so a later read begins it afresh.
                CloseEntry();
                return zrFlate;
            }
        }
        if (made)
            FCrc = static_cast<std::uint32_t>(crc32(FCrc, buf + out, static_cast<uInt>(made)));
        out += made;
        FPos += used;
        FRemComp -= used;
        FRemUnc -= made;
        // Exhausted input (or a stream that no longer moves) ends the entry's data.
        if (FRemComp == 0 && made == 0)
            FEnded = true;
        if (made == 0 && used == 0)
            FEnded = true;
        if (FEntryMethod == 0 && FRemComp == 0)
            FEnded = true;
    }
    if (produced)
        *produced = out;
    if (out > 0)
        return zrMore;
    if (FEnded)
        return CloseEntry();
    return zrArgs; // an empty buffer for an entry that has not ended
}

// Defined after TUnzip, whose full type is needed to destroy the reader the handle owns.
TZipHandle::TZipHandle() = default;
TZipHandle::~TZipHandle() = default;

// On failure *out stays null and the half-made handle is freed; on success the caller owns it
// until ZipClose.
unsigned ZipOpen(const void* data, std::size_t len, HZIP* out)
{
    if (!out)
        return zrArgs;
    *out = nullptr;
    if (!data)
        return zrArgs;
    auto h = std::make_unique<TZipHandle>();
    h->Unzip = std::make_unique<TUnzip>(static_cast<const std::uint8_t*>(data), len);
    if (unsigned r = h->Unzip->Open(); r != zrOk)
        return r;
    *out = h.release();
    return zrOk;
}

namespace {
// With allowCount, -1 passes too, which ZipEntryInfo takes as a request for the number of entries,
// returned in index.
unsigned CheckHandle(HZIP h, int n, bool allowCount)
{
    if (!h || !h->Unzip)
        return zrArgs;
    if (n < (allowCount ? -1 : 0) || n >= h->Unzip->Count())
        return zrArgs;
    return zrOk;
}
} // namespace

unsigned ZipEntryInfo(HZIP h, int n, ZipEntry* ze)
{
    if (!ze)
        return zrArgs;
    if (unsigned r = CheckHandle(h, n, true); r != zrOk)
        return r;
    if (n == -1) {
        *ze = ZipEntry{};
        ze->index = h->Unzip->Count();
        return zrOk;
    }
    return h->Unzip->Describe(n, ze);
}

unsigned ZipReadEntry(HZIP h, int n, void* buf, std::size_t len, std::size_t* produced)
{
    // Zeroed first because the error returns here and in Read leave it unwritten.
    if (produced)
        *produced = 0;
    if (!buf && len)
        return zrArgs;
    if (unsigned r = CheckHandle(h, n, false); r != zrOk)
        return r;
    return h->Unzip->Read(n, static_cast<std::uint8_t*>(buf), len, produced);
}

unsigned ZipClose(HZIP h)
{
    if (!h)
        return zrArgs;
    delete h; // the reader's destructor closes any open entry
    return zrOk;
}

} // namespace body

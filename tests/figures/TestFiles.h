/*
 * Assembles each file as raw bytes in a std::string, so no disk is involved. The Add functions
 * grow the string and hand over to the Put functions, which overwrite in place and serve the tests
 * for tampering too. MakeZip writes each header and its data straight to the output while
 * gathering the directory in a second string, because the directory must follow the last entry.
 * MakeBmp lays down headers and palette, then asks the pixel callback for each row in file order.
 */
#pragma once
// Small builders for the files figure tests read: zip archives made from parts,
// and .bmp files of a given size and depth. Tests tamper with the bytes afterwards
// through the offsets the builders report.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace figtest {

// Writes the low 16 bits, low byte first, over two bytes that must already exist; the string never
// grows here.
inline void Put16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x04034b50 lands as 50 4B 03 04, the letters PK and then 3 and 4.
inline void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}
inline void Add16(std::string& s, std::uint32_t v)
{
    s.append(2, '\0');
    Put16(s, s.size() - 2, v);
}
inline void Add32(std::string& s, std::uint32_t v)
{
    s.append(4, '\0');
    Put32(s, s.size() - 4, v);
}

inline std::string RawDeflate(const std::string& data)
{
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib header or checksum, the form
    // zip method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound covers the worst case, so a single Z_FINISH call has room for the whole stream;
    // total_out then gives the length to keep.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::uint32_t Crc(const std::string& data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

struct TZipPart {
    std::string name;
    std::string data;
    bool deflate = false;
};

// A single-volume archive; offsets of every header are kept for tampering.
struct TZip {
    std::string bytes;
    // Positions count from the start of bytes, stub included, in the order of the parts.
    std::vector<std::size_t> local, central;
    std::size_t end = 0;
};

inline TZip MakeZip(const std::vector<TZipPart>& parts, const std::string& stub = "")
{
    TZip z;
    z.bytes = stub;
    std::string dir;
    std::vector<std::size_t> localRel;
    for (const auto& p : parts) {
        const std::string comp = p.deflate ? RawDeflate(p.data) : p.data;
        const std::size_t at = z.bytes.size();
        z.local.push_back(at);
        std::string& b = z.bytes;
        Add32(b, 0x04034b50);
        Add16(b, 20);
        // Flags 0: CRC and sizes stand in the header itself, not after the data.
        Add16(b, 0);
        Add16(b, p.deflate ? 8 : 0);
        Add32(b, 0); // DOS time and date
        // The CRC covers the data before compression. It sits at +14, the sizes at +18 and +22,
        // and the name length at +26.
        Add32(b, Crc(p.data));
        Add32(b, static_cast<std::uint32_t>(comp.size()));
        Add32(b, static_cast<std::uint32_t>(p.data.size()));
        Add16(b, static_cast<std::uint32_t>(p.name.size()));
        Add16(b, 0);
        b += p.name;
        b += comp;

        z.central.push_back(dir.size()); // relative for now
        Add32(dir, 0x02014b50);
        Add16(dir, 20);
        Add16(dir, 20);
        Add16(dir, 0);
        Add16(dir, p.deflate ? 8 : 0);
        Add32(dir, 0);
        Add32(dir, Crc(p.data));
        Add32(dir, static_cast<std::uint32_t>(comp.size()));
        Add32(dir, static_cast<std::uint32_t>(p.data.size()));
        Add16(dir, static_cast<std::uint32_t>(p.name.size()));
        Add16(dir, 0);
        Add16(dir, 0);
        Add16(dir, 0);
        Add16(dir, 0);
        Add32(dir, 0);
        // Recorded offsets leave out the stub: behind 5000 stub bytes the first entry is at 5000
        // but records 0.
        Add32(dir, static_cast<std::uint32_t>(at - stub.size()));
        dir += p.name;
    }
    const std::size_t dirAt = z.bytes.size();
    // The directory's place is known only now, so its relative positions are shifted to absolute
    // ones.
    for (auto& c : z.central)
        c += dirAt;
    z.bytes += dir;
    z.end = z.bytes.size();
    Add32(z.bytes, 0x06054b50);
    Add16(z.bytes, 0);
    Add16(z.bytes, 0);
    Add16(z.bytes, static_cast<std::uint32_t>(parts.size()));
    Add16(z.bytes, static_cast<std::uint32_t>(parts.size()));
    Add32(z.bytes, static_cast<std::uint32_t>(dir.size()));
    Add32(z.bytes, static_cast<std::uint32_t>(dirAt - stub.size()));
    Add16(z.bytes, 0);
    return z;
}

// A BI_RGB .bmp file, bottom-up unless topDown. pixel(x, y) gives 0xRRGGBB for 24
// and 32 bits, or a palette index for 8 bits (palette holds 0xRRGGBB entries),
// with y = 0 the top row.
inline std::string MakeBmp(int w, int h, int bits, const std::function<std::uint32_t(int, int)>& pixel,
    const std::vector<std::uint32_t>& palette = {}, bool topDown = false)
{
    // Rows are padded to four bytes: w = 3 at 24 bits needs 9 bytes, and (72 + 31) / 32 * 4 gives
    // 12.
    const int stride = ((w * bits + 31) / 32) * 4;
    const std::size_t table = palette.size() * 4;
    const std::size_t offset = 14 + 40 + table;
    std::string b;
    b += "BM";
    Add32(b, static_cast<std::uint32_t>(offset + static_cast<std::size_t>(stride) * h));
    Add32(b, 0);
    Add32(b, static_cast<std::uint32_t>(offset));
    Add32(b, 40);
    Add32(b, static_cast<std::uint32_t>(w));
    // A negative height marks rows stored from the top down.
    Add32(b, static_cast<std::uint32_t>(topDown ? -h : h));
    Add16(b, 1);
    Add16(b, static_cast<std::uint32_t>(bits));
    Add32(b, 0);
    Add32(b, 0); // image size 0: the rows rule gives it
    Add32(b, 2835);
    Add32(b, 2835);
    Add32(b, static_cast<std::uint32_t>(palette.size()));
    Add32(b, 0);
    // Low byte first turns 0xRRGGBB into blue, green, red and a zero byte.
    for (std::uint32_t c : palette)
        Add32(b, c & 0xFFFFFF);
    for (int i = 0; i < h; ++i) {
        // Bottom-up with h = 3, the first stored row is y = 2.
        const int row = topDown ? i : h - 1 - i;
        // Zero fill supplies the row padding and, at 32 bits, the fourth byte of each pixel.
        std::string line(static_cast<std::size_t>(stride), '\0');
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = pixel(x, row);
            if (bits == 8) {
                line[x] = static_cast<char>(v);
            } else {
                const int bpp = bits / 8;
                line[x * bpp] = static_cast<char>(v & 0xFF);
                line[x * bpp + 1] = static_cast<char>((v >> 8) & 0xFF);
                line[x * bpp + 2] = static_cast<char>((v >> 16) & 0xFF);
            }
        }
        b += line;
    }
    return b;
}

} // namespace figtest

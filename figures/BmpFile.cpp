/*
 * Checks that a buffer holds a whole uncompressed bitmap file and works out where its parts lie.
 * Header, dimensions, format, colour table and pixel rows are checked in turn, using sizes derived
 * along the way. The layout is written only after the last check, so a refused file leaves it
 * untouched.
 */
#include "figures/BmpFile.h"

namespace body {

namespace {
std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p)
{
    // Each byte is widened before shifting, since 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;
} // namespace

bool ParseBmpFile(const std::uint8_t* data, std::size_t n, TBmpLayout* out)
{
    constexpr std::size_t kFileHeader = 14;
    // At least 54 bytes are present from here on, which covers every fixed field read below and
    // keeps n - kFileHeader from wrapping.
    if (!data || n < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint8_t* info = data + kFileHeader;
    const std::uint32_t headerSize = Get32(info);
    // Information headers of 40 bytes and their longer successors; not the old core header.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    if (headerSize > n - kFileHeader)
        return false;

    const std::int32_t width = static_cast<std::int32_t>(Get32(info + 4));
    const std::int32_t height = static_cast<std::int32_t>(Get32(info + 8));
    const std::uint16_t planes = Get16(info + 12);
    const std::uint16_t bits = Get16(info + 14);
    const std::uint32_t compression = Get32(info + 16);
    const std::uint32_t clrUsed = Get32(info + 32);

    if (planes != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // A negative height marks rows stored top first, so only zero and excessive sizes are refused.
    if (width < 1 || width > kBmpMaxSide || height == 0 || height < -kBmpMaxSide || height > kBmpMaxSide)
        return false;
    const std::int64_t absHeight = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (static_cast<std::int64_t>(width) * absHeight > kBmpMaxPixels)
        return false;

    std::uint64_t masks = 0;
    if (compression == kBiBitfields) {
        if (bits != 16 && bits != 32)
            return false;
        // The longer headers hold the masks within their own size, so nothing is added for them.
        if (headerSize == 40)
            masks = 12; // the three masks follow the short header
    } else if (compression != kBiRgb) {
        return false; // run-length and embedded formats are not accepted
    }
    std::uint64_t colours = clrUsed;
    if (bits <= 8) {
        const std::uint64_t most = std::uint64_t{1} << bits;
        // Zero means a full table: 8 bits give 256 entries, so a 40-byte header makes infoBytes 40
        // + 1024 = 1064.
        if (colours == 0)
            colours = most;
        if (colours > most)
            return false;
    } else if (colours > 256) {
        return false;
    }
    const std::uint64_t infoBytes = headerSize + masks + colours * 4;
    if (infoBytes > n - kFileHeader)
        return false;

    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
    // 12 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(absHeight);
    // The stated image size is not trusted either way: some writers leave out the row
    // padding, some add bytes. The rows themselves must all be in the file.
    const std::uint64_t pixelOffset = Get32(data + 10);
    // The offset is tested first so that the subtraction cannot wrap.
    if (pixelOffset > n || pixelBytes > n - pixelOffset)
        return false;

    out->Width = width;
    out->Height = height;
    out->BitCount = bits;
    out->InfoOffset = kFileHeader;
    out->InfoBytes = static_cast<std::size_t>(infoBytes);
    out->PixelOffset = static_cast<std::size_t>(pixelOffset);
    out->PixelBytes = static_cast<std::size_t>(pixelBytes);
    return true;
}

} // namespace body

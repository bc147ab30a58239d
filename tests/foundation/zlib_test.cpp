// zlib gives the same answers natively and in the Windows build: the zip reader
// of figure packages depends on its raw inflate and CRC-32.
#include <doctest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

TEST_CASE("CRC-32 of the standard check string")
{
    const char* text = "123456789";
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text), 9);
    CHECK(crc == 0xCBF43926UL);
    CHECK(crc32(0L, Z_NULL, 0) == 0UL);
}

static int RawInflate(const std::vector<unsigned char>& in, std::string& out)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return Z_STREAM_ERROR;
    std::vector<unsigned char> buf(256);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    int rc;
    do {
        zs.next_out = buf.data();
        zs.avail_out = static_cast<uInt>(buf.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buf.data()), buf.size() - zs.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&zs);
    return rc;
}

TEST_CASE("raw inflate of a known deflate stream")
{
    // "hello hello hello hello\n" compressed with a raw deflate stream (fixed Huffman, a back reference).
    const std::vector<unsigned char> stream
        = {0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0x40, 0x27, 0xb9, 0x00};
    std::string out;
    CHECK(RawInflate(stream, out) == Z_STREAM_END);
    CHECK(out == "hello hello hello hello\n");

    SUBCASE("a truncated stream does not end")
    {
        std::string part;
        std::vector<unsigned char> cut(stream.begin(), stream.begin() + 5);
        CHECK(RawInflate(cut, part) != Z_STREAM_END);
    }
    SUBCASE("garbage is a data error")
    {
        std::string junk;
        CHECK(RawInflate({0xff, 0xff, 0xff, 0xff}, junk) == Z_DATA_ERROR);
    }
}

// Raw inflate with a bounded output, as the zip reader uses it.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return 0;
    unsigned char out[4096];
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    for (int round = 0; round < 64; ++round) {
        zs.next_out = out;
        zs.avail_out = sizeof out;
        if (inflate(&zs, Z_NO_FLUSH) != Z_OK)
            break;
    }
    inflateEnd(&zs);
    return 0;
}

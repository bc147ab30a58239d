#pragma once
// WAVE files built in memory, chunk by chunk, so a test can state exactly what a file
// holds (and what it claims to hold).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavbytes {

using TBytes = std::vector<std::uint8_t>;

inline void Put16(TBytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(TBytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct TChunk {
    std::string Id;
    TBytes Body;
    // The size the chunk states, when it lies about its body.
    std::optional<std::uint32_t> Stated;
};

// A plain format chunk; Align 0 means Channels * Bits / 8.
inline TChunk Fmt(unsigned Tag, unsigned Channels, std::uint32_t Rate, unsigned Bits, unsigned Align = 0)
{
    TChunk c{"fmt ", {}, {}};
    if (Align == 0)
        Align = Channels * Bits / 8;
    Put16(c.Body, Tag);
    Put16(c.Body, Channels);
    Put32(c.Body, Rate);
    Put32(c.Body, Rate * Align);
    Put16(c.Body, Align);
    Put16(c.Body, Bits);
    return c;
}

// The extensible layout with sub-format SubTag (1 PCM, 3 float).
// Mask: the speakers of the channels (by default the centre for one channel, the front
// pair otherwise).
inline TChunk FmtExtensible(unsigned SubTag, unsigned Channels, std::uint32_t Rate, unsigned Container,
    unsigned ValidBits, std::optional<std::uint32_t> Mask = {})
{
    TChunk c = Fmt(0xfffe, Channels, Rate, Container);
    Put16(c.Body, 22);
    Put16(c.Body, ValidBits);
    Put32(c.Body, Mask ? *Mask : Channels == 1 ? 4 : 3);
    Put16(c.Body, SubTag);
    const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    c.Body.insert(c.Body.end(), tail, tail + 14);
    return c;
}

inline TChunk Data(TBytes Body)
{
    return {"data", std::move(Body), {}};
}

// A RIFF WAVE file of the chunks; RiffSize, when given, replaces the true size.
inline TBytes Wave(const std::vector<TChunk>& Chunks, std::optional<std::uint32_t> RiffSize = {})
{
    TBytes body{'W', 'A', 'V', 'E'};
    for (const TChunk& c : Chunks) {
        body.insert(body.end(), c.Id.begin(), c.Id.end());
        Put32(body, c.Stated ? *c.Stated : static_cast<std::uint32_t>(c.Body.size()));
        body.insert(body.end(), c.Body.begin(), c.Body.end());
        if (c.Body.size() % 2)
            body.push_back(0);
    }
    TBytes file{'R', 'I', 'F', 'F'};
    Put32(file, RiffSize ? *RiffSize : static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace wavbytes

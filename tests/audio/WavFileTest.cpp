/*
 * Builds WAVE files in memory, hands them to ReadWav and checks what comes back. One table of good
 * layouts compares the reported format, frame count and data offset with expected values. A second
 * table of bad files expects a refusal and looks for a telling phrase in the error text. The last
 * test goes further down the path, feeding samples at the reported offset to TMixBlocks and
 * reading the mixed block. Each table row gets its own TWavSound and error string, so nothing
 * carries over between rows.
 */
#include "audio/WavFile.h"
#include "tests/audio/WavBytes.h"

#include <doctest.h>

#include <string>
#include <vector>

using namespace wavbytes;

namespace {

// Byte i holds i * 7 + 1 modulo 256: 1, 8, 15 and so on. The value 1 recurs only after 256 bytes,
// so in the short bodies of the good files it marks the first sample byte alone.
TBytes Frames(int Count, int FrameBytes)
{
    TBytes b;
    for (int i = 0; i < Count * FrameBytes; ++i)
        b.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return b;
}

// The left operand is taken by value, so appending changes only the copy.
TBytes operator+(TBytes a, const TBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Keeps the first Size bytes. Size must not exceed the length, or resize would pad with zeros
// instead of cutting.
TBytes Cut(TBytes b, std::size_t Size)
{
    b.resize(Size);
    return b;
}

} // namespace

TEST_CASE("WAVE files of every readable layout")
{
    struct TCase {
        const char* Name;
        TBytes File;
        int Channels, Rate, Container;
        TMixSampleKind Kind;
        std::size_t Frames;
    };
    const TChunk list{"LIST", {'I', 'N', 'F', 'O', 'x'}, {}}; // odd size: a pad byte follows
    // Container is the width each sample occupies, not the stated bits: 20-bit stereo with a
    // 6-byte frame gives 6 / 2 = 3 bytes, so 24. The partial frame row has 12 + 3 = 15 data bytes,
    // which at 4 per frame make 3 whole frames. Passing 0 as the RIFF size really writes zero,
    // since only an absent value selects the true size.
    const TCase cases[] = {
        {"8-bit mono", Wave({Fmt(1, 1, 8000, 8), Data(Frames(10, 1))}), 1, 8000, 8, mskPcm, 10},
        {"16-bit stereo", Wave({Fmt(1, 2, 44100, 16), Data(Frames(10, 4))}), 2, 44100, 16, mskPcm, 10},
        {"24-bit stereo", Wave({Fmt(1, 2, 48000, 24), Data(Frames(5, 6))}), 2, 48000, 24, mskPcm, 5},
        {"32-bit mono", Wave({Fmt(1, 1, 96000, 32), Data(Frames(3, 4))}), 1, 96000, 32, mskPcm, 3},
        {"float 32", Wave({Fmt(3, 2, 22050, 32), Data(Frames(4, 8))}), 2, 22050, 32, mskFloat, 4},
        {"float 64", Wave({Fmt(3, 1, 11025, 64), Data(Frames(4, 8))}), 1, 11025, 64, mskFloat, 4},
        {"extensible 24 in 32", Wave({FmtExtensible(1, 2, 48000, 32, 24), Data(Frames(6, 8))}), 2, 48000, 32,
            mskPcm, 6},
        {"extensible float", Wave({FmtExtensible(3, 2, 44100, 32, 32), Data(Frames(2, 8))}), 2, 44100, 32,
            mskFloat, 2},
        {"20 bits in 24", Wave({Fmt(1, 2, 44100, 20, 6), Data(Frames(3, 6))}), 2, 44100, 24, mskPcm, 3},
        {"other chunks first, padded", Wave({list, Fmt(1, 2, 44100, 16), list, Data(Frames(3, 4))}), 2, 44100,
            16, mskPcm, 3},
        {"data before format", Wave({Data(Frames(3, 2)), Fmt(1, 1, 44100, 16)}), 1, 44100, 16, mskPcm, 3},
        {"partial last frame left out", Wave({Fmt(1, 2, 44100, 16), Data(Frames(3, 4) + TBytes{1, 2, 3})}), 2,
            44100, 16, mskPcm, 3},
        {"RIFF size unset", Wave({Fmt(1, 1, 8000, 8), Data(Frames(4, 1))}, 0), 1, 8000, 8, mskPcm, 4},
        {"RIFF size beyond the file", Wave({Fmt(1, 1, 8000, 8), Data(Frames(4, 1))}, 0xfffffff0u), 1, 8000, 8,
            mskPcm, 4},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Name);
        TWavSound s;
        std::string err;
        // The checks below read s, so a refused file ends the test here and shows the reader's
        // message.
        REQUIRE_MESSAGE(ReadWav(c.File.data(), c.File.size(), s, err), err);
        CHECK(s.Format.Channels == c.Channels);
        CHECK(s.Format.Frequency == c.Rate);
        CHECK(s.Format.ContainerBits == c.Container);
        CHECK(s.Format.Kind == c.Kind);
        CHECK(s.Frames == c.Frames);
        CHECK(s.FrameBytes == c.Channels * c.Container / 8);
        // The offset is that of the first sample written.
        REQUIRE(s.DataOffset + s.Frames * s.FrameBytes <= c.File.size());
        // For plain 16-bit stereo the offset is 12 + 24 + 8 = 44. One byte early would hit the
        // zero top byte of the chunk size, one late would hit 8. With the odd LIST chunks, missing
        // a pad byte shifts the offset as well.
        CHECK(c.File[s.DataOffset] == 1);
        // Every layout accepted here is one the block maker reads.
        TMixBlocks blocks;
        CHECK(blocks.Reset(s.Format, 128));
    }
}

TEST_CASE("Bad song files are refused with a message that says why")
{
    // 444 bytes long: 12 of RIFF header, 24 of format chunk, 8 of data header and 400 of samples.
    // The cuts in the table count from this layout.
    const TBytes good = Wave({Fmt(1, 2, 44100, 16), Data(Frames(100, 4))});
    TChunk huge{"LIST", {1, 2, 3, 4}, 0xffffffffu};
    TChunk longData = Data(Frames(10, 4));
    // The body has 40 bytes but claims 4000, while Wave still writes a RIFF size for the bytes
    // really present.
    longData.Stated = 4000;
    struct TCase {
        const char* Name;
        TBytes File;
        const char* Says;
    };
    // Cutting at 30 leaves 10 of the 16 format bytes, and cutting at 40 leaves only the data
    // chunk's id. Rows with no channels or zero bits pass Align themselves, because the computed
    // value would be 0. A 2-byte stereo frame leaves one byte per channel, too few for 16 bits,
    // and 65535 does not divide by 2.
    const TCase cases[] = {
        {"empty", {}, "not a WAVE file"},
        {"a few bytes", {'R', 'I', 'F'}, "not a WAVE file"},
        {"another format", TBytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a WAVE file"},
        {"a RIFF file of another kind", TBytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
            "not a WAVE file"},
        {"header only", Cut(good, 12), "cut short"},
        {"cut inside the format", Cut(good, 30), "cut short"},
        {"cut before the data", Cut(good, 12 + 24 + 4), "cut short"},
        {"cut inside the data", Cut(good, good.size() - 100), "cut short"},
        {"data larger than stated file", Wave({Fmt(1, 2, 44100, 16), longData}), "cut short"},
        {"absurd chunk size", Wave({Fmt(1, 2, 44100, 16), huge, Data(Frames(4, 4))}), "4294967295 bytes"},
        {"absurd format size", Wave({TChunk{"fmt ", {1, 0}, 0x7fffffffu}}), "more than"},
        {"no channels", Wave({Fmt(1, 0, 44100, 16, 4), Data(Frames(4, 4))}), "no channels"},
        {"compressed", Wave({Fmt(0x55, 2, 44100, 0, 1), Data(Frames(4, 1))}), "not PCM or float"},
        {"extensible of another kind",
            Wave({[] {
                      TChunk c = FmtExtensible(1, 2, 44100, 16, 16);
                      // The sub-format starts at body offset 24 and its fixed tail at 26, so this
                      // flips tail byte 4. The leading tag still says PCM, so a reader that looks
                      // at the tag alone would accept the file.
                      c.Body[30] ^= 0xff;
                      return c;
                  }(),
                Data(Frames(4, 4))}),
            "not PCM or float"},
        {"short extensible", Wave({Fmt(0xfffe, 2, 44100, 16), Data(Frames(4, 4))}), "too short"},
        {"short format", Wave({TChunk{"fmt ", {1, 0, 2, 0}, {}}, Data(Frames(4, 4))}), "too short"},
        {"16-bit float", Wave({Fmt(3, 1, 44100, 16), Data(Frames(4, 2))}), "float samples of 16 bits"},
        {"frame too small for its bits", Wave({Fmt(1, 2, 44100, 16, 2), Data(Frames(4, 4))}),
            "does not hold"},
        {"frame splitting a channel", Wave({Fmt(1, 2, 44100, 16, 0xffff), Data(Frames(4, 4))}),
            "does not hold"},
        {"rate zero", Wave({Fmt(1, 2, 0, 16), Data(Frames(4, 4))}), "outside"},
        {"absurd rate", Wave({Fmt(1, 2, 0x7fffffffu, 16), Data(Frames(4, 4))}), "outside"},
        {"far too many channels", Wave({Fmt(1, 65, 44100, 8), Data(Frames(4, 65))}), "65 channels"},
        {"no format", Wave({Data(Frames(4, 4))}), "no format"},
        {"no data", Wave({Fmt(1, 2, 44100, 16)}), "no sound data"},
        {"no whole frame", Wave({Fmt(1, 2, 44100, 16), Data({1, 2, 3})}), "no whole frame"},
        {"empty data", Wave({Fmt(1, 2, 44100, 16), Data({})}), "no whole frame"},
        {"too big for RIFF", TBytes{'R', 'F', '6', '4', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E'}, "RF64"},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Name);
        TWavSound s;
        std::string err;
        CHECK_FALSE(ReadWav(c.File.data(), c.File.size(), s, err));
        // Only a fragment is matched, so the rest of the wording may change freely.
        CHECK_MESSAGE(err.find(c.Says) != std::string::npos, err);
    }
}

TEST_CASE("a surround song's speakers are read, so its centre is heard on both sides as the engine's is")
{
    // 5.1 at 11025 Hz (so no averaging), 16 bits: only the front centre sounds, at half
    // scale; the front pair is silent.
    TBytes frames;
    // Samples are interleaved, six per frame, and index 2 is the front centre in the order of mask
    // 0x3F.
    for (int f = 0; f < 64; ++f)
        for (int ch = 0; ch < 6; ++ch)
            Put16(frames, ch == 2 ? 0x4000 : 0);
    const TBytes file = Wave({FmtExtensible(1, 6, 11025, 16, 16, 0x3F), Data(frames)});
    TWavSound s;
    std::string err;
    REQUIRE_MESSAGE(ReadWav(file.data(), file.size(), s, err), err);
    CHECK(s.Format.ChannelMask == 0x3Fu);
    TMixBlocks blocks;
    REQUIRE(blocks.Reset(s.Format, 16));
    bool completed = false;
    // 64 frames are more than enough to fill a block of 16.
    blocks.Append(file.data() + s.DataOffset, 64, completed);
    REQUIRE(completed);
    const TSampleBlock held = blocks.HeldBlock();
    REQUIRE(held.Frames == 16);
    // 0.5 at -3 dB is 0.354 on each side: 45 steps above the 8-bit middle.
    const int last = 15 * 2;
    // Index 30 is the left byte of the block's last frame: 0.354 * 128 is about 45.
    CHECK(held.Data[last] == 128 + 45);
    CHECK(held.Data[last + 1] == 128 + 45);
    // A plain format chunk names no speakers.
    TWavSound plain;
    const TBytes plainFile = Wave({Fmt(1, 6, 11025, 16), Data(frames)});
    REQUIRE(ReadWav(plainFile.data(), plainFile.size(), plain, err));
    CHECK(plain.Format.ChannelMask == 0u);
}

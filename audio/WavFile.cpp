#include "audio/WavFile.h"

#include <cstdio>
#include <cstring>

namespace {

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool Is(const std::uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// A chunk id as text for a message; bytes that are not printable become '?'.
std::string IdText(const std::uint8_t* p)
{
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 0x20 && p[i] < 0x7f)
            s[i] = static_cast<char>(p[i]);
    return s;
}

template <typename... A> std::string Format(const char* fmt, A... args)
{
    char text[200];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xfffe;
// The sub-format GUID of the extensible layout after its first two bytes (the tag).
constexpr std::uint8_t kGuidTail[14]
    = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// Reads the format chunk into Sound.Format and Sound.FrameBytes.
bool ReadFormat(const std::uint8_t* p, std::uint32_t size, TWavSound& Sound, std::string& Error)
{
    if (size < 16) {
        Error = Format("the format chunk is %u bytes, too short to describe the sound", size);
        return false;
    }
    std::uint16_t tag = U16(p);
    const int channels = U16(p + 2);
    const std::uint32_t rate = U32(p + 4);
    const int align = U16(p + 12);
    const int bits = U16(p + 14);
    // Which speaker each channel feeds (only the extensible layout says): a surround
    // song's centre is heard on both sides, as the engine's mix is.
    std::uint32_t mask = 0;
    if (tag == kTagExtensible) {
        if (size < 40) {
            Error = Format("the extensible format chunk is %u bytes, too short for its sub-format", size);
            return false;
        }
        if (std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0) {
            Error = "not PCM or float audio (an extensible format of another kind)";
            return false;
        }
        tag = U16(p + 24);
        mask = U32(p + 20);
    }
    if (tag != kTagPcm && tag != kTagFloat) {
        Error = Format("not PCM or float audio (format tag 0x%04x: a compressed or other encoding)", tag);
        return false;
    }
    if (channels == 0) {
        Error = "the sound has no channels";
        return false;
    }
    if (channels > 64) {
        Error = Format("the sound has %d channels; at most 64 are read", channels);
        return false;
    }
    if (rate < kWavMinRate || rate > kWavMaxRate) {
        Error = Format("a rate of %u Hz is outside %d to %d Hz", rate, kWavMinRate, kWavMaxRate);
        return false;
    }
    // The container is what a frame gives each sample (bits may be fewer, as in
    // 20-bit sound in 24-bit containers); a frame size that splits no whole bytes
    // among the channels leaves the layout unknown.
    if (align == 0 || align % channels != 0 || bits == 0 || bits > align / channels * 8) {
        Error = Format("a frame of %d bytes does not hold %d channels of %d bits", align, channels, bits);
        return false;
    }
    const int container = align / channels * 8;
    const bool isFloat = tag == kTagFloat;
    const bool readable = isFloat ? (container == 32 || container == 64) && bits == container
                                  : container == 8 || container == 16 || container == 24 || container == 32;
    if (!readable) {
        Error = Format("%s samples of %d bits are not read (PCM of 8, 16, 24 or 32 bits, float of 32 or 64)",
            isFloat ? "float" : "PCM", container);
        return false;
    }
    Sound.Format.Channels = channels;
    Sound.Format.Frequency = static_cast<int>(rate);
    Sound.Format.ContainerBits = container;
    Sound.Format.Kind = isFloat ? mskFloat : mskPcm;
    Sound.Format.ChannelMask = mask;
    Sound.FrameBytes = align;
    return true;
}

} // namespace

bool ReadWav(const std::uint8_t* Data, std::size_t Size, TWavSound& Sound, std::string& Error)
{
    Sound = TWavSound{};
    Error.clear();
    if (Size < 12 || !Data) {
        Error = Format("not a WAVE file: %zu bytes, too short for a RIFF header", Size);
        return false;
    }
    if (Is(Data, "RF64")) {
        Error = "a WAVE file over 4 GiB (RF64) is not read";
        return false;
    }
    if (!Is(Data, "RIFF") || !Is(Data + 8, "WAVE")) {
        Error = "not a WAVE file: it does not begin with a RIFF WAVE header";
        return false;
    }
    // Chunks end where the header says the file ends; some writers leave that size
    // unset or wrong, and then the file's own end counts.
    const std::uint32_t riff = U32(Data + 4);
    const bool riffFits = riff >= 4 && riff <= Size - 8;
    const std::size_t end = riffFits ? 8 + static_cast<std::size_t>(riff) : Size;

    bool haveFormat = false;
    std::size_t dataAt = 0, dataBytes = 0;
    bool haveData = false;
    std::size_t pos = 12;
    while (end - pos >= 8 && !(haveFormat && haveData)) {
        const std::uint8_t* head = Data + pos;
        const std::uint32_t size = U32(head + 4);
        const std::size_t body = pos + 8;
        if (size > end - body) {
            // Within what the header states, but past the file's end: the file lost its tail.
            const bool lostTail
                = !riffFits && body + static_cast<std::uint64_t>(size) <= 8 + std::uint64_t{riff};
            if (Is(head, "data"))
                Error = Format("the file is cut short: its sound data should be %u bytes, %zu are there",
                    size, end - body);
            else if (lostTail)
                Error = "the file is cut short inside its '" + IdText(head) + "' chunk";
            else
                Error = Format("the chunk '%s' states %u bytes, more than the %zu left in the file",
                    IdText(head).c_str(), size, end - body);
            return false;
        }
        if (Is(head, "fmt ") && !haveFormat) {
            if (!ReadFormat(Data + body, size, Sound, Error))
                return false;
            haveFormat = true;
        } else if (Is(head, "data") && !haveData) {
            dataAt = body;
            dataBytes = size;
            haveData = true;
        }
        // Chunks are padded to an even size; a missing last pad byte does no harm.
        pos = body + size;
        if (size % 2 && pos < end)
            ++pos;
    }
    if (!haveFormat) {
        Error = riffFits || haveData
            ? "the file has no format chunk ('fmt '): what its samples are is unknown"
            : "the file is cut short: it ends before its format";
        return false;
    }
    if (!haveData) {
        Error = riffFits ? "the file has no sound data ('data' chunk)"
                         : "the file is cut short: it ends before its sound data";
        return false;
    }
    Sound.DataOffset = dataAt;
    Sound.Frames = dataBytes / static_cast<std::size_t>(Sound.FrameBytes);
    if (Sound.Frames == 0) {
        Error = "the sound data holds no whole frame";
        return false;
    }
    return true;
}

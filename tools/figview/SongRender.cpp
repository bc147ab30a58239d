/*
 * Turns a WAV song into numbered pictures and a text table of band levels, with one picture and
 * one row per 30 ms tick. The figure is loaded and the song parsed before the output folder is
 * made, so a failure in either leaves nothing on disk. Each tick then moves the song's play
 * position on, has the listening chain fill the levels, poses and draws the figure from them, and
 * saves the shared canvas. Song time comes from the tick number and not from a clock, so a slow
 * machine gets the same dance.
 */
#include "tools/figview/SongRender.h"

#include "tools/figview/FigDraw.h"

#include "audio/Listening.h"
#include "audio/SongSource.h"
#include "audio/WavFile.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"
#include "figures/Render.h"
#include "figures/WinText.h"
#include "framework/ComScope.h"
#include "framework/Handles.h"
#include "tools/figview/PngFile.h"

#include <float.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The saver's tick.
constexpr std::uint32_t kTickMs = 30;
// The tick counter's reading at the song's start: well past zero, as a running
// system's is, so that the first tick refills random levels as the saver's does.
constexpr std::uint32_t kStartMs = 1000000;
// A song is read whole; this is about two hours of CD sound.
constexpr long long kMaxSongBytes = 1LL << 30;

// Finds the size by seeking to the end, then rewinds and reads everything in one call. Error is a
// phrase that the caller prints after the song's name; Bytes is of use only when the result is
// true.
bool ReadSong(const std::wstring& Path, std::vector<std::uint8_t>& Bytes, std::string& Error)
{
    TStdFile f(_wfopen(Path.c_str(), L"rb"));
    if (!f) {
        Error = "cannot be opened";
        return false;
    }
    bool ok = _fseeki64(f.Get(), 0, SEEK_END) == 0;
    // A failed seek gives -1, which the size test on the next line turns into the general read
    // error.
    const long long size = ok ? _ftelli64(f.Get()) : -1;
    ok = ok && size >= 0 && _fseeki64(f.Get(), 0, SEEK_SET) == 0;
    if (ok && size > kMaxSongBytes) {
        Error = "is larger than 1 GiB";
        return false;
    }
    if (ok) {
        Bytes.resize(static_cast<std::size_t>(size));
        // An empty file counts as read, leaving ReadWav to judge it; a short read is a failure.
        ok = Bytes.empty() || std::fread(Bytes.data(), 1, Bytes.size(), f.Get()) == Bytes.size();
    }
    if (!ok)
        Error = "cannot be read";
    return ok;
}

} // namespace

int RenderSong(const TSongOptions& Options)
{
    const std::string songName = body::NarrowUtf8(Options.Song);
    std::unique_ptr<body::TBody> fig;
    char err[body::kErrLen] = "";
    if (!body::LoadFigureSource(fig, Options.Figure, err)) {
        std::fprintf(
            stderr, "figview: %s does not load: %s\n", Options.Figure.c_str(), body::LoadFailure(err));
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    std::string why;
    TWavSound sound;
    // ReadWav runs only if the file was read, so why holds the reason of whichever step failed.
    if (!ReadSong(Options.Song, bytes, why) || !ReadWav(bytes.data(), bytes.size(), sound, why)) {
        std::fprintf(stderr, "figview: %s: %s\n", songName.c_str(), why.c_str());
        return 1;
    }
    // A folder that already exists is used as it stands; nothing is cleared out of it.
    if (!CreateDirectoryW(Options.Frames.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(
            stderr, "figview: cannot make the folder %s\n", body::NarrowUtf8(Options.Frames).c_str());
        return 3;
    }
    const std::wstring dir = Options.Frames + L"\\";
    TStdFile levelsFile(_wfopen((dir + L"levels.txt").c_str(), L"w"));
    if (!levelsFile) {
        std::fprintf(
            stderr, "figview: cannot write %s\\levels.txt\n", body::NarrowUtf8(Options.Frames).c_str());
        return 3;
    }
    std::fprintf(levelsFile.Get(), "# tick ms heard L0 L1 L2 L3 L4 L5 R0 R1 R2 R3 R4 R5\n");

    // Odd figures give infinities or NaNs, never a floating-point fault (as in the saver).
    _controlfp(_MCW_EM, _MCW_EM);
    // Seeded before the listening chain is built and run, so that its random levels repeat from
    // run to run.
    std::srand(Options.Seed);
    // The song outlives the chain that hears it.
    TSongSource song(nullptr);
    TListening listening(nullptr);
    // Blocks as the saver's recorder makes them.
    if (!song.Open(bytes.data(), sound, listening.Recorder()->BufSize())) {
        std::fprintf(stderr, "figview: %s: its samples cannot be read\n", songName.c_str());
        return 1;
    }
    listening.Hear(&song);

    const int size = Options.Size;
    // The caption strip is a twelfth of the picture's size, held between 24 and 72 pixels: 480
    // gives 40, 200 gives 24 and 1200 gives 72. It is added below the square, so the figure's own
    // area does not shrink.
    const int strip = Options.Title.empty() ? 0 : std::clamp(size / 12, 24, 72);
    TDibCanvas canvas(size, size + strip);
    if (!canvas.Ok()) {
        std::fprintf(stderr, "figview: cannot make a %d x %d picture\n", size, size + strip);
        return 3;
    }
    const RECT all{0, 0, size, size + strip};
    const double rate = sound.Format.Frequency;
    // Rounds up, so a last partial tick still gets a picture: 1000 ms is 33.3 ticks and gives 34.
    // Adding slightly less than one keeps an exact 900 ms at 30 instead of 31.
    const auto ticks = static_cast<long long>(sound.Seconds() * 1000 / kTickMs + 0.999999);
    TChannelBands levels{};
    // COM stays up for the whole render, so the picture encoder is loaded once rather
    // than for every picture.
    TComScope com;
    const DWORD started = GetTickCount();
    // Where the time goes: the analysis, posing and drawing, and the writing of pictures.
    LARGE_INTEGER freq, t0, t1, t2;
    QueryPerformanceFrequency(&freq);
    long long drawing = 0, writing = 0;
    for (long long t = 1; t <= ticks; ++t) {
        QueryPerformanceCounter(&t0);
        const std::uint32_t ms = static_cast<std::uint32_t>(t * kTickMs);
        // The position is worked out from the start of the song each time, so fractions dropped by
        // the cast do not add up: at 22050 Hz tick 1 plays to 661 (from 661.5) and tick 2 to 1323.
        song.PlayTo(static_cast<std::size_t>(ms * rate / 1000));
        // The song must already have been played up to this tick. The levels array lives outside
        // the loop, so each call is handed the values of the tick before.
        const bool heard = listening.Fill(kStartMs + ms, levels);
        body::SetDrivingValues(*fig, levels);
        body::ComputePose(*fig);
        // One canvas serves all the ticks, so the previous figure and caption must be painted over
        // first.
        FillRect(canvas.DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DrawFigure(canvas.DC(), RECT{0, 0, size, size}, *fig);
        if (strip)
            body::DrawCaption(canvas.DC(), strip * 4 / 5, RECT{0, size, size, size + strip}, Options.Title);
        // WritePng flushes too; doing it here charges batched drawing to the drawing time and not
        // to the writing time.
        GdiFlush();
        QueryPerformanceCounter(&t1);
        wchar_t name[32];
        // Five padded digits keep the names in playing order when sorted, up to tick 99999.
        std::swprintf(name, 32, L"frame%05lld.png", t);
        if (!canvas.WritePng(dir + name, why)) {
            std::fprintf(stderr, "figview: cannot write %s\\%s: %s\n",
                body::NarrowUtf8(Options.Frames).c_str(), body::NarrowUtf8(name).c_str(), why.c_str());
            return 3;
        }
        QueryPerformanceCounter(&t2);
        drawing += t1.QuadPart - t0.QuadPart;
        writing += t2.QuadPart - t1.QuadPart;
        std::fprintf(levelsFile.Get(), "%lld %u %d", t, ms, heard ? 1 : 0);
        for (const auto& row : levels)
            for (double v : row)
                std::fprintf(levelsFile.Get(), " %.4f", v);
        std::fprintf(levelsFile.Get(), "\n");
    }
    levelsFile.Reset();
    // Unsigned subtraction gives the right span even if the tick counter wraps during the run.
    const double seconds = (GetTickCount() - started) / 1000.0;
    // Counter totals become milliseconds per tick: 60,000,000 counts at 10,000,000 per second over
    // 300 ticks is 20 ms. A song with no ticks, or a run too short to time, prints zeros instead
    // of dividing by zero.
    std::printf(
        "%s: %lld ticks of %s (%.1f s, %d Hz, %d channel%s) written to %s as %d x %d pictures "
        "in %.1f s (%.1f ticks per second; a tick: %.1f ms hearing, posing and drawing, %.1f ms writing)\n",
        Options.Figure.c_str(), ticks, songName.c_str(), sound.Seconds(), sound.Format.Frequency,
        sound.Format.Channels, sound.Format.Channels == 1 ? "" : "s",
        body::NarrowUtf8(Options.Frames).c_str(), size, size + strip, seconds,
        seconds > 0 ? ticks / seconds : 0.0, ticks ? drawing * 1000.0 / freq.QuadPart / ticks : 0.0,
        ticks ? writing * 1000.0 / freq.QuadPart / ticks : 0.0);
    return 0;
}

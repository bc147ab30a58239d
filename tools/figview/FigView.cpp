// figview: draws a figure to a PNG picture with the saver's own pose computation
// and renderer, so figure authors can see their work without running the saver; shows
// it dancing live in a window while its file is being written; and renders its dance
// to a song, one picture per tick of the saver.
//
//   figview FIGURE -o FILE.png [--levels L | --random N | --sweep N] [options]
//   figview --live FIGURE
//   figview FIGURE --song SONG.wav --frames DIR [--size PX]

#include "figures/AssertReport.h"
#include "figures/Body.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"
#include "figures/Render.h"
#include "figures/WinText.h"
#include "tools/figview/FigDraw.h"
#include "tools/figview/LiveView.h"
#include "tools/figview/PngFile.h"
#include "tools/figview/SongRender.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Turns a command line into one of three runs: a live window, a rendered song, or a single PNG
// with one pose or a grid of them. wmain has ParseArgs fill a TArgs and hands the first two runs
// to RunLiveView and RenderSong. For a still it loads the figure once, sizes the canvas, then for
// each cell gets levels from LevelsFor, sets them on the body, computes the pose and draws it.
// That order matters, because every cell reuses the same body. The flag below has external
// linkage, unlike the helpers, and parsing --classic sets it.
bool gFigviewClassic = false;

namespace {

const char kUsage[]
    = "usage: figview FIGURE -o FILE.png [options]\n"
      "       figview --live FIGURE\n"
      "       figview FIGURE --song SONG.wav --frames DIR [--size PX]\n"
      "  FIGURE          a stick file (.stk), a figure package, or *N for built-in figure N\n"
      "  -o FILE.png     the picture to write\n"
      "  --live          a window where the figure dances to what the saver would hear, with\n"
      "                  the band levels beneath it; each save of the file shows at once\n"
      "  --song SONG.wav the figure's dance to a song (PCM or float WAVE), one picture per\n"
      "                  tick of the saver (30 ms), written to the folder --frames DIR\n"
      "  --levels L      one pose at band levels L: one level for every band, six (both\n"
      "                  channels alike) or twelve (left bands 0-5, then right), comma-separated;\n"
      "                  the default is 0.5\n"
      "  --random N      a contact sheet of N poses at random levels, as without music\n"
      "  --sweep N       a contact sheet of N poses, every band rising from 0 to 1\n"
      "  --seed S        seed of the random levels (default 1)\n"
      "  --size PX       side of one pose in pixels (default 480, or 192 in a sheet)\n"
      "  --cols C        poses per row of a sheet (default: about square)\n"
      "  --title TEXT    the title beneath the picture (default: the figure's title)\n"
      "  --no-title      no title\n"
      "  --classic       the system's plain drawing instead of the smooth one (as the saver's\n"
      "                  setting \"Drawing\" = \"1\")\n";

enum TMode { vmOne, vmRandom, vmSweep };

// Zero in size or cols means "not given"; the smallest values ParseArgs accepts are 16 and 1, so a
// user's choice can't be mistaken for it. An empty out, song or frames likewise means the option
// was absent.
struct TArgs {
    std::string figure; // catalogue source: a path, or *N
    std::wstring out;
    TMode mode = vmOne;
    int count = 1;
    std::vector<double> levels{0.5};
    unsigned seed = 1;
    int size = 0;
    int cols = 0;
    bool showTitle = true;
    bool titleGiven = false;
    bool live = false;
    std::wstring song;
    std::wstring frames;
    std::string title;
};

// Accepts a number only if it fills the whole text, so "12px" fails at the p. v is written only on
// success, which leaves the caller's default intact otherwise.
bool ParseInt(const std::wstring& s, int lo, int hi, int& v)
{
    wchar_t* end = nullptr;
    const long n = std::wcstol(s.c_str(), &end, 10);
    // The empty test is needed because wcstol gives 0 for an empty text and leaves end at its
    // terminator, which would pass as a valid 0 where lo is 0.
    if (s.empty() || *end || n < lo || n > hi)
        return false;
    v = static_cast<int>(n);
    return true;
}

// Reads comma-separated levels straight into out, which is cleared first and may hold part of a
// list after a failure; ParseArgs gives up in that case. On success out has 1, 6 or 12 entries,
// which LevelsFor relies on when it indexes them.
bool ParseLevels(const std::wstring& s, std::vector<double>& out)
{
    out.clear();
    const wchar_t* p = s.c_str();
    for (;;) {
        wchar_t* end = nullptr;
        const double v = std::wcstod(p, &end);
        // end == p catches a missing number, as in "0.5,,1" or after a trailing comma. The range
        // test is written as a negation so that a NaN, which wcstod can read, fails too.
        if (end == p || !(v >= 0 && v <= 1))
            return false;
        out.push_back(v);
        if (*end == 0)
            break;
        if (*end != L',')
            return false;
        p = end + 1;
    }
    return out.size() == 1 || out.size() == 6 || out.size() == 12;
}

// Returns an error text, empty when the arguments are good.
std::string ParseArgs(int argc, wchar_t** argv, TArgs& a)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // Takes the next word as the option's value and moves the loop's own i past it, so it
        // isn't parsed again as an option or figure. The word is taken whatever it looks like:
        // "--title --live" sets the title to "--live".
        auto value = [&](std::wstring& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        std::wstring v;
        // "help" is a marker rather than an error: wmain compares for it before it treats a
        // non-empty result as a bad command line.
        if (arg == L"-h" || arg == L"--help")
            return "help";
        if (arg == L"--live") {
            a.live = true;
        } else if (arg == L"--song") {
            if (!value(a.song))
                return "--song needs a WAVE file";
        } else if (arg == L"--frames") {
            if (!value(a.frames))
                return "--frames needs a folder";
        } else if (arg == L"-o") {
            if (!value(a.out))
                return "-o needs a file name";
        } else if (arg == L"--levels") {
            if (!value(v) || !ParseLevels(v, a.levels))
                return "--levels needs 1, 6 or 12 levels from 0 to 1";
            // Mode and count are both set back, so the last of --levels, --random and --sweep
            // wins: "--random 9 --levels 0.3" gives one pose.
            a.mode = vmOne;
            a.count = 1;
        } else if (arg == L"--random" || arg == L"--sweep") {
            // A sweep needs at least 2 poses, because its steps are divided by count - 1.
            if (!value(v) || !ParseInt(v, arg == L"--sweep" ? 2 : 1, 400, a.count))
                return body::NarrowUtf8(arg) + " needs a number of poses (up to 400)";
            a.mode = arg == L"--random" ? vmRandom : vmSweep;
        } else if (arg == L"--seed") {
            int s = 0;
            if (!value(v) || !ParseInt(v, 0, 0x7fffffff, s))
                return "--seed needs a number";
            a.seed = static_cast<unsigned>(s);
        } else if (arg == L"--size") {
            if (!value(v) || !ParseInt(v, 16, 4096, a.size))
                return "--size needs pixels from 16 to 4096";
        } else if (arg == L"--cols") {
            if (!value(v) || !ParseInt(v, 1, 400, a.cols))
                return "--cols needs a number";
        } else if (arg == L"--title") {
            if (!value(v))
                return "--title needs a text";
            a.title = body::NarrowUtf8(v);
            a.titleGiven = true;
        } else if (arg == L"--no-title") {
            a.showTitle = false;
        } else if (arg == L"--classic") {
            gFigviewClassic = true;
        } else if (arg.size() > 1 && arg[0] == L'-' && arg[1] == L'-') {
            return "unknown option " + body::NarrowUtf8(arg);
        } else if (a.figure.empty()) {
            a.figure = body::NarrowUtf8(arg);
        } else {
            return "more than one figure named";
        }
    }
    if (a.figure.empty())
        return "no figure named";
    if (a.song.empty() != a.frames.empty())
        return "--song and --frames go together";
    // --frames needs no test here, since the check above has already tied it to --song.
    if (a.live && (!a.song.empty() || !a.out.empty()))
        return "--live shows a window: no -o or --song with it";
    if (!a.song.empty() && !a.out.empty())
        return "--song writes its pictures to --frames: no -o with it";
    if (a.out.empty() && !a.live && a.song.empty())
        return "no output named (-o FILE.png)";
    return "";
}

// The title a catalogue would give: the built-in figure's, or the file name
// without folder and extension.
std::string DefaultTitle(const std::string& source)
{
    if (!source.empty() && source[0] == '*')
        return body::BuiltinFigureTitle(std::atoi(source.c_str() + 1));
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    std::string name = source.substr(source.find_last_of("\\/:") + 1);
    const auto dot = name.rfind('.');
    // Only the last extension goes: "a.b.stk" becomes "a.b". A name whose only dot comes first,
    // such as ".stk", stays whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Gives the levels for pose k, counted from 0. Only the sweep depends on k, and only the random
// mode touches lastRefill.
body::TBandLevels LevelsFor(const TArgs& a, int k, std::uint32_t& lastRefill)
{
    body::TBandLevels l{};
    switch (a.mode) {
        case vmOne:
            for (int ch = 0; ch < 2; ++ch)
                for (int b = 0; b < 6; ++b) {
                    const std::size_t n = a.levels.size();
                    // With twelve levels the right channel starts at index 6, so channel 1, band 2
                    // reads levels[8]. Six levels serve both channels.
                    l[ch][b] = n == 1 ? a.levels[0] : n == 6 ? a.levels[b] : a.levels[ch * 6 + b];
                }
            break;
        case vmRandom:
            // A last refill at 0 and a time just past kRandomRefillMs stand for a full period gone
            // by, so each pose asks for fresh levels without waiting on a real clock.
            lastRefill = 0;
            body::RefillRandomBands(l, lastRefill, body::kRandomRefillMs + 1);
            break;
        case vmSweep:
            for (auto& row : l)
                row.fill(static_cast<double>(k) / (a.count - 1));
            break;
    }
    return l;
}

void DrawLabel(HDC dc, int x, int y, const std::wstring& text)
{
    // The previous font is put back at the end; the stock font is not ours to delete.
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(150, 150, 150));
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, old);
}

// A console tool must not stop on a message box: the assertion report goes to stderr.
void PrintAssertReport(const std::string& text)
{
    std::fprintf(stderr, "figview: Assertion failed: %s\n", text.c_str());
}

} // namespace

// Exit codes of the still picture's path: 0 for success or help, 1 when the figure does not load,
// 2 for bad arguments, 3 when the picture can't be made or written.
int wmain(int argc, wchar_t** argv)
{
    body::SetAssertSink(PrintAssertReport);
    TArgs a;
    const std::string bad = ParseArgs(argc, argv, a);
    if (bad == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!bad.empty()) {
        std::fprintf(stderr, "figview: %s\n%s", bad.c_str(), kUsage);
        return 2;
    }

    const std::string title = a.titleGiven ? a.title : DefaultTitle(a.figure);
    // The live and song runs get the figure's source text, not a loaded body, so they leave before
    // the load below.
    if (a.live)
        return RunLiveView({a.figure, title, a.seed});
    if (!a.song.empty())
        return RenderSong(
            {a.figure, a.song, a.frames, a.size ? a.size : 480, a.showTitle ? title : "", a.seed});

    std::unique_ptr<body::TBody> fig;
    char err[body::kErrLen] = "";
    if (!body::LoadFigureSource(fig, a.figure, err)) {
        std::fprintf(stderr, "figview: %s does not load: %s\n", a.figure.c_str(), body::LoadFailure(err));
        return 1;
    }

    const bool sheet = a.mode != vmOne;
    const int cell = a.size ? a.size : sheet ? 192 : 480;
    // Without --cols the grid is the rounded-up square root: 10 poses give 4 columns, and the next
    // line rounds up to 3 rows. A larger --cols is cut to the count so no column stays empty.
    const int cols
        = sheet ? (a.cols ? std::min(a.cols, a.count) : static_cast<int>(std::ceil(std::sqrt(a.count)))) : 1;
    const int rows = (a.count + cols - 1) / cols;
    const int gap = sheet ? 4 : 0;
    // One gap more than there are columns puts a border on both outer sides too. With 4 columns of
    // 192 pixels this is 768 + 20 = 788.
    const int width = cols * cell + (cols + 1) * gap;
    // A width of 788 gives a strip of 65 pixels. Zero means no caption: the height gains nothing
    // and the drawing below is skipped.
    const int strip = a.showTitle && !title.empty() ? std::clamp(width / 12, 24, 72) : 0;
    const int height = rows * cell + (rows + 1) * gap + strip;

    TDibCanvas canvas(width, height);
    if (!canvas.Ok()) {
        std::fprintf(stderr, "figview: cannot make a %d x %d picture\n", width, height);
        return 3;
    }
    // In a sheet a dim grey shows between the poses, so each pose's square is seen.
    const RECT all{0, 0, width, height};
    FillRect(canvas.DC(), &all, static_cast<HBRUSH>(GetStockObject(sheet ? DKGRAY_BRUSH : BLACK_BRUSH)));

    // Seeded after loading and right before the loop, so any rand() call made while loading can't
    // shift the sequence the poses start from.
    std::srand(a.seed);
    std::uint32_t lastRefill = 0;
    for (int k = 0; k < a.count; ++k) {
        body::SetDrivingValues(*fig, LevelsFor(a, k, lastRefill));
        body::ComputePose(*fig);
        // Column and row come from the remainder and quotient of k. With 4 columns, 192-pixel
        // cells and a gap of 4, pose 5 lands at x = 200, y = 200.
        const int x = gap + (k % cols) * (cell + gap), y = gap + (k / cols) * (cell + gap);
        DrawFigure(canvas.DC(), RECT{x, y, x + cell, y + cell}, *fig);
        if (a.mode == vmSweep) {
            wchar_t text[32];
            // The same fraction as in LevelsFor, so the label matches the levels drawn; change
            // both together.
            std::swprintf(text, 32, L"%.2f", static_cast<double>(k) / (a.count - 1));
            DrawLabel(canvas.DC(), x + 3, y + 2, text);
        } else if (a.mode == vmRandom) {
            DrawLabel(canvas.DC(), x + 3, y + 2, L"#" + std::to_wstring(k + 1));
        }
    }
    if (strip)
        body::DrawCaption(canvas.DC(), strip * 4 / 5, RECT{0, height - strip, width, height}, title);

    std::string why;
    if (!canvas.WritePng(a.out, why)) {
        std::fprintf(stderr, "figview: cannot write %s: %s\n", body::NarrowUtf8(a.out).c_str(), why.c_str());
        return 3;
    }
    std::printf("%s: %d limbs, %d shapes, %d bitmaps; %d pose%s written to %s (%d x %d)\n",
        title.empty() ? a.figure.c_str() : title.c_str(), fig->nlimbs, static_cast<int>(fig->shapes.size()),
        static_cast<int>(fig->bmps.size()), a.count, a.count == 1 ? "" : "s", body::NarrowUtf8(a.out).c_str(),
        width, height);
    return 0;
}

// Per-load costs of figures: each built-in figure, a package with a few bitmaps,
// and listing a folder of 10,000 stick files.
//   bench_figures.exe [repeats]

#include "bench/BenchClock.h"
#include "figures/Catalogue.h"
#include "figures/Package.h"
#include "tests/figures/TestFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace body;

namespace {

// Builds the whole package in memory, so the timed loads read no file. The figure text and the zip
// parts grow together in one loop, and each picture adds its own shape line.
std::string PackageBytes()
{
    // The counts must agree with the lines that follow: three limbs, and five shapes, namely
    // shape(0) here plus the four bitmap shapes the loop appends.
    std::string text = "nlimbs=3\nnshapes=5\nroot=0\nversion=3.63\n"
                       "limb(0)=root(0) ang(0,0) length(0) freq(4,0)\n"
                       "limb(1)=root(0) angabs(-1.5,1) length(3) freq(0,0)\n"
                       "limb(2)=circle root(1) ang(0,0) length(1) freq(0,1)\n"
                       "shape(0)=limbs\n";
    std::vector<figtest::TZipPart> parts;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "pic" + std::to_string(i);
        // The text refers to a bitmap with every character doubled, while the zip part keeps the
        // plain name: pic0 is written as ppiicc00 but stored as pic0.bmp.
        std::string enc;
        for (char c : name)
            enc += std::string(2, c);
        text += "shape(" + std::to_string(i + 1) + ")=brush(0,0,0) points(1,2) bitmap(" + enc + ")\n";
        // 64x64 pictures of each depth, with a key colour frame
        const int bits = i == 0 ? 8 : i == 1 ? 24 : 32;
        parts.push_back({name + ".bmp",
            figtest::MakeBmp(
                64, 64, bits,
                [bits](int x, int y) {
                    // The key covers four columns and four rows along two edges: 64 * 64 - 60 * 60
                    // = 496 of the 4096 pixels.
                    const bool key = x < 4 || y < 4;
                    // Value 0 is kept for the key; the rest run from 1 to 200, so they never meet
                    // it and stay within the 256 palette entries.
                    if (bits == 8)
                        return key ? 0u : 1u + (x * y) % 200;
                    // Multiplying by 0x010101 repeats one byte (0 to 254) in all three channels,
                    // so a picture pixel is always grey and cannot equal the green key. At x = 10,
                    // y = 10 it is 100, or 0x646464.
                    return key ? 0x00FF00u : 0x010101u * ((x * 7 + y * 3) % 255);
                },
                bits == 8 ? std::vector<std::uint32_t>(256, 0x808080) : std::vector<std::uint32_t>{}),
            i % 2 == 0});
    }
    // Inserted only now because the loop was still adding shape lines to the text.
    parts.insert(parts.begin(), {"mainstick.txt", text, true});
    return figtest::MakeZip(parts).bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // At least one load must run, as the code below divides by the count and reads the loaded
    // figure afterwards. An argument of 0 or one that is not a number gives 1.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    char err[kErrLen];

    std::printf("built-in figures, %d loads each:\n", repeats);
    for (int n = 1; n <= BuiltinFigureCount(); ++n) {
        std::unique_ptr<TBody> fig;
        const double t0 = Now();
        for (int r = 0; r < repeats; ++r) {
            // Frees the previous figure first, so its destruction is part of the measured time
            // from the second load on.
            fig.reset();
            if (!LoadFigureSource(fig, "*" + std::to_string(n), err)) {
                std::printf("  *%d failed: %s\n", n, err);
                return 1;
            }
        }
        const double per = (Now() - t0) / repeats;
        std::printf("  *%-2d %3d limbs  %8.1f us per load  (%s)\n", n, fig->nlimbs, per * 1e6,
            BuiltinFigureTitle(n).c_str());
    }

    const std::string pkg = PackageBytes();
    {
        std::unique_ptr<TBody> fig;
        const double t0 = Now();
        for (int r = 0; r < repeats; ++r) {
            if (!LoadFigureData(fig, pkg.data(), pkg.size(), err)) {
                std::printf("package failed: %s\n", err);
                return 1;
            }
        }
        const double per = (Now() - t0) / repeats;
        std::printf(
            "package of %zu bytes with %zu bitmaps of 64x64 (8, 24, 32, 32 bits): %8.1f us per load\n",
            pkg.size(), fig->bmps.size(), per * 1e6);
    }

    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path dir
        = fs::temp_directory_path() / ("kv_bench_stk_" + std::to_string(GetCurrentProcessId()));
    // Creates the parent as well; both must exist before the loop, since ofstream makes no
    // directories.
    fs::create_directories(dir / "sub");
    double t0 = Now();
    // Every tenth file goes to the subfolder. Each stream is a temporary, closed at the end of its
    // statement, so all files are complete before the listing starts.
    for (int i = 0; i < 10000; ++i)
        std::ofstream(dir / (i % 10 == 0 ? "sub" : "") / ("figure" + std::to_string(i) + ".stk"))
            << "nlimbs=1\n";
    std::printf("writing 10,000 .stk files: %.2f s\n", Now() - t0);
    const auto u8 = dir.u8string();
    const std::string folder(u8.begin(), u8.end());
    std::vector<TPre> pres;
    const int listRepeats = 5;
    t0 = Now();
    for (int r = 0; r < listRepeats; ++r)
        ListFigures(pres, folder);
    const double per = (Now() - t0) / listRepeats;
    std::printf("listing 10,000 .stk files (1,000 in a subfolder): %.1f ms per listing, %zu entries\n",
        per * 1e3, pres.size());
    std::error_code ec;
    // With an error code a failed removal does not throw, and the run still ends with 0.
    fs::remove_all(dir, ec);
    return 0;
}

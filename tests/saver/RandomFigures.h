// Random figures that load: stick texts using every keyword of the format (limb kinds,
// flags, angles with and without a fixed part, lengths, driving sources, colours,
// styles; marker, filled, outlined, arc-rooted and bitmap shapes), with values now and
// then at the reader's limits (10,240 limbs, thicknesses and lengths far beyond any
// screen, the version rules' edges), and packages holding such a text with bitmaps, of
// which some shapes name one the package lacks. Deterministic for a seed and Huge.
#pragma once

#include "tests/figures/TestFiles.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace randomfigures {

struct TFigureFile {
    std::string bytes;
    bool package = false;
};

// The lines the reader looks at.
inline constexpr int kMaxLines = 10239;

class TGenerator {
public:
    // Huge: now and then lengths and thicknesses far beyond any screen and angles of
    // hundreds of turns. Under Wine a figure of those takes seconds to draw, too long
    // for the test command; the benchmark draws them.
    explicit TGenerator(std::uint32_t Seed, bool Huge = false) : FRandom(Seed), FHuge(Huge) { }

    TFigureFile Next()
    {
        TFigureFile f;
        f.package = Chance(0.35);
        // Plain texts of a newer format than 3.6 are not read; packages go to 3.63.
        static const double kVersions[]
            = {3.4, 3.43, 3.44, 3.45, 3.46, 3.47, 3.48, 3.55, 3.6, 3.62, 3.625, 3.63};
        const int versions = f.package ? 12 : 9;
        const double version = kVersions[Int(0, versions - 1)];
        std::vector<std::string> bitmaps;
        if (f.package)
            for (int n = Int(0, 3); n > 0; --n)
                bitmaps.push_back("b" + std::to_string(n) + (Chance(0.3) ? "-nt" : ""));
        const std::string text = Text(version, bitmaps);
        if (!f.package) {
            f.bytes = text;
            return f;
        }
        std::vector<figtest::TZipPart> parts;
        parts.push_back({"mainstick.txt", text, Chance(0.5)});
        for (const std::string& name : bitmaps) {
            const int w = Int(1, 24), h = Int(1, 24), bits = Chance(0.5) ? 24 : 32;
            const std::uint32_t colour = static_cast<std::uint32_t>(Int(0, 0xffffff));
            parts.push_back({name + ".bmp",
                figtest::MakeBmp(w, h, bits, [&](int x, int y) { return (x + y) % 3 == 0 ? 0u : colour; }),
                false});
        }
        if (Chance(0.2))
            parts.push_back({"styles.txt", "whatever", false});
        f.bytes = figtest::MakeZip(parts).bytes;
        return f;
    }

private:
    std::mt19937 FRandom;
    bool FHuge;

    int Int(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(FRandom); }
    double Real(double Lo, double Hi) { return std::uniform_real_distribution<double>(Lo, Hi)(FRandom); }
    bool Chance(double P) { return std::bernoulli_distribution(P)(FRandom); }

    static std::string Num(double V)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%.6g", V);
        return text;
    }
    // A name as the format spells it: every character doubled (digits only, so that no
    // keyword can hide in it).
    std::string Name()
    {
        std::string name, spelled;
        for (int n = Int(1, 4); n > 0; --n)
            name += static_cast<char>('0' + Int(0, 9));
        for (char c : name)
            spelled += std::string(2, c);
        return spelled;
    }
    static std::string Spelled(const std::string& Name)
    {
        std::string s;
        for (char c : Name)
            s += std::string(2, c);
        return s;
    }

    // A length, now and then zero, long or (Huge) far beyond any screen.
    double Length()
    {
        const int pick = Int(0, 19);
        return pick == 0 ? 0 : pick == 1 ? (FHuge ? 1e5 : 20) : pick == 2 ? Real(0, 50) : Real(0.05, 4);
    }
    double Thickness()
    {
        const int pick = Int(0, 29);
        return pick == 0 ? (FHuge ? 1e9 : 500) : pick == 1 ? 0 : pick == 2 ? Real(40, 400) : Real(0.5, 30);
    }

    std::string Limb(int I, int Limbs)
    {
        std::string v;
        static const char* kKinds[] = {"line", "arc", "spring", "circle", ""};
        v += kKinds[Int(0, 4)];
        if (I > 0 && Chance(0.1))
            v += " invisible";
        if (Chance(0.1))
            v += " negative";
        // Mostly a limb before it (a tree), now and then any limb (a loop or itself).
        const int root = I == 0 ? 0 : Chance(0.9) ? Int(0, I - 1) : Int(0, Limbs - 1);
        v += " root(" + std::to_string(root) + ")";
        const double limit = FHuge && Chance(0.05) ? 1e3 : 6.3;
        v += std::string(Chance(0.5) ? " angabs(" : " ang(") + Num(Real(-limit, limit)) + ","
            + Num(Real(-limit, limit)) + ")";
        if (Chance(0.2))
            v += "(" + Num(Real(-3.2, 3.2)) + ")";
        const double length = Length();
        v += " length(" + Num(length) + ")";
        if (Chance(0.5))
            v += " lmin(" + Num(Chance(0.9) ? length * Real(0, 1.2) : Length()) + ")";
        const int source = Int(0, 4);
        const int index = source <= 2 ? Int(0, 5) : Int(0, 1);
        v += " freq(" + std::to_string(source) + "," + std::to_string(index) + ")";
        if (Chance(0.8)) {
            if (Chance(0.05))
                v += " col(-1,0,0)";
            else
                v += " col(" + std::to_string(Int(0, 255)) + "," + std::to_string(Int(0, 255)) + ","
                    + std::to_string(Int(0, 255)) + ")";
        }
        if (Chance(0.8))
            v += " thickness(" + Num(Thickness()) + ")";
        if (Chance(0.1))
            v += " anchor(" + std::to_string(Int(0, 4)) + ")";
        if (Chance(0.6))
            v += " frac(" + Num(Chance(0.9) ? Real(0, 1) : Real(-10, 10)) + ")";
        if (Chance(0.1))
            v += " linestyle(" + Name() + ")";
        if (Chance(0.1))
            v += " freqstyle(" + Name() + ")";
        return v;
    }

    std::string Shape(int Limbs, const std::vector<std::string>& Bitmaps, double Version)
    {
        if (Chance(0.05))
            return "limbs";
        std::string v;
        // A bitmap named: in a package one it holds or one it lacks; in a plain text
        // always one it lacks (bitmaps come only with packages).
        if (Chance(0.3)) {
            const bool held = !Bitmaps.empty() && Chance(0.7);
            v += "bitmap(" + Spelled(held ? Bitmaps[Int(0, static_cast<int>(Bitmaps.size()) - 1)] : "z9")
                + ") ";
        }
        if (Chance(0.7) || Version < 3.625)
            v += "brush(" + std::to_string(Int(-1, 255)) + "," + std::to_string(Int(0, 255)) + ","
                + std::to_string(Int(0, 255)) + ") ";
        if (Chance(0.5))
            v += "line(" + Num(Thickness()) + "," + std::to_string(Int(0, 255)) + ","
                + std::to_string(Int(0, 255)) + "," + std::to_string(Int(0, 255)) + ") ";
        const int points = Chance(0.4) ? 1 : Int(2, 8);
        v += "points(";
        for (int k = 0; k < points; ++k)
            v += (k ? "," : "") + std::to_string(Int(0, Limbs - 1));
        v += ")";
        if (points > 1 && Chance(0.3)) {
            v += " arcroots(";
            const int arcs = Int(1, points);
            for (int k = 0; k < arcs; ++k)
                v += (k ? "," : "") + std::to_string(Int(0, points - 1));
            v += ")";
        }
        if (Chance(0.3))
            v += " alternate";
        if (Chance(0.1))
            v += " linestyle(" + Name() + ")";
        if (Chance(0.1))
            v += " fillstyle(" + Name() + ")";
        return v;
    }

    std::string Text(double Version, const std::vector<std::string>& Bitmaps)
    {
        const bool atLimit = Chance(0.01);
        int shapes = Chance(0.2) ? 0 : Int(1, atLimit ? 40 : 12);
        std::string header;
        int headerLines = 0;
        auto add = [&](const std::string& Line) {
            header += Line + "\n";
            ++headerLines;
        };
        if (shapes || Chance(0.5))
            add("nshapes=" + std::to_string(shapes));
        add(std::string("root=0") + (Chance(0.2) ? ",1,2" : ""));
        add("version=" + Num(Version));
        if (Chance(0.5))
            add("category= Random " + std::to_string(Int(0, 99)) + " ");
        if (Chance(0.5))
            add("copyright=\tnobody");
        // Now and then as many limbs as the reader takes: it sees 10,239 lines.
        const int limbs = atLimit ? kMaxLines - 1 - headerLines - shapes
            : Chance(0.1)         ? Int(40, 300)
                                  : Int(1, 24);
        std::string t = "nlimbs=" + std::to_string(limbs) + "\n" + header;
        for (int i = 0; i < limbs; ++i)
            t += "limb(" + std::to_string(i) + ")= " + Limb(i, limbs) + "\n";
        for (int j = 0; j < shapes; ++j)
            t += "shape(" + std::to_string(j) + ")= " + Shape(limbs, Bitmaps, Version) + "\n";
        return t;
    }
};

} // namespace randomfigures

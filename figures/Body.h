#pragma once
// The in-memory figure: a tree of limbs plus an ordered list of shapes drawn
// between limb ends. Portable: no <windows.h>; bitmaps are carried as handles.

#include "figures/Bmp.h"

#include <cstddef>
#include <string>
#include <vector>

namespace body {

// Size of the error-text buffer every figure loader writes into.
constexpr std::size_t kErrLen = 1024;
// Writes a printf-style message into err (kErrLen characters), cut to fit.
void SetErr(char* err, const char* fmt, ...);
// s with A-Z made lower case: entry and bitmap names match in any case.
std::string AsciiLower(std::string s);

// The figure format this program reads: every figure it loads gets this version,
// and one whose text names a higher version is marked newer.
inline constexpr char kCurrentVersion[] = "3.63";

struct TRgb {
    int r = 0, g = 0, b = 0;
};

struct TLimb {
    int firstChild = 0;
    std::string linestyle;
    std::string freqstyle;
    bool visible = true;
    TRgb col{255, 255, 255};
    double thickness = 1.0;
    int root = 0;
    int freqSource = 0;
    int freqIndex = 0;
    int anchor = 0;
    int type = 0; // 0 line, 1 arc, 2 spring, 3 circle
    bool negative = false;
    bool relative = false;
    double baseAngle = 0;
    double sweepAngle = 0;
    double fixedAngle = 0;
    double length = 0;
    double lmin = 0;
    double endX = 0, endY = 0;
    double startX = 0, startY = 0;
    double angleBase = 0;
    double angle = 0;
    double angleEnd = 0;
    double frac = 0;
};

struct TJointRef {
    int limb = 0;
    bool arc = false;
};

struct TShape {
    bool limbs = false;
    std::vector<TJointRef> points;
    std::string fillstyle;
    std::string linestyle;
    bool line = false;
    TRgb linecol{-1, -1, -1};
    double thickness = 1.0;
    bool brush = false;
    std::string bitmap;
    int bindex = -1;
    TRgb brushcol{-1, -1, -1};
    bool alternate = false;
};

// Named drawing style; the figure only carries a list of them, nothing creates one.
struct TStyle {
    std::string name;
};

class TBody {
public:
    std::vector<TLimb> limbs;
    int nlimbs = 0;
    std::vector<int> childIndex;
    std::vector<TShape> shapes;
    std::vector<TBmp> bmps;
    std::vector<TStyle> styles;
    std::string category;
    std::string copyright;
    std::string version;
    bool newerVersion = false;
    double offsetX = 0, offsetY = 0;
    // The assertion reports already made about this figure (figures/AssertReport.h),
    // each made once; drawing, which sees the figure as constant, adds to them.
    mutable std::vector<std::string> reportsMade;

    // A new figure is the empty figure: one invisible root limb and the limbs marker.
    TBody();
    TBody(const TBody&) = delete;
    TBody& operator=(const TBody&) = delete;
    ~TBody() = default;

    void MakeEmpty();
    void BuildChildIndex();

    // Reads a NUL-terminated stick text. err must hold kErrLen characters; it gets
    // "success!" or the reason for failure. Limbs and shapes are replaced only
    // when the whole text reads without error.
    bool LoadFromText(const char* text, char* err);

    // Binds each shape's bitmap name to an index into bmps (sorting bmps by name);
    // a missing bitmap shows the assertion report and leaves bindex -1.
    void MatchBitmaps();
};

} // namespace body

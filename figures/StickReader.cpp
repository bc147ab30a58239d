// The stick file reader: turns a line-oriented stick text into a TBody.
// Every value is bounded before it is parsed, and every index a later stage
// uses (roots, outline points, arc positions, bands) is checked here, so a
// loaded figure never makes the pose or drawing code read outside a list.

#include "figures/StickReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace body {

namespace {

constexpr int kMaxLines = 10240; // line table entries; the last marks the end
constexpr int kMaxLimbs = 10240;
constexpr std::size_t kValueMax = 1023; // longest value the working buffer takes

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The text split into lines, with a cursor shared by all key searches so that a
// file whose keys come in search order is read in one pass.
class TLineCursor {
public:
    explicit TLineCursor(const char* text)
    {
        const char* p = text;
        while (IsBreak(*p))
            ++p;
        while (*p && FCount < kMaxLines - 1) {
            const char* q = p;
            while (*q && !IsBreak(*q))
                ++q;
            if (!*q)
                break; // a last line without a break is not seen
            FLines[FCount++] = p;
            while (IsBreak(*q))
                ++q;
            p = q;
        }
        FLines[FCount] = p;
    }

    // Finds the next line (from the cursor, wrapping) that starts with key, then
    // optional spaces, then '='. Gives the value's start and end (the start of the
    // following line, so the break characters belong to the value).
    bool Find(const char* key, const char** value, const char** end)
    {
        const std::size_t klen = std::strlen(key);
        for (int n = 0; n < FCount; ++n) {
            const int i = (FCursor + n) % FCount;
            const char* line = FLines[i];
            const char* lineEnd = FLines[i + 1];
            if (static_cast<std::size_t>(lineEnd - line) <= klen || std::memcmp(line, key, klen) != 0)
                continue;
            const char* p = line + klen;
            while (p < lineEnd && *p == ' ')
                ++p;
            if (p >= lineEnd || *p != '=')
                continue;
            ++p;
            while (p < lineEnd && *p == ' ')
                ++p;
            *value = p;
            *end = lineEnd;
            FCursor = (i + 1) % FCount;
            return true;
        }
        return false;
    }

private:
    const char* FLines[kMaxLines];
    int FCount = 0;
    int FCursor = 0;
};

// A value copied into the reader's NUL-terminated working buffer.
struct TValue {
    char Text[kValueMax + 1];
    bool Set(const char* b, const char* e)
    {
        const std::size_t n = static_cast<std::size_t>(e - b);
        if (n > kValueMax)
            return false;
        std::memcpy(Text, b, n);
        Text[n] = 0;
        return true;
    }
};

std::string Trimmed(const char* b, const char* e)
{
    auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && white(*b))
        ++b;
    while (e > b && white(e[-1]))
        --e;
    return std::string(b, e);
}

// Style and bitmap names are stored with every second character padding:
// keep characters 0, 2, 4 ... of the text between '(' and ')' (or the value's end).
std::string DecodeName(const char* v, const char* word)
{
    const char* p = std::strstr(v, word);
    if (!p)
        return {};
    p += std::strlen(word);
    if (*p != '(')
        return {};
    ++p;
    const char* e = p;
    while (*e && *e != ')')
        ++e;
    std::string name;
    const std::size_t n = static_cast<std::size_t>(e - p) / 2;
    name.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        name.push_back(p[2 * k]);
    return name;
}

// Reads a list "a,b,c)" starting at p: integers separated by commas, ending at ')'
// or the end of the value. Returns false when an entry is not an integer.
template <typename F> bool ReadList(const char* p, F&& add)
{
    for (;;) {
        int v = 0;
        if (std::sscanf(p, "%i", &v) != 1)
            return false;
        add(v);
        while (*p && *p != ',' && *p != ')')
            ++p;
        if (*p != ',')
            return true;
        ++p;
    }
}

std::size_t CountListEntries(const char* p)
{
    std::size_t n = 1;
    for (; *p && *p != ')'; ++p)
        if (*p == ',')
            ++n;
    return n;
}

// Each of these reads one keyword of a limb's line, or a family of them, into l;
// false with err written.

bool ReadLimbRoot(const char* v, int nlimbs, TLimb& l, char* err)
{
    const char* p = std::strstr(v, "root");
    if (!p)
        return SetErr(err, "limb has no root:\r\n%s", v), false;
    if (std::sscanf(p, "root(%i)", &l.root) != 1 || l.root < 0 || l.root >= nlimbs)
        return SetErr(err, "limb has invalid root:\r\n%s", v), false;
    return true;
}

bool ReadLimbAngles(const char* v, TLimb& l, char* err)
{
    const char* word = "angabs(%lf,%lf)%n";
    const char* p = std::strstr(v, "angabs");
    l.relative = false;
    if (!p) {
        p = std::strstr(v, "ang");
        word = "ang(%lf,%lf)%n";
        l.relative = true;
    }
    if (!p)
        return SetErr(err, "limb has no angle:\r\n%s", v), false;
    int used = 0;
    if (std::sscanf(p, word, &l.baseAngle, &l.sweepAngle, &used) < 2)
        return SetErr(err, "limb has invalid angles:\r\n%s", v), false;
    if (used > 0 && p[used] == '(')
        std::sscanf(p + used, "(%lf)", &l.fixedAngle);
    return true;
}

bool ReadLimbLength(const char* v, TLimb& l, char* err)
{
    const char* p = std::strstr(v, "length");
    if (!p)
        return SetErr(err, "limb has no length:\r\n%s", v), false;
    if (std::sscanf(p, "length(%lf)", &l.length) != 1)
        return SetErr(err, "limb has invalid length:\r\n%s", v), false;

    l.lmin = 0.9 * l.length;
    p = std::strstr(v, "lmin");
    if (p && std::sscanf(p, "lmin(%lf)", &l.lmin) != 1)
        return SetErr(err, "limb has invalid lmin:\r\n%s", v), false;
    return true;
}

bool ReadLimbFreq(const char* v, TLimb& l, char* err)
{
    const char* p = std::strstr(v, "freq");
    if (!p)
        return SetErr(err, "limb has no freq:\r\n%s", v), false;
    if (std::sscanf(p, "freq(%i,%i)", &l.freqSource, &l.freqIndex) != 2)
        return SetErr(err, "limb has invalid freq:\r\n%s", v), false;
    // Sources 0..2 index the six bands of a channel; other sources leave the limb undriven.
    if (l.freqSource >= 0 && l.freqSource <= 2 && (l.freqIndex < 0 || l.freqIndex > 5))
        return SetErr(err, "limb has invalid freq:\r\n%s", v), false;
    return true;
}

// Colour, thickness and anchor.
bool ReadLimbLooks(const char* v, TLimb& l, char* err)
{
    const char* p = std::strstr(v, "col");
    if (p) {
        TRgb c;
        if (std::sscanf(p, "col(%i,%i,%i)", &c.r, &c.g, &c.b) != 3)
            return SetErr(err, "limb has invalid color:\r\n%s", v), false;
        if (c.r == -1 || c.g == -1 || c.b == -1)
            c = TRgb{255, 255, 255};
        l.col = c;
    }

    p = std::strstr(v, "thickness");
    if (p && std::sscanf(p, "thickness(%lf)", &l.thickness) != 1)
        return SetErr(err, "limb has invalid thickness\r\n%s", v), false;

    p = std::strstr(v, "anchor");
    if (p && std::sscanf(p, "anchor(%i)", &l.anchor) != 1)
        return SetErr(err, "limb has invalid anchor:\r\n%s", v), false;
    return true;
}

// The fraction, random when not given, and what older versions meant by it.
void ReadLimbFrac(const char* v, double version, TLimb& l)
{
    l.frac = (std::rand() % 100) * 0.005 + 0.25;
    const char* p = std::strstr(v, "frac");
    if (p) {
        double f = 0;
        if (std::sscanf(p, "frac(%lf)", &f) == 1)
            l.frac = f;
    }

    if (version < 3.46 && l.freqSource == 4 && l.freqIndex == 1) {
        l.freqIndex = 0;
        l.frac = l.frac * l.sweepAngle;
    } else if (version < 3.46 && (l.type == 0 || l.type == 1) && l.freqSource == 4 && l.freqIndex == 0) {
        l.frac = l.frac - l.baseAngle;
    }
}

// Reads one limb; returns false with err written.
bool ReadLimb(const char* v, int nlimbs, double version, TLimb& l, char* err)
{
    l = TLimb{};
    if (std::strstr(v, "arc"))
        l.type = 1;
    if (std::strstr(v, "spring"))
        l.type = 2;
    if (std::strstr(v, "circle"))
        l.type = 3;
    l.visible = std::strstr(v, "invisible") == nullptr;
    l.negative = std::strstr(v, "negative") != nullptr;

    if (!ReadLimbRoot(v, nlimbs, l, err) || !ReadLimbAngles(v, l, err) || !ReadLimbLength(v, l, err)
        || !ReadLimbFreq(v, l, err) || !ReadLimbLooks(v, l, err))
        return false;
    ReadLimbFrac(v, version, l);
    l.linestyle = DecodeName(v, "linestyle");
    l.freqstyle = DecodeName(v, "freqstyle");
    return true;
}

bool ReadShape(const char* v, int nlimbs, double version, TShape& s, char* err)
{
    s = TShape{};
    if (std::strstr(v, "limbs")) {
        s.limbs = true;
        return true;
    }
    s.bitmap = DecodeName(v, "bitmap");
    if (version < 3.625 && !s.bitmap.empty())
        s.brush = true;

    const char* p = std::strstr(v, "brush");
    if (p) {
        if (std::sscanf(p, "brush(%i,%i,%i)", &s.brushcol.r, &s.brushcol.g, &s.brushcol.b) != 3)
            return SetErr(err, "shape has invalid brush:\r\n%s", v), false;
        s.brush = true;
    }

    p = std::strstr(v, "line(");
    if (p) {
        if (std::sscanf(p, "line(%lf,%i,%i,%i)", &s.thickness, &s.linecol.r, &s.linecol.g, &s.linecol.b) != 4)
            return SetErr(err, "shape has invalid line:\r\n%s", v), false;
        s.line = true;
    }

    p = std::strstr(v, "points");
    if (!p)
        return SetErr(err, "shape has no points:\r\n%s", v), false;
    p += 6;
    bool inRange = true;
    auto addPoint = [&](int k) {
        if (k < 0 || k >= nlimbs)
            inRange = false;
        s.points.push_back(TJointRef{k, false});
    };
    if (*p != '(')
        return SetErr(err, "shape has unrecognised points:\r\n%s", v), false;
    s.points.reserve(CountListEntries(p + 1));
    if (!ReadList(p + 1, addPoint) || !inRange)
        return SetErr(err, "shape has unrecognised points:\r\n%s", v), false;

    p = std::strstr(v, "arcroots");
    if (p) {
        p += 8;
        const int npoints = static_cast<int>(s.points.size());
        if (*p != '('
            || !ReadList(p + 1,
                [&](int k) {
                    if (k < 0 || k >= npoints)
                        inRange = false;
                    else
                        s.points[k].arc = true;
                })
            || !inRange)
            return SetErr(err, "shape has unrecognised arcroots:\r\n%s", v), false;
    }

    s.alternate = std::strstr(v, "alternate") != nullptr || version < 3.48;
    s.linestyle = DecodeName(v, "linestyle");
    s.fillstyle = DecodeName(v, "fillstyle");
    return true;
}

} // namespace

bool ReadStickText(TBody& body, const char* text, char* err)
{
    if (!text)
        text = "";
    TLineCursor lines(text);
    TValue val;
    const char* b = nullptr;
    const char* e = nullptr;

    if (!lines.Find("nlimbs", &b, &e))
        return SetErr(err, "File is not a stick file. Has no nlimbs="), false;
    int nl = 0;
    if (!val.Set(b, e) || std::sscanf(val.Text, "%i", &nl) != 1 || nl < 1 || nl > kMaxLimbs)
        return SetErr(err, "File has an invalid nlimbs="), false;

    int ns = 0;
    if (lines.Find("nshapes", &b, &e)) {
        if (!val.Set(b, e) || (std::sscanf(val.Text, "%i", &ns) == 1 && ns < 0))
            return SetErr(err, "Unable to find shape(%i)", ns), false;
    }

    // The figure's root limbs are only counted; a text with none is not a figure.
    int nroots = 0;
    std::string rootValue;
    if (lines.Find("root", &b, &e)) {
        rootValue.assign(b, e);
        if (!val.Set(b, e) || !ReadList(val.Text, [&](int) { ++nroots; }))
            return SetErr(err, "shape has unrecognised roots:\r\n%s", rootValue.c_str()), false;
    }

    double ver = 3.4;
    if (lines.Find("version", &b, &e) && val.Set(b, e)) {
        double v = 0;
        if (std::sscanf(val.Text, "%lg", &v) == 1)
            ver = v;
    }
    body.newerVersion = ver > std::strtod(kCurrentVersion, nullptr);
    body.version = kCurrentVersion;

    body.category.clear();
    if (lines.Find("category", &b, &e))
        body.category = Trimmed(b, e);
    body.copyright.clear();
    if (lines.Find("copyright", &b, &e))
        body.copyright = Trimmed(b, e);

    std::vector<TLimb> newLimbs;
    char key[32];
    for (int i = 0; i < nl; ++i) {
        std::snprintf(key, sizeof key, "limb(%i)", i);
        if (!lines.Find(key, &b, &e) || !val.Set(b, e))
            return SetErr(err, "Unable to find limb(%i)", i), false;
        TLimb l;
        if (!ReadLimb(val.Text, nl, ver, l, err))
            return false;
        newLimbs.push_back(std::move(l));
    }
    if (ver < 3.44)
        newLimbs[0].col = TRgb{0, 0, 0};

    std::vector<TShape> newShapes;
    for (int j = 0; j < ns; ++j) {
        std::snprintf(key, sizeof key, "shape(%i)", j);
        if (!lines.Find(key, &b, &e) || !val.Set(b, e))
            return SetErr(err, "Unable to find shape(%i)", j), false;
        TShape s;
        if (!ReadShape(val.Text, nl, ver, s, err))
            return false;
        newShapes.push_back(std::move(s));
    }
    if (ns == 0) {
        TShape marker;
        marker.limbs = true;
        newShapes.push_back(std::move(marker));
    }

    if (nroots == 0)
        return SetErr(err, "shape has unrecognised roots:\r\n%s", rootValue.c_str()), false;

    body.limbs = std::move(newLimbs);
    body.nlimbs = nl;
    body.shapes = std::move(newShapes);
    body.BuildChildIndex();
    SetErr(err, "success!");
    return true;
}

} // namespace body

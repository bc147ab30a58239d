/*
 * Keeps a figure's data consistent: resets it to a lone root limb, hands text to the stick reader,
 * and derives the two lookups that drawing data depends on. Child lists are built from the limbs'
 * root numbers and bitmap indices from the shapes' bitmap names, so each must be rebuilt when its
 * source changes.
 */
#include "figures/Body.h"

#include "figures/AssertReport.h"
#include "figures/Platform.h"
#include "figures/StickReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>

namespace body {

void SetErr(char* err, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(err, kErrLen, fmt, ap);
    va_end(ap);
}

// Works byte by byte and keeps the length, so a position found in the original string also fits
// the result. Bytes of non-ASCII UTF-8 characters pass unchanged.
std::string AsciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TBody::TBody()
{
    MakeEmpty();
}

void TBody::MakeEmpty()
{
    limbs.clear();
    shapes.clear();
    bmps.clear(); // each TBmp deletes its GDI bitmaps
    styles.clear();
    childIndex.clear();
    category.clear();
    copyright.clear();
    version = kCurrentVersion;
    newerVersion = false;

    TLimb root;
    root.visible = false;
    root.col = TRgb{0, 0, 0};
    root.thickness = 0;
    root.root = 0;
    root.relative = false;
    root.freqSource = 4;
    root.freqIndex = 0;
    limbs.push_back(root);
    nlimbs = 1;
    BuildChildIndex();

    TShape marker;
    marker.limbs = true;
    shapes.push_back(marker);
}

bool TBody::LoadFromText(const char* text, char* err)
{
    return ReadStickText(*this, text, err);
}

void TBody::MatchBitmaps()
{
    std::sort(bmps.begin(), bmps.end(), [](const TBmp& a, const TBmp& b) { return a.name < b.name; });
    std::map<std::string, int> bmpmap;
    // emplace keeps the first entry, so of names differing only in case the one sorted first wins.
    for (std::size_t i = 0; i < bmps.size(); ++i)
        bmpmap.emplace(AsciiLower(bmps[i].name), static_cast<int>(i));
    for (TShape& s : shapes) {
        if (s.limbs)
            s.bitmap.clear();
        // A shape whose brush is off keeps its bitmap name but gets no index.
        if (s.bitmap.empty() || !s.brush) {
            s.bindex = -1;
            continue;
        }
        const auto index = bmpmap.find(AsciiLower(s.bitmap));
        if (index == bmpmap.end()) {
            AssertReport(*this, ("Couldn't find " + s.bitmap).c_str(), "index!=bmpmap.end()", 468);
            s.bindex = -1;
        } else {
            s.bindex = index->second;
        }
    }
}

// Lays the child lists end to end in childIndex, each closed by 0, which can't be a child because
// limb 0 is the root. With limbs 1 and 2 under 0 and limb 3 under 1, the lists start at 0, 3, 5
// and 6 and the array begins 1, 2, 0, 3, 0. At most n - 1 children and n terminators fit in 2n
// places.
void TBody::BuildChildIndex()
{
    const int n = nlimbs;
    childIndex.assign(2 * static_cast<std::size_t>(n > 0 ? n : 0), 0);
    // Count children first so each list's start is known, then fill in ascending order.
    std::vector<int> count(n > 0 ? n : 0, 0);
    for (int i = 1; i < n; ++i) {
        const int r = limbs[i].root;
        if (r >= 0 && r < n)
            ++count[r];
    }
    int pos = 0;
    for (int k = 0; k < n; ++k) {
        limbs[k].firstChild = pos;
        pos += count[k] + 1; // the list and its 0 terminator
    }
    std::vector<int> fill(n > 0 ? n : 0, 0);
    for (int i = 1; i < n; ++i) {
        const int r = limbs[i].root;
        if (r >= 0 && r < n)
            childIndex[limbs[r].firstChild + fill[r]++] = i;
    }
}

} // namespace body

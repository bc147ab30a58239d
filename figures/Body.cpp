#include "figures/Body.h"

#include "figures/Platform.h"
#include "figures/StickReader.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace body {

void SetErr(char* err, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(err, kErrLen, fmt, ap);
    va_end(ap);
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

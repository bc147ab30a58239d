#include "figures/Pose.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace body {

namespace {

bool IsFixedCase(const TLimb& l)
{
    return l.freqSource == 4 && l.freqIndex == 0;
}

bool IsSpringOrCircle(const TLimb& l)
{
    return l.type == 2 || l.type == 3;
}

int LimbCount(const TBody& body)
{
    return std::clamp(body.nlimbs, 0, static_cast<int>(body.limbs.size()));
}

void PlaceOne(TLimb& l, const TLimb& parent)
{
    LimbAngle(l, parent);
    l.startX = parent.endX;
    l.startY = parent.endY;
    double len = l.length;
    if (IsSpringOrCircle(l) && !IsFixedCase(l))
        len = l.length * (1 - l.frac) + l.lmin * l.frac;
    l.endX = l.startX + len * std::cos(l.angle);
    l.endY = l.startY + len * std::sin(l.angle);
}

} // namespace

bool RefillRandomBands(TBandLevels& levels, std::uint32_t& lastRefill, std::uint32_t now, TRandomProc random)
{
    // Unsigned difference: the tick count wraps after 49.7 days.
    if (static_cast<std::uint32_t>(now - lastRefill) <= kRandomRefillMs)
        return false;
    for (auto& row : levels) {
        for (double& v : row) {
            const double u = (random() % 1000) * 0.001;
            v = u * u;
        }
    }
    lastRefill = now;
    return true;
}

void SetDrivingValues(TBody& body, const TBandLevels& levels)
{
    const int n = LimbCount(body);
    for (int i = 0; i < n; ++i) {
        TLimb& l = body.limbs[i];
        if (l.freqIndex < 0 || l.freqIndex > 5)
            continue;
        switch (l.freqSource) {
            case 0:
                l.frac = levels[0][l.freqIndex];
                break;
            case 1:
                l.frac = levels[1][l.freqIndex];
                break;
            case 2:
                if (i != 0)
                    l.frac = (1 + levels[1][l.freqIndex] - levels[0][l.freqIndex]) * 0.5;
                break;
            default:
                break;
        }
    }
}

void LimbAngle(TLimb& l, const TLimb& parent)
{
    double base = l.baseAngle;
    if (l.relative && l.root != 0)
        base += parent.angle;
    l.angleBase = base;
    l.angleEnd = base + l.sweepAngle;
    if (IsSpringOrCircle(l)) {
        l.angle = base + l.fixedAngle;
    } else if (IsFixedCase(l)) {
        // frac holds an angle offset here; relative limbs add the parent's angle like
        // every other limb, so nothing builds up from frame to frame.
        l.angle = base + l.frac;
    } else {
        l.angle = base + l.sweepAngle * l.frac;
    }
}

void PlaceLimb(TBody& body, int i)
{
    const int n = LimbCount(body);
    if (i < 0 || i >= n)
        return;
    const int nindex = static_cast<int>(body.childIndex.size());

    // Depth-first without recursion: a chain of thousands of limbs must not exhaust
    // the stack. The scratch stack is reused, so a frame allocates nothing once it
    // has grown to the deepest figure seen.
    thread_local std::vector<std::pair<int, int>> stack; // limb, next position in childIndex
    stack.clear();

    {
        TLimb& l = body.limbs[i];
        const int r = (l.root >= 0 && l.root < n) ? l.root : 0;
        PlaceOne(l, body.limbs[r]);
    }
    stack.emplace_back(i, body.limbs[i].firstChild);
    // A well-formed index visits each limb once; the budget also ends a damaged one.
    // Limb i itself is the first visit.
    int budget = n - 1;
    while (!stack.empty()) {
        auto& [parent, pos] = stack.back();
        const int child = (pos >= 0 && pos < nindex) ? body.childIndex[pos] : 0;
        if (child <= 0 || child >= n || budget <= 0) {
            stack.pop_back();
            continue;
        }
        ++pos;
        --budget;
        const int p = parent; // stack may grow below
        PlaceOne(body.limbs[child], body.limbs[p]);
        stack.emplace_back(child, body.limbs[child].firstChild);
    }
}

void ComputePose(TBody& body)
{
    body.offsetX = 0;
    body.offsetY = 0;
    const int n = LimbCount(body);
    if (n == 0)
        return;
    body.limbs[0].endX = 0;
    body.limbs[0].endY = 0;
    PlaceLimb(body, 0);

    double top = 5, right = -5, bottom = -5, left = 5;
    bool hasTop = false, hasRight = false, hasBottom = false, hasLeft = false;
    for (int i = 1; i < n; ++i) {
        const TLimb& l = body.limbs[i];
        switch (l.anchor) {
            case 1:
                hasTop = true;
                top = std::min(top, l.endY);
                break;
            case 2:
                hasRight = true;
                right = std::max(right, l.endX);
                break;
            case 3:
                hasBottom = true;
                bottom = std::max(bottom, l.endY);
                break;
            case 4:
                hasLeft = true;
                left = std::min(left, l.endX);
                break;
            default:
                break;
        }
    }
    // Bottom overrides top and left overrides right.
    if (hasTop)
        body.offsetY = -top - 5;
    if (hasRight)
        body.offsetX = 5 - right;
    if (hasBottom)
        body.offsetY = 5 - bottom;
    if (hasLeft)
        body.offsetX = -left - 5;
}

} // namespace body

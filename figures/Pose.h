#pragma once
// How sound becomes motion: band levels drive limb fractions, and the pose walks
// the limb tree from the root, turning angles, lengths and fractions into end
// points, then shifts the figure so its anchored ends touch the anchor box.
// Portable: no <windows.h>.

#include "figures/Body.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace body {

// Row 0 the left-channel bands 0..5, row 1 the right channel; values in 0..1.
using TBandLevels = std::array<std::array<double, 6>, 2>;

// Random levels are refreshed at most this often.
inline constexpr std::uint32_t kRandomRefillMs = 80;

// A generator of non-negative integers; the refill takes them modulo 1000.
using TRandomProc = int (*)();

// Refills every level with u * u, u = (random mod 1000) * 0.001, row 0 first, when
// more than kRandomRefillMs have passed since lastRefill (a tick count in ms, wrap-safe);
// lastRefill then becomes now. Returns whether it refilled.
bool RefillRandomBands(
    TBandLevels& levels, std::uint32_t& lastRefill, std::uint32_t now, TRandomProc random = std::rand);

// Writes the driving value (frac) of every sound-driven limb from the levels.
// Undriven limbs, and limbs whose band is outside 0..5, keep their loaded frac.
void SetDrivingValues(TBody& body, const TBandLevels& levels);

// Writes every reachable limb's pose fields and the figure's offsets.
void ComputePose(TBody& body);

// The angle fields of one limb from its parent's angle of this frame.
void LimbAngle(TLimb& limb, const TLimb& parent);

// Places limb i and then its whole subtree, parents before children.
void PlaceLimb(TBody& body, int i);

} // namespace body

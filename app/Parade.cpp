#include "app/Parade.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Seconds to walk one screen width, and to step out or back.
constexpr double kWidthSeconds = 14;
constexpr double kStepSeconds = 9;
// Members are this many units apart; a walker is half as wide.
constexpr double kSpacing = 6;
constexpr double kWalkerWidth = 3;
// A full-grown dancer is this many units square (at most the screen's height), and
// stands this many units behind the member before it and before the one after it.
constexpr double kGrownDancer = 12;
constexpr double kDancerLead = 2;
constexpr double kDancerTrail = 5;

} // namespace

int ParadeTrunc(double Value)
{
    // Far beyond any screen, but safely inside int, so sums of a few stay defined.
    constexpr double kLimit = 1 << 28;
    if (std::isnan(Value))
        return 0;
    if (Value > kLimit)
        return static_cast<int>(kLimit);
    if (Value < -kLimit)
        return static_cast<int>(-kLimit);
    return static_cast<int>(Value);
}

TParadeBand ParadeBand(int width, int height)
{
    TParadeBand band;
    band.unit = width / 16.0;
    band.top = height * 3 / 8;
    band.bottom = height * 5 / 8;
    return band;
}

double GrownDancerSide(int Width, int Height)
{
    return std::min(kGrownDancer * ParadeBand(Width, Height).unit, static_cast<double>(std::max(Height, 0)));
}

TParade::TParade(TNewMember NewMember, TRandom Random)
    : FNewMember(std::move(NewMember)), FRandom(std::move(Random))
{
}

bool TParade::PutNewMember(double X, std::uint8_t State)
{
    TProcessData member;
    if (!FNewMember(member))
        return false;
    member.x = X;
    member.state = State;
    FMembers.push_front(std::move(member));
    return true;
}

bool TParade::Advance(std::uint32_t Now, double Unit)
{
    bool started = false;
    if (FMembers.empty()) {
        // No figure to show: the screen stays black and the next tick tries again.
        if (!PutNewMember(0, psLeading))
            return false;
        FLastTick = Now;
        FDanceCountdown = static_cast<int>(FRandom() % 10) + 10;
        started = true;
    }

    // Only the newest member's distance is kept in pixels; the rest of the layout
    // follows from the unit.
    if (FUnit > 0 && Unit > 0 && Unit != FUnit)
        FMembers.front().x *= Unit / FUnit;
    FUnit = Unit;

    double dt = static_cast<std::uint32_t>(Now - FLastTick) * 0.001;
    if (dt > kMaxStep)
        dt = kMaxStep;
    FLastTick = Now;

    // Only a leading newest member walks; while the newest steps out or dances, the
    // parade stands still.
    TProcessData& first = FMembers.front();
    switch (first.state) {
        case psSteppingOut:
            first.blend += dt / kStepSeconds;
            if (first.blend >= 1) {
                first.blend = 1;
                first.state = psDancing;
                first.danceLeft = static_cast<double>(FRandom() % 30) + 30;
            }
            break;
        case psDancing:
            first.danceLeft -= dt;
            if (!(first.danceLeft > 0)) {
                first.state = psSteppingBack;
                PutNewMember(0, psLeading);
            }
            break;
        case psLeading:
            first.x += 16 * Unit * dt / kWidthSeconds;
            if (first.x > kSpacing * Unit) {
                const double x = first.x - kSpacing * Unit;
                // Without a new member the leader walks on, and the parade leaves the
                // screen and starts again.
                if (PutNewMember(x, psLeading)) {
                    FMembers[1].state = psWalking;
                    if (--FDanceCountdown == 0) {
                        FMembers.front().state = psSteppingOut;
                        FDanceCountdown = static_cast<int>(FRandom() % 15) + 5;
                    }
                }
            }
            break;
        default:
            break;
    }

    for (TProcessData& member : FMembers) {
        if (member.state != psSteppingBack)
            continue;
        member.blend -= dt / kStepSeconds;
        if (!(member.blend > 0))
            member.state = psWalking;
    }
    return started;
}

void TParade::Layout(int Width, int Height, std::vector<TParadePlace>& Places) const
{
    Places.clear();
    if (FMembers.empty())
        return;
    const TParadeBand band = ParadeBand(Width, Height);
    const double u = band.unit;
    // A dancer 12 units square would be taller than a screen wider than 4:3, its head
    // and its title off the screen: it grows to the height at most, and the room it
    // takes in the line shrinks with it.
    const double k = u > 0 ? GrownDancerSide(Width, Height) / (kGrownDancer * u) : 1;
    // The running position, rounded as the layout rounds it, and with its fractions.
    int p = ParadeTrunc(Width - FMembers.front().x);
    double exact = Width - FMembers.front().x;
    for (const TProcessData& m : FMembers) {
        TParadePlace place;
        place.member = &m;
        if (m.state == psLeading || m.state == psWalking) {
            place.left = p;
            place.top = band.top;
            place.right = ParadeTrunc(p + kWalkerWidth * u);
            place.bottom = band.bottom;
            p = ParadeTrunc(p - kSpacing * u);
            place.exactLeft = exact;
            place.exactTop = band.top;
            place.exactRight = exact + kWalkerWidth * u;
            place.exactBottom = band.bottom;
            exact -= kSpacing * u;
        } else {
            // Between the walking size (f = 0) and a full-grown square centred on the band (f = 1).
            const double f = m.blend;
            // A member stepping back is second in the line; -6U makes up for the new
            // member put before it.
            const double a = m.state == psSteppingBack
                ? -kSpacing * u + kDancerLead * k * f * u + kWalkerWidth * (1 - f) * u
                : kDancerLead * k * f * u - kWalkerWidth * (1 - f) * u;
            const double b = kDancerTrail * k * f * u + kSpacing * (1 - f) * u;
            const double c = kGrownDancer * k * f * u + kWalkerWidth * (1 - f) * u;
            place.right = ParadeTrunc(p - a);
            place.left = ParadeTrunc(p - a - c);
            const int middle = (band.top + band.bottom) / 2;
            place.top = ParadeTrunc(middle - c / 2);
            place.bottom = ParadeTrunc(middle + c / 2);
            p = ParadeTrunc(p - (a + c + b));
            place.exactRight = exact - a;
            place.exactLeft = exact - a - c;
            place.exactTop = middle - c / 2;
            place.exactBottom = middle + c / 2;
            exact -= a + c + b;
            if (m.state == psDancing) {
                place.caption = true;
                place.captionHeight = ParadeTrunc(u * 0.5);
                place.captionLeft = place.left;
                place.captionTop = ParadeTrunc(0.9 * place.bottom + 0.1 * place.top);
                place.captionRight = place.right;
                place.captionBottom = place.bottom;
            }
        }
        Places.push_back(place);
    }
}

void TParade::DropOldestIfHidden(bool OldestVisible)
{
    if (!OldestVisible && !FMembers.empty())
        FMembers.pop_back();
}

// The parade of figures: its members, their states and how far they have walked,
// and where each is drawn. Plain arithmetic without <windows.h>, so that it is
// tested natively as well; the saver form supplies the time, the figures and the
// drawing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "figures/Body.h"

enum TProcessState : std::uint8_t { psLeading, psWalking, psSteppingOut, psDancing, psSteppingBack };

// One member of the parade. The figure is borrowed from the figure cache; several
// members may share one.
struct TProcessData {
    body::TBody* figure = nullptr;
    std::string title;
    std::uint8_t state = psLeading;
    double x = 0;         // pixels walked in; read only while the member is the newest
    double blend = 0;     // 0 walking size, 1 dancing size
    double danceLeft = 0; // seconds of dancing left
};

// The unit (a sixteenth of the width) and the walking band of a client area.
struct TParadeBand {
    double unit = 0;
    int top = 0, bottom = 0;
};
TParadeBand ParadeBand(int width, int height);

// Where one member is drawn, and its caption while it dances.
struct TParadePlace {
    const TProcessData* member = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
    // The same rectangle before it is rounded to pixels, for drawing that keeps the
    // fractions (members then move by less than a pixel between frames).
    double exactLeft = 0, exactTop = 0, exactRight = 0, exactBottom = 0;
    bool caption = false;
    int captionHeight = 0;
    int captionLeft = 0, captionTop = 0, captionRight = 0, captionBottom = 0;
};

// The side of a full-grown dancer's square: 12 units, but never more than the height,
// so that on a screen wider than 4:3 the dancer and its title stay on it.
double GrownDancerSide(int Width, int Height);

class TParade {
public:
    // Fills a new member's figure and title; false when there is no figure to show.
    using TNewMember = std::function<bool(TProcessData&)>;
    // A non-negative random integer of 31 bits.
    using TRandom = std::function<std::uint32_t()>;

    TParade(TNewMember NewMember, TRandom Random);

    // Moves the parade to the time now (ms of the tick counter) for a screen whose
    // unit is Unit pixels. An empty parade starts with a new member; true then, so the
    // caller restarts its random band levels. A screen whose unit changed (a monitor
    // resized) keeps every member at its place in units.
    bool Advance(std::uint32_t Now, double Unit);
    // Takes up the clock at Now after a pause (the display asleep), as if no time had
    // passed since the last step.
    void Resume(std::uint32_t Now) { FLastTick = Now; }

    // The members' rectangles from the newest to the oldest, for a client area of
    // Width x Height.
    void Layout(int Width, int Height, std::vector<TParadePlace>& Places) const;

    // Removes the oldest member when it was drawn wholly off the left edge.
    void DropOldestIfHidden(bool OldestVisible);

    const std::deque<TProcessData>& Members() const { return FMembers; }
    int DanceCountdown() const { return FDanceCountdown; }

    // A pause longer than this (a suspended machine, a debugger) moves the parade no
    // further than this many seconds would.
    static constexpr double kMaxStep = 1.0;

private:
    bool PutNewMember(double X, std::uint8_t State);

    TNewMember FNewMember;
    TRandom FRandom;
    std::deque<TProcessData> FMembers; // newest first
    std::uint32_t FLastTick = 0;
    double FUnit = 0;
    int FDanceCountdown = 0;
};

// Truncates toward zero into an int, saturating far outside any screen (NaN gives 0),
// so that odd times or sizes never make an undefined conversion.
int ParadeTrunc(double Value);

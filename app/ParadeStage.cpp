/*
 * Divides the saver's client area among the monitors and runs the parade shown in one such area.
 * Monitor rectangles come in screen coordinates and leave as areas in client coordinates. A stage
 * needs its area placed and Ensure called before Advance, which takes the parade's unit from the
 * frame's size. Composing then lays out the places, collects their fills, clears, draws, and hands
 * what was drawn to EndFrame.
 */
#include "app/ParadeStage.h"

#include <algorithm>
#include <utility>

#include "app/ParadeDraw.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR Monitor, HDC, LPRECT, LPARAM Data)
{
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(Monitor, &info)) {
        auto& monitors = *reinterpret_cast<std::vector<TSaverMonitor>*>(Data);
        monitors.push_back({info.szDevice, info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    // TRUE keeps the enumeration going, so a monitor that cannot be described is merely left out.
    return TRUE;
}

bool Holds(const RECT& Outer, const RECT& Inner)
{
    return Outer.left <= Inner.left && Outer.top <= Inner.top && Outer.right >= Inner.right
        && Outer.bottom >= Inner.bottom;
}

bool IsEmpty(const RECT& R)
{
    return R.right <= R.left || R.bottom <= R.top;
}

// Strict comparisons let neighbours touch: one ending at 1920 and one starting at 1920 do not
// overlap.
bool Overlap(const RECT& A, const RECT& B)
{
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

} // namespace

std::vector<TSaverMonitor> SystemMonitors()
{
    std::vector<TSaverMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::vector<TStageArea> SaverStageAreas(
    POINT ClientOrigin, int Width, int Height, const std::vector<TSaverMonitor>& Monitors, bool EveryMonitor)
{
    const RECT client = {ClientOrigin.x, ClientOrigin.y, ClientOrigin.x + Width, ClientOrigin.y + Height};
    const TSaverMonitor* primary = nullptr;
    for (const TSaverMonitor& m : Monitors)
        if (m.primary && !IsEmpty(m.rect)) {
            primary = &m;
            break;
        }
    if (!primary || !Holds(client, primary->rect))
        return {{L"", {0, 0, std::max(Width, 0), std::max(Height, 0)}}};

    std::vector<TStageArea> areas;
    auto add = [&](const TSaverMonitor& m) {
        RECT r;
        if (!IntersectRect(&r, &m.rect, &client))
            return;
        for (const TStageArea& a : areas) {
            // Stored areas are in client coordinates while r is still in screen ones. With
            // client.left at -1920, a monitor at screen 0 was stored at 1920 and comes back to 0
            // here.
            const RECT taken = {a.rect.left + client.left, a.rect.top + client.top,
                a.rect.right + client.left, a.rect.bottom + client.top};
            if (Overlap(taken, r))
                return;
        }
        OffsetRect(&r, -client.left, -client.top);
        areas.push_back({m.name, r});
    };
    add(*primary);
    if (EveryMonitor)
        for (const TSaverMonitor& m : Monitors)
            if (&m != primary)
                add(m);
    return areas;
}

// The picker keeps this and a reference to Figures, so the cache must outlive the stage.
TParadeStage::TParadeStage(std::wstring Name, TFigureCache& Figures, std::function<std::uint32_t()> Random,
    std::shared_ptr<TOffscreenImage> Image)
    : FName(std::move(Name)),
      FParade([this, &Figures, Random](
                  TProcessData& member) { return Figures.Pick(member, Random, FLeadPending); },
          Random)
{
    if (Image)
        FFrame.ShareImage(std::move(Image));
}

bool TParadeStage::Ensure()
{
    return FFrame.Ensure(FArea.right - FArea.left, FArea.bottom - FArea.top);
}

bool TParadeStage::Advance(std::uint32_t Now)
{
    return FParade.Advance(Now, ParadeBand(FFrame.Width(), FFrame.Height()).unit);
}

bool TParadeStage::ComposeFrame(const body::TBandLevels& Levels)
{
    // Cleared and copied only where this frame or the image's last one drew.
    FParade.Layout(FFrame.Width(), FFrame.Height(), FPlaces);
    ParadeFills(FPlaces, FFills);
    FFrame.BeginFrame(FFills);
    const bool oldestVisible = DrawParade(FFrame.DC(), FPlaces, Levels, &FDrawn, nullptr, FSmooth);
    FFrame.EndFrame(FDrawn);
    return oldestVisible;
}

void TParadeStage::Draw(const body::TBandLevels& Levels)
{
    // The drop waits for the drawing, which alone tells whether the last place was still visible.
    FParade.DropOldestIfHidden(ComposeFrame(Levels));
}

void TParadeStage::ShowWhole(HDC Window, const body::TBandLevels& Levels)
{
    // The result is ignored on purpose: a repaint composes the frame but never removes a member.
    if (!FFrame.Holds())
        ComposeFrame(Levels);
    FFrame.CopyAll(Window, FArea.left, FArea.top);
    FFrame.ShowAll(); // the next tick copies the whole frame again
}

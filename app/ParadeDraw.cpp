/*
 * Draws the places that TParade::Layout computed and records what was drawn, so that
 * TOffscreenFrame can clear and copy by difference. ParadeFills comes first: its rectangles tell
 * BeginFrame what it may leave uncleared. DrawParade then poses and draws each figure in turn, and
 * its record suits EndFrame. Both must agree on which backgrounds get painted, or old pixels would
 * remain.
 */
#include "app/ParadeDraw.h"

#include "figures/Render.h"

namespace {

double Seconds()
{
    static const double perSecond = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perSecond;
}

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool Overlap(const RECT& a, const RECT& b)
{
    // Right and bottom edges are exclusive: spans 0 to 10 and 10 to 20 only touch, since 10 < 10
    // fails.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether anything this frame drew so far reaches into Rect.
bool DrawnInto(const TFrameDrawn& Drawn, const RECT& Rect)
{
    for (const TFrameDrawn::TFill& f : Drawn.fills)
        if (Overlap(f.rect, Rect))
            return true;
    for (const RECT& r : Drawn.inks)
        if (Overlap(r, Rect))
            return true;
    return false;
}

} // namespace

void ParadeFills(const std::vector<TParadePlace>& Places, std::vector<RECT>& Fills)
{
    Fills.clear();
    for (const TParadePlace& place : Places) {
        // Black backgrounds are left out because DrawParade may skip filling them; listed here,
        // they would keep the last frame's pixels.
        if (place.member->figure && body::DrawsBackground(*place.member->figure)
            && body::BackgroundColour(*place.member->figure) != RGB(0, 0, 0))
            Fills.push_back({place.left, place.top, place.right, place.bottom});
    }
}

bool DrawParade(HDC DC, const std::vector<TParadePlace>& Places, const body::TBandLevels& Levels,
    TFrameDrawn* Drawn, std::vector<TPlaceCost>* Costs, bool Smooth)
{
    // Places without a figure keep zero costs, so indices match Places.
    if (Costs)
        Costs->assign(Places.size(), TPlaceCost{});
    if (Drawn)
        Drawn->Clear();
    bool visible = false;
    body::TDrawnBody drawn;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const TParadePlace& place = Places[i];
        // Overwritten on each pass, so the last place decides the result: with Layout's order, the
        // oldest member, even one without a figure. A right edge of 0 counts as hidden.
        visible = place.right > 0;
        body::TBody* figure = place.member->figure;
        if (!figure)
            continue;
        const double t0 = Costs ? Seconds() : 0;
        // Members may share a figure: each poses it again just before it is drawn.
        body::SetDrivingValues(*figure, Levels);
        body::ComputePose(*figure);
        const double t1 = Costs ? Seconds() : 0;
        const RECT rect = {place.left, place.top, place.right, place.bottom};
        // Most figures dance on black, and at 4K a dancer's background is most of the
        // frame: where the image is black already it is not filled again.
        const bool fill
            = !Drawn || body::BackgroundColour(*figure) != RGB(0, 0, 0) || DrawnInto(*Drawn, rect);
        if (Smooth)
            body::DrawBodySmooth(DC, rect,
                body::TFRect{place.exactLeft, place.exactTop, place.exactRight, place.exactBottom}, *figure,
                &drawn, fill);
        else
            body::DrawBody(DC, rect, *figure, &drawn, fill);
        // GDI may batch calls, so the flush comes before the clock is read; otherwise drawing time
        // could slip into the caption's share.
        const double t2 = Costs ? (GdiFlush(), Seconds()) : 0;
        RECT captionDrawn = {0, 0, 0, 0};
        if (place.caption) {
            const RECT caption
                = {place.captionLeft, place.captionTop, place.captionRight, place.captionBottom};
            body::DrawCaption(DC, place.captionHeight, caption, place.member->title, &captionDrawn);
        }
        if (Costs) {
            GdiFlush();
            (*Costs)[i] = {t1 - t0, t2 - t1, Seconds() - t2};
        }
        if (Drawn) {
            // Recorded only after drawing, so DrawnInto sees earlier members, not this one.
            if (drawn.filled)
                Drawn->fills.push_back({rect, drawn.background});
            for (const RECT& r : drawn.inks)
                if (!Empty(r))
                    Drawn->inks.push_back(r);
            if (!Empty(captionDrawn))
                Drawn->inks.push_back(captionDrawn);
        }
    }
    return visible;
}

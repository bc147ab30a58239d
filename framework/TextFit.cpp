#include "framework/TextFit.h"

#include "framework/Handles.h"
#include "framework/WinControl.h"

#include <algorithm>
#include <set>
#include <vector>

int SystemPPI()
{
    TWindowDC dc(nullptr);
    const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    return ppi > 0 ? ppi : 96;
}

SIZE MeasureText(TFont* Font, const String& Text, UINT Format, int Width)
{
    TWindowDC dc(nullptr);
    TSelectObject font(dc, Font->Handle());
    RECT r{0, 0, std::max(Width, 1), 0};
    DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &r, Format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

namespace {

bool Overlap(int a0, int a1, int b0, int b1)
{
    return a0 < b1 && b0 < a1;
}

// Controls placed by hand: aligned ones follow their parent's size instead.
std::vector<TControl*> PlacedChildren(TWinControl* Parent)
{
    std::vector<TControl*> out;
    for (int i = 0; i < Parent->ControlCount(); ++i)
        if (Parent->Controls(i)->Align() == alNone)
            out.push_back(Parent->Controls(i));
    return out;
}

// The extent of the children: the rightmost right and lowest bottom edge.
POINT Extent(const std::vector<TControl*>& Children)
{
    POINT p{0, 0};
    for (TControl* c : Children) {
        p.x = std::max(p.x, static_cast<LONG>(c->Left() + c->Width()));
        p.y = std::max(p.y, static_cast<LONG>(c->Top() + c->Height()));
    }
    return p;
}

// A control's own needs: its contents first (a group box grows with what it
// holds), then its text.
void FitControl(TControl* Control)
{
    if (auto* w = dynamic_cast<TWinControl*>(Control); w && w->ControlCount() > 0)
        w->FitContentsToText();
    SIZE need;
    if (Control->TextFitSize(need) && (need.cx > Control->Width() || need.cy > Control->Height()))
        Control->SetBounds(Control->Left(), Control->Top(), std::max<int>(need.cx, Control->Width()),
            std::max<int>(need.cy, Control->Height()));
}

} // namespace

void FitChildrenToText(TWinControl* Parent)
{
    std::vector<TControl*> kids = PlacedChildren(Parent);
    if (kids.empty())
        return;
    const int clientW = Parent->ClientWidth(), clientH = Parent->ClientHeight();
    const POINT before = Extent(kids);
    // The designed margins between the children and the parent's edges stay.
    const int marginR = std::max(0, clientW - static_cast<int>(before.x));
    const int marginB = std::max(0, clientH - static_cast<int>(before.y));

    // Rows from the top, each from the left, so a push reaches controls that have
    // not been fitted yet and is measured from where they now are.
    std::sort(kids.begin(), kids.end(), [](TControl* a, TControl* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    std::set<TControl*> grew, movedX, movedY;
    const int slack = ScaleToPPI(3, Parent->CurrentPPI());
    for (TControl* c : kids) {
        const RECT was = c->BoundsRect();
        FitControl(c);
        const int dx = c->Width() - (was.right - was.left);
        const int dy = c->Height() - (was.bottom - was.top);
        if (dx <= 0 && dy <= 0)
            continue;
        grew.insert(c);
        for (TControl* s : kids) {
            if (s == c)
                continue;
            // Along its row: what starts at or right of its old right edge.
            if (dx > 0 && s->Left() >= was.right
                && Overlap(s->Top(), s->Top() + s->Height(), was.top, was.bottom)) {
                s->SetLeft(s->Left() + dx);
                movedX.insert(s);
            }
            // Everything below its old bottom edge, or starting a hair above it
            // (a button a little taller than the edit beside it).
            if (dy > 0 && s->Top() >= was.bottom - slack) {
                s->SetTop(s->Top() + dy);
                movedY.insert(s);
            }
        }
    }
    if (grew.empty())
        return;

    const POINT after = Extent(kids);
    const int gw = std::max(0, static_cast<int>(after.x) + marginR - clientW);
    const int gh = std::max(0, static_cast<int>(after.y) + marginB - clientH);
    if (gw == 0 && gh == 0)
        return;
    Parent->SetBounds(Parent->Left(), Parent->Top(), Parent->Width() + gw, Parent->Height() + gh);
    for (TControl* s : kids) {
        if (grew.count(s))
            continue;
        const TAnchors a = s->Anchors();
        const int ox = gw > 0 && a.Contains(akRight) && !a.Contains(akLeft) && !movedX.count(s) ? gw : 0;
        const int oy = gh > 0 && a.Contains(akBottom) && !a.Contains(akTop) && !movedY.count(s) ? gh : 0;
        if (ox || oy)
            s->SetBounds(s->Left() + ox, s->Top() + oy, s->Width(), s->Height());
    }
}

void FitControlsToText(TWinControl* Root)
{
    Root->FitContentsToText();
}

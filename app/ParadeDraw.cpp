#include "app/ParadeDraw.h"

#include "figures/Render.h"

bool DrawParade(HDC DC, const std::vector<TParadePlace>& Places, const body::TBandLevels& Levels)
{
    bool visible = false;
    for (const TParadePlace& place : Places) {
        visible = place.right > 0;
        body::TBody* figure = place.member->figure;
        if (!figure)
            continue;
        // Members may share a figure: each poses it again just before it is drawn.
        body::SetDrivingValues(*figure, Levels);
        body::ComputePose(*figure);
        const RECT rect = {place.left, place.top, place.right, place.bottom};
        body::DrawBody(DC, rect, *figure);
        if (place.caption) {
            const RECT caption
                = {place.captionLeft, place.captionTop, place.captionRight, place.captionBottom};
            body::DrawCaption(DC, place.captionHeight, caption, place.member->title);
        }
    }
    return visible;
}

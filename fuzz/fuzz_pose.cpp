// Any stick text that loads can be posed and outlined without faults: odd figures give
// infinities or NaNs, never an out-of-range index or an endless walk.
#include "figures/Pose.h"
#include "figures/RenderGeom.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    body::TBody fig;
    char err[body::kErrLen];
    if (!fig.LoadFromText(text.c_str(), err))
        return 0;
    body::TBandLevels levels{};
    std::uint32_t last = 0;
    body::RefillRandomBands(levels, last, 1000);
    body::SetDrivingValues(fig, levels);
    body::ComputePose(fig);
    body::TEffPt pts;
    for (int side : {7, 192, 3000}) {
        body::TMapping m = body::MakeMapping(0, 0, side, side * 2 / 3, fig.offsetX, fig.offsetY);
        for (const auto& s : fig.shapes) {
            if (!s.limbs)
                body::BuildOutline(fig, s, m, pts);
            body::IsCircleShape(fig, s);
        }
        for (const auto& l : fig.limbs)
            body::ArcLimbGeometry(l, m.MapX(l.startX), m.MapY(l.startY), m.s);
    }
    return 0;
}

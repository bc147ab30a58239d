// One 8-bit channel of a colour value, as the colour-channel controllers show it:
// the bits at BitShift, the others kept when it is set.
#pragma once

#include "framework/Graphics.h"

#include <functional>

struct TScrColorChannel {
    int BitShift = 0;
    String ColorName;

    int Channel(TColor Color) const
    {
        return static_cast<int>((static_cast<unsigned>(Color) >> Shift()) & 0xFFu);
    }
    TColor WithChannel(TColor Color, int Value) const
    {
        const unsigned mask = 0xFFu << Shift();
        const unsigned bits = (static_cast<unsigned>(Value) & 0xFFu) << Shift();
        return static_cast<TColor>((static_cast<unsigned>(Color) & ~mask) | bits);
    }

private:
    // Only shifts that keep the channel inside the 32 bits of a colour.
    unsigned Shift() const { return static_cast<unsigned>(BitShift < 0 ? 0 : BitShift > 24 ? 24 : BitShift); }
};

// The red, green and blue channels, in that order, for controllers that make one copy of
// themselves per channel of a colour value.
inline void ForEachColorChannel(const std::function<void(const TScrColorChannel&)>& Visit)
{
    for (const TScrColorChannel& channel :
        {TScrColorChannel{0, L"Red"}, TScrColorChannel{8, L"Green"}, TScrColorChannel{16, L"Blue"}})
        Visit(channel);
}

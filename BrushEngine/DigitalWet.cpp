#include "DigitalWet.h"

#include "Source/Layers/OwnedPart.h"

#include <algorithm>
#include <new>

int32_t global_wet_fringe = 0;

namespace
{
void ReleaseDigitalWet(DigitalWet* wet)
{
    delete wet;
}

// The wet colour pooled at thin paint: each channel times
// 1 - fringe/100 * (1 - a/255) * 1/2.
uint32_t Fringed(uint32_t colour, int amount, int32_t fringe)
{
    fringe = std::clamp(fringe, 0, 100);
    if (fringe == 0)
        return colour & 0xFFFFFF;
    const int darken = fringe * (255 - amount); // up to 25,500
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int c = int(colour >> shift) & 255;
        out |= uint32_t(c - c * darken / 51000) << shift;
    }
    return out;
}

// c + (w - c) * a / 255 per channel, rounded.
uint32_t Lay(uint32_t colour, uint32_t wet, int amount)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int c = int(colour >> shift) & 255, w = int(wet >> shift) & 255;
        const int v = c + ((w - c) * amount + (w >= c ? 127 : -127)) / 255;
        out |= uint32_t(v) << shift;
    }
    return out;
}
} // namespace

DigitalWet::DigitalWet()
{
    OwnedPartRelease<DigitalWet>::Install(ReleaseDigitalWet);
}

DigitalWet::~DigitalWet() = default;

void DigitalWet::ApplyWetPaint(uint32_t* colours, const uint32_t* wet, int count, int32_t fringe)
{
    for (int i = 0; i < count; ++i)
    {
        const int amount = 255 - int(wet[i] >> 24);
        if (amount == 0)
            continue;
        colours[i] = (colours[i] & 0xFF000000u) | Lay(colours[i], Fringed(wet[i], amount, fringe), amount);
    }
}

void DigitalWet::ApplyWetPaintLayer(uint32_t* colours, const uint32_t* wet, int count, int32_t fringe)
{
    for (int i = 0; i < count; ++i)
    {
        const int amount = 255 - int(wet[i] >> 24);
        if (amount == 0)
            continue;
        const uint32_t t = std::min(colours[i] >> 24, uint32_t(255 - amount));
        // Over a fully transparent pixel the paint's own colour shows.
        const uint32_t base = (colours[i] >> 24) == 255 ? wet[i] : colours[i];
        colours[i] = (t << 24) | Lay(base, Fringed(wet[i], amount, fringe), amount);
    }
}

DigitalWet* make_digital_wet()
{
    return new (std::nothrow) DigitalWet();
}

// The raster core's colour conversions and pigment mix.
#include "RIPColor.h"

#include "IRIP.h"

#include "Utility/ColorOps.h"

#include <algorithm>

uint32_t RIP_mix_colors_float(uint32_t a, uint32_t b, float x)
{
    int32_t e;
    if (x >= 1.0f)
        e = 32767;
    else if (!(x > 0.0f))
        e = 0;
    else
        e = std::min<int32_t>(32767, int32_t(double(x) * 65536.0 + 0.5) >> 1);
    uint32_t r = uint32_t(RIP_mix_channel((a >> 16) & 0xFF, (b >> 16) & 0xFF, e));
    uint32_t g = uint32_t(RIP_mix_channel((a >> 8) & 0xFF, (b >> 8) & 0xFF, e));
    uint32_t bl = uint32_t(RIP_mix_channel(a & 0xFF, b & 0xFF, e));
    return r << 16 | g << 8 | bl;
}

// The packed colour-space pairs are the raster utility library's own: the
// same integer formulas, kept in one place.
uint32_t RIP_rgb2hsb(uint32_t p)
{
    return rgb2hsb(p);
}

uint32_t RIP_hsb2rgb(uint32_t v)
{
    return hsb2rgb(v);
}

uint32_t RIP_rgb2hsv(uint32_t p)
{
    return rgb2hsv(p);
}

uint32_t RIP_hsv2rgb(uint32_t v)
{
    return hsv2rgb(v);
}

uint32_t RIP_colormix1(uint32_t a, uint32_t b, uint16_t t)
{
    const int16_t* absorption = HostInfoStorage::absorption_table;
    const uint8_t* density = HostInfoStorage::density_table;
    if (!absorption || !density) // no pigment tables yet: nothing to mix through
        return a & 0x00FFFFFF;
    auto mix = [&](int shift)
    {
        int32_t index =
            absorption[(a >> shift) & 0xFF] + ((int32_t(t) * absorption[(b >> shift) & 0xFF]) >> 16);
        return uint32_t(density[index]);
    };
    return mix(16) << 16 | mix(8) << 8 | mix(0);
}

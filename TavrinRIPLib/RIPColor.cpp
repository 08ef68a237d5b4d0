// The raster core's colour conversions and pigment mix.
#include "RIPColor.h"

#include "IRIP.h"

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

uint32_t RIP_rgb2hsb(uint32_t p)
{
    int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    int32_t hue = 0, saturation = 0;
    if (mx != mn)
    {
        saturation = ((mx - mn) * 255) / mx;
        int32_t l6 = 6 * (mx - mn);
        // The wheel starts at blue: blue 0, red 85, green 171; ties go to red, then green.
        if (r == mx)
            hue = ((g - b) * 256) / l6 + 85;
        else if (g == mx)
            hue = ((b - r) * 256) / l6 + 171;
        else
            hue = ((r - g) * 256) / l6;
        hue &= 0xFF;
    }
    return uint32_t(hue) << 24 | uint32_t(saturation) << 16 | uint32_t(mx) << 8 | (p >> 24);
}

uint32_t RIP_hsb2rgb(uint32_t v)
{
    int32_t h = v >> 24, s = (v >> 16) & 0xFF, bright = (v >> 8) & 0xFF;
    int32_t d = (s * bright) / 255, m = bright - d, k = 6 * d;
    int32_t r, g, b;
    if (h < 43)
        r = m + ((k * h) >> 8), g = m, b = bright;
    else if (h < 85)
        r = bright, g = m, b = m + ((k * (85 - h)) >> 8);
    else if (h < 128)
        r = bright, g = m + ((k * (h - 85)) >> 8), b = m;
    else if (h < 171)
        r = m + ((k * (170 - h)) >> 8), g = bright, b = m;
    else if (h < 213)
        r = m, g = bright, b = m + ((k * (h - 171)) >> 8);
    else
        r = m, g = m + ((k * (255 - h)) >> 8), b = bright;
    return (v & 0xFF) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t RIP_rgb2hsv(uint32_t p)
{
    int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    int32_t sum = mx + mn, lightness = (sum + 1) >> 1, diff = mx - mn;
    int32_t hue = 0, saturation = 0;
    if (diff != 0)
    {
        saturation = std::min(255, (diff * 256) / (lightness > 128 ? 511 - sum : sum));
        int32_t n;
        if (r == mx)
            n = (g - b) * 256 + 512 * diff;
        else if (g == mx)
            n = (b - r) * 256 + 1024 * diff;
        else
            n = (r - g) * 256;
        hue = (n / (6 * diff)) & 0xFF;
    }
    return uint32_t(hue) << 24 | uint32_t(saturation) << 16 | uint32_t(lightness) << 8 | (p >> 24);
}

uint32_t RIP_hsv2rgb(uint32_t v)
{
    int32_t h = v >> 24, s = (v >> 16) & 0xFF, l = (v >> 8) & 0xFF;
    int32_t q = l <= 128 ? ((s + 256) * l) >> 8 : s + l - ((s * l) >> 8);
    int32_t p = 2 * l - q, d = q - p;
    int32_t bigQ = std::min(q, 255), bigP = std::min(p, 255);
    int32_t t = (6 * d * h) / 255;
    auto cap = [](int32_t x) { return std::clamp(x, 0, 255); };
    int32_t r, g, b;
    if (h < 43)
        r = cap(bigP + t), g = bigP, b = bigQ;
    else if (h < 85)
        r = bigQ, g = bigP, b = cap(bigP + 2 * d - t);
    else if (h < 128)
        r = bigQ, g = cap(bigP + (((h - 85) * 6 * d) >> 8)), b = bigP;
    else if (h < 171)
        r = cap(bigP + 4 * d - t), g = bigQ, b = bigP;
    else if (h < 213)
        r = bigP, g = bigQ, b = cap(bigP + t - 4 * d);
    else
        r = bigP, g = cap(bigP + 6 * d - t), b = bigQ;
    return (v & 0xFF) << 24 | uint32_t(cap(r)) << 16 | uint32_t(cap(g)) << 8 | uint32_t(cap(b));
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

// The packed colour-space pairs written once: integer HSB and HSL on packed
// pixels (red in bits 16-23, green 8-15, blue 0-7). rgb2hsb, hsb2rgb,
// rgb2hsv and hsv2rgb (ColorOps.h) are these; the compositing kernels call
// them directly. Internal linkage: every file gets its own copy built with
// its own options, so a caller (a scalar reference above all) never runs a
// copy from another file or library, whatever the link order and the other
// file's optimisation level.
#pragma once

#include <cstdint>

namespace
{
namespace packed_colour_space
{
inline int32_t Byte(uint32_t p, int shift)
{
    return int32_t((p >> shift) & 0xFF);
}
inline int32_t Largest(int32_t a, int32_t b)
{
    return a > b ? a : b;
}
inline int32_t Smallest(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
inline uint32_t Rgb(int32_t r, int32_t g, int32_t b)
{
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}
} // namespace packed_colour_space

// HSB: hue bits 24-31 (blue 0, red 85, green 171), saturation (mx - mn) 255
// / mx in 16-23, brightness mx in 8-15, the input's top byte in 0-7. A grey
// has hue and saturation 0.
inline uint32_t PackedRgbToHsb(uint32_t p)
{
    using namespace packed_colour_space;
    int32_t r = Byte(p, 16), g = Byte(p, 8), b = Byte(p, 0);
    int32_t mx = Largest(r, Largest(g, b));
    int32_t mn = Smallest(r, Smallest(g, b));
    int32_t delta = mx - mn;
    uint32_t mask = p >> 24;
    if (delta == 0)
        return (uint32_t(mx) << 8) | mask;
    int32_t saturation = delta * 255 / mx;
    int32_t hue;
    if (r == mx)
        hue = (g - b) * 256 / (6 * delta) + 85;
    else if (g == mx)
        hue = (b - r) * 256 / (6 * delta) + 171;
    else
        hue = (r - g) * 256 / (6 * delta);
    return (uint32_t(hue & 0xFF) << 24) | (uint32_t(saturation) << 16) | (uint32_t(mx) << 8) | mask;
}

// HSB back: C = S V / 255, M = V - C, the ramp (6 C a) >> 8 by sector; the
// low byte becomes the top byte.
inline uint32_t PackedHsbToRgb(uint32_t p)
{
    int32_t h = int32_t(p >> 24);
    int32_t s = int32_t((p >> 16) & 0xFF);
    int32_t v = int32_t((p >> 8) & 0xFF);
    int32_t chroma = s * v / 255;
    int32_t m = v - chroma;
    int32_t k = 6 * chroma;
    int32_t r, g, b;
    if (h < 43)
        r = m + ((k * h) >> 8), g = m, b = v;
    else if (h < 85)
        r = v, g = m, b = m + (((85 - h) * k) >> 8);
    else if (h < 128)
        r = v, g = m + (((h - 85) * k) >> 8), b = m;
    else if (h < 171)
        r = m + (((170 - h) * k) >> 8), g = v, b = m;
    else if (h < 213)
        r = m, g = v, b = m + (((h - 171) * k) >> 8);
    else
        r = m, g = m + (((255 - h) * k) >> 8), b = v;
    return (p << 24) | packed_colour_space::Rgb(r, g, b);
}

// HSL: hue bits 24-31 (blue 0, red 85, green 170), saturation 16-23,
// lightness (mx + mn + 1) >> 1 in 8-15, the input's top byte in 0-7.
inline uint32_t PackedRgbToHsl(uint32_t p)
{
    using namespace packed_colour_space;
    int32_t r = Byte(p, 16), g = Byte(p, 8), b = Byte(p, 0);
    int32_t mx = Largest(r, Largest(g, b)), mn = Smallest(r, Smallest(g, b));
    int32_t diff = mx - mn, sum = mx + mn;
    int32_t lightness = (sum + 1) >> 1;
    int32_t hue = 0, saturation = 0;
    if (diff != 0)
    {
        saturation = Smallest(255, diff * 256 / (lightness > 128 ? 511 - sum : sum));
        int32_t n;
        if (r == mx)
            n = (g - b) * 256 + 512 * diff;
        else if (g == mx)
            n = (b - r) * 256 + 1024 * diff;
        else
            n = (r - g) * 256;
        hue = (n / (6 * diff)) & 0xFF;
    }
    return (uint32_t(hue) << 24) | (uint32_t(saturation) << 16) | (uint32_t(lightness) << 8) | (p >> 24);
}

// HSL back; the low byte becomes the top byte.
inline uint32_t PackedHslToRgb(uint32_t p)
{
    using namespace packed_colour_space;
    int32_t h = int32_t(p >> 24), s = Byte(p, 16), l = Byte(p, 8);
    int32_t hi = l > 128 ? s + l - (s * l) / 256 : (l * (s + 256)) >> 8;
    int32_t top = Smallest(hi, 255);
    int32_t lo = 2 * l - hi;
    int32_t bottom = Smallest(lo, 255);
    int32_t chroma = hi - lo;
    int32_t g6 = 6 * chroma;
    int32_t hh = (g6 * h) / 255;
    int32_t r, g, b;
    if (h <= 42)
        r = Smallest(bottom + hh, 255), g = bottom, b = top;
    else if (h <= 84)
        r = top, g = bottom, b = Smallest(bottom + 2 * chroma - hh, 255);
    else if (h <= 127)
        r = top, g = bottom + (((h - 85) * g6) >> 8), b = bottom;
    else if (h <= 170)
        r = Smallest(bottom + 4 * chroma - hh, 255), g = top, b = bottom;
    else if (h <= 212)
        r = bottom, g = top, b = Smallest(hh + bottom - 4 * chroma, 255);
    else
        r = bottom, g = Smallest(g6 + bottom - hh, 255), b = top;
    return Rgb(r, g, b) | ((p & 0xFF) << 24);
}
} // namespace

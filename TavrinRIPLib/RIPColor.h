// The raster core's small colour operations: weighted mixes of packed
// pixels, the packed HSB and HSL conversions, the pigment mix through the
// host's absorption and density tables, and premultiplied float forms.
// Packed pixels hold red in bits 16-23, green 8-15, blue 0-7 and the mask
// byte (0 opaque, 255 fully transparent) in bits 24-31.
#pragma once

#include <cstdint>

// Moves one 8-bit channel from a towards b by e (0-32767, 15-bit weight):
// a + floor((e * (b - a) + 0x3FFF) / 32768). e = 32767 reaches b exactly.
inline int32_t RIP_mix_channel(int32_t a, int32_t b, int32_t e)
{
    return a + ((e * (b - a) + 0x3FFF) >> 15);
}

// Each colour channel moved from a towards b by t (65535 gives b exactly);
// the result's top byte is 0.
inline uint32_t RIP_mix_colors(uint32_t a, uint32_t b, uint16_t t)
{
    int32_t e = t >> 1;
    uint32_t r = uint32_t(RIP_mix_channel((a >> 16) & 0xFF, (b >> 16) & 0xFF, e));
    uint32_t g = uint32_t(RIP_mix_channel((a >> 8) & 0xFF, (b >> 8) & 0xFF, e));
    uint32_t bl = uint32_t(RIP_mix_channel(a & 0xFF, b & 0xFF, e));
    return r << 16 | g << 8 | bl;
}

// The same rule on all four bytes, the top byte included.
inline uint32_t RIP_mix_colors_mask(uint32_t a, uint32_t b, uint16_t t)
{
    int32_t e = t >> 1;
    uint32_t m = uint32_t(RIP_mix_channel(a >> 24, b >> 24, e));
    return m << 24 | RIP_mix_colors(a, b, t);
}

// As RIP_mix_colors with the weight taken from x in 0-1 (x >= 1 is full;
// x <= 0 and NaN give a's colour).
uint32_t RIP_mix_colors_float(uint32_t a, uint32_t b, float x);

// Packed HSB: hue bits 24-31 (0 blue, 85 red, 171 green), saturation 16-23,
// brightness (largest channel) 8-15, the pixel's top byte in 0-7.
uint32_t RIP_rgb2hsb(uint32_t p);
uint32_t RIP_hsb2rgb(uint32_t v);

// Packed HSL: the same layout with lightness in bits 8-15.
uint32_t RIP_rgb2hsv(uint32_t p);
uint32_t RIP_hsv2rgb(uint32_t v);

// Pigment mix: per channel density[absorption[a_c] + ((t * absorption[b_c]) >> 16)]
// through HostInfoStorage's tables, which must cover every index formed.
uint32_t RIP_colormix1(uint32_t a, uint32_t b, uint16_t t);

// The premultiplied float forms have internal linkage: every file gets its
// own copy, built with that file's options, so a caller (the kernels' scalar
// reference above all) can never be linked to another file's copy.
namespace
{
// 0 below 0, 1 above 1; NaN passes through.
inline float ClampChannel(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// alpha = 1 - top / 255; each colour = channel / 255 * alpha.
inline void RIP_premultiply_alpha(uint32_t p, float& alpha, float& red, float& green, float& blue)
{
    const float k = 0.003921569f;
    alpha = 1.0f - float(p >> 24) * k;
    red = float((p >> 16) & 0xFF) * k * alpha;
    green = float((p >> 8) & 0xFF) * k * alpha;
    blue = float(p & 0xFF) * k * alpha;
}

// The inverse: colours clamped to 0-1, divided by alpha and rounded; the top
// byte 255 - round(255 * alpha). An alpha of 0 or less (or NaN) gives the
// fully transparent 0xFF000000 rather than dividing by zero; channels that
// rounding pushes past the alpha are held at 255.
inline uint32_t RIP_unpremultiply_alpha(float alpha, float red, float green, float blue)
{
    if (!(alpha > 0.0f))
        return 0xFF000000u;
    if (alpha > 1.0f)
        alpha = 1.0f;
    const float k = 255.0f / alpha;
    auto channel = [k](float c)
    {
        float clamped = ClampChannel(c);
        if (!(clamped >= 0.0f)) // NaN
            clamped = 0.0f;
        // Under an alpha so small that 255 / alpha is infinite the product
        // is infinite, or NaN for a channel of 0: held at 255 and 0 rather
        // than converted out of range.
        const double v = double(clamped * k) + 0.5;
        if (v < 256.0)
            return uint32_t(int(v));
        return v == v ? 255u : 0u;
    };
    uint32_t top = uint32_t(255 - int(double(255.0f * alpha) + 0.5));
    return top << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// Multiplies all four premultiplied values by o.
inline void RIP_ApplyOpacity(float o, float& alpha, float& red, float& green, float& blue)
{
    alpha *= o;
    red *= o;
    green *= o;
    blue *= o;
}
} // namespace

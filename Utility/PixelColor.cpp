#include "PixelColor.h"

#include "Utility/FixedMath.h"

#include <algorithm>

CPixel mix_colors(CPixel a, CPixel b, unsigned short t)
{
    int32_t w = t >> 1;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        int32_t ca = int32_t((a.value >> shift) & 0xFF);
        int32_t cb = int32_t((b.value >> shift) & 0xFF);
        int32_t c = ca + ((w * (cb - ca) + 0x4000) >> 15);
        result |= (uint32_t(c) & 0xFF) << shift;
    }
    return CPixel(result);
}

CPixel RGBToHSV(CPixel p)
{
    float r = float(p.Red()) / 255.0f;
    float g = float(p.Green()) / 255.0f;
    float b = float(p.Blue()) / 255.0f;
    float mx = std::max(r, std::max(g, b));
    float mn = std::min(r, std::min(g, b));
    float lightness = (mx + mn) / 2.0f;
    float delta = mx - mn;
    float hue = 0.0f;
    float saturation = 0.0f;
    if (delta != 0.0f)
    {
        saturation = std::min(1.0f, delta / (lightness > 0.5f ? 2.0f - mx - mn : mx + mn));
        if (r == mx)
            hue = (g - b + 2.0f * delta) / (6.0f * delta);
        else if (g == mx)
            hue = (4.0f * delta - r + b) / (6.0f * delta);
        else
            hue = (r - g) / (6.0f * delta);
    }
    uint32_t h = uint32_t(trueround(hue * 256.0f)) & 0xFF;
    uint32_t s = uint32_t(trueround(saturation * 255.0f)) & 0xFF;
    uint32_t l = uint32_t(trueround(lightness * 255.0f)) & 0xFF;
    return CPixel((h << 24) | (s << 16) | (l << 8) | p.Mask());
}

CPixel hsv2rgb(CPixel p)
{
    float h = float(p.value >> 24) / 256.0f;
    float s = float((p.value >> 16) & 0xFF) / 255.0f;
    float l = float((p.value >> 8) & 0xFF) / 255.0f;
    float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    float m1 = 2.0f * l - m2;
    float k = 6.0f * (m2 - m1);
    float c1 = std::min(1.0f, m1);
    float c2 = std::min(1.0f, m2);
    float r, g, b;
    if (h < 1.0f / 6.0f)
    {
        r = std::min(1.0f, m1 + k * h);
        g = c1;
        b = c2;
    }
    else if (h < 1.0f / 3.0f)
    {
        r = c2;
        g = c1;
        b = std::min(1.0f, m1 + 2.0f * (m2 - m1) - k * h);
    }
    else if (h < 0.5f)
    {
        r = c2;
        g = m1 + k * (h - 1.0f / 3.0f);
        b = c1;
    }
    else if (h < 2.0f / 3.0f)
    {
        r = std::min(1.0f, m1 + 4.0f * (m2 - m1) - k * h);
        g = c2;
        b = c1;
    }
    else if (h < 5.0f / 6.0f)
    {
        r = c1;
        g = c2;
        b = std::min(1.0f, m1 + k * h - 4.0f * (m2 - m1));
    }
    else
    {
        r = c1;
        g = std::min(1.0f, m1 + k - k * h);
        b = c2;
    }
    uint32_t rr = uint32_t(trueround(r * 255.0f)) & 0xFF;
    uint32_t gg = uint32_t(trueround(g * 255.0f)) & 0xFF;
    uint32_t bb = uint32_t(trueround(b * 255.0f)) & 0xFF;
    return CPixel(((p.value & 0xFF) << 24) | (rr << 16) | (gg << 8) | bb);
}

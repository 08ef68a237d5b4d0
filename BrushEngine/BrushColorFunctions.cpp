#include "BrushColorFunctions.h"

#include "BrushEngineHost.h"
#include "BrushState.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Resampling/Mip.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/ColorOps.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// k + floor(((p - k) w + 32768) / 65536): k moved toward p by w (16.16);
// the result stays between k and p for w up to 65536.
inline int32_t Blend(int32_t k, int32_t p, int32_t w)
{
    return k + int32_t((int64_t(p - k) * w + 32768) >> 16);
}

inline uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

bool SmoothedDabType(int32_t dabType)
{
    switch (dabType)
    {
    case kDabCamelHair:
    case kDabFlat:
    case kDabPaletteKnife:
    case kDabBristleSpray:
    case kDabLineAirbrush:
    case kDabBlendCamelHair:
    case kDabBlendFlat:
        return true;
    default:
        return false;
    }
}

uint32_t DepthMix(uint32_t paint, uint32_t existing, int32_t d)
{
    int32_t e = int32_t(existing);
    if (d == 0)
        return existing;
    const int32_t p = int32_t(paint);
    if (SmoothedDabType(glbTavrin.bdef->dab_type) && pBSR->smoothing > 0)
        e = e + ((int32_t(pBSR->smoothing_8_8) * ((int32_t((int64_t(p - e) * d) >> 16))) >> 8));
    const int32_t k = int32_t((int64_t(pBSR->depth_8_8) * d) >> 15);
    // r = e -/+ k, kept within the depth range.
    int64_t r = (pBSR->z_drawing_mask & 8) ? int64_t(e) - k : int64_t(e) + k;
    return uint32_t(r < 0 ? 0 : r > 65535 ? 65535 : r);
}
} // namespace

uint32_t NewBrushMix(uint32_t paint, uint32_t existing, int32_t weight, bool depth)
{
    if (depth)
        return DepthMix(paint, existing, weight);
    const uint32_t m = existing >> 24;
    const int32_t d = weight;
    if (!pBSR->layer_alpha)
    {
        int32_t w = d;
        if (pBSR->mask_mode == 2 || pBSR->mask_mode == 3)
        {
            // The selection byte scales the weight: w = (x + (x >> 8)) >> 8.
            const int32_t x = int32_t(pBSR->mask_mode == 2 ? m : 255 - m) * d;
            w = (x + (x >> 8)) >> 8;
        }
        uint32_t out = existing & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= uint32_t(Blend(int32_t(Channel(existing, shift)), int32_t(Channel(paint, shift)), w))
                   << shift;
        return out;
    }
    // Transparency not preserved: the paint also covers.
    const uint32_t t = uint16_t((d - (d >> 8)) >> 8);
    if (t == 0)
        return existing;
    uint32_t working = existing & 0x00FFFFFFu;
    uint32_t mNew = 0;
    if (m != 0)
    {
        // Flatten onto white, then the transparency left under coverage t.
        working = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const uint32_t k = Channel(existing, shift);
            working |= (255 - (((255 - k) * (255 - m) * 257 + 32768) >> 16)) << shift;
        }
        mNew = t >= 255 ? 255 - (t > 255 ? 255 : t) : 255 - t - (((255 - t) * (255 - m) * 257 + 32768) >> 16);
    }
    int32_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = Blend(int32_t(Channel(working, i * 8)), int32_t(Channel(paint, i * 8)), d);
    if (mNew != 0 && mNew != 255)
    {
        // Pull the colour out of the white it was flattened onto: the
        // smallest channel (or m') becomes the transparency.
        int32_t mn = int32_t(mNew);
        for (int32_t v : c)
            mn = v < mn ? v : mn;
        if (mn >= 255)
            return 0xFF000000u | (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[0]);
        const int32_t s = 8355840 / (255 - mn);
        for (int32_t& v : c)
            v = ((v - mn) * s + 16384) >> 15;
        return (uint32_t(mn) << 24) | (uint32_t(c[2] & 0xFF) << 16) | (uint32_t(c[1] & 0xFF) << 8) |
               uint32_t(c[0] & 0xFF);
    }
    return (mNew << 24) | (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[0]);
}

uint8_t NewBrushMaskMix(uint8_t paint, uint8_t existing, int32_t weight)
{
    return uint8_t(Blend(existing, paint, weight) & 0xFF);
}

namespace
{
// The pattern position of fractions of the pattern's height and width:
// each product in single precision, rounded to 16.16 with ties to even.
// x in 16.16, rounded and held to 32 bits; not a number reads as 0.
Fixed HeldFixed(double x)
{
    return x == x ? Fixed(std::clamp(std::nearbyint(x * 65536.0), double(INT32_MIN), double(INT32_MAX))) : 0;
}

void PatternPoint(const picture* pattern, float down, float across, Fixed& x, Fixed& y)
{
    x = HeldFixed(double(float(pattern->width) * across));
    y = HeldFixed(double(float(pattern->height) * down));
}

uint32_t PlainPatternLookup(picture* pattern, Fixed x, Fixed y)
{
    if (pattern->is_canvas)
        return glbFunc.pb_get_tmap_composited(static_cast<canvas*>(pattern), x, y);
    return glbFunc.pb_get_tmap_alpha(pattern, x, y);
}
} // namespace

uint32_t PatternLookup(float down, float across)
{
    picture* pattern = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    if (!pattern)
        return 0;
    Fixed x, y;
    PatternPoint(pattern, down, across, x, y);
    return PlainPatternLookup(pattern, x, y);
}

uint32_t PatternLookup(float down, float across, float scale)
{
    picture* pattern = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    if (!pattern)
        return 0;
    Fixed x, y;
    PatternPoint(pattern, down, across, x, y);
    // A pattern with a built pyramid is read at the level of the scale.
    if (pattern->mip && pattern->mip->HasLevelPicture())
    {
        const double level = std::clamp(double(scale) * 65536.0 + 0.5, double(INT32_MIN), double(INT32_MAX));
        return pattern->mip->MipSample(x, y, level == level ? Fixed(level) : 0, 0);
    }
    return PlainPatternLookup(pattern, x, y);
}

uint32_t GetRandomColor(uint32_t colour)
{
    BEColorModifyProc proc =
        glbTavrin.standard_colormodifyproc ? *glbTavrin.standard_colormodifyproc : nullptr;
    if (!proc)
        return colour;
    if (!proc(2, nullptr, nullptr))
        return colour;
    if (proc(1, nullptr, nullptr))
    {
        uint32_t hsv = rgb2hsv(colour);
        proc(3, nullptr, &hsv);
        return hsv2rgb(hsv);
    }
    uint32_t varied = colour;
    proc(3, nullptr, &varied);
    return varied;
}

// The [1 2 1] passes of the defocus blur on byte rasters (CPicture: four
// bytes a pixel, CMask8: one), shared by both. A tap outside the raster
// counts as the raster's "missing" value: 0 for colour and coverage, 255 for
// the picture's mask byte (outside is transparent).
#pragma once

#include "Utility/Allocators.h"
#include "Utility/Bounds.h"

#include <cstdint>
#include <utility>

struct TZkPixelBucket;

namespace byte_filters
{
// Vertical pass from src into dst (same size): out = (p(y-k) + 2p(y) + p(y+k)) >> 2.
void VerticalPass(const TZkPixelBucket& src, const TZkPixelBucket& dst, int32_t k);
// Horizontal pass from src into dst. With blend, dst already holds the
// unfiltered bytes b and each becomes b + (((g - b) f) >> 16).
void HorizontalPass(const TZkPixelBucket& src, const TZkPixelBucket& dst, int32_t k, bool blend, int32_t f);
// log2(radius) in 16.16, rounded: the number of full passes n (whole part)
// and the fraction of the last pass; false for a radius of 0 or below.
bool PassPlan(int32_t radius, int32_t& passes, int32_t& fraction);
// The step of pass n: 2^n, or for negative n the low 16 bits of 2^(n mod 32)
// (0 below one pixel).
int32_t PassStep(int32_t n);

// The motion blur of every raster type: pass(src, dst, step, angle,
// interpolated, fraction) runs the full passes and the interpolated last one
// between two packed blocks of our own, so a view over someone else's memory
// is never freed or replaced; a packed owner takes the result block, any
// other raster gets the result copied in. False when the blocks cannot be
// had (the raster is then unchanged).
template <class Raster, class Pass>
bool MotionBlurPasses(Raster& raster, int32_t length, int32_t angle, Pass pass)
{
    int32_t passes, fraction;
    if (!raster.valid || length == 0 || !PassPlan(length, passes, fraction))
        return true;
    CRect r(0, 0, raster.height, raster.width);
    Raster current(&r), other(&r);
    if (!current.valid || !other.valid)
        return false;
    raster.Copy(&current);
    for (int32_t i = 0; i < passes; ++i)
    {
        pass(current, other, PassStep(i), angle, false, 0);
        std::swap(current.baseAddress, other.baseAddress);
    }
    pass(current, other, PassStep(passes), angle, true, fraction);
    if (raster.ownsPixels && raster.topDown && raster.rowBytes == raster.width * raster.bytesPerPixel &&
        raster.depth != 0)
    {
        SMmfree(raster.baseAddress);
        raster.baseAddress = other.baseAddress;
        other.baseAddress = nullptr;
        other.ownsPixels = 0;
    }
    else
        other.Copy(&raster);
    return true;
}
} // namespace byte_filters

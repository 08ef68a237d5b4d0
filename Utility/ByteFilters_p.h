// The [1 2 1] passes of the defocus blur on byte rasters (CPicture: four
// bytes a pixel, CMask8: one), shared by both. A tap outside the raster
// counts as the raster's "missing" value: 0 for colour and coverage, 255 for
// the picture's mask byte (outside is transparent).
#pragma once

#include <cstdint>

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
} // namespace byte_filters

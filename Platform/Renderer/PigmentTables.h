// The rendering framework's pigment tables, which the subtractive colour
// mixes (dye, gel cover, the brushes' colour mix) and the watercolour cells
// index. Absorptions are 10-bit optical densities: white (255) absorbs 0,
// black (0) 1023, as the watercolour cells hold them.
//
//   absorption[c] = round(1024 / 3 * log10(255 / c)),  c = 1..255
//   absorption[0] = 1023
//
// Pigment on paper follows Beer-Lambert: a layer passes a fraction of the
// light, and layers multiply their fractions. On the log of that fraction
// (the optical density, here 1024 / 3 per decade, so 3 decades span the ten
// bits) multiplying becomes adding, which is what lets a mix or a build-up
// of strokes be a sum of table entries. Channel value c stands for the
// reflectance c / 255; black has no logarithm and takes the top of the scale.
//
// The density table turns a sum back into the channel of the nearest
// absorption, the darker of two at equal distance:
//
//   density[i] = c minimising |absorption[c] - i|, the smallest such c
//
// Both tables are monotone. Near white the curve's steps fall below one unit,
// so some neighbouring channels share an absorption (164 and 165, 253 and
// 254, 26 pairs in all, none below 165): there density[absorption[c]] is
// c - 1, elsewhere c. A round trip never lightens, and neither does adding
// a non-negative absorption. Indices past black's absorption give 0.
//
// Size of the density table: 10,000 entries. The mixes form at most
//   absorption + (t * absorption) >> 16   (t <= 65535)      -> 2 * 1023
//   absorption + (t * absorption) >> 13   (eight times b)    -> 9 * 1023
// and the premultiplied dye and gel-cover forms stay at or below 2 * 1023;
// the digital-wet cells add densities up to 1530. No index is negative.
//
// The tables are built once, on the first call, and live for the whole
// process; callers read them and never write them (the pointers are not const
// because the raster core's host interface takes them so).
#pragma once

#include <cstdint>

namespace Renderer
{
constexpr int kAbsorptionTableSize = 256;
constexpr int16_t kMaxAbsorption = 1023;
constexpr int kDensityTableSize = 10000;

// 256 signed 16-bit absorptions, indexed by a channel value.
short* getAbsorptionTable();
// kDensityTableSize channel values, indexed by a sum of absorptions.
unsigned char* getDensityTable();

inline int getAbsorptionTableSize()
{
    return kAbsorptionTableSize;
}
inline int getDensityTableSize()
{
    return kDensityTableSize;
}
} // namespace Renderer

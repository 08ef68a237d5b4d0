// The rendering framework's pigment tables, which the subtractive colour
// mixes (dye, gel cover and the brushes' colour mix) index:
//
//   absorption[c] = round(kMaxAbsorption * ln(256 / (c + 1)) / ln(256)),  c = 0..255
//
// a Beer-Lambert optical density: the channel value c stands for the
// reflectance (c + 1) / 256, and its absorption is -ln(reflectance) scaled so
// that white (255) absorbs 0 and black (0) absorbs kMaxAbsorption. Near white
// the curve's steps fall below one; there each channel absorbs one more than
// the next lighter one (at most 11 above the curve), so the table is strictly
// decreasing. Adding absorptions multiplies reflectances (to within those
// few units), and the density table turns a sum back into the channel of the
// nearest absorption: density[absorption[c]] == c for every c, both tables
// are monotone, and indices from black's absorption on give 0.
//
// The scale is 10 bits (black absorbs 1023) because the digital-wet brush
// procedures keep absorptions in 0..1023 and index the density table up to
// 9,999.
//
// Size of the density table: the mixes form at most
//   absorption + (t * absorption) >> 16   (t <= 65535)      -> 2 * kMaxAbsorption
//   absorption + (t * absorption) >> 13   (eight times b)    -> 9 * kMaxAbsorption
// and the premultiplied dye and gel-cover forms average two absorptions
// weighted by alphas, which stays at or below 2 * kMaxAbsorption. So the table
// holds at least 9 * kMaxAbsorption + 1 entries (10,000 for the brush
// procedures' indices), and every such index also fits a signed 16-bit
// value, as the premultiplied forms truncate their index to one. No index is
// negative: all absorptions are 0 or more.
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
constexpr int kDensityTableSize = 10000; // above 9 * kMaxAbsorption + 1 = 9,208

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

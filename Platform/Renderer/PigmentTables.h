// The rendering framework's pigment tables, which the subtractive colour
// mixes (dye, gel cover, the brushes' colour mix) and the watercolour cells
// index. Absorptions are 10-bit densities: white (255) absorbs 0, black (0)
// 1023, as the watercolour cells hold them.
//
//   model[c] = round(1023 * ln(256 / (c + 1)) / ln(256)),  c = 0..255
//
// a Beer-Lambert optical density: the channel value c stands for the
// reflectance (c + 1) / 256 and its absorption is -ln(reflectance) scaled so
// that black absorbs 1023. Ten bits resolve the channels darker than 128 one
// by one; lighter ones lie closer than one step apart, so there
//
//   absorption[255] = 0,  absorption[c] = max(model[c], absorption[c + 1] + 1)
//
// which keeps every channel's absorption its own (model[c] for c <= 127).
// Adding absorptions multiplies reflectances; the density table turns a sum
// back into a channel value, the lightest channel that absorbs at least as
// much:
//
//   density[i] = max { c : absorption[c] >= i },  0 when none (i > 1023)
//
// so density[absorption[c]] == c for every c, both tables are monotone, a
// sum is never shown lighter than the product of the reflectances (within a
// third of a step) and within about one step of it for channels up to 127.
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

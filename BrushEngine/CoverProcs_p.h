// The cover procedures' forms for processors with AVX-512 (BW and VL),
// compiled in their own file with those instructions allowed and chosen at
// run time; the AVX2 forms in CoverProcs.cpp are the baseline.
#pragma once

#include <cstdint>

namespace CoverLanes512
{
// Flat cover in mode 1 over opaque pixels, sixteen pixels a step:
// X + ((16384 + u (P - X)) >> 15) for each colour channel of each covered
// pixel, u = u16 >> 1; uncovered pixels and the top byte stay as they are.
void FlatOpaqueSpan(uint32_t* dest, const uint8_t* coverage, int count, uint32_t paint, uint32_t u16);
} // namespace CoverLanes512

// The dab procedures' forms for processors with AVX-512 (F, BW, VL, VBMI),
// compiled in their own file with those instructions allowed and chosen at
// run time; the AVX2 forms in CoverProcs.cpp are the baseline.
#pragma once

#include <atomic>
#include <cstdint>

// Whether the AVX-512 forms are in use (BrushEngineUseAVX512).
extern std::atomic<bool> gBrushEngineAVX512;

namespace CoverLanes512
{
// Flat cover in mode 1 over opaque pixels, sixteen pixels a step:
// X + ((16384 + u (P - X)) >> 15) for each colour channel of each covered
// pixel, u = u16 >> 1; uncovered pixels and the top byte stay as they are.
void FlatOpaqueSpan(uint32_t* dest, const uint8_t* coverage, int count, uint32_t paint, uint32_t u16);
// count pixels whose colour channels each go through a table of 256 bytes
// (red, green, blue: pixel bytes 2, 1, 0); the top byte stays.
void ChannelTableRun(uint32_t* dest, int count, const uint8_t* red, const uint8_t* green,
                     const uint8_t* blue);
} // namespace CoverLanes512

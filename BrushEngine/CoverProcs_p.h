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
// The same over `rows` rows, the n-th at dest + n destStride and coverage +
// n coverageStride; the row `ahead` below each is prefetched while it is one
// of the first rowsInTarget.
void FlatOpaqueRows(uint32_t* dest, const uint8_t* coverage, int count, int rows, int destStride,
                    int coverageStride, int rowsInTarget, int ahead, uint32_t paint, uint32_t u16);
// count pixels whose colour channels each go through a table of 256 bytes
// (red, green, blue: pixel bytes 2, 1, 0); the top byte stays.
void ChannelTableRun(uint32_t* dest, int count, const uint8_t* red, const uint8_t* green,
                     const uint8_t* blue);

// The cover mix of the eraser and colorize procedures: each covered pixel's
// colour channels X + ((16384 + u (P - X)) >> 15), the top byte kept, with
// u = (factor v + 64) >> 7 in mode 1 and (factor v s' + 512) >> 10 in modes
// 2 and 3 (s' the selection byte, inverted in mode 3); P the paint, or the
// ramp colour of the pixel's own top byte or of its grain byte.
// No member initialisers: nothing inline of it may be built in the AVX-512
// file; callers value-initialise it ({}).
struct CoverMixArgs
{
    enum Source
    {
        Paint,
        RampOfDestination,
        RampOfGrain
    };
    uint32_t* dest;
    const uint8_t* coverage;
    const uint32_t* selection; // top bytes; may be dest itself; modes 2 and 3 only
    const uint8_t* grain;      // RampOfGrain only
    const uint32_t* ramp;      // 256 colours, for the ramp sources
    int count;
    int mode;        // 1, 2 or 3
    uint32_t factor; // opacity_k16447 in mode 1, opacity_k516 else
    uint32_t paint;
    Source source;
    // Rows beyond the first (0 or 1: one span): each moved by destStride
    // pixels (dest and a selection that is not dest itself) and
    // coverageStride bytes; the row `ahead` below each is prefetched while
    // it is one of the first rowsInTarget. No grain source with rows.
    int rows, destStride, coverageStride, rowsInTarget, ahead;
};
void CoverMixSpan(const CoverMixArgs& args);

// pen_opacity over pixels whose transparency is not kept: each covered
// pixel's colour channels X + ((r + u (P - X)) >> 15), the top byte kept,
// u = (factor v + 64) >> 7 in mode 1 and (factor v s' + 512) >> 10 in modes
// 2 and 3 (s' as in CoverMixArgs), r the next value of the random table for
// each covered pixel in pixel order (one contiguous slice of the table a
// step, expanded onto the covered lanes). No member initialisers (see
// CoverMixArgs).
struct OpacityArgs
{
    uint32_t* dest;
    const uint8_t* coverage;
    const uint32_t* selection; // top bytes; may be dest itself; modes 2 and 3 only
    int count;
    int mode;        // 1, 2 or 3
    uint32_t factor; // opacity_k16447 in mode 1, opacity_k516 else
    uint32_t paint;
    // The random table of tableSize values and the cursor into it, moved
    // past every draw; without a table (values none) every draw is lowest
    // and the cursor stays.
    const int32_t* values;
    int tableSize;
    int32_t lowest;
    int* cursor;
    // Rows as in CoverMixArgs.
    int rows, destStride, coverageStride, rowsInTarget, ahead;
};
void OpacitySpan(const OpacityArgs& args);

// The mask procedures without tables or grain, sixteen values a step: each
// covered value m (a byte mask step bytes apart: 1, or 4 with dest's 32-bit
// pixel aligned, the byte `offset` of it) becomes, with s' the selection
// byte (0 in mode 1, inverted in mode 3):
// Mix  m + ((u (T - m) + 16384) >> 15), u as a signed 16-bit value,
//      (factor v + 64) >> 7 in mode 1, (factor s' v + 512) >> 10 else;
// Flat the same with u = factor >> 1 in mode 1, (factor s') >> 1 else;
// Max  the larger of m and (factor v) >> 16 in mode 1, (factor s' v) >> 16
//      else;
// all to their low eight bits. Uncovered values and the other bytes of a
// pixel stay as they are. No member initialisers (see CoverMixArgs).
struct MaskMixArgs
{
    enum Kind
    {
        Mix,
        Flat,
        Max
    };
    uint8_t* dest;
    const uint8_t* coverage;
    const uint32_t* selection; // modes 2 and 3 only
    int count;
    int mode;   // 1, 2 or 3
    int step;   // 1 or 4
    int offset; // step 4: the byte's place in its pixel, 0 to 3
    uint32_t factor, target;
    Kind kind;
    // Rows beyond the first (0 or 1: one span): each moved by destStride
    // 32-bit words (dest and the selection) and coverageStride bytes; the
    // row `ahead` below each is prefetched while it is one of the first
    // rowsInTarget.
    int rows, destStride, coverageStride, rowsInTarget, ahead;
};
void MaskMixSpan(const MaskMixArgs& args);

// The rows of a rows form put into an argument block; none: one span.
template <class Args, class Rows> inline void TakeRows(Args& a, const Rows* rows, int ahead)
{
    if (!rows)
        return;
    a.rows = rows->rows;
    a.destStride = rows->destStride;
    a.coverageStride = rows->coverageStride;
    a.rowsInTarget = rows->rowsInTarget;
    a.ahead = ahead;
}
} // namespace CoverLanes512

// The impasto vector procedures: one span of a dab raises or lowers the
// heights in the low 16 bits of the layer's depth cells (0x8000 is flat).
// The upper 16 bits of a cell and the colour pixels stay as they are.
#pragma once

#include <algorithm>
#include <cstdint>

struct VectorBrushMessage;
struct BrushStateRec;

#define TAVRIN_IMPASTO_PROCS(X)                                                                              \
    X(vp_pen)                                                                                                \
    X(vp_pen_limit)                                                                                          \
    X(vp_vector)                                                                                             \
    X(vp_pen_grain)                                                                                          \
    X(vp_clone)                                                                                              \
    X(vp_weaving)

#define TAVRIN_DECLARE_IMPASTO_PROC(name) void name(VectorBrushMessage* message, BrushStateRec* state);
TAVRIN_IMPASTO_PROCS(TAVRIN_DECLARE_IMPASTO_PROC)

// The plain forms, pixel by pixel with 64-bit products: the reference of
// the vector forms above.
namespace ImpastoReference
{
TAVRIN_IMPASTO_PROCS(TAVRIN_DECLARE_IMPASTO_PROC)
}
#undef TAVRIN_DECLARE_IMPASTO_PROC

// One step of a quotient found bit by bit: q + bit when (q + bit) d <= n.
inline int32_t ImpastoQuotientStep(int32_t q, int32_t bit, int32_t d, int32_t n)
{
    const int32_t t = q + bit;
    return t * d <= n ? t : q;
}

// The saturation byte of a pixel as rgb2hsv gives it (bits 16-23), without
// the call: min(255, diff * 256 / (lightness > 128 ? 511 - sum : sum)).
// The quotient is built from its eight bits by compares, so that a loop of
// it vectorises (a division would not) and the result is exact.
inline uint32_t ImpastoSaturation(uint32_t p)
{
    const int32_t r = int32_t(p >> 16) & 0xFF, g = int32_t(p >> 8) & 0xFF, b = int32_t(p) & 0xFF;
    const int32_t mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const int32_t diff = mx - mn, sum = mx + mn;
    // At least 1: a grey (diff 0, n 0) then stays at 0.
    const int32_t d = std::max(((sum + 1) >> 1) > 128 ? 511 - sum : sum, 1);
    const int32_t n = diff * 256;
    int32_t q = ImpastoQuotientStep(0, 128, d, n);
    q = ImpastoQuotientStep(q, 64, d, n);
    q = ImpastoQuotientStep(q, 32, d, n);
    q = ImpastoQuotientStep(q, 16, d, n);
    q = ImpastoQuotientStep(q, 8, d, n);
    q = ImpastoQuotientStep(q, 4, d, n);
    q = ImpastoQuotientStep(q, 2, d, n);
    return uint32_t(ImpastoQuotientStep(q, 1, d, n));
}

// The impasto vector procedures: one span of a dab raises or lowers the
// heights in the low 16 bits of the layer's depth cells (0x8000 is flat).
// The upper 16 bits of a cell and the colour pixels stay as they are.
#pragma once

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

// The saturation byte of a pixel as rgb2hsv gives it (bits 16-23), without
// the call: diff * 256 / (lightness > 128 ? 511 - sum : sum), at most 255.
inline uint32_t ImpastoSaturation(uint32_t p)
{
    const int32_t r = int32_t(p >> 16) & 0xFF, g = int32_t(p >> 8) & 0xFF, b = int32_t(p) & 0xFF;
    const int32_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int32_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int32_t diff = mx - mn, sum = mx + mn;
    const int32_t den = ((sum + 1) >> 1) > 128 ? 511 - sum : sum;
    // In doubles, so that the loop vectorises: the quotient of two small
    // integers is never near enough to an integer above it to round up.
    const int32_t q = int32_t(double(diff * 256) / double(den > 0 ? den : 1));
    return diff == 0 ? 0u : uint32_t(q < 255 ? q : 255);
}

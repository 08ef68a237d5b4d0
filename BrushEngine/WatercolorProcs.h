// The watercolour methods' span procedures: pigment and water laid into the
// cells of a watercolour layer. A pigment cell holds three 10-bit densities
// (red bits 20-29, green 10-19, blue 0-9; 0 no pigment, 1023 fully
// absorbing), a water cell a float, an oil cell alpha and colour bytes.
// The classic wet methods (22 to 24) use integer arithmetic, the lattice
// methods (25 to 30) single precision. The installed forms work in lanes
// with the mode fixed for the span; the plain forms are their reference.
#pragma once

#include <cstdint>

struct VectorBrushMessage;
struct BrushStateRec;

#define TAVRIN_WATERCOLOR_PROCS(X)                                                                           \
    X(grain_wet_subtractive)                                                                                 \
    X(wet_remove_density)                                                                                    \
    X(wet_subtractive)                                                                                       \
    X(wet_LBM_buildup)                                                                                       \
    X(wet_LBM_cover)                                                                                         \
    X(wet_LBM_replace)                                                                                       \
    X(wet_LBM_add_dried_buildup)                                                                             \
    X(wet_LBM_add_dried_cover)                                                                               \
    X(wet_LBM_oil)

#define TAVRIN_DECLARE_VECTOR_PROC(name) void name(VectorBrushMessage* message, BrushStateRec* state);
TAVRIN_WATERCOLOR_PROCS(TAVRIN_DECLARE_VECTOR_PROC)

namespace WatercolorReference
{
TAVRIN_WATERCOLOR_PROCS(TAVRIN_DECLARE_VECTOR_PROC)
}
#undef TAVRIN_DECLARE_VECTOR_PROC

namespace Watercolor
{
// The three densities of a pigment cell and back; bits 30-31 are written 0.
inline uint32_t RedDensity(uint32_t cell)
{
    return (cell >> 20) & 1023u;
}
inline uint32_t GreenDensity(uint32_t cell)
{
    return (cell >> 10) & 1023u;
}
inline uint32_t BlueDensity(uint32_t cell)
{
    return cell & 1023u;
}
inline uint32_t PigmentCell(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 20 | g << 10 | b;
}
} // namespace Watercolor

// Pixel helpers shared by the compositing scans' sources.
#pragma once

#include <algorithm>
#include <cstdint>

// The pixel helpers must melt into the loops that call them, or those loops
// stay scalar: the compiler's size limits give up on the larger scans.
#define COMPOSITE_INLINE inline __attribute__((always_inline))

namespace composite_detail
{
COMPOSITE_INLINE int32_t Channel(uint32_t p, int shift)
{
    return int32_t((p >> shift) & 0xFF);
}

COMPOSITE_INLINE uint32_t Pack(uint32_t mask, int32_t r, int32_t g, int32_t b)
{
    return (mask & 0xFF000000u) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

// Channel blend a + (((b - a) w + 0x4000) >> 15) with a 15-bit weight w
// (0..0x8000), clamped to 0..255, a's mask byte.
COMPOSITE_INLINE uint32_t Blend(uint32_t a, uint32_t b, int32_t w)
{
    int32_t ar = Channel(a, 16), ag = Channel(a, 8), ab = Channel(a, 0);
    int32_t r = ar + (((Channel(b, 16) - ar) * w + 0x4000) >> 15);
    int32_t g = ag + (((Channel(b, 8) - ag) * w + 0x4000) >> 15);
    int32_t bl = ab + (((Channel(b, 0) - ab) * w + 0x4000) >> 15);
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    bl = std::clamp(bl, 0, 255);
    return Pack(a, r, g, bl);
}

// mix(a, b, t) without branches: t is clamped before use so that the
// products stay in range, and the two ends are chosen by selects.
COMPOSITE_INLINE uint32_t Mix(uint32_t a, uint32_t b, int32_t t)
{
    uint32_t blended = Blend(a, b, std::clamp(t, 0, 0x10000) >> 1);
    uint32_t result = t >= 0x10000 ? b : blended;
    return t <= 0 ? a : result;
}

// w = ((opacity >> 3)(base >> 1)) >> 12 in 32-bit arithmetic.
COMPOSITE_INLINE int32_t Weight(int32_t opacity, int32_t base)
{
    return int32_t(uint32_t(opacity >> 3) * uint32_t(base >> 1)) >> 12;
}
} // namespace composite_detail

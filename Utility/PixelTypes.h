// The pixels of the raster utility library.
#pragma once

#include <cstdint>

// A 32-bit pixel: blue in bits 0-7, green 8-15, red 16-23, and in bits 24-31
// the mask byte (in plain pixels transparency: 0 opaque, 255 transparent).
// A distinct type so that the pixel forms of the colour functions can sit
// beside the forms on plain packed values of the same names.
struct CPixel
{
    uint32_t value;

    CPixel() = default;
    constexpr CPixel(uint32_t v) : value(v) {}
    constexpr operator uint32_t() const { return value; }

    constexpr uint32_t Mask() const { return value >> 24; }
    constexpr uint32_t Red() const { return (value >> 16) & 0xFF; }
    constexpr uint32_t Green() const { return (value >> 8) & 0xFF; }
    constexpr uint32_t Blue() const { return value & 0xFF; }
};
static_assert(sizeof(CPixel) == 4);

constexpr CPixel MakePixel(uint32_t mask, uint32_t red, uint32_t green, uint32_t blue)
{
    return CPixel((mask << 24) | (red << 16) | (green << 8) | blue);
}

// A 16-bit pixel: bit 15 the coverage flag (1 covered), red in bits 10-14,
// green 5-9, blue 0-4.
typedef uint16_t Pixel16;

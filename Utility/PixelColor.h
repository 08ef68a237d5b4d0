// Colour functions on CPixel: the two-colour mix with the pixel rounding and
// the floating-point HSL pair used by the compositing types that work in HSL.
#pragma once

#include "Utility/PixelTypes.h"

// Per channel a + (((t >> 1)(b - a) + 0x4000) >> 15); mask byte 0.
CPixel mix_colors(CPixel a, CPixel b, unsigned short t);
// Packed HSL: hue in bits 24-31 (blue 0, red 1/3 turn, green 2/3), saturation
// 16-23, lightness 8-15, the input's mask byte in 0-7.
CPixel RGBToHSV(CPixel p);
// The reverse: the input's bits 0-7 become the mask byte.
CPixel hsv2rgb(CPixel p);

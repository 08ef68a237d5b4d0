// Integer operations on packed colours (red in bits 16-23, green 8-15,
// blue 0-7, a fourth byte in 24-31; results carry 0 there unless stated):
// blends, colour-space pairs, grey, the subtractive pigment mix through the
// rendering framework's absorption and density tables, and laying a colour
// over a pixel with transparency. Fractions t are 0..0xFFFF with w = t >> 1.
#pragma once

#include "Utility/PixelTypes.h"

#include <cstdint>

// a + (((b - a) w + 0x3FFF) >> 15) per channel.
uint32_t mix_colors(uint32_t a, uint32_t b, unsigned short t);
// The same, the fourth byte blended too.
uint32_t mix_colors_mask(uint32_t a, uint32_t b, unsigned short t);
// w = 0x7FFF for x >= 1, else min(0x7FFF, trunc(x * 65536 + 0.5) >> 1).
uint32_t mix_colors_float(uint32_t a, uint32_t b, float x);
// a - (((b - a) w) >> 15) per channel, clamped to 0..255.
uint32_t remove_color(uint32_t a, uint32_t b, unsigned short t);

// Packed HSL: hue in 24-31 (blue 0, red 85, green 170), saturation 16-23,
// lightness 8-15, the input's bits 24-31 in 0-7; and back.
uint32_t rgb2hsv(uint32_t p);
uint32_t hsv2rgb(uint32_t p);
// Twelve-bit HSL: hue, saturation, lightness, each 0..4095 (red 1365, green 2731).
void rgb2hsv2(uint32_t p, int16_t* hsl);
uint32_t hsv2rgb2(const int16_t* hsl);
// The integer HSB pair of the compositing scans.
uint32_t rgb2hsb(uint32_t p);
uint32_t hsb2rgb(uint32_t p);
// trunc(0.299 R + 0.587 G + 0.114 B) in all three channels.
uint32_t rgb2gray(uint32_t p);

// The pigment mix. The two table addresses live in the brush engine's
// shared record; the engine tells this library where those fields are when
// it installs the record (the library sits below the engine).
void SetColorMixTableFields(const int16_t** absorptionField, const uint8_t** densityField);
// Where load_colormix_tables takes the tables from: the rendering
// framework's (Platform/Renderer) unless other sources are installed; a null
// source gives no table.
typedef const int16_t* (*AbsorptionTableSource)();
typedef const uint8_t* (*DensityTableSource)();
void SetColorMixTableSources(AbsorptionTableSource absorption, DensityTableSource density);
// Reads the absorption table, then the density table, stores both addresses
// in the record; 1 when both are there, else 0.
int load_colormix_tables();
// density[absorption[a] + ((t absorption[b]) >> 16)] per channel.
uint32_t colormix1(uint32_t a, uint32_t b, unsigned short t);
// The same with >> 13 (eight times b's share).
uint32_t colormix3(uint32_t a, uint32_t b, unsigned short t);

// Colour a laid over pixel p (transparency in bits 24-31) with amount d
// (0..0x10000).
uint32_t TransMix(uint32_t a, uint32_t p, int32_t d);

// Compositing of one run of pixels into a destination run by one of eighteen
// composite types, under a 16.16 opacity (0x10000 full) and a per-pixel
// coverage; the front-to-back forms that lay a run behind what a destination
// holds; and the 16-bit forms. Integer arithmetic, no state (except that the
// dissolve type advances the engine's random sequence).
//
// Every function changes the destination in place; a count below 1, opacity 0
// or a type outside the table changes nothing.
#pragma once

#include "Utility/PixelTypes.h"

#include <cstdint>

// Composite types of the 32-bit scans.
enum : int16_t
{
    kCompositeNormal = 0,
    kCompositeColorize = 1,
    kCompositeReverseOut = 2,
    kCompositeZBuffer = 3,
    kCompositePseudocolor = 4,
    kCompositeDissolve = 5,
    kCompositeMultiply = 6,
    kCompositeScreen = 7,
    kCompositeOverlay = 8,
    kCompositeSoftLight = 9,
    kCompositeHardLight = 10,
    kCompositeDarken = 11,
    kCompositeLighten = 12,
    kCompositeDifference = 13,
    kCompositeHue = 14,
    kCompositeSaturation = 15,
    kCompositeColor = 16,
    kCompositeLuminosity = 17,
};

// The basic blend: t >= 0x10000 gives b whole, t <= 0 gives a; otherwise each
// channel a + (((b - a)(t >> 1) + 0x4000) >> 15), a's mask byte.
CPixel mix(CPixel a, CPixel b, int32_t t);
// x >= 1 gives b, x <= 0 gives a; else mix with trunc(x * 65536 + 0.5).
CPixel mix_float(CPixel a, CPixel b, float x);
// The integer HSB pair: hue in bits 24-31 (blue 0, red 85, green 171),
// saturation 16-23, brightness 8-15, the mask byte carried in bits 0-7.
CPixel rgb2hsb(CPixel p);
CPixel hsb2rgb(CPixel p);

// Coverage: int forms 0..0x10000, byte forms 0..255 (255 full); the 32-bit
// source forms take coverage from the source's mask byte (0 = present).
void composite_scan(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                    const int32_t* coverage, int16_t count);
void composite_scan8(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                     const uint8_t* coverage, int16_t count);
void composite_scan32(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                      int16_t count);
void composite_scan32_flat_color(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                                 int16_t count, CPixel colour);
void composite_flat_color(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                          const int32_t* coverage, int16_t count);
void composite_flat_color8(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                           const uint8_t* coverage, int16_t count);
void composite_flat_color8_inverse(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                                   const uint8_t* coverage, int16_t count);
// The weight is the opacity itself.
void composite_overlay_flat_color(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                                  int16_t count);
// The normal type of composite_flat_color where pattern[(phase + i) mod length] is true.
void composite_flat_color_opacity(int32_t opacity, CPixel* destination, CPixel colour,
                                  const int32_t* coverage, int16_t count, const bool* pattern,
                                  uint16_t patternLength, uint16_t phase);

// Front to back: the destination's mask byte is the transparency still left
// (255 nothing laid yet, 0 fully covered); the new run goes behind it.
void f2b_composite_scan8(int32_t opacity, CPixel* destination, const CPixel* source, const uint8_t* coverage,
                         int16_t count);
void f2b_composite_scan32(int32_t opacity, CPixel* destination, const CPixel* source, int16_t count);
void f2b_composite_flat_color8(int32_t opacity, CPixel* destination, CPixel colour, const uint8_t* coverage,
                               int16_t count);
void f2b_composite_flat_color(int32_t opacity, CPixel* destination, CPixel colour, int16_t count);

// 16-bit forms: types 0 (normal) and 6 (multiply) only.
// t > 0xFFFF gives b whole, t <= 0 gives a; else per five-bit channel
// a + (((b - a) w + 0x4000) >> 15) with w = t >> 1, bit 15 from a.
Pixel16 mix16(Pixel16 a, Pixel16 b, int32_t t);
void composite_scan16(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                      const int32_t* coverage, int16_t count);
void composite_scan8_16(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                        const uint8_t* coverage, int16_t count);
// Only pixels whose source has bit 15 set; the weight is the opacity.
void composite_scan16_alpha(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                            int16_t count);
void composite_scan16_flat_color(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                                 int16_t count, Pixel16 colour);
void composite_flat_color16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                            const int32_t* coverage, int16_t count);
void composite_flat_color8_16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                              const uint8_t* coverage, int16_t count);
void composite_flat_color8_inverse16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                                     const uint8_t* coverage, int16_t count);
void composite_overlay_flat_color16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                                    int16_t count);

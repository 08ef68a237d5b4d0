// Reading the 2 x 2 neighbourhood of a sub-pixel position for bilinear
// sampling.
#pragma once

#include <cstdint>

class picture;

// The pixels at (x >> 16, y >> 16) and its right neighbour (upper), the same
// one row down (lower), and the fractions x & 0xFFFF and y & 0xFFFF. kind 0
// reads the picture's pixels, 3 its wet paint; positions outside read the
// plane's fill value. False when the plane is missing (the outputs are then
// 0xFFFFFFFF, fully transparent).
bool pb_get_tmap_neighborhood(picture* source, int kind, int32_t x, int32_t y, uint32_t upper[2],
                              uint32_t lower[2], uint16_t* fx, uint16_t* fy, void* reserved, int flags);

// The brush engine's form, for sampling at pixel centres: the neighbourhood
// of (x - 0.5, y - 0.5) (16.16, centres at half-integers) and its 15-bit
// fractions. A pattern picture wraps by its tiling (1 plain, 2 rows
// shifted, 3 columns shifted: tile k along reads k offsets further on);
// otherwise the base is clamped so the whole window lies inside. A
// missing picture or plane gives 0xFFFFFFFF.
void pb_get_tmap_neighborhood_centered(picture* source, int16_t kind, int32_t x, int32_t y, uint32_t* upper,
                                       uint32_t* lower, int16_t* fractionH, int16_t* fractionV,
                                       const void* rect, int16_t mode);
// Bilinear blend of the four pixels, per byte (top byte included), with
// 15-bit fractions, rounded to nearest.
uint32_t interpolate_neighborhood(const uint32_t* upper, const uint32_t* lower, int16_t fractionH,
                                  int16_t fractionV);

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

// Reading a picture at a fractional position (16.16, pixel centres at
// half-integers): the bilinear reads over a 2 x 2 neighbourhood and the
// cubic reads over a 4 x 4 one, each obeying the picture's pattern
// (wrap-around) or clamping at its edges, and blending cells by the data
// type of the plane they come from.
#pragma once

#include <cstdint>

class picture;

// Plane selectors: 0 the image, 1 the watercolour float plane, 3 the wet
// paint (or dye), 4 the impasto depth (or second dye); others select none.
enum : int16_t
{
    kPlaneImage = 0,
    kPlaneWet = 1,
    kPlaneWetPaint = 3,
    kPlaneDepth = 4,
};

// A bilinear read of the image plane; colour pixels give red, green and
// blue with the mask byte 0. 0 when the picture or its plane is missing.
uint32_t pb_get_tmap(picture* source, int32_t x, int32_t y);
// The same with all four bytes of a colour pixel blended.
uint32_t pb_get_tmap_alpha(picture* source, int32_t x, int32_t y);
// Cubic reads: the depth plane by its own cell type, and the image plane's
// colour with all four bytes, each clamped to 0..255.
uint32_t pb_get_tmap_dd(picture* source, int32_t x, int32_t y);
uint32_t pb_get_cubic_tmap_alpha(picture* source, int32_t x, int32_t y);

// Brings an integer pixel position inside the picture: wrapped by its
// pattern, else clamped.
void wrap_coord(const picture* source, int16_t& x, int16_t& y);

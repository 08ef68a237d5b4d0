// The cubic weight tables the bicubic kernels, the 4x4 interpolated fetch
// and the scaled paper textures read: the 4-point Lagrange cubic for the
// taps at -1, 0, +1 and +2 of a fraction a of a pixel.
//
// Built once at start-up (init_cubic_tables) and kept for the life of the
// process; readers rely on that having succeeded and do not test them.
#pragma once

#include <cstdint>

// 256 rows of four weights in 8192ths, a = row / 256; each row sums to
// exactly 8192. Null until built.
extern const int16_t (*cubic_weights_int)[4];
// 4096 rows of four weights, a = row / 4096 (a 16-bit fraction selects row
// fraction >> 4). Null until built.
extern const float (*cubic_weights_float)[4];

// Builds whichever table is still missing; true when both exist.
bool init_cubic_tables();

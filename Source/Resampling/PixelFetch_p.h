// Shared by the plain and the composited reads of this folder.
#pragma once

#include <cstdint>

class picture;

// The four cells p00, p10, p01, p11 of the bilinear window of (x, y) on the
// document's own edge rule, each read by read(column, row, context), and
// the window's 15-bit fractions.
void bilinear_composited_cells(picture* document, int32_t x, int32_t y,
                               uint32_t (*read)(int16_t, int16_t, void*), void* context, uint32_t cells[4],
                               int16_t* fx, int16_t* fy);

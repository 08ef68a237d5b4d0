// Reading and writing single cells of a picture at integer positions and
// averaging a small cross of them, under the same pattern and clamp rules
// as the fractional reads (wrap_coord).
#pragma once

#include <cstdint>

class picture;

// The image-plane cell; 0 when the picture or its plane is missing.
uint32_t load_pixel(picture* source, int32_t x, int32_t y);
// The cell of a plane (0, 1, 3, 4; others give 0); a zero wet-paint cell
// (plane 3) reads as 0xFFFFFFFF, the empty wet cell.
uint32_t load_pixel_layer(picture* source, int16_t plane, int32_t x, int32_t y);
// Writes one cell of a plane; nothing when it is missing. No undo: callers
// open it first.
void save_pixel_layer(picture* target, int16_t plane, int32_t x, int32_t y, uint32_t cell);
// With radius (16.16) below 1.5 pixels the cell itself (mask byte kept);
// else the mean of the centre and the four cells h = round(radius / 2)
// away, (sum + 3) / 5 per channel, mask byte 0.
uint32_t load_averaged_pixel(picture* source, int32_t x, int32_t y, int32_t radius);
// The same over the depth plane's low 16 bits, sum / 5 truncated.
uint32_t load_averaged_pixel_depth(picture* source, int32_t x, int32_t y, int32_t radius);

// The five sample positions of an averaged read, centre first; one when
// the radius is below 1.5 pixels. Answers the count.
int averaged_samples(int32_t x, int32_t y, int32_t radius, int32_t xs[5], int32_t ys[5]);
// (sum + 3) / 5 per colour channel, mask byte 0.
uint32_t mean_of_five(const uint32_t cells[5]);

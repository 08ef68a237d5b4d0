// The geometry of the grid overlays: the layout grid (lines or dots) and
// the one-point perspective grid, produced in 16.16 picture coordinates
// through a line callback; a dot is a line whose ends are equal. Whoever
// draws them (the edit area's spans, or another caller) maps them into its
// window.
#pragma once

#include "GridSettings.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// (context, start x, start y, end x, end y, colour, width): coordinates and
// width in 16.16 picture pixels; colour 0x00RRGGBB.
using grid_line_proc = void (*)(void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                uint32_t colour, int32_t width);

// The span's picture rectangle cut to the picture (0, 0, height, width);
// false when nothing is left, so a span outside the picture draws no grid.
bool grid_rect_in_picture(const Rect& span, int16_t height, int16_t width, Rect* out);

// The layout grid's lines (or dots) over the picture rectangle, by type; a
// spacing that is not positive draws nothing along that axis.
void enumerate_layout_grid_lines(const grid_def& grid, const Rect& rect, grid_line_proc proc, void* context);

// The perspective grid of a picture of height × width, its horizon and
// ground across the visible rectangle. Places the grid on the picture when
// the record asks for it (and clears the request), and makes a spacing of 0
// the 10 it is drawn with.
void enumerate_perspective_grid_lines(grid_def& grid, int16_t height, int16_t width, const Rect& visible,
                                      grid_line_proc proc, void* context);

// What the grid shows over the rectangle: nothing when it is hidden, the
// perspective grid when that is on, else the layout grid.
void enumerate_grid_lines(grid_def& grid, int16_t height, int16_t width, const Rect& rect,
                          const Rect& visible, grid_line_proc proc, void* context);

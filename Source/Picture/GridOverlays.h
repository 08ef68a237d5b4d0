// The geometry of the grid overlays: the layout grid (lines or dots) and
// the one-point perspective grid, produced in 16.16 picture coordinates
// through a line callback; a dot is a line whose ends are equal. Whoever
// draws them (the edit area's spans, or another caller) maps them into its
// window.
#pragma once

#include "GridSettings.h"
#include "Text/CAALine.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class CSymmetryData;
struct CanvasTransforms;
struct PerspectiveGuidesData;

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

// What the overlays of one document view read; the edit area fills it for
// each span it draws.
struct grid_overlay_view
{
    const CanvasTransforms* transforms = nullptr; // picture to window
    int32_t zoom = 65536;                         // 16.16
    int32_t one_pixel = 65536;                    // one window pixel in picture 16.16
    int16_t height = 0, width = 0;                // the picture
    grid_def* grid = nullptr;                     // the displayed grid, null for none
    bool layout_grid_shown = false;
    bool golden_grid_shown = false;
    bool symmetry_shown = false;
    const CSymmetryData* symmetry = nullptr;
    const PerspectiveGuidesData* perspective_guides = nullptr;
    // The perspective guides tool, while it is the current tool: its state
    // (1-6), vanishing point and line select what is highlighted.
    bool perspective_tool_active = false;
    int16_t tool_state = 0;
    int32_t tool_point = 0;
    int32_t tool_line = 0;
    bool radidezu_ui = false; // the build feature "Radidezu-UI"
};

// The overlays other subsystems draw through the same line callbacks; each
// may be null (nothing drawn).
struct GridOverlayHooks
{
    // The composition guides' layout and golden-ratio grids.
    static inline void (*draw_layout_grid)(const grid_overlay_view& view, void* context,
                                           grid_line_proc proc) = nullptr;
    static inline void (*draw_golden_grid)(const grid_overlay_view& view, void* context,
                                           grid_line_proc proc) = nullptr;
    // Where rotation handle index (0 or 1) of a guide line is, in picture
    // pixels; false when the tool has none.
    static inline bool (*rotation_point)(const grid_overlay_view& view, int32_t point, int32_t line,
                                         int index, double out[2]) = nullptr;
};

// One span's drawing state: the callbacks' context.
struct grid_overlay_context
{
    const grid_overlay_view* view;
    uint32_t* pixels; // the span's rows, width pixels each
    Rect span;        // in the window
    CAALine line;
};

// Draws every overlay over one span of the window: its pixels (rows of the
// span's width) and its window rectangle.
void render_grid(const grid_overlay_view& view, uint32_t* span_pixels, const Rect& span);
// The line callbacks of render_grid (context: grid_overlay_context): the
// picture points mapped into the span, a zero-length line drawn as a dot
// one width long. The second keeps double precision, for long lines.
void render_line_proc(void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                      int32_t width);
void render_line_proc_prgrid(void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                             int32_t width);
// Every overlay over the picture rectangle: the grid through layout_proc,
// the others through long_proc.
void enumerate_overlay_lines(const grid_overlay_view& view, void* context, const Rect& rect,
                             grid_line_proc layout_proc, grid_line_proc long_proc);
// The symmetry planes with the gap and circle at their centre; nothing for
// fewer than one plane.
void draw_symmetry_planes(const grid_overlay_view& view, void* context, grid_line_proc proc);
// The perspective guides: vanishing-point circles, guide lines and handles,
// density lines and the horizon, highlighted by the tool's state.
void draw_perspective_guides(const grid_overlay_view& view, void* context, grid_line_proc proc);

// Pixel wells: a brush-sized image of paint (and one of impasto depth) that
// the brush carries through a stroke, one per symmetry copy. At the first
// point each well is filled from the layer under the brush; before every
// dab the region under the dab is pulled toward the brush colour (or the
// clone source) and the layer under the dab is picked up; the dab paints
// the well's own cells, because the clone hand-over (clone_buf_org) points
// into the well; after the dab the whole well bleeds toward what was
// picked up.
//
// Cells are relative to the dab anchor: cell (r, c) of a well holds the
// paint at offset (wellbuf_rect.top + r, wellbuf_rect.left + c).
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;

inline constexpr int kWellCopies = 24;
inline constexpr int16_t kCloningMethodsCategory = 5;
inline constexpr int32_t kTwoDimensionalWell = 1 << 6;
inline constexpr int32_t kMultiColorBrush = 1 << 21;
inline constexpr int32_t kDeformableBrush = 1 << 22;
inline constexpr int16_t kDrawDepth = 2; // "z-drawing-mask" bit 1
inline constexpr int16_t kSubtract = 8;  // "z-drawing-mask" bit 3
inline constexpr int16_t kPenLimit = 2;  // "z-drawing-type"

// The region of each copy's well (colour and depth) that holds valid paint.
extern Rect last_wellbuf_rect[kWellCopies];
extern Point multicol_source;
extern bool multicol_source_valid;
extern Point pixel_well_depth_lastpt[kWellCopies];
extern bool pixel_well_depth_new[kWellCopies];

// The cloning category or a "TwoDimensionalWell" variant, and "resat" not
// exactly 1.0.
bool use_pixel_well();
bool use_multi_color_loading();
bool use_deformable_brush();
// A valid depth database on a layer that is not watercolour, "plow" not 0
// and "DrawDepth" in the z-drawing mask.
bool use_pixel_well_depth();

void multi_color_loading_setup(Point p);
Rect* GetWellBuffRect();

// Reflection across the line through center at angle a + pi/2: offsets
// added, centre taken off, rotated by -a, x negated, rotated back, centre
// and offsets restored (no rotation when a is 0).
void mirror_point(double& x, double& y, double dx, double dy, double angle, const double* center);

// Every copy at stroke start: copy 0 at p, then the chained reflections of
// the document's symmetry planes (fh, fv: 16.16 offsets).
void pixel_well_init(Point p, int fh, int fv);
void pixel_well_init(int copy, Point p);
void pixel_well_preproc(int copy, Point p, pen_header* pen);
void pixel_well_postproc(int copy, Point p, pen_header* pen);

// Extends the well's valid region to the pen rectangle with the nearest
// valid cells; true when it extended anything.
bool check_expand_2d_well(const pen_header* pen, uint32_t* well, const Rect* wellRect, const Rect* valid);
void buffer_preproc(Point p, pen_header* pen, uint32_t* well, uint32_t* pickup, const Rect* wellRect);
void load_buffer_with_canvas_data(Point p, uint32_t* well, uint32_t* pickup, const Rect* wellRect,
                                  Rect* valid);

void pixel_well_depth_init(Point p, int fh, int fv);
void pixel_well_depth_init(int copy, Point p);
void pixel_well_depth_preproc(int copy, Point p, pen_header* pen);
void pixel_well_depth_postproc(int copy, Point p, pen_header* pen);
// Works the dab depth into count consecutive cells.
void process_depth_well_resat(uint32_t* cells, int row, int column, int count);
// Blends each cell of the dab region with the mean depth along the path
// the brush moved (dv, dh) from it.
void process_depth_well_smoothing(int copy, uint32_t* origin, int rows, int columns, int dv, int dh);

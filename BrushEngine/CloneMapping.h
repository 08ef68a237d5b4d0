// The clone mapping: the function from document positions to clone-source
// positions, derived from the host's reference points by the variant's
// clone type. The mode is the host's clone_max: 0 identity, 1 offset by
// (clone_delta_h, clone_delta_v), 2 and 3 affine through clone_lxf, 4 the
// quadrilateral map (bilinear for clone type 7, perspective for 8, wrapping
// when the variant tiles four-point clones).
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// Affine map document -> source: m11, m12, m21, m22, m31, m32.
extern double clone_lxf[6];
// Destination-side and source-side coefficients of the quad maps.
extern double coef1[9];
extern double coef2[9];
// 1 when the destination quadrilateral has negative area.
extern int bilinear_ccw;

inline constexpr uint8_t kClone4PtTiling = 4; // "clone-flags" bit 2

// Derives the mapping from the reference points; called by the host after
// the points or the clone type change.
void refigure_clone_mapping();
// Resets the mapping of the current mode without touching the points.
void set_identity_mapping();

// 16.16 h then v, in and out.
void map_clone_fixed(const int32_t* in, int32_t* out);
// Whole pixels; results are held to -32768..32767.
void map_clone_short(int16_t h, int16_t v, Point* out);
void map_clone_short_short(int16_t h, int16_t v, int16_t* outH, int16_t* outV);
void map_clone_point(const Point* in, Point* out);
// The quad map of the current variant (mode 4) for one point in pixels.
void map_clone_quad(double x, double y, double* result);

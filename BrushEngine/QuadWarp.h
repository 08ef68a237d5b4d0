// A small double-precision geometry library for the clone mapping: 3 x 3
// matrices in the row-vector convention ([x y 1] . M, M[r][c] at 3r + c),
// the affine map through three point pairs, bilinear and projective maps
// between the unit square and a quadrilateral, their composition from one
// quadrilateral to another (optionally wrapping, which tiles the target
// quadrilateral), the orientation of a quadrilateral and a polygon's
// centroid.
//
// A quadrilateral is eight doubles: corners A, B, C, D as (x, y) pairs,
// matching the unit square's (0, 0), (1, 0), (1, 1), (0, 1). Affine
// coefficients are six doubles m11, m12, m21, m22, m31, m32 (the first two
// columns of a 3 x 3 matrix, row by row). Bilinear coefficients are eight
// doubles c0..c7: x(u, v) = c0 + c1 u + c2 v + c3 uv, y = c4 + c5 u + c6 v +
// c7 uv. The input and result of the point maps may be the same array.
//
// Degenerate input never yields infinities or NaN: collinear points give
// the identity affine map, a degenerate quadrilateral identity coefficients,
// and a point the inverse bilinear map cannot solve comes back unchanged.
#pragma once

#include <cstdint>

void mat_mul3(double* result, const double* a, const double* b);
// result = vector . m; result must not be vector.
void vec_mul3(double* result, const double* vector, const double* m);
// Prints the three rows ("%6.3f %6.3f %6.3f\n") to standard output.
void show_mat3(const double* m);
// The inverse of the affine part of m; a copy of m when its determinant is
// below 1e-11. The third column of result is not written.
void invert_affine_mat(const double* m, double* result);
// R with [x_i y_i 1] . R = row i of q, for the points in the first two
// columns of the rows of p. Collinear points: the identity.
void mat_find_affine_map(const double* p, const double* q, double* result);
// The affine 3 x 3 matrix with [x_i y_i 1] . M = [u_i v_i 1]. Collinear
// (x_i, y_i): the identity.
void find_affine_map(double x0, double y0, double x1, double y1, double x2, double y2, double u0, double v0,
                     double u1, double v1, double u2, double v2, double* result);

// 16.16 in, 16.16 out (the translation is scaled by 65536), truncated
// toward zero and held to the 32-bit range.
int32_t lxf_x(int32_t h, int32_t v, const double* c);
int32_t lxf_y(int32_t h, int32_t v, const double* c);
// Whole pixels in and out; results clamp to -32768..32767.
int16_t lxf_x_short(int16_t h, int16_t v, const double* c);
int16_t lxf_y_short(int16_t h, int16_t v, const double* c);

void setup_bilinear_quad_mapping(const double* quad, double* coef);
void map_bilinear_square_to_quad(const double* uv, double* result, const double* coef);
// The inverse bilinear map; root (non-zero for a destination quadrilateral
// of negative area) picks the root of the quadratic. False, with the point
// itself as result, when the map cannot be solved there.
bool map_bilinear_quad_to_square(const double* xy, double* result, const double* coef, int root);

void setup_perspective_square_to_quad_mapping(const double* quad, double* m);
// The adjoint of the square-to-quadrilateral matrix (a multiple of its
// inverse, which maps alike).
void setup_perspective_quad_to_square_mapping(const double* quad, double* m);
// Projective map of one point; the point itself when w is within 1e-7 of 0.
void map_3x3_norm(const double* xy, double* result, const double* m);

void bilinear_quad_map(const double* from, const double* to, const double* xy, double* result, int root);
void bilinear_quad_wrap_map(const double* from, const double* to, const double* xy, double* result, int root);
void perspective_quad_map(const double* a, const double* b, const double* xy, double* result);
void perspective_quad_wrap_map(const double* a, const double* b, const double* xy, double* result);
// The same pairs from the corners of both quadrilaterals directly.
void single_bilinear_quad_map(const double* fromQuad, const double* toQuad, const double* xy, double* result,
                              int root);
void single_bilinear_quad_wrap_map(const double* fromQuad, const double* toQuad, const double* xy,
                                   double* result, int root);
void single_perspective_quad_map(const double* fromQuad, const double* toQuad, const double* xy,
                                 double* result);
void single_perspective_quad_wrap_map(const double* fromQuad, const double* toQuad, const double* xy,
                                      double* result);

// 1 when the quadrilateral's signed area (corners in order, y down) is
// negative, else 0.
int is_bilinear_ccw(const double* quad);
// Centroid and area of a polygon of count (x, y) points: 1 for fewer than
// three points, 2 (area 0, centroid untouched) for a zero area, else 0.
int poly_centroid(const double* points, int count, double* cx, double* cy, double* area);

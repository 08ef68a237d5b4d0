// The view transform of a document window: picture pixels to window pixels
// and back, for a scrolled, zoomed and rotated view.
//
// Fixed points are 16.16 (x, y) pairs. A 16.16 value v becomes the integer
// pixel (v + 15) >> 16: a floor that forgives the few units the transform's
// truncation may lose, not rounding to nearest. An integer n becomes n << 16.
// Four corners are top-left, top-right, bottom-left, bottom-right, each an
// (x, y) pair in 16.16.
#pragma once

#include "Text/COffsetAffine2D.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// The integer pixel of a 16.16 value, held to the 16-bit range.
int16_t FixedToPixel(int32_t v);

struct CanvasTransforms
{
    COffsetAffine2D window_to_picture;
    COffsetAffine2D picture_to_window;

    // Anchors are 16.16 points (x, y), zoom a 16.16 scale (not 0), matrix a
    // rotation [[m0, m1], [m2, m3]] in 16.16. The way back uses the
    // transpose over the zoom, so the matrix must be orthonormal.
    void Init(const int32_t picture_anchor[2], const int32_t window_anchor[2], int32_t zoom,
              const int32_t matrix[4]);

    // Input and output may be the same object.
    void picture_fixed_to_window_fixed(const int32_t in[2], int32_t out[2]) const;
    void picture_fixed_to_window_fixed_vector(const int32_t in[2], int32_t out[2]) const;
    void picture_point_to_window_fixed(const Point& in, int32_t out[2]) const;
    void picture_fixed_to_window_point(const int32_t in[2], Point& out) const;
    void picture_point_to_window_point(const Point& in, Point& out) const;
    void picture_rect_to_window_rect4(const Rect& in, int32_t corners[8]) const;
    // The bounding box of the four corners, one pixel wider at the bottom and
    // right so that it covers every pixel partly touched.
    void picture_rect_to_window_rect(const Rect& in, Rect& out) const;
    void picture_fixed_to_window_real64(const int32_t in[2], double out[2]) const;

    void window_fixed_to_picture_fixed(const int32_t in[2], int32_t out[2]) const;
    void window_fixed_to_picture_fixed_vector(const int32_t in[2], int32_t out[2]) const;
    void window_fixed_to_picture_point(const int32_t in[2], Point& out) const;
    void window_point_to_picture_fixed(const Point& in, int32_t out[2]) const;
    void window_point_to_picture_point(const Point& in, Point& out) const;
    void window_rect_to_picture_rect4(const Rect& in, int32_t corners[8]) const;
    void window_rect_to_picture_rect(const Rect& in, Rect& out) const;
};

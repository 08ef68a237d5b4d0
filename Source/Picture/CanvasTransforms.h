// The view transform of a document window: picture pixels to window pixels
// and back, for a scrolled, zoomed and rotated view.
#pragma once

#include "Text/COffsetAffine2D.h"

#include <cstdint>

struct CanvasTransforms
{
    COffsetAffine2D window_to_picture;
    COffsetAffine2D picture_to_window;

    // Anchors are 16.16 points (x, y), zoom a 16.16 scale (not 0), matrix a
    // rotation [[m0, m1], [m2, m3]] in 16.16. The way back uses the
    // transpose over the zoom, so the matrix must be orthonormal.
    void Init(const int32_t picture_anchor[2], const int32_t window_anchor[2], int32_t zoom,
              const int32_t matrix[4]);
};

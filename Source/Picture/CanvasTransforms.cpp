#include "CanvasTransforms.h"

#include <algorithm>
#include <cmath>

namespace
{
// Truncated toward zero and held to 32 bits: a zoom far out of the view's
// range (1/65536 %) must not overflow the entry.
int32_t Saturated(double v)
{
    return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Computed in double precision.
int32_t Scaled(int32_t m, int32_t zoom)
{
    return Saturated(double(m) * double(zoom) / 65536.0);
}
int32_t Divided(int32_t m, int32_t zoom)
{
    return Saturated(double(m) / double(zoom) * 65536.0);
}

void MapFixed(const COffsetAffine2D& t, const int32_t in[2], int32_t out[2])
{
    int32_t x = in[0], y = in[1];
    t.TransformPoint(x, y);
    out[0] = x, out[1] = y;
}

void MapVector(const COffsetAffine2D& t, const int32_t in[2], int32_t out[2])
{
    int32_t x = in[0], y = in[1];
    t.TransformVector(x, y);
    out[0] = x, out[1] = y;
}

void PointToFixed(const Point& in, int32_t out[2])
{
    out[0] = int32_t(in.h) * 65536;
    out[1] = int32_t(in.v) * 65536;
}

void FixedToPoint(const int32_t in[2], Point& out)
{
    const int16_t h = FixedToPixel(in[0]), v = FixedToPixel(in[1]);
    out.h = h, out.v = v;
}

void MapPointToFixed(const COffsetAffine2D& t, const Point& in, int32_t out[2])
{
    int32_t f[2];
    PointToFixed(in, f);
    MapFixed(t, f, out);
}

void MapFixedToPoint(const COffsetAffine2D& t, const int32_t in[2], Point& out)
{
    int32_t f[2];
    MapFixed(t, in, f);
    FixedToPoint(f, out);
}

void MapPoint(const COffsetAffine2D& t, const Point& in, Point& out)
{
    int32_t f[2];
    MapPointToFixed(t, in, f);
    FixedToPoint(f, out);
}

void RectToCorners(const COffsetAffine2D& t, const Rect& in, int32_t corners[8])
{
    const int32_t left = int32_t(in.left) * 65536, top = int32_t(in.top) * 65536,
                  right = int32_t(in.right) * 65536, bottom = int32_t(in.bottom) * 65536;
    const int32_t source[8] = {left, top, right, top, left, bottom, right, bottom};
    for (int i = 0; i < 8; i += 2)
        MapFixed(t, source + i, corners + i);
}

void RectToRect(const COffsetAffine2D& t, const Rect& in, Rect& out)
{
    int32_t c[8];
    RectToCorners(t, in, c);
    const int32_t minX = std::min({c[0], c[2], c[4], c[6]}), maxX = std::max({c[0], c[2], c[4], c[6]});
    const int32_t minY = std::min({c[1], c[3], c[5], c[7]}), maxY = std::max({c[1], c[3], c[5], c[7]});
    out.top = FixedToPixel(minY);
    out.left = FixedToPixel(minX);
    out.bottom = int16_t(std::min(FixedToPixel(maxY) + 1, 32767));
    out.right = int16_t(std::min(FixedToPixel(maxX) + 1, 32767));
}
} // namespace

int16_t FixedToPixel(int32_t v)
{
    // (v + 15) >> 16, arithmetic; computed wide so v near the top cannot wrap.
    const int64_t pixel = (int64_t(v) + 15) >> 16;
    return int16_t(std::clamp<int64_t>(pixel, -32768, 32767));
}

void CanvasTransforms::Init(const int32_t picture_anchor[2], const int32_t window_anchor[2], int32_t zoom,
                            const int32_t matrix[4])
{
    if (zoom == 0)
        return;
    // window = zoom * M * (picture - picture anchor) + window anchor
    picture_to_window.Init(Scaled(matrix[0], zoom), Scaled(matrix[2], zoom), Scaled(matrix[1], zoom),
                           Scaled(matrix[3], zoom), window_anchor[0], window_anchor[1], picture_anchor[0],
                           picture_anchor[1]);
    // picture = (1 / zoom) * transpose(M) * (window - window anchor) + picture anchor
    window_to_picture.Init(Divided(matrix[0], zoom), Divided(matrix[1], zoom), Divided(matrix[2], zoom),
                           Divided(matrix[3], zoom), picture_anchor[0], picture_anchor[1], window_anchor[0],
                           window_anchor[1]);
}

void CanvasTransforms::picture_fixed_to_window_fixed(const int32_t in[2], int32_t out[2]) const
{
    MapFixed(picture_to_window, in, out);
}

void CanvasTransforms::picture_fixed_to_window_fixed_vector(const int32_t in[2], int32_t out[2]) const
{
    MapVector(picture_to_window, in, out);
}

void CanvasTransforms::picture_point_to_window_fixed(const Point& in, int32_t out[2]) const
{
    MapPointToFixed(picture_to_window, in, out);
}

void CanvasTransforms::picture_fixed_to_window_point(const int32_t in[2], Point& out) const
{
    MapFixedToPoint(picture_to_window, in, out);
}

void CanvasTransforms::picture_point_to_window_point(const Point& in, Point& out) const
{
    MapPoint(picture_to_window, in, out);
}

void CanvasTransforms::picture_rect_to_window_rect4(const Rect& in, int32_t corners[8]) const
{
    RectToCorners(picture_to_window, in, corners);
}

void CanvasTransforms::picture_rect_to_window_rect(const Rect& in, Rect& out) const
{
    RectToRect(picture_to_window, in, out);
}

void CanvasTransforms::picture_fixed_to_window_real64(const int32_t in[2], double out[2]) const
{
    picture_to_window.TransformReal(in[0], in[1], out[0], out[1]);
}

void CanvasTransforms::window_fixed_to_picture_fixed(const int32_t in[2], int32_t out[2]) const
{
    MapFixed(window_to_picture, in, out);
}

void CanvasTransforms::window_fixed_to_picture_fixed_vector(const int32_t in[2], int32_t out[2]) const
{
    MapVector(window_to_picture, in, out);
}

void CanvasTransforms::window_fixed_to_picture_point(const int32_t in[2], Point& out) const
{
    MapFixedToPoint(window_to_picture, in, out);
}

void CanvasTransforms::window_point_to_picture_fixed(const Point& in, int32_t out[2]) const
{
    MapPointToFixed(window_to_picture, in, out);
}

void CanvasTransforms::window_point_to_picture_point(const Point& in, Point& out) const
{
    MapPoint(window_to_picture, in, out);
}

void CanvasTransforms::window_rect_to_picture_rect4(const Rect& in, int32_t corners[8]) const
{
    RectToCorners(window_to_picture, in, corners);
}

void CanvasTransforms::window_rect_to_picture_rect(const Rect& in, Rect& out) const
{
    RectToRect(window_to_picture, in, out);
}

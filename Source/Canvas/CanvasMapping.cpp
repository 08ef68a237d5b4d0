// Conversions between picture, window and raster coordinates, lengths at
// the view's scale, and the canvas's small services to its window.
#include "Canvas.h"
#include "CanvasHost.h"

#include "UXUtility/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
int16_t Saturate16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int32_t Saturate32(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// Picture centre pm and raster centre rm (integers, truncated halves).
struct Centres
{
    int32_t pm_x, pm_y, rm_x, rm_y;
};
Centres CentresOf(const canvas& c)
{
    return {c.width / 2, c.height / 2, c.raster_rect.right / 2, c.raster_rect.bottom / 2};
}
} // namespace

void canvas::_window_point_to_picture_point(const Point& in, Point& out) const
{
    transforms.window_point_to_picture_point(in, out);
}
void canvas::_picture_point_to_window_point(const Point& in, Point& out) const
{
    transforms.picture_point_to_window_point(in, out);
}
void canvas::_picture_point_to_window_fixed(const Point& in, int32_t out[2]) const
{
    transforms.picture_point_to_window_fixed(in, out);
}
void canvas::_window_point_to_picture_fixed(const Point& in, int32_t out[2]) const
{
    transforms.window_point_to_picture_fixed(in, out);
}
void canvas::_picture_fixed_to_window_fixed(const int32_t in[2], int32_t out[2]) const
{
    transforms.picture_fixed_to_window_fixed(in, out);
}
void canvas::_picture_fixed_to_window_point(const int32_t in[2], Point& out) const
{
    transforms.picture_fixed_to_window_point(in, out);
}
void canvas::_window_fixed_to_picture_point(const int32_t in[2], Point& out) const
{
    transforms.window_fixed_to_picture_point(in, out);
}
void canvas::_window_fixed_to_picture_fixed(const int32_t in[2], int32_t out[2]) const
{
    transforms.window_fixed_to_picture_fixed(in, out);
}
void canvas::_window_fixed_to_picture_fixed_vector(const int32_t in[2], int32_t out[2]) const
{
    transforms.window_fixed_to_picture_fixed_vector(in, out);
}
void canvas::_window_rect_to_picture_rect(const Rect& in, Rect& out) const
{
    transforms.window_rect_to_picture_rect(in, out);
}
void canvas::_picture_rect_to_window_rect(const Rect& in, Rect& out) const
{
    transforms.picture_rect_to_window_rect(in, out);
}
void canvas::_window_rect_to_picture_rect4(const Rect& in, int32_t corners[8]) const
{
    transforms.window_rect_to_picture_rect4(in, corners);
}
void canvas::_picture_rect_to_window_rect4(const Rect& in, int32_t corners[8]) const
{
    transforms.picture_rect_to_window_rect4(in, corners);
}

int32_t canvas::effective_view_scale() const
{
    // Before the edit area first sets the view (and in a document without
    // one) the scale is 0: lengths are taken at 100 % rather than divided by
    // it.
    return view_scale > 0 ? view_scale : 0x10000;
}

void canvas::_picture_to_window_pair(int16_t* a, int16_t* b) const
{
    // (value x scale + 0x8000) >> 16: halves rounded up. 32,767 x 0x20000
    // does not fit 32 bits, so the product is 64-bit and the result held to
    // 16 bits.
    const int64_t scale = effective_view_scale();
    for (int16_t* value : {a, b})
        if (value)
            *value = Saturate16((int64_t(*value) * scale + 0x8000) >> 16);
}

int32_t canvas::_one_pixel() const
{
    return Saturate32(65536.0 / double(effective_view_scale()) * 65536.0);
}

int32_t canvas::_at_least_one_pixel() const
{
    return effective_view_scale() >= 0x10000 ? 0x10000 : _one_pixel();
}

int32_t canvas::_window_scale(int32_t a) const
{
    return Saturate32(double(effective_view_scale()) * double(a) / 65536.0);
}

int32_t canvas::_picture_scale(int32_t a) const
{
    return Saturate32(double(a) / double(effective_view_scale()) * 65536.0);
}

namespace
{
// q (24.8, centred on the picture) through the view's linear part, then
// moved to the raster centre.
void PictureToRaster24(const canvas& c, int32_t qx, int32_t qy, int32_t out[2])
{
    const Centres m = CentresOf(c);
    int32_t q[2] = {qx, qy};
    c.transforms.picture_fixed_to_window_fixed_vector(q, q);
    out[0] = q[0] + m.rm_x * 256;
    out[1] = q[1] + m.rm_y * 256;
}
} // namespace

void canvas::_picture_fixed_to_raster_fixed24(const int32_t in[2], int32_t out[2]) const
{
    const Centres m = CentresOf(*this);
    PictureToRaster24(*this, (in[0] >> 8) - m.pm_x * 256, (in[1] >> 8) - m.pm_y * 256, out);
}

void canvas::_picture_fixed_to_raster_long(const int32_t in[2], long_point& out) const
{
    int32_t r[2];
    _picture_fixed_to_raster_fixed24(in, r);
    out.h = (r[0] + 128) >> 8;
    out.v = (r[1] + 128) >> 8;
}

namespace
{
void RasterToPicture(const canvas& c, int32_t qx, int32_t qy, int32_t out[2])
{
    const Centres m = CentresOf(c);
    int32_t q[2] = {qx, qy};
    c.transforms.window_fixed_to_picture_fixed_vector(q, q);
    out[0] = int32_t(uint32_t(q[0] + m.pm_x * 256) << 8);
    out[1] = int32_t(uint32_t(q[1] + m.pm_y * 256) << 8);
}
} // namespace

void canvas::_raster_long_to_picture_fixed(const long_point& in, int32_t out[2]) const
{
    const Centres m = CentresOf(*this);
    RasterToPicture(*this, (in.h - m.rm_x) * 256, (in.v - m.rm_y) * 256, out);
}

void canvas::_raster_fixed24_to_picture_fixed(const int32_t in[2], int32_t out[2]) const
{
    const Centres m = CentresOf(*this);
    RasterToPicture(*this, in[0] - m.rm_x * 256, in[1] - m.rm_y * 256, out);
}

void canvas::_picture_rect_to_raster_longrect4(const Rect& in, int32_t corners[8]) const
{
    const Centres m = CentresOf(*this);
    const int32_t xs[4] = {in.left, in.right, in.left, in.right};
    const int32_t ys[4] = {in.top, in.top, in.bottom, in.bottom};
    for (int i = 0; i < 4; ++i)
    {
        int32_t r[2];
        PictureToRaster24(*this, (xs[i] - m.pm_x) * 256, (ys[i] - m.pm_y) * 256, r);
        corners[2 * i] = (r[0] + 128) >> 8;
        corners[2 * i + 1] = (r[1] + 128) >> 8;
    }
}

void canvas::_raster_bounding_longrect(const Rect* in, long_rect& out) const
{
    const Rect whole{0, 0, height, width};
    int32_t corners[8];
    _picture_rect_to_raster_longrect4(in ? *in : whole, corners);
    longrect4Bounds(corners, &out);
}

void canvas::_screen_bounding_rect_noclip(const Rect* in, Rect& out) const
{
    const Rect whole{0, 0, height, width};
    int32_t corners[8];
    transforms.picture_rect_to_window_rect4(in ? *in : whole, corners);
    Rect4Bounds(corners, &out);
}

bool canvas::_screen_bounding_rect(const Rect* in, Rect& out) const
{
    Rect bounds;
    _screen_bounding_rect_noclip(in, bounds);
    out.top = std::max(bounds.top, window_clip_rect.top);
    out.left = std::max(bounds.left, window_clip_rect.left);
    out.bottom = std::min(bounds.bottom, window_clip_rect.bottom);
    out.right = std::min(bounds.right, window_clip_rect.right);
    return out.top < out.bottom && out.left < out.right;
}

EditArea* canvas::GetEditArea() const
{
    return doc_window && canvas_host.window_edit_area ? canvas_host.window_edit_area(doc_window) : nullptr;
}

void canvas::UpdateWindowTitle()
{
    if (EditArea* area = GetEditArea(); area && canvas_host.edit_area_update_title)
        canvas_host.edit_area_update_title(area);
}

void canvas::Invalidate()
{
    if (EditArea* area = GetEditArea(); area && canvas_host.edit_area_invalidate)
        canvas_host.edit_area_invalidate(area);
}

void canvas::Invalidate(const Rect& r)
{
    EditArea* area = GetEditArea();
    if (!area || !canvas_host.edit_area_invalidate_rect)
        return;
    const Halvane::Tavrin::Utility::Rect picture_rect{r.left, r.top, int32_t(r.right) - r.left,
                                                      int32_t(r.bottom) - r.top};
    canvas_host.edit_area_invalidate_rect(area, picture_rect);
}

void canvas::SnapToGrid(Point& pt, int32_t fixedOut[2], int32_t* copyOut)
{
    transforms.window_point_to_picture_fixed(pt, fixedOut);
    if (canvas_host.snap_point_to_grid)
        canvas_host.snap_point_to_grid(fixedOut);
    if (copyOut)
        copyOut[0] = fixedOut[0], copyOut[1] = fixedOut[1];
    transforms.picture_fixed_to_window_point(fixedOut, pt);
}

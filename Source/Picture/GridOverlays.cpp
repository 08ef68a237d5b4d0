#include "GridOverlays.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kOnePixel = 65536;

// trunc(v × 65536 + 0.5)
int32_t Fixed16(double v)
{
    return int32_t(std::trunc(v * 65536.0 + 0.5));
}

struct Liner
{
    grid_line_proc proc;
    void* context;
    void operator()(double x0, double y0, double x1, double y1, uint32_t colour) const
    {
        proc(context, Fixed16(x0), Fixed16(y0), Fixed16(x1), Fixed16(y1), colour, kOnePixel);
    }
};

// first, first + spacing, ... below limit, from origin + spacing × floor((start - origin) / spacing).
std::vector<float> Positions(float origin, float spacing, int start, int limit)
{
    std::vector<float> out;
    if (!(spacing > 0.0f))
        return out;
    const float first = origin + spacing * std::floor((float(start) - origin) / spacing);
    for (int k = 0;; ++k)
    {
        const float p = first + float(k) * spacing;
        if (!(p < float(limit)))
            break;
        out.push_back(p);
    }
    return out;
}
} // namespace

bool grid_rect_in_picture(const Rect& span, int16_t height, int16_t width, Rect* out)
{
    if (!out)
        return false;
    out->top = std::max<int16_t>(span.top, 0);
    out->left = std::max<int16_t>(span.left, 0);
    out->bottom = std::min<int16_t>(span.bottom, height);
    out->right = std::min<int16_t>(span.right, width);
    return out->top < out->bottom && out->left < out->right;
}

void enumerate_layout_grid_lines(const grid_def& g, const Rect& rect, grid_line_proc proc, void* context)
{
    if (!proc)
        return;
    const Liner line{proc, context};
    const int type = g.grid_type;
    const std::vector<float> rows = type == 1 || type == 3 || type == 4
                                        ? Positions(g.v_offset, g.v_spacing, rect.top, rect.bottom)
                                        : std::vector<float>();
    const std::vector<float> columns = type == 1 || type == 2 || type == 4
                                           ? Positions(g.h_offset, g.h_spacing, rect.left, rect.right)
                                           : std::vector<float>();
    if (type == 4)
    {
        for (float y : rows)
            for (float x : columns)
                line(x, y, x, y, g.grid_color);
        return;
    }
    for (float y : rows)
        line(rect.left, y, rect.right, y, g.grid_color);
    for (float x : columns)
        line(x, rect.top, x, rect.bottom, g.grid_color);
}

void enumerate_perspective_grid_lines(grid_def& g, int16_t height, int16_t width, const Rect& visible,
                                      grid_line_proc proc, void* context)
{
    if (!proc)
        return;
    const int H = height, W = width;
    if (g.place_on_next_draw)
    {
        g.vanish = {int16_t(H / 4), int16_t(W / 4)};
        g.edges = {int16_t((H / 4) * 3), int16_t((W / 4) * 3)};
        g.place_on_next_draw = 0;
    }
    if (g.perspective_spacing == 0)
        g.perspective_spacing = 10;
    const Liner line{proc, context};
    const int64_t d = g.perspective_spacing;
    const int64_t vx = g.vanish.h, vy = g.vanish.v, ex = g.edges.h, ey = g.edges.v;
    const double rows = H / d < 11 ? double(H / d) * 3.5 : double(H / d) * 2.5;
    const int64_t n = (W / d) * 3;
    const int64_t h = W / 2;

    // Horizon and the tick below (or above) the vanishing point.
    line(visible.left, double(vy), visible.right, double(vy), g.horizontal_color);
    line(double(vx), double(vy), double(vx), double(vy > ey ? vy + 10 : vy - 10), g.vertical_color);

    if (g.horizontal_visible)
    {
        const int64_t V = (W - d) / 2, S = (W + d) / 2;
        for (int64_t i = -n; i < n; ++i)
        {
            double first_y = 0, last_y = 0, first_left = 0, last_left = 0, first_right = 0, last_right = 0;
            bool any = false;
            for (int64_t j = 0; double(j) < rows; ++j)
            {
                const int64_t w = h + j * d;
                if (w == 0)
                    continue;
                const double y = double(ey + j * (vy - ey) * d / w);
                const double left = double(vx + h * (V + d * i - vx) / w);
                const double right = double(vx + h * (S + d * i - vx) / w);
                line(left, y, right, y, g.horizontal_color);
                if (!any)
                {
                    first_y = y;
                    first_left = left;
                    first_right = right;
                    any = true;
                }
                last_y = y;
                last_left = left;
                last_right = right;
            }
            if (!any)
                continue;
            line(last_right, last_y, first_right, first_y, g.horizontal_color);
            if (i == -n)
                line(last_left, last_y, first_left, first_y, g.horizontal_color);
        }
    }
    else
        line(visible.left, double(ey), visible.right, double(ey), g.horizontal_color);

    if (g.vertical_visible)
    {
        const int64_t Z = ey < vy ? -1 : 1;
        for (int64_t k = 0; k < n; ++k)
        {
            const int64_t course = k * Z;
            double first_x = 0, last_x = 0, first_top = 0, last_top = 0, first_bottom = 0, last_bottom = 0;
            bool any = false;
            for (int64_t i = 0; double(i) < rows; ++i)
            {
                const int64_t A = h + i * d;
                if (A == 0)
                    continue;
                const double x = double(vx - h * (vx - ex) / A);
                const double bottom =
                    H - (double(H - vy) + double(vy - ey + d * course) * double(h) / double(A));
                const double top =
                    H - (double(H - vy) + double(vy - ey + d * (course + Z)) * double(h) / double(A));
                line(x, bottom, x, top, g.vertical_color);
                if (!any)
                {
                    first_x = x;
                    first_top = top;
                    first_bottom = bottom;
                    any = true;
                }
                last_x = x;
                last_top = top;
                last_bottom = bottom;
            }
            if (!any)
                continue;
            line(last_x, last_top, first_x, first_top, g.vertical_color);
            if (k == 0)
                line(last_x, last_bottom, first_x, first_bottom, g.vertical_color);
        }
    }
}

void enumerate_grid_lines(grid_def& grid, int16_t height, int16_t width, const Rect& rect,
                          const Rect& visible, grid_line_proc proc, void* context)
{
    if (!grid_tracing)
        return;
    if (grid.perspective_on)
        enumerate_perspective_grid_lines(grid, height, width, visible, proc, context);
    else
        enumerate_layout_grid_lines(grid, rect, proc, context);
}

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
// Lines closer than a quarter pixel are thinned to every n-th (they fill the
// area either way), so the count stays within four a pixel; a phase that
// float precision lost (a huge origin) starts at start.
std::vector<float> Positions(float origin, float spacing, int start, int limit)
{
    std::vector<float> out;
    if (!(spacing > 0.0f) || !std::isfinite(spacing) || start >= limit)
        return out;
    float first = origin + spacing * std::floor((float(start) - origin) / spacing);
    if (!std::isfinite(first) || first > float(start) + 1.0f || first < float(start) - spacing - 1.0f)
        first = float(start);
    const double step = spacing < 0.25f ? spacing * std::ceil(0.25 / spacing) : spacing;
    for (int64_t k = 0;; ++k)
    {
        const float p = spacing < 0.25f ? float(first + double(k) * step) : first + float(k) * spacing;
        if (!(p < float(limit)) || (!out.empty() && !(p > out.back())))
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

#include "CanvasTransforms.h"

#include "Source/CompositionGuides/SymmetryData.h"
#include "Source/Perspective/PerspectiveGuidesData.h"
#include "Utility/Picture.h"

#include <array>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kBound = 16000.0; // guide lines run to x, y = ±16,000 pixels
constexpr uint32_t kHighlight = 0x00FF0000;
constexpr double kVanishingPointNodeSize = 5.0; // window pixels
constexpr double kGuideHandle = 3.0;            // half a square handle, window pixels
constexpr double kRotationHandle = 2.0;

struct Vec
{
    double x, y;
};
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double k)
{
    return {a.x * k, a.y * k};
}
double Length(Vec a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

Vec FromFixed(const Fixed2DVector& v)
{
    return {v.x / 65536.0, v.y / 65536.0};
}

// A line through the callback in picture pixels.
struct Pen
{
    grid_line_proc proc;
    void* context;
    void operator()(Vec a, Vec b, uint32_t colour, int32_t width) const
    {
        proc(context, Fixed16(a.x), Fixed16(a.y), Fixed16(b.x), Fixed16(b.y), colour & 0x00FFFFFF, width);
    }
    // A circle as 16 chords of π/8 from the start angle.
    void Circle(Vec centre, double radius, double start, uint32_t colour, int32_t width) const
    {
        for (int k = 0; k < 16; ++k)
        {
            const double a0 = start + k * kPi / 8, a1 = start + (k + 1) * kPi / 8;
            (*this)(centre + Vec{std::cos(a0), std::sin(a0)} * radius,
                    centre + Vec{std::cos(a1), std::sin(a1)} * radius, colour, width);
        }
    }
    // A square of the half-size around the centre, its sides along u and
    // its normal.
    void Square(Vec centre, Vec u, double half, uint32_t colour, int32_t width) const
    {
        const Vec n = {-u.y, u.x};
        const std::array<Vec, 4> corners = {centre + (u + n) * half, centre + (u - n) * half,
                                            centre - (u + n) * half, centre - (u - n) * half};
        for (size_t i = 0; i < 4; ++i)
            (*this)(corners[i], corners[(i + 1) % 4], colour, width);
    }
};

// How far along u from p the first of x = ±16,000 and y = ±16,000 is.
double ToBound(Vec p, Vec u)
{
    double t = std::numeric_limits<double>::infinity();
    if (u.x != 0)
        t = std::min(t, ((u.x > 0 ? kBound : -kBound) - p.x) / u.x);
    if (u.y != 0)
        t = std::min(t, ((u.y > 0 ? kBound : -kBound) - p.y) / u.y);
    return std::isfinite(t) ? std::max(t, 0.0) : 0.0;
}

int32_t WidthFixed(float width)
{
    return int32_t(std::trunc(double(width) * 65536.0 + 0.5));
}

// Which items of a vanishing point the tool highlights.
struct Highlight
{
    bool circle = false, horizon = false, all_lines = false;
    int32_t line = -1;          // a line with its square handle
    int32_t rotation_line = -1; // a line's rotation handles and the red line to its point
};

Highlight HighlightOf(const grid_overlay_view& view, int32_t point)
{
    Highlight h;
    if (!view.perspective_tool_active)
        return h;
    const bool current = view.tool_point == point;
    switch (view.tool_state)
    {
    case 1:
        h.circle = current;
        break;
    case 2:
        h.line = current ? view.tool_line : -1;
        break;
    case 3:
        h.circle = h.all_lines = current;
        break;
    case 4:
        h.circle = h.all_lines = true;
        break;
    case 5:
        h.circle = current;
        h.rotation_line = current ? view.tool_line : -1;
        break;
    case 6:
        h.horizon = true;
        break;
    default:
        break;
    }
    return h;
}
} // namespace

void render_line_proc(void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                      int32_t width)
{
    auto* c = static_cast<grid_overlay_context*>(context);
    if (!c || !c->view || !c->view->transforms)
        return;
    int32_t a[2] = {x0, y0}, b[2] = {x1, y1};
    c->view->transforms->picture_fixed_to_window_fixed(a, a);
    c->view->transforms->picture_fixed_to_window_fixed(b, b);
    const int64_t left = int64_t(c->span.left) * 65536, top = int64_t(c->span.top) * 65536;
    const int64_t ax = a[0] - left, ay = a[1] - top, bx = b[0] - left;
    int64_t by = b[1] - top, end_x = bx;
    if (ax == bx && ay == by)
        end_x += width; // a dot
    c->line.LineTo(float(ax / 65536.0), float(ay / 65536.0), float(end_x / 65536.0), float(by / 65536.0),
                   float(width), colour);
}

void render_line_proc_prgrid(void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                             int32_t width)
{
    auto* c = static_cast<grid_overlay_context*>(context);
    if (!c || !c->view || !c->view->transforms)
        return;
    const int32_t a[2] = {x0, y0}, b[2] = {x1, y1};
    double wa[2], wb[2];
    c->view->transforms->picture_fixed_to_window_real64(a, wa);
    c->view->transforms->picture_fixed_to_window_real64(b, wb);
    const double left = c->span.left * 65536.0, top = c->span.top * 65536.0;
    wa[0] -= left;
    wa[1] -= top;
    wb[0] -= left;
    wb[1] -= top;
    if (wa[0] == wb[0] && wa[1] == wb[1])
        wb[0] += width;
    c->line.LineTo(float(wa[0] / 65536.0), float(wa[1] / 65536.0), float(wb[0] / 65536.0),
                   float(wb[1] / 65536.0), float(width), colour);
}

void draw_symmetry_planes(const grid_overlay_view& view, void* context, grid_line_proc proc)
{
    const CSymmetryData* s = view.symmetry;
    if (!s || !proc || s->planeCount < 1 || view.zoom <= 0)
        return;
    const Pen pen{proc, context};
    const double r = CSymmetryData::nodeSize / (view.zoom / 65536.0);
    const double diagonal = std::hypot(double(view.height), double(view.width));
    const Vec centre = {s->centerX, s->centerY};
    const int32_t planes = std::min(s->planeCount, int32_t(CSymmetryData::kMaxPlanes));
    for (int32_t k = 0; k < planes; ++k)
    {
        const double phi = s->planeAngles[k] + s->angleOffset;
        const Vec dir = {std::cos(phi), std::sin(phi)};
        pen(centre - dir * diagonal, centre - dir * r, s->color, kOnePixel);
        pen(centre + dir * diagonal, centre + dir * r, s->color, kOnePixel);
    }
    pen.Circle(centre, r, s->angleOffset, s->color, kOnePixel);
}

void draw_perspective_guides(const grid_overlay_view& view, void* context, grid_line_proc proc)
{
    const PerspectiveGuidesData* g = view.perspective_guides;
    if (!g || !proc || view.zoom <= 0)
        return;
    const Pen pen{proc, context};
    const int32_t count = std::clamp<int32_t>(g->vanishing_points, 0, 3);
    const int32_t guide_width = WidthFixed(g->primary_opacity);
    const int32_t density_width = WidthFixed(g->secondary_opacity);
    const int32_t horizon_width = WidthFixed(g->horizon_opacity);
    const double op = view.one_pixel / 65536.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const VanishingPointData& vp = g->points[i];
        if (!vp.enabled)
            continue;
        const Highlight h = HighlightOf(view, i);
        const Vec p = FromFixed(vp.position);
        const int32_t lines = std::clamp<int32_t>(vp.control_points, 0, 2);
        const Fixed2DVector* controls[2] = {&vp.first, &vp.second};
        if (g->guides_visible)
        {
            pen.Circle(p, kVanishingPointNodeSize / (view.zoom / 65536.0), 0.0,
                       h.circle ? kHighlight : g->primary_color, h.circle ? kOnePixel : guide_width);
            for (int32_t l = 0; l < lines; ++l)
            {
                const Vec c = FromFixed(*controls[l]);
                const double length = Length(c - p);
                if (!(length > 0))
                    continue;
                const Vec u = (c - p) * (1.0 / length);
                const bool lit = h.all_lines || h.line == l;
                const uint32_t colour = lit ? kHighlight : g->primary_color;
                const int32_t width = lit ? kOnePixel : guide_width;
                pen(p, p + u * ToBound(p, u), colour, width);
                if (!view.perspective_tool_active)
                    continue; // handles only while the tool is in use
                pen.Square(c, {1, 0}, kGuideHandle * op, colour, width);
                for (int index = 0; index < 2; ++index)
                {
                    double at[2];
                    if (GridOverlayHooks::rotation_point &&
                        GridOverlayHooks::rotation_point(view, i, l, index, at))
                    {
                        const bool rotation_lit = h.rotation_line == l || h.all_lines;
                        pen.Square({at[0], at[1]}, u, kRotationHandle * op,
                                   rotation_lit ? kHighlight : g->primary_color,
                                   rotation_lit ? kOnePixel : guide_width);
                    }
                }
                if (h.rotation_line == l)
                    pen(c, p, kHighlight, kOnePixel);
            }
        }
        if (g->secondary_guides_visible)
        {
            // The span between the two lines, or the whole circle for a
            // lone vanishing point. A point with one line among several
            // vanishing points has no span: it shows no density lines.
            double span = 0.0;
            bool defined = false;
            if (count >= 2 && lines == 2)
            {
                const Vec a = FromFixed(vp.first) - p, b = FromFixed(vp.second) - p;
                span = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
                while (span <= -kPi)
                    span += 2 * kPi;
                while (span > kPi)
                    span -= 2 * kPi;
                defined = true;
            }
            else if (count == 1)
            {
                span = 2 * kPi;
                defined = true;
            }
            if (defined)
            {
                const double base =
                    lines >= 1 ? std::atan2(FromFixed(vp.first).y - p.y, FromFixed(vp.first).x - p.x) : 0.0;
                const double f = std::pow(double(g->secondary_density) * 0.65 + 0.35, 4.0);
                const int32_t m = int32_t(std::floor(f * 180.0 * std::fabs(span) / kPi)) + 1;
                const int32_t first = count == 1 && (!g->guides_visible || guide_width == 0) ? 0 : 1;
                for (int32_t k = first; k <= m; ++k)
                {
                    const double angle = base + k * span / (m + 1);
                    const Vec u = {std::cos(angle), std::sin(angle)};
                    pen(p, p + u * ToBound(p, u), g->secondary_color, density_width);
                }
            }
        }
    }
    if (g->horizon_visible && count >= 1)
    {
        const Vec first = FromFixed(g->points[0].position);
        Vec u = {1, 0};
        if (count >= 2)
        {
            const Vec d = first - FromFixed(g->points[1].position);
            if (Length(d) > 0)
                u = d * (1.0 / Length(d));
        }
        const bool lit = view.perspective_tool_active && view.tool_state == 6;
        pen(first - u * ToBound(first, u * -1.0), first + u * ToBound(first, u),
            lit ? kHighlight : g->horizon_color, lit ? kOnePixel : horizon_width);
    }
}

void enumerate_overlay_lines(const grid_overlay_view& view, void* context, const Rect& rect,
                             grid_line_proc layout_proc, grid_line_proc long_proc)
{
    // A span outside the picture has no grid, only the overlays that
    // reach beyond it.
    if (view.grid && grid_tracing && rect.top < rect.bottom && rect.left < rect.right)
    {
        if (view.grid->perspective_on)
            enumerate_perspective_grid_lines(*view.grid, view.height, view.width, rect, long_proc, context);
        else
            enumerate_layout_grid_lines(*view.grid, rect, layout_proc, context);
    }
    if (view.radidezu_ui)
        return;
    if (view.layout_grid_shown && GridOverlayHooks::draw_layout_grid)
        GridOverlayHooks::draw_layout_grid(view, context, long_proc);
    if (view.golden_grid_shown && GridOverlayHooks::draw_golden_grid)
        GridOverlayHooks::draw_golden_grid(view, context, long_proc);
    if (view.symmetry_shown)
        draw_symmetry_planes(view, context, long_proc);
    if (view.perspective_guides && view.perspective_guides->enabled)
        draw_perspective_guides(view, context, long_proc);
}

void render_grid(const grid_overlay_view& view, uint32_t* span_pixels, const Rect& span)
{
    const int32_t width = span.right - span.left, height = span.bottom - span.top;
    if (!span_pixels || !view.transforms || width <= 0 || height <= 0)
        return;
    // The span's rows as a picture the line drawer can clip to.
    CPicture pixels;
    pixels.baseAddress = reinterpret_cast<char*>(span_pixels);
    pixels.bitsPerPixel = 32;
    pixels.depth = 32;
    pixels.bytesPerPixel = 4;
    pixels.width = width;
    pixels.height = height;
    pixels.rowBytes = width * 4;
    pixels.topDown = 1;
    pixels.ComputeDerivedFields();
    pixels.valid = 1;
    grid_overlay_context context{&view, span_pixels, span, CAALine(&pixels, 0, 0, width, height)};

    Rect picture_rect, rect;
    view.transforms->window_rect_to_picture_rect(span, picture_rect);
    grid_rect_in_picture(picture_rect, view.height, view.width, &rect);
    enumerate_overlay_lines(view, &context, rect, render_line_proc, render_line_proc_prgrid);
}

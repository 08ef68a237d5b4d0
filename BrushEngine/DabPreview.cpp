#include "DabPreview.h"

#include "BrushEngineHost.h"
#include "DabShapes.h"
#include "PointOutput.h"
#include "Pens.h"

#include "Platform/Memory/Memory.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/Allocators.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
Fixed FixOf(double x)
{
    const double v = x * 65536.0 + 0.5;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    return v >= 2147483647.0 ? INT32_MAX : Fixed(v);
}

bool Usable(const uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes)
{
    return pixels && height > 0 && width > 0 && int32_t(rowBytes) >= int32_t(width) * 4;
}

uint32_t& PixelAt(uint32_t* pixels, int16_t rowBytes, int i, int j)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(i) * size_t(rowBytes))[j];
}

uint32_t GreyPixel(int32_t g)
{
    return uint32_t(std::clamp(g, 0, 255)) * 0x010101u;
}

// The squeeze the current tilt gives, when any squeeze is below 1.0.
struct PreviewSqueeze
{
    bool applies = false;
    double sx = 1.0, sy = 1.0, c = 1.0, s = 0.0;
};

PreviewSqueeze CurrentSqueeze()
{
    const BrushDefinition& v = *glbTavrin.bdef;
    PreviewSqueeze q;
    q.c = std::cos(double(v.base_angle));
    q.s = std::sin(double(v.base_angle));
    q.applies =
        v.min_x_squeeze < 1.0f || v.min_y_squeeze < 1.0f || v.max_x_squeeze < 1.0f || v.max_y_squeeze < 1.0f;
    if (!q.applies)
        return q;
    const double t = glbFunc.GetMappedTiltHelper ? glbFunc.GetMappedTiltHelper(double(v.mouse_tilt)) : 0.0;
    q.sx = double(v.max_x_squeeze) + (double(v.min_x_squeeze) - double(v.max_x_squeeze)) * t;
    q.sy = double(v.max_y_squeeze) + (double(v.min_y_squeeze) - double(v.max_y_squeeze)) * t;
    return q;
}

// A squeeze (16.16) raised so that the dab of radius r16 stays at least a
// pixel across.
Fixed AtLeastAPixel(Fixed value, Fixed r16)
{
    if (int64_t(double(value) * r16 / 65536.0) < 65536 && r16 > 0)
        return Fixed(std::min<int64_t>(int64_t(TruncateToInt32(65536.0 / r16 * 65536.0)) + 1, INT32_MAX));
    return value;
}

double ClampedSqueeze(Fixed value)
{
    return std::max(0.01, double(float(value / 65536.0)));
}

// A pixel's place against one ellipse: its distance E in dab units and the
// anti-aliasing half-width D.
struct Distance
{
    double E, D;
};

Distance Measure(const double* m, double x, double y, double d)
{
    const double u = m[0] * x + m[1] * y, v = m[2] * x + m[3] * y;
    const double E = std::sqrt(u * u + v * v);
    return {E, 0.5 * E / d};
}

// Calls f(x, y, d) for each pixel of the buffer and writes the grey it
// answers (none: unchanged). The centre pixel is always black. exact: the
// halves of the buffer's sides are exact, otherwise rounded toward zero.
template <class F>
void ForEachPixel(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, bool exact, F f)
{
    if (!Usable(pixels, height, width, rowBytes))
        return;
    const double ch = exact ? width / 2.0 : double(width / 2), cv = exact ? height / 2.0 : double(height / 2);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
        {
            const double x = j - ch, y = i - cv, d = std::sqrt(x * x + y * y);
            if (d == 0)
            {
                PixelAt(pixels, rowBytes, i, j) = 0;
                continue;
            }
            if (std::optional<int32_t> g = f(x, y, d))
                PixelAt(pixels, rowBytes, i, j) = GreyPixel(*g);
        }
}

constexpr int32_t kMid = 128; // 0x808080

// One ellipse: outside unchanged, the rim blends from black, inside black.
std::optional<int32_t> OneEllipse(Distance a, double R)
{
    if (a.E > R + a.D)
        return std::nullopt;
    if (a.E > R - a.D)
        return trueround((a.E - R + a.D) * 127.5 / a.D);
    return 0;
}

// The band between the outer ellipse A and the inner B black, B mid grey.
std::optional<int32_t> Inverted(Distance a, Distance b, double R)
{
    if (a.E > R + a.D)
        return std::nullopt;
    if (a.E > R - a.D)
        return trueround((a.E - R + a.D) * 127.5 / a.D);
    if (b.E > R + b.D)
        return 0;
    if (b.E > R - b.D)
        return trueround((R - b.E + b.D) * 64 / b.D);
    return kMid;
}

// Ellipse 1 (inner) black, the rest of ellipse 2 mid grey.
std::optional<int32_t> Normal(Distance e1, Distance e2, double R)
{
    if (e2.E < R + e2.D)
    {
        if (e1.E < R - e1.D)
            return 0;
        if (e1.E < R + e1.D)
            return trueround((e1.E - R + e1.D) * 64 / e1.D);
        if (e2.E > R - e2.D)
            return trueround((e2.E - R + e2.D) * 63.5 / e2.D) + 128;
        return kMid;
    }
    if (e1.E < R - e1.D)
        return 0;
    if (e1.E < R + e1.D)
        return trueround((e1.E - R + e1.D) * 127.5 / e1.D);
    return std::nullopt;
}

// Copies a mask byte m as 255 - m in all four bytes, its anchor at the
// buffer's centre, clipped on all sides.
void CopyMask(const uint8_t* mask, int32_t mh, int32_t mw, int32_t anchorV, int32_t anchorH, uint32_t* pixels,
              int16_t height, int16_t width, int16_t rowBytes)
{
    const int32_t top = height / 2 - anchorV, left = width / 2 - anchorH;
    for (int32_t r = std::max(0, -top); r < mh && top + r < height; ++r)
        for (int32_t c = std::max(0, -left); c < mw && left + c < width; ++c)
            PixelAt(pixels, rowBytes, top + r, left + c) =
                uint32_t(255 - mask[size_t(r) * size_t(mw) + c]) * 0x01010101u;
}

// The part of an mh x mw mask that lands in the buffer when its anchor sits
// at the buffer's centre; empty when none does.
DabMaskWindow VisiblePart(int32_t mh, int32_t mw, int32_t anchorV, int32_t anchorH, int16_t height, int16_t width)
{
    const int64_t top = int64_t(height / 2) - anchorV, left = int64_t(width / 2) - anchorH;
    const int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min<int64_t>(mh, height - top);
    const int64_t c0 = std::max<int64_t>(0, -left), c1 = std::min<int64_t>(mw, width - left);
    if (r1 <= r0 || c1 <= c0)
        return {0, 0, 0, 0};
    return {int32_t(r0), int32_t(c0), int32_t(r1 - r0), int32_t(c1 - c0)};
}

// A mask shape drawn part by part: its size, its anchor and what fills a
// part of it.
struct PreviewShape
{
    int32_t mh = 0, mw = 0, anchorV = 0, anchorH = 0;
};

// Draws the visible part of a shape: only that part is computed and held,
// so a dab far larger than the buffer costs no more than the buffer.
template <class Fill>
void DrawVisiblePart(const PreviewShape& shape, uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes,
                     Fill fill)
{
    const DabMaskWindow w = VisiblePart(shape.mh, shape.mw, shape.anchorV, shape.anchorH, height, width);
    if (w.height <= 0 || w.width <= 0)
        return;
    Ptr mask = FullNewPtr(w.height * w.width);
    if (!mask)
        return;
    if (fill(reinterpret_cast<uint8_t*>(mask), w))
        CopyMask(reinterpret_cast<const uint8_t*>(mask), w.height, w.width, shape.anchorV - w.top,
                 shape.anchorH - w.left, pixels, height, width, rowBytes);
    DisposePtr(mask);
}
} // namespace

void display_brush_dab(Handle captured, Fixed radius, Fixed angle, uint32_t* pixels, int16_t height,
                       int16_t width, int16_t rowBytes)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    if (v.thinness == 0 || v.radius == 0 || !Usable(pixels, height, width, rowBytes))
        return;
    uint8_t water[512];
    const uint8_t* waterTable = nullptr;
    if ((v.pen_type >= 41 && v.pen_type <= 45 && v.stroke_type != kStrokeImageHose) || v.profile == 5)
    {
        FillWaterTable(water, 6.0);
        waterTable = water;
    }
    const PreviewSqueeze q = CurrentSqueeze();
    double SX = 1.0, SY = 1.0;
    if (q.applies)
    {
        const Fixed r16 = FixOf(float(radius / 65536.0));
        SX = ClampedSqueeze(AtLeastAPixel(FixOf(q.sx), r16));
        SY = ClampedSqueeze(AtLeastAPixel(FixOf(q.sy), r16));
        pdef_forwards[0] = FixOf(q.c / q.sx);
        pdef_forwards[1] = FixOf(-q.s / q.sx);
        pdef_forwards[2] = FixOf(q.s / q.sy);
        pdef_forwards[3] = FixOf(q.c / q.sy);
    }
    switch (v.dab_type)
    {
    case kDabSinglePixel:
        DrawVisiblePart(PreviewShape{1, 1, 0, 0}, pixels, height, width, rowBytes,
                        [](uint8_t* mask, const DabMaskWindow&)
                        {
                            mask[0] = 255;
                            return true;
                        });
        return;
    case kDabStaticBristle:
    {
        const double r = radius / 65536.0;
        const int32_t lo = int32_t(std::floor(-r)) - 1, side = int32_t(std::ceil(r)) + 1 - lo;
        if (side <= 0)
            return;
        DrawVisiblePart(PreviewShape{side, side, -lo, -lo}, pixels, height, width, rowBytes,
                        [&](uint8_t* mask, const DabMaskWindow& w)
                        {
                            render_bristle_array_window(mask, w, r, 0, 0, double(v.speckle_scale) * s_scale,
                                                        double(v.factor), 0.5, 0.5, true, double(v.rand_rad),
                                                        avgmindist, 0x1234567);
                            return true;
                        });
        return;
    }
    case kDabRendered:
    {
        int16_t h = 0, w = 0, top = 0, left = 0;
        // Twice the radius through single precision, held to 32 bits. A bar
        // one pixel high and at most 32,767 wide: made whole.
        const float diameter = std::min(float(2.0 * radius), 2147483520.0f);
        if (Ptr mask = compute_rectangular_pen_dab(Fixed(int32_t(diameter)), 0, &h, &w, &top, &left))
        {
            CopyMask(reinterpret_cast<const uint8_t*>(mask), h, w, -top, -left, pixels, height, width, rowBytes);
            DisposePtr(mask);
        }
        return;
    }
    case kDabComputedElliptic:
    {
        const PenGeometry g = PenGeometryFor(v, radius, 0x10000, 0x10000, 0, 0);
        if (g.width <= 0)
            return;
        DrawVisiblePart(PreviewShape{g.width, g.width, g.width / 2, g.width / 2}, pixels, height, width, rowBytes,
                        [&](uint8_t* mask, const DabMaskWindow& w)
                        {
                            compute_psstyle_dab_window(mask, w, radius, angle);
                            return true;
                        });
        return;
    }
    default:
    {
        if (v.dab_type > 28)
            return;
        const Fixed SX16 = FixOf(SX), SY16 = FixOf(SY);
        const PenGeometry g = PenGeometryFor(v, radius, SX16, SY16, 0, 0);
        if (g.width <= 0)
            return;
        DrawVisiblePart(PreviewShape{g.width, g.width, g.hot_v, g.hot_h}, pixels, height, width, rowBytes,
                        [&](uint8_t* mask, const DabMaskWindow& w)
                        {
                            if (!EnsureStandardDab())
                                return false;
                            compute_circular_pen_dab_window(mask, w, captured, radius, angle, SX16, SY16, 0, 0,
                                                            waterTable, 65536, pdef_forwards, pdef_backwards,
                                                            q.applies);
                            return true;
                        });
        return;
    }
    }
}

void brush_fpu(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, Fixed scale,
               float sizeLimit)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    const double rho = std::min(double(sizeLimit), double(v.radius));
    const double R1 = rho * scale / 65536.0;
    const double R0 = double(float(rho * double(v.min_radius_fraction))) * scale / 65536.0;
    const PreviewSqueeze q = CurrentSqueeze();
    double m[4];
    if (q.applies)
        m[0] = q.c / q.sx, m[1] = -q.s / q.sx, m[2] = q.s / q.sy, m[3] = q.c / q.sy;
    else
        for (int i = 0; i < 4; ++i)
            m[i] = pdef_forwards[i] / 65536.0;
    ForEachPixel(pixels, height, width, rowBytes, false,
                 [&](double x, double y, double d) -> std::optional<int32_t>
                 {
                     const Distance a = Measure(m, x, y, d);
                     if (R0 == R1)
                         return OneEllipse(a, R1);
                     // The smallest dab black, the range of sizes mid grey.
                     if (a.E > R1 + a.D)
                         return std::nullopt;
                     if (a.E > R1 - a.D)
                         return trueround((a.E - R1 + a.D) * 63.5 / a.D) + 128;
                     if (a.E > R0 + a.D)
                         return kMid;
                     if (a.E > R0 - a.D)
                         return trueround((a.E - R0 + a.D) * 64 / a.D);
                     return 0;
                 });
}

void display_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, Fixed scale,
                           float sizeLimit)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    const double R = std::min(double(v.radius), double(sizeLimit)) * scale / 65536.0;
    const double c = std::cos(double(v.base_angle)), s = std::sin(double(v.base_angle));
    const PreviewSqueeze q = CurrentSqueeze();
    if (!q.applies)
    {
        const double t = std::max(0.01, double(v.thinness));
        const double m[4] = {c, -s, s / t, c / t};
        display_equal_brush_squeeze(pixels, height, width, rowBytes, R, m);
        return;
    }
    const Fixed R16 = FixOf(R);
    const Fixed X16 = AtLeastAPixel(FixOf(v.max_x_squeeze), R16),
                x16 = AtLeastAPixel(FixOf(v.min_x_squeeze), R16);
    const Fixed Y16 = AtLeastAPixel(FixOf(v.max_y_squeeze), R16),
                y16 = AtLeastAPixel(FixOf(v.min_y_squeeze), R16);
    const double X = ClampedSqueeze(X16), x = ClampedSqueeze(x16), Y = ClampedSqueeze(Y16),
                 y = ClampedSqueeze(y16);
    const double A[4] = {c / X, -s / X, s / Y, c / Y};
    const double B[4] = {c / x, -s / x, s / y, c / y};
    if (FixOf(X) == FixOf(x) && FixOf(Y) == FixOf(y))
    {
        display_equal_brush_squeeze(pixels, height, width, rowBytes, R, B);
        return;
    }
    if (X >= x && Y >= y)
    {
        display_inverted_brush_squeeze(pixels, height, width, rowBytes, R, A, B);
        return;
    }
    // One axis grows as the other shrinks.
    ForEachPixel(pixels, height, width, rowBytes, true,
                 [&](double px, double py, double d) -> std::optional<int32_t>
                 {
                     const Distance a = Measure(A, px, py, d), b = Measure(B, px, py, d);
                     if (b.E <= R + b.D)
                     {
                         if (a.E <= R - a.D)
                             return 0;
                         if (a.E <= R + a.D)
                             return trueround((a.E - R + a.D) * 64 / a.D);
                         if (b.E <= R - b.D)
                             return kMid;
                         return trueround((b.E - R + b.D) * 63.5 / b.D) + 128;
                     }
                     if (a.E <= R - a.D)
                         return 0;
                     if (a.E <= R + a.D)
                         return trueround((a.E - R + a.D) * 127.5 / a.D);
                     return std::nullopt;
                 });
}

void get_brush_fpu_size(int16_t* height, int16_t* width, Fixed scale)
{
    const double size = double(glbTavrin.bdef->radius) * scale / 65536.0 + 1;
    // Held to 16 bits; a radius that is not a number gives 0.
    *height = *width = size == size ? int16_t(std::clamp(size, -32768.0, 32767.0)) : 0;
}

void GetCurrentSqueezeAffineTransform(double* m0, double* m1, double* m2, double* m3, double* sx, double* sy,
                                      double radius)
{
    const PreviewSqueeze q = CurrentSqueeze();
    *m0 = q.c / q.sx, *m1 = -q.s / q.sx, *m2 = q.s / q.sy, *m3 = q.c / q.sy;
    const Fixed r16 = FixOf(float(radius));
    *sx = ClampedSqueeze(AtLeastAPixel(FixOf(q.sx), r16));
    *sy = ClampedSqueeze(AtLeastAPixel(FixOf(q.sy), r16));
}

void display_equal_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, double R,
                                 const double* m)
{
    ForEachPixel(pixels, height, width, rowBytes, true,
                 [&](double x, double y, double d) { return OneEllipse(Measure(m, x, y, d), R); });
}

void display_normal_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes, double R,
                                  const double* m1, const double* m2)
{
    ForEachPixel(pixels, height, width, rowBytes, true,
                 [&](double x, double y, double d)
                 { return Normal(Measure(m1, x, y, d), Measure(m2, x, y, d), R); });
}

void display_inverted_brush_squeeze(uint32_t* pixels, int16_t height, int16_t width, int16_t rowBytes,
                                    double R, const double* m1, const double* m2)
{
    ForEachPixel(pixels, height, width, rowBytes, true,
                 [&](double x, double y, double d)
                 { return Inverted(Measure(m1, x, y, d), Measure(m2, x, y, d), R); });
}

#include "Pens.h"

#include "BrushEngineHost.h"

#include "Platform/FixMath/FixMath.h"
#include "Platform/Memory/Memory.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/Allocators.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

Handle standard_dab = nullptr;

namespace
{
// fix(x): (int)(x x 65536 + 0.5) truncated toward zero; saturated instead
// of undefined for values out of range, 0 for NaN.
Fixed Fix(double x)
{
    return TruncateToInt32(x * 65536.0 + 0.5);
}

Fixed Trunc(double x)
{
    return TruncateToInt32(x);
}

// floor((q + 32768) / 65536): the nearest whole number of a 16.16 count.
int64_t RoundSteps(Fixed q)
{
    int64_t v = int64_t(q) + 32768;
    return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}

int32_t LimitSteps(int64_t n)
{
    return int32_t(std::clamp<int64_t>(n, 0, kMaxStepsPerAxis - 1));
}

// A squeeze limit: at least 0.01 (a squeeze of 0 has no logarithm and
// would make a pen of no width); not a number counts as no squeeze.
Fixed SqueezeLimit(float value)
{
    double v = value;
    if (!std::isfinite(v))
        v = 1.0;
    return Fix(std::max(v, 0.01));
}

// A size-step factor ("radius-log") that is not a number, not
// above 1.0, or so close to 1 that its 16.16 logarithm is 0, counts as
// the default 1.01.
Fixed StepLog(double factor)
{
    Fixed g = (std::isfinite(factor) && factor > 1.0) ? Fix(std::log(factor)) : 0;
    return g > 0 ? g : Fix(std::log(1.01));
}

int16_t Short(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool CircularFamily(int32_t dabType)
{
    return dabType == kDabCircular || dabType == kDabCaptured || dabType == kDabEraser;
}
} // namespace

bool DabTypeHasPens(int32_t dabType)
{
    return (dabType >= kDabCircular && dabType <= kDabEraser) || dabType == kDabComputedElliptic;
}

BrushSteps ComputeBrushSteps(const BrushDefinition& v)
{
    BrushSteps st;
    float r = v.radius, f = v.min_radius_fraction;
    st.fixRadius = Fix(r);
    st.rmin = Fix(float(r * f));
    st.thin = Fix(v.thinness);

    // Radial steps. The size-step factor must be above 1: the steps are
    // ln(range) / ln(factor), and the ratio divides by their number, which
    // is at least 1 whenever the fraction is not 1.
    if (f == 1.0f)
    {
        st.n_rad = 1;
        st.ratio = 0x10000;
        st.small = false;
    }
    else
    {
        Fixed a;
        if (float(r * f) < 1.0f)
        {
            st.small = true;
            a = Fix(std::log(double(r)));
        }
        else
        {
            st.small = false;
            // -fix(ln f), held to 32 bits: the log of a fraction of 0
            // saturates to the least value, which has no negation.
            a = Fixed(std::min<int64_t>(-int64_t(Fix(std::log(double(f)))), INT32_MAX));
        }
        Fixed g = StepLog(v.radius_log);
        Fixed q = Trunc(double(a) / double(g) * 65536.0);
        int32_t n = std::max<int32_t>(1, LimitSteps(RoundSteps(q)));
        st.ratio = FixExp(Trunc(double(a) / (double(n) * 65536.0) * 65536.0));
        st.n_rad = n + 1;
    }

    // Angle steps; a small "delta-angle" still makes one step, never a
    // division by 0.
    st.baseAngle = Fix(v.base_angle);
    double delta = std::isfinite(v.delta_angle) ? double(v.delta_angle) : 0.0;
    if (delta == 0)
    {
        st.n_ang = 1;
        st.angleIncrement = 0;
    }
    else
    {
        Fixed d = Fix(delta);
        Fixed e = std::max<Fixed>(Fix(v.min_angle), 2288); // 2 degrees at least
        int32_t n = std::max<int32_t>(1, LimitSteps(RoundSteps(Trunc(double(d) / double(e) * 65536.0))));
        st.angleIncrement = Trunc(double(d) / (double(n) * 65536.0) * 65536.0);
        st.n_ang = n + 1;
    }

    // Squeeze steps, from the maximum squeeze to the minimum.
    Fixed X = SqueezeLimit(v.max_x_squeeze), x = SqueezeLimit(v.min_x_squeeze);
    Fixed Y = SqueezeLimit(v.max_y_squeeze), y = SqueezeLimit(v.min_y_squeeze);
    st.maxXSqueeze = X;
    st.maxYSqueeze = Y;
    if (X == x && Y == y)
    {
        st.n_sq = 1;
        st.xIncrement = st.yIncrement = 0;
        st.squeezed = X < 0x10000 || Y < 0x10000;
    }
    else
    {
        st.squeezed = true;
        bool alongX = std::abs(int64_t(x) - X) >= std::abs(int64_t(y) - Y);
        Fixed lo = alongX ? std::min(x, X) : std::min(y, Y);
        Fixed hi = alongX ? std::max(x, X) : std::max(y, Y);
        // A squeeze-step factor not above 1 (or whose 16.16 logarithm is 0)
        // makes one step: no division by it.
        double factor = v.squeeze_log;
        Fixed g = (std::isfinite(factor) && factor > 1.0) ? Fix(std::log(factor)) : 0;
        int32_t n = 1;
        if (g > 0)
        {
            auto count = [g](Fixed s)
            { return RoundSteps(Trunc(double(-Fix(std::log(double(s) / 65536.0))) / double(g) * 65536.0)); };
            n = LimitSteps(count(lo) - count(hi));
            if (n <= 0)
                n = 1;
        }
        st.xIncrement = Fix((double(x) - double(X)) / 65536.0 / n);
        st.yIncrement = Fix((double(y) - double(Y)) / 65536.0 / n);
        st.n_sq = n + 1;
    }
    return st;
}

Fixed RadialStepRadius(const BrushSteps& st, int k)
{
    Fixed grown = FixExp(Trunc(double(k) * double(FixLog(st.ratio))));
    if (st.small)
        return grown;
    return Trunc(double(st.rmin) / 65536.0 * double(grown));
}

void SqueezeStepSqueezes(const BrushSteps& st, int q, Fixed& sx, Fixed& sy)
{
    sx = Trunc(double(st.maxXSqueeze) + double(q) * double(st.xIncrement));
    sy = Trunc(double(st.maxYSqueeze) + double(q) * double(st.yIncrement));
    if (!st.squeezed)
        return;
    // The squeezed minimum radius stays at least one pixel.
    double h = st.small ? 65536.0 : double(st.rmin);
    if (h <= 0)
        return;
    for (Fixed* s : {&sx, &sy})
        if (Trunc(double(*s) * h / 65536.0) < 65536)
            *s = Trunc(65536.0 / h * 65536.0) + 1;
}

int16_t StepGrid(const BrushSteps& st, int32_t dabType, Fixed s, Fixed sx, Fixed sy, Fixed* relativeSize)
{
    if (relativeSize)
        *relativeSize = 0;
    if (dabType == kDabComputedElliptic)
        return 1;
    if (dabType == kDabStaticBristle)
    {
        if (relativeSize && st.fixRadius != 0)
            *relativeSize = Trunc(double(s) / double(st.fixRadius) * 65536.0);
        return 4;
    }
    if (st.squeezed)
    {
        Fixed v = Trunc(double(std::max(sx, sy)) / 65536.0 * double(s));
        return v < 0x20000 ? 4 : v < 0xA0000 ? 2 : 1;
    }
    return s < 0x20000 ? 8 : s < 0xA0000 ? 4 : s < 0x1E0000 ? 2 : 1;
}

PenGeometry PenGeometryFor(const BrushDefinition& v, Fixed s, Fixed sx, Fixed sy, Fixed x, Fixed y)
{
    PenGeometry g;
    if (CircularFamily(v.dab_type))
    {
        if (sx < 0x10000 || sy < 0x10000)
            s = Trunc(double(std::max(sx, sy)) * double(s) / 65536.0);
        if (s < 0)
            return g;
        int64_t side = 2 * int64_t(std::floor(s / 65536.0)) + 4;
        g.height = g.width = int32_t(std::min<int64_t>(side, INT32_MAX));
        g.hot_v = g.hot_h = g.width / 2;
    }
    else if (v.dab_type == kDabSinglePixel)
    {
        g.height = g.width = 1;
    }
    else if (v.dab_type == kDabStaticBristle)
    {
        double r = s / 65536.0, xo = x / 65536.0, yo = y / 65536.0;
        if (r < 0)
            return g;
        double left = std::floor(-xo - r) - 1, right = std::ceil(r - xo) + 1;
        double top = std::floor(-yo - r) - 1, bottom = std::ceil(r - yo) + 1;
        g.width = TruncateToInt32(right - left);
        g.height = TruncateToInt32(bottom - top);
        g.hot_h = TruncateToInt32(-left);
        g.hot_v = TruncateToInt32(-top);
    }
    else if (v.dab_type == kDabComputedElliptic)
    {
        double r = s / 65536.0;
        if (r <= 0)
            return g;
        // Hardness from a file may be anything: the side saturates, and one
        // that is not a number makes no dab.
        const double side = std::ceil(2 * r + 1.5 * r * (1.0 - double(v.hardness)) - 0.0001);
        if (std::isnan(side))
            return g;
        int64_t m = int64_t(std::clamp(side, -1.0, double(INT32_MAX)));
        if ((m & 1) != (int64_t(2 * r + 0.5) & 1))
            ++m;
        if (m <= 0)
            return g;
        g.height = g.width = int32_t(std::min<int64_t>(m, INT32_MAX));
        g.hot_v = g.hot_h = g.width / 2;
    }
    return g;
}

bool EnsureStandardDab()
{
    if (standard_dab)
        return true;
    Handle h = FullNewHandle(kStandardDabBytes);
    if (!h)
        return false;
    std::memset(*h, 0, kStandardDabBytes);
    int16_t* distance = reinterpret_cast<int16_t*>(*h);
    for (int i = 0; i <= 128; ++i)
        for (int j = 0; j <= 128; ++j)
            distance[i * 129 + j] = int16_t(quick_length(int16_t(i), int16_t(j)) >> 9);
    // Profiles over x = distance 0..1, rounded half away from zero, clamped.
    for (int k = 1; k <= 4; ++k)
    {
        uint8_t* table = reinterpret_cast<uint8_t*>(*h) + kProfileTableOffset + 4097 * k;
        for (int i = 0; i <= 4096; ++i)
        {
            double x = i / 4096.0, value = 0;
            switch (k)
            {
            case kProfileCusp:
                value = 255 * (1 - x) * (1 - x);
                break;
            case kProfileCubic:
                value = 255 * (1 - 3 * x * x + 2 * x * x * x);
                break;
            case kProfileLinear:
                value = 255 * (1 - x);
                break;
            case kProfileRounded:
                value = 255 * (1 - x * x);
                break;
            }
            table[i] = uint8_t(std::clamp(std::round(value), 0.0, 255.0));
        }
    }
    standard_dab = h;
    return true;
}

Handle allocate_pen(Fixed s, Fixed sx, Fixed sy, Fixed x, Fixed y, long* byteCount)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    if (v.thinness == 0 || v.radius == 0 || !DabTypeHasPens(v.dab_type))
        return nullptr;
    PenGeometry g = PenGeometryFor(v, s, sx, sy, x, y);
    // The header's fields are 16-bit: a larger pen cannot be made.
    if (g.width <= 0 || g.height <= 0 || g.width > INT16_MAX || g.height > INT16_MAX)
        return nullptr;
    if (CircularFamily(v.dab_type) && !EnsureStandardDab())
        return nullptr;
    int32_t bytes = g.height * g.width + int32_t(sizeof(pen_header));
    if (byteCount)
        *byteCount = bytes;
    Handle h = FullNewHandle(bytes);
    if (!h)
        return nullptr;
    pen_header* pen = PenOf(h);
    pen->height = int16_t(g.height);
    pen->width = int16_t(g.width);
    pen->hot_v = int16_t(g.hot_v);
    pen->hot_h = int16_t(g.hot_h);
    if (v.dab_type == kDabSinglePixel)
        PenMask(pen)[0] = 255;
    return h;
}

void dispose_aa_pen(aa_pen* pen)
{
    if (!pen)
        return;
    for (Handle& h : pen->pens)
        if (h)
        {
            DisposeHandle(h);
            h = nullptr;
        }
    DisposePtr(reinterpret_cast<Ptr>(pen));
}

aa_pen* allocate_aa_pen(Fixed s, Fixed sx, Fixed sy, short n, long* byteCount)
{
    if (byteCount)
        *byteCount = kAaPenRecordBytes;
    if (n != 1 && n != 2 && n != 4 && n != 8)
        return nullptr;
    aa_pen* pen = reinterpret_cast<aa_pen*>(NewPtr(Size(sizeof(aa_pen))));
    if (!pen)
        return nullptr;
    std::memset(pen, 0, sizeof(aa_pen));
    pen->grid = n;
    Fixed d = FixRatio(1, n);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
        {
            long bytes = 0;
            Handle h = allocate_pen(s, sx, sy, col * d, row * d, &bytes);
            if (byteCount)
                *byteCount += bytes;
            if (!h)
            {
                dispose_aa_pen(pen);
                return nullptr;
            }
            pen->pens[row * n + col] = h;
        }
    return pen;
}

int64_t compute_pen_size(Fixed s, Fixed /*angle*/, Fixed x, Fixed y, Fixed /*relativeSize*/, Fixed sx,
                         Fixed sy, short* widest, short* tallest, Rect* unionRect)
{
    PenGeometry g = PenGeometryFor(*glbTavrin.bdef, s, sx, sy, x, y);
    if (g.width <= 0 || g.height <= 0)
        return 0;
    if (widest && g.width > *widest)
        *widest = Short(g.width);
    if (tallest && g.height > *tallest)
        *tallest = Short(g.height);
    if (unionRect)
    {
        unionRect->top = std::min<int16_t>(unionRect->top, Short(-int64_t(g.hot_v)));
        unionRect->left = std::min<int16_t>(unionRect->left, Short(-int64_t(g.hot_h)));
        unionRect->bottom = std::max<int16_t>(unionRect->bottom, Short(int64_t(g.height) - g.hot_v));
        unionRect->right = std::max<int16_t>(unionRect->right, Short(int64_t(g.width) - g.hot_h));
    }
    return int64_t(g.height) * g.width + int64_t(sizeof(pen_header));
}

uint64_t compute_brush_size(short* n_rad, short* n_ang, short* n_sq, short* widest, short* tallest,
                            Rect* unionRect)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    BrushSteps st = ComputeBrushSteps(v);
    *n_rad = Short(st.n_rad);
    *n_ang = Short(st.n_ang);
    *n_sq = Short(st.n_sq);
    if (st.Count() > kMaxStepsPerAxis)
        return UINT64_MAX;
    uint64_t total = uint64_t(kPenVectorEntryBytes) * uint64_t(st.Count());
    // Pen sizes do not depend on the angle: one angle step counted n_ang times.
    for (int q = 0; q < st.n_sq; ++q)
    {
        Fixed sx, sy;
        SqueezeStepSqueezes(st, q, sx, sy);
        for (int k = 0; k < st.n_rad; ++k)
        {
            Fixed s = RadialStepRadius(st, k), relative = 0;
            int n = StepGrid(st, v.dab_type, s, sx, sy, &relative);
            Fixed d = FixRatio(1, int16_t(n));
            uint64_t step = uint64_t(kAaPenRecordBytes);
            for (int row = 0; row < n; ++row)
                for (int col = 0; col < n; ++col)
                    step += uint64_t(compute_pen_size(s, 0, col * d, row * d, relative, sx, sy, widest,
                                                      tallest, unionRect));
            total += step * uint64_t(st.n_ang);
        }
    }
    return total;
}

void dispose_brush()
{
    // Before the host has handed its records over there is nothing to free.
    if (!glbTavrin.pen_vector)
        return;
    aa_pen** vector = *glbTavrin.pen_vector;
    if (!vector)
        return;
    const int count = glbTavrin.nvector ? *glbTavrin.nvector : 0;
    for (int i = 0; i < count; ++i)
        dispose_aa_pen(vector[i]);
    DisposePtr(reinterpret_cast<Ptr>(vector));
    *glbTavrin.pen_vector = nullptr;
}

#include "DabShapes.h"

#include "BrushEngineHost.h"
#include "Pens.h"

#include "Platform/Memory/Memory.h"
#include "Platform/Resources/Resources.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/Allocators.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int16_t npoints = 0;
SpecklePoint* pointbuf = nullptr;
double avgmindist = 0;
double s_scale = 0;

namespace
{
constexpr double kPi = 3.14159265358979323846;

Fixed Fix(double x)
{
    return TruncateToInt32(x * 65536.0 + 0.5);
}

// Two terms truncated to 32 bits and added without wrapping: for a dab of
// a few 1/65536 pixel both ends saturate, and a wrapped sum would land near
// the centre and paint a point that is far outside.
Fixed SaturatedSum(double a, double b)
{
    int64_t sum = int64_t(TruncateToInt32(a)) + TruncateToInt32(b);
    return Fixed(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool IsFlatFamily(int32_t t)
{
    return t == kDabFlat || t == kDabLiquidInkFlat || t == kDabWaterColorFlat || t == kDabBlendFlat;
}
bool IsKnifeFamily(int32_t t)
{
    return t == kDabPaletteKnife || t == kDabLiquidInkPaletteKnife || t == kDabWaterColorPaletteKnife;
}
bool IsComputedBristleType(int32_t t)
{
    return IsFlatFamily(t) || IsKnifeFamily(t) || t == kDabBristleSpray || t == kDabLiquidInkBristleSpray ||
           t == kDabWaterColorBristleSpray || t == kDabBlendCamelHair || t == kDabDigitalOilTool;
}

// The digital-watercolour methods paint with a water rim of their own.
bool IsDigitalWetMethod(const BrushDefinition& v)
{
    return v.pen_type >= 41 && v.pen_type <= 45 && v.stroke_type != kStrokeImageHose;
}

// Coverage of a point at distance d (14 fraction bits) for the profiles
// that are not Pencil.
uint8_t CoverageAt(int32_t d, Fixed s, Fixed flatRadius, const uint8_t* water, const uint8_t* profileTable,
                   long k)
{
    if (d >= 16384)
        return 0;
    double r = s / 65536.0;
    if (k >= 1 && k <= 4)
        return profileTable ? profileTable[d >> 2] : 0;
    if (k == 5)
    {
        // t: distance inward from the rim, 16.16 pixels; the table is in
        // sixteenths of a pixel, and 65 beyond it.
        int64_t t = int64_t(s) - TruncateToInt32(4.0 * d * r);
        if (t < 0)
            return 0;
        int64_t i = t >> 12;
        return i >= 512 || !water ? 65 : water[i];
    }
    if (k == 6)
    {
        // 255 up to one pixel inside the rim, then linear to 0 at the rim:
        // floor((1 - e / 65536) x 255).
        if (4 * d < flatRadius)
            return 255;
        int64_t e = TruncateToInt32((4.0 * d - flatRadius) * r);
        int64_t c = ((65536 - e) * 255) >> 16;
        return uint8_t(std::clamp<int64_t>(c, 0, 255));
    }
    return 0;
}

// Pencil: a peak at U = R, falling linearly toward U = -1 and as a square
// root toward U = +1, faded across V in the outer half of its width. The
// fixed form (R = -0.8) multiplies by its divisors' rounded reciprocals,
// 1 / 0.2 = 5.0 and 1 / 1.8 = 0.555556, as its masks always have.
uint8_t PencilAt(Fixed u, Fixed v, double peak, bool fixedForm)
{
    double U = u / 65536.0, V = v / 65536.0;
    double t = 0;
    if (U < peak)
        t = fixedForm ? (peak - U) * 5.0 : (peak - U) / (1 + peak);
    else if (U > peak)
        t = std::sqrt(fixedForm ? (U - peak) * 0.555556 : (U - peak) / (1 - peak));
    double value = (1 - t) * 255;
    double half = 0.5 * std::sqrt(std::max(0.0, 1 - U * U));
    if (std::fabs(V) > half && half > 0)
        value = value * (1 - (std::fabs(V) - half) / half);
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

struct DabMatrix
{
    Fixed m[4];
    double theta; // radians
    Fixed thinness;
};
} // namespace

int32_t DabDistance(Fixed u, Fixed v)
{
    int64_t au = std::abs(int64_t(u)), av = std::abs(int64_t(v));
    if (au >= 65536 || av >= 65536)
        return 16384;
    const int16_t* T = StandardDistanceTable();
    int i = int(av >> 9), j = int(au >> 9);
    int32_t fv = int32_t(av & 511), fu = int32_t(au & 511);
    int32_t t00 = T[i * 129 + j], t01 = T[i * 129 + j + 1];
    int32_t t10 = T[(i + 1) * 129 + j], t11 = T[(i + 1) * 129 + j + 1];
    int32_t d0 = t00, d1 = t01;
    // Bilinear in 9-bit fractions; the shifts floor, results are 16-bit.
    if (fv > 0)
    {
        d0 = Wrap16(t00 + (((t10 - t00) * fv) >> 9));
        if (fu > 0)
            d1 = Wrap16(t01 + (((t11 - t01) * fv) >> 9));
    }
    if (fu > 0)
        return Wrap16(d0 + (((d1 - d0) * fu) >> 9));
    return d0;
}

int32_t CircularDabProfile()
{
    const BrushDefinition& v = *glbTavrin.bdef;
    if (IsComputedBristleType(v.dab_type))
        return kProfileTrapezoid;
    if ((v.pen_type == 41 || v.pen_type == 43) && v.stroke_type != kStrokeImageHose)
        return kProfileWaterColor;
    return v.profile >= kProfileCusp && v.profile <= kProfilePencil ? v.profile : 0;
}

uint8_t GetDabValueAtPosition(Fixed u, Fixed v, Fixed s, Fixed flatRadius, const uint8_t* waterTable,
                              const uint8_t* profileTable, long profile, Fixed, Fixed)
{
    return CoverageAt(DabDistance(u, v), s, flatRadius, waterTable, profileTable, profile);
}

namespace
{
// The side of the square circular mask: the radius, enlarged by a squeeze
// below 1, twice over and two pixels of margin each way.
int32_t CircularMaskSide(Fixed s, Fixed sx, Fixed sy)
{
    Fixed enlarged = s;
    if (sx < 0x10000 || sy < 0x10000)
        enlarged = TruncateToInt32(double(std::max(sx, sy)) * double(s) / 65536.0);
    return 2 * int32_t(std::floor(enlarged / 65536.0)) + 4;
}

void ClearWindow(uint8_t* mask, const DabMaskWindow& w)
{
    if (w.height > 0 && w.width > 0)
        std::memset(mask, 0, size_t(w.height) * size_t(w.width));
}
} // namespace

void compute_circular_pen_dab(uint8_t* mask, Handle captured, Fixed s, Fixed angle, Fixed sx, Fixed sy,
                              Fixed x, Fixed y, const uint8_t* water, Fixed relativeSize, const Fixed forwards[4],
                              const Fixed backwards[4], bool squeezed)
{
    const int32_t side = CircularMaskSide(s, sx, sy);
    compute_circular_pen_dab_window(mask, DabMaskWindow{0, 0, side, side}, captured, s, angle, sx, sy, x, y,
                                    water, relativeSize, forwards, backwards, squeezed);
}

void compute_circular_pen_dab_window(uint8_t* mask, const DabMaskWindow& window, Handle captured, Fixed s,
                                     Fixed angle, Fixed sx, Fixed sy, Fixed x, Fixed y, const uint8_t* water,
                                     Fixed, const Fixed forwards[4], const Fixed[4], bool squeezed)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    int32_t k = CircularDabProfile();
    int32_t side = CircularMaskSide(s, sx, sy);
    if (side <= 0 || s <= 0)
    {
        if (side > 0)
            ClearWindow(mask, window);
        return;
    }
    int32_t half = side / 2;
    Fixed x0 = TruncateToInt32(-(double(x) + double(half) * 65536.0) / double(s) * 65536.0);
    Fixed y0 = TruncateToInt32(-(double(y) + double(half) * 65536.0) / double(s) * 65536.0);
    Fixed q = TruncateToInt32(65536.0 / double(s) * 65536.0);
    Fixed flat = 65536 - q; // one pixel inside the rim, normalized
    const uint8_t* profileTable = (k >= 1 && k <= 4) ? StandardProfileTable(k) : nullptr;

    // The matrix and thinness: the computed bristle previews have their own
    // orientation from the mouse bearing; every other type the step's.
    DabMatrix mx{{forwards[0], forwards[1], forwards[2], forwards[3]}, angle / 65536.0, Fix(v.thinness)};
    auto orient = [&](double theta, double divisor, Fixed thinness, bool doubled)
    {
        float c = float(std::cos(theta)), sn = float(std::sin(theta));
        mx.m[0] = Fix(c);
        mx.m[1] = Fix(-sn);
        mx.m[2] = doubled ? Fix(2.0 * double(sn)) : Fix(double(sn) / divisor);
        mx.m[3] = doubled ? Fix(2.0 * double(c)) : Fix(double(c) / divisor);
        mx.theta = theta;
        mx.thinness = thinness;
    };
    double bearing = v.mouse_bearing;
    if (IsFlatFamily(v.dab_type))
        orient(bearing * 6.283 + 1.57075, 0.3, 19661, false);
    else if (IsKnifeFamily(v.dab_type))
        orient(bearing * 6.283 + 3.1415, 0.05, 3277, false);
    else if (v.dab_type == kDabBlendCamelHair || v.dab_type == kDabDigitalOilTool)
        orient(bearing * 6.283 + 1.57075, 1.0, 32768, true);
    if (squeezed)
        for (int i = 0; i < 4; ++i)
            mx.m[i] = forwards[i];

    bool mapped = squeezed || mx.thinness != 0x10000 || k == kProfilePencil || v.dab_type == kDabCaptured;
    // Pencil's peak: fixed, or following the x squeeze of the step.
    double peak = -0.8;
    if (squeezed && k == kProfilePencil)
    {
        double halfRange = (double(v.min_x_squeeze) - double(v.max_x_squeeze)) * 0.5;
        double mid = double(v.max_x_squeeze) + halfRange;
        double sxr = sx / 65536.0;
        if (std::fabs(halfRange) > 0.00001 && ((halfRange > 0 && sxr < mid) || (halfRange < 0 && sxr > mid)))
            peak = 0.8 * (double(v.max_x_squeeze) - sxr) / (mid - double(v.max_x_squeeze));
    }
    bool useCaptured = v.dab_type == kDabCaptured && captured;
    int16_t ncols = glbTavrin.penpic_ncols ? *glbTavrin.penpic_ncols : 0;
    int16_t nrows = glbTavrin.penpic_nrows ? *glbTavrin.penpic_nrows : 0;
    double m0 = mx.m[0] / 65536.0, m1 = mx.m[1] / 65536.0, m2 = mx.m[2] / 65536.0, m3 = mx.m[3] / 65536.0;

    // Held in locals: the mask's byte stores may alias the window.
    const int32_t top = window.top, left = window.left, rows = window.height, columns = window.width;
    for (int32_t r = 0; r < rows; ++r)
    {
        const int32_t row = top + r;
        Fixed py = Fixed(int64_t(y0) + int64_t(row) * q);
        uint8_t* out = mask + size_t(r) * size_t(columns);
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t col = left + c;
            Fixed px = Fixed(int64_t(x0) + int64_t(col) * q);
            if (!mapped)
            {
                out[c] = GetDabValueAtPosition(px, py, s, flat, water, profileTable, k, 65536, 65536);
                continue;
            }
            Fixed u, w;
            if (squeezed || mx.theta != 0)
            {
                u = SaturatedSum(m0 * px, m1 * py);
                w = SaturatedSum(m2 * px, m3 * py);
            }
            else
            {
                u = px;
                w = mx.thinness ? TruncateToInt32(double(py) / double(mx.thinness) * 65536.0) : INT32_MAX;
            }
            if (useCaptured)
            {
                if (u < -65536 || u > 65536 || w < -65536 || w > 65536)
                    out[c] = 0;
                else
                    out[c] = penpic_get_tmap(captured, Fixed(int64_t((u + 65536) >> 1) * ncols),
                                             Fixed(int64_t((w + 65536) >> 1) * nrows));
                continue;
            }
            int32_t d = DabDistance(u, w);
            if (k == kProfilePencil)
                out[c] = d < 16384 ? PencilAt(u, w, peak, !squeezed) : 0;
            else
                out[c] = CoverageAt(d, s, flat, water, profileTable, k);
        }
    }
}

uint8_t water_profile(double x, double w)
{
    double hi = std::min(w - 1, 4.0), mid = std::min(hi, 2.0);
    double y;
    bool rising = false;
    if (x >= 0 && x <= 1.3)
    {
        y = (1 + std::sin(x / 1.3 * kPi - kPi / 2)) * 0.5;
        rising = true;
    }
    else if (x > 1.3 && x < mid)
        y = 1;
    else if (x >= mid && x < hi)
        y = (1 + std::sin(std::pow((x - mid) / (hi - mid), 0.6) * kPi + kPi / 2)) * 0.375 + 0.25;
    else
        return 65;
    int32_t b = std::clamp<int32_t>(Wrap16(int32_t(y * 255 + 0.5)), 0, 255);
    // The lowest bit marks the zone: even in the rising edge, odd inside.
    return uint8_t(rising ? (b & ~1) : (b | 1));
}

void FillWaterTable(uint8_t* table, double w)
{
    for (int i = 0; i < 512; ++i)
        table[i] = water_profile(i * 0.0625, w);
}

void compute_psstyle_dab(uint8_t* mask, Fixed s, Fixed angle)
{
    const PenGeometry g = PenGeometryFor(*glbTavrin.bdef, s, 0x10000, 0x10000, 0, 0);
    compute_psstyle_dab_window(mask, DabMaskWindow{0, 0, g.height, g.width}, s, angle);
}

void compute_psstyle_dab_window(uint8_t* mask, const DabMaskWindow& window, Fixed s, Fixed angle)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    PenGeometry g = PenGeometryFor(v, s, 0x10000, 0x10000, 0, 0);
    if (g.width <= 0)
        return;
    double r = s / 65536.0, h = v.hardness, o = v.dab_opacity;
    double w = r * h;         // core radius
    double a = (r - w) * 0.5; // soft width
    double e = a > 0.00001 ? 1 / a : 10000;
    // The conversions saturate: a stored opacity far out of range gives a
    // byte, not an undefined conversion.
    uint8_t core = uint8_t(TruncateToInt32(o * 255 + 0.5));
    // A hardness below 0 (or not a number) has no core to average.
    if (w < 0.499 && h >= 0 && h < 1)
    {
        // A core under a pixel: the average over a half-pixel radius.
        double D = std::min(0.5, 0.5 - (0.5 - r) * h) / 20;
        int k = int(std::clamp(w / D, 0.0, 20.0));
        double E = (w / D) * o;
        for (int j = k + 1; j <= 20; ++j)
            E += o * std::exp(-std::pow((j * D - w) * e, 2));
        core = uint8_t(TruncateToInt32(E / 20 * 255 + 0.5));
    }
    // The minor radius is at least 1.42 pixels (or the radius).
    double t = v.thinness;
    if (w + a < 1 && w + a > 0)
        t = t / (w + a);
    if (r * t < 1.42)
        t = std::min(1.0, 1.42 / r);
    int32_t m = g.width;
    double J = m / 2;
    double theta = angle / 65536.0;
    // Any angle rotates the dab, negative ones too.
    bool rotated = std::fabs(theta) > 0.00001;
    double c = std::cos(theta), sn = std::sin(theta);
    const int32_t top = window.top, left = window.left, bottom = top + window.height, right = left + window.width;
    for (int32_t i = top; i < bottom; ++i)
        for (int32_t j = left; j < right; ++j)
        {
            double dx = J - j, dy = J - i, U, V;
            if (rotated)
            {
                U = c * dx - sn * dy;
                V = (sn * dx + c * dy) / t;
            }
            else
            {
                U = dx;
                V = dy / t;
            }
            double rho2 = U * U + V * V;
            uint8_t value;
            if (rho2 <= w * w)
                value = core;
            else if (h > 0.999999)
                value = 0;
            else
            {
                double W = o * std::exp(-0.5 * std::pow((std::sqrt(rho2) - w) * e, 2));
                if (W <= 0.002 * o)
                    W = 0;
                else if (W <= 0.02 * o)
                    W = 0.02 * o - (0.02 * o - W) * (0.02 / 0.018);
                value = uint8_t(TruncateToInt32(W * 255 + 0.5));
            }
            mask[size_t(i - top) * size_t(right - left) + size_t(j - left)] = value;
        }
}

void render_bristle_array(uint8_t* mask, double r, double xo, double yo, double scale, double factor,
                          double unused1, double unused2, bool unused3, double randomRadius, double averageDistance,
                          int32_t seed)
{
    const PenGeometry g = PenGeometryFor(*glbTavrin.bdef, Fix(r), 0x10000, 0x10000, Fix(xo), Fix(yo));
    render_bristle_array_window(mask, DabMaskWindow{0, 0, g.height, g.width}, r, xo, yo, scale, factor, unused1,
                                unused2, unused3, randomRadius, averageDistance, seed);
}

void render_bristle_array_window(uint8_t* mask, const DabMaskWindow& window, double r, double xo, double yo,
                                 double scale, double factor, double, double, bool, double randomRadius,
                                 double averageDistance, int32_t)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    PenGeometry g = PenGeometryFor(v, Fix(r), 0x10000, 0x10000, Fix(xo), Fix(yo));
    if (g.width <= 0 || g.height <= 0)
        return;
    ClearWindow(mask, window);
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(xo) || !std::isfinite(yo))
        return;
    const double left = -g.hot_h, top = -g.hot_v, right = left + g.width, bottom = top + g.height;
    // A tile of only a sliver of a pixel (a stored "speckle-scale" near 0)
    // would make the tiles over the mask countless: the scale is raised until
    // the bristles to test are at most about a thousand per mask pixel.
    const double most = 1024.0 * g.width * g.height + 1048576.0;
    for (;;)
    {
        const double F = 1 / scale;
        const double across = std::floor(right * F - xo * F + 0.5) - std::floor(left * F - xo * F + 0.5) + 1;
        const double down = std::floor(bottom * F - yo * F + 0.5) - std::floor(top * F - yo * F + 0.5) + 1;
        const double tests = across * down * std::max<int>(npoints, 1);
        if (tests <= most)
            break;
        scale *= std::max(1.01, std::sqrt(tests / most));
    }
    double F = 1 / scale; // one pixel in tile units
    double cx = -xo * F + 0.5, cy = -yo * F + 0.5;
    double R2 = (r / scale) * (r / scale);
    double H = left * F + cx, J = right * F + cx, L = top * F + cy, N = bottom * F + cy;
    // A generator of the call's own: the same pattern for the same inputs,
    // and calls in parallel do not disturb one another.
    int32_t state = kRandomSubstituteSeed;
    for (int p = 0; p < npoints; ++p)
        for (double l = std::floor(L); l <= std::floor(N); ++l)
            for (double mcol = std::floor(H); mcol <= std::floor(J); ++mcol)
            {
                double U = mcol + pointbuf[p].x, S = l + pointbuf[p].y;
                double dist2 = (U - cx) * (U - cx) + (S - cy) * (S - cy);
                if (dist2 >= R2)
                    continue;
                double taper = std::min(1.0, (1 - std::sqrt(dist2 / R2)) * 5);
                state = rnd_step(state);
                double W =
                    averageDistance * factor * ((state / 2147483647.0 - 0.5) * randomRadius + 1) * taper;
                double u = 1;
                if (W < F)
                {
                    u = W * scale;
                    W = F;
                }
                // Not a number (a stored "factor" or "rand-rad" of none)
                // paints nothing, nor does a bristle of no intensity (its W
                // was 0 or below), whose values could only be below 0.
                if (!(W > 0) || !(u > 0) || U + W < H || U - W > J || S + W < L || S - W > N)
                    continue;
                // Every speck draws its random value; only the part inside
                // the window is written. The bounds are held to the mask
                // before they become integers: a huge bristle reaches far past it.
                auto bound = [](double x, int32_t most) {
                    return x <= 0 ? 0 : x >= most ? most : int32_t(std::ceil(x));
                };
                int32_t i0 = bound((S - W - L) * scale, g.height);
                int32_t i1 = bound((S + W - L) * scale, g.height);
                int32_t j0 = bound((U - W - H) * scale, g.width);
                int32_t j1 = bound((U + W - H) * scale, g.width);
                i0 = std::max(i0, window.top), i1 = std::min(i1, window.top + window.height);
                j0 = std::max(j0, window.left), j1 = std::min(j1, window.left + window.width);
                for (int32_t i = i0; i < i1; ++i)
                {
                    double dy = L - S + i * F;
                    for (int32_t j = j0; j < j1; ++j)
                    {
                        double dx = H - U + j * F;
                        double dist = std::sqrt(dx * dx + dy * dy);
                        if (dist > W)
                            continue;
                        // A disc with a one-pixel linear rim.
                        int32_t value = int32_t(u * 255 * std::min(1.0, (1 - dist / W) * W / F));
                        uint8_t& cell =
                            mask[size_t(i - window.top) * size_t(window.width) + size_t(j - window.left)];
                        if (value > cell)
                            cell = uint8_t(std::min(value, 255));
                    }
                }
            }
    if (IsDigitalWetMethod(v))
        for (size_t i = 0; i < size_t(window.width) * size_t(window.height); ++i)
            mask[i] = mask[i] >= 10 ? 65 : 0;
}

void dispose_speckle_fpu()
{
    npoints = 0;
    delete[] pointbuf;
    pointbuf = nullptr;
    avgmindist = 0;
    s_scale = 0;
}

bool install_speckle_fpu()
{
    dispose_speckle_fpu();
    Handle resource = Get1Resource(kBristlePointsType, kBristlePointsID);
    if (!resource)
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    Size size = GetHandleSize(resource);
    auto be32 = [](const uint8_t* p)
    { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]); };
    // A count of 0 or a count the data does not hold is refused: a set
    // without points has no average distance.
    int32_t count = size >= 2 ? int32_t((uint32_t(bytes[0]) << 8) | bytes[1]) : 0;
    if (count <= 0 || count > INT16_MAX || size < Size(2 + 12 * int64_t(count)))
    {
        ReleaseResource(resource);
        return false;
    }
    SpecklePoint* points = new (std::nothrow) SpecklePoint[size_t(count)];
    if (!points)
    {
        ReleaseResource(resource);
        return false;
    }
    double sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = bytes + 2 + 12 * i;
        points[i] = SpecklePoint{be32(record) / 4294967296.0, be32(record + 4) / 4294967296.0, {}};
        sum += std::sqrt(be32(record + 8) / 4294967296.0);
    }
    ReleaseResource(resource);
    pointbuf = points;
    npoints = int16_t(count);
    avgmindist = sum / count;
    s_scale = std::sqrt(double(count));
    return true;
}

Ptr compute_rectangular_pen_dab(Fixed s, Fixed, int16_t* height, int16_t* width, int16_t* top, int16_t* left)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    if (v.radius == 0 || s <= 0)
        return nullptr;
    int32_t n = int32_t((int64_t(s) + 32768) / 65536);
    static const double kShare[] = {0, 0.63, 0.78, 0.88, 0.95};
    if (v.profile >= 1 && v.profile <= 4)
        n = int32_t(n * kShare[v.profile]);
    int32_t side = n > 0 ? n + 2 : 3;
    if (side > INT16_MAX)
        return nullptr;
    *height = *width = int16_t(side);
    *top = *left = int16_t(-(side / 2));
    Ptr block = FullNewPtr(side * side);
    if (!block)
        return nullptr;
    std::memset(block, 0, size_t(side) * size_t(side));
    // A bar one pixel high, n pixels long, in row side / 2 + 1.
    int32_t row = side / 2 + 1, start = side / 2 - n / 2;
    if (row < side)
        for (int32_t j = std::max(0, start); j < std::min(side, start + n); ++j)
            block[row * side + j] = char(255);
    return block;
}

void compute_single_pixel_pen_dab(uint8_t*) {}

uint8_t penpic_get_tmap(Handle picture, Fixed x, Fixed y)
{
    int32_t W = glbTavrin.penpic_ncols ? *glbTavrin.penpic_ncols : 0;
    int32_t H = glbTavrin.penpic_nrows ? *glbTavrin.penpic_nrows : 0;
    if (!picture || !*picture || W <= 0 || H <= 0 || GetHandleSize(picture) < Size(int64_t(W) * H))
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*picture);
    if (W < 2 || H < 2)
    {
        // No 2 x 2 neighbourhood: the nearest pixel.
        int32_t c = std::clamp<int32_t>(x >> 16, 0, W - 1), r = std::clamp<int32_t>(y >> 16, 0, H - 1);
        return p[r * W + c];
    }
    // Pixel centres lie at half-integers; the bounds keep the neighbourhood inside.
    int64_t xs = std::clamp<int64_t>(int64_t(x) - 0x8000, 0, int64_t(W) * 65536 - 65537);
    int64_t ys = std::clamp<int64_t>(int64_t(y) - 0x8000, 0, int64_t(H) * 65536 - 65537);
    int32_t fx = int32_t(xs & 0xFFFF) >> 1, fy = int32_t(ys & 0xFFFF) >> 1;
    int32_t cx = int32_t(xs >> 16), ry = int32_t(ys >> 16);
    int32_t a = p[ry * W + cx], b = p[(ry + 1) * W + cx], d = p[ry * W + cx + 1],
            e = p[(ry + 1) * W + cx + 1];
    int32_t leftV = a + (((b - a) * fy * 2) >> 16);
    int32_t rightV = d + (((e - d) * fy * 2) >> 16);
    int32_t value = leftV + int32_t(std::floor(double(rightV - leftV) * fx * 2 / 65536.0));
    return uint8_t(value & 0xFF);
}

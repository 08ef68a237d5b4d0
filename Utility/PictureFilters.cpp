// CPicture's interpolated sampling, gradations and blurs.
#include "Picture.h"

#include "ByteFilters_p.h"
#include "Utility/Allocators.h"
#include "Utility/Bounds.h"
#include "Utility/FixedGeometry.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
inline int32_t Byte(uint32_t p, int shift)
{
    return int32_t((p >> shift) & 0xFF);
}

// Neighbours of the fixed-point samplers: the edge pixel repeats.
struct Quad
{
    uint32_t p00, p10, p01, p11;
};

Quad FixedNeighbours(const CPicture& pic, const CFixedPoint2& p)
{
    int32_t x0 = p.x >> 16, y0 = p.y >> 16;
    const uint32_t* row = reinterpret_cast<const uint32_t*>(pic.Row(y0));
    bool lastColumn = x0 == pic.width - 1;
    Quad q;
    q.p00 = row[x0];
    q.p10 = lastColumn ? q.p00 : row[x0 + 1];
    if (y0 == pic.height - 1)
    {
        q.p01 = q.p00;
        q.p11 = q.p10;
    }
    else
    {
        const uint32_t* below = reinterpret_cast<const uint32_t*>(pic.Row(y0 + 1));
        q.p01 = below[x0];
        q.p11 = lastColumn ? q.p01 : below[x0 + 1];
    }
    return q;
}
} // namespace

CPixel CPicture::GetPixelInterpolated(float x, float y) const
{
    int32_t x0 = truefloor(x), y0 = truefloor(y);
    float fx = x - float(x0), fy = y - float(y0);
    // The picture wraps at its right and bottom edges.
    int32_t x1 = x0 == width - 1 ? 0 : x0 + 1;
    int32_t y1 = y0 == height - 1 ? 0 : y0 + 1;
    const uint32_t* top = reinterpret_cast<const uint32_t*>(Row(y0));
    const uint32_t* bottom = reinterpret_cast<const uint32_t*>(Row(y1));
    uint32_t p00 = top[x0], p10 = top[x1], p01 = bottom[x0], p11 = bottom[x1];
    int32_t wy = int32_t(fy * 32767.0f), wx = int32_t(fx * 32767.0f);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int32_t a = Byte(p00, shift), b = Byte(p10, shift), c = Byte(p01, shift), d = Byte(p11, shift);
        int32_t left = a + ((wy * (c - a) + 0x4000) >> 15);
        int32_t right = b + ((wy * (d - b) + 0x4000) >> 15);
        int32_t value = left + ((wx * (right - left) + 0x4000) >> 15);
        result |= uint32_t(value & 0xFF) << shift;
    }
    return CPixel(result);
}

CPixel CPicture::GetPixelInterpolated(const CFixedPoint2& p) const
{
    Quad q = FixedNeighbours(*this, p);
    if (q.p00 == q.p10 && q.p00 == q.p01 && q.p00 == q.p11)
        return CPixel(q.p00);
    uint32_t fx = uint32_t(p.x >> 8) & 0xFF, fy = uint32_t(p.y >> 8) & 0xFF;
    // Blue and red together, then green and the mask byte, in 32-bit words.
    auto lo = [](uint32_t v) { return v & 0x00FF00FFu; };
    auto hi = [](uint32_t v) { return v & 0xFF00FF00u; };
    uint32_t topLo = (lo(q.p00) + (((lo(q.p10) - lo(q.p00)) * fx) >> 8)) & 0x00FF00FFu;
    uint32_t bottomLo = (lo(q.p01) + (((lo(q.p11) - lo(q.p01)) * fx) >> 8)) & 0x00FF00FFu;
    uint32_t finalLo = (topLo + (((bottomLo - topLo) * fy) >> 8)) & 0x00FF00FFu;
    uint32_t topHi = (hi(q.p00) + ((hi(q.p10) >> 8) - (hi(q.p00) >> 8)) * fx) & 0xFF00FF00u;
    uint32_t bottomHi = (hi(q.p01) + ((hi(q.p11) >> 8) - (hi(q.p01) >> 8)) * fx) & 0xFF00FF00u;
    uint32_t finalHi = (topHi + ((bottomHi >> 8) - (topHi >> 8)) * fy) & 0xFF00FF00u;
    return CPixel(finalLo | finalHi);
}

CPixel CPicture::QuickGetPixelInterpolated(const CFixedPoint2& p) const
{
    Quad q = FixedNeighbours(*this, p);
    if (q.p00 == q.p10 && q.p00 == q.p01 && q.p00 == q.p11)
        return CPixel(q.p00);
    uint32_t fx = uint32_t(p.x >> 14) & 3, fy = uint32_t(p.y >> 14) & 3;
    auto quarter = [](uint32_t v) { return (v >> 2) & 0x3F3F3F3Fu; };
    uint32_t top = ((fx * quarter(q.p10) + (4 - fx) * quarter(q.p00)) >> 2) & 0x3F3F3F3Fu;
    uint32_t bottom = ((fx * quarter(q.p11) + (4 - fx) * quarter(q.p01)) >> 2) & 0x3F3F3F3Fu;
    return CPixel(fy * bottom + (4 - fy) * top);
}

double CPicture::InterpolationFunction(int16_t curve, double x)
{
    switch (curve)
    {
    case 1:
        return x * x * (3.0 - 2.0 * x);
    case 2:
        return x * x;
    case 3:
        return 2.0 * x - x * x;
    default:
        return x;
    }
}

namespace
{
// One gradation line: each colour channel d + ((w (q - d)) >> 12), mask kept.
inline uint32_t GradationPixel(uint32_t d, int32_t w, int32_t qr, int32_t qg, int32_t qb)
{
    auto channel = [w](int32_t dc, int32_t q)
    { return int32_t(dc + int32_t((int64_t(w) * (q - dc)) >> 12)) & 0xFF; };
    return (d & 0xFF000000u) | (uint32_t(channel(Byte(d, 16), qr)) << 16) |
           (uint32_t(channel(Byte(d, 8), qg)) << 8) | uint32_t(channel(Byte(d, 0), qb));
}

// Lines of the gradation: first level and parameter, and their steps.
struct GradationPlan
{
    bool rows;
    double level, parameter, levelStep, parameterStep;
};

bool PlanGradation(int16_t direction, double from, double to, int32_t n, int32_t k, GradationPlan& plan)
{
    if (direction < 0 || direction > 3 || n <= 0)
        return false;
    double d = (to - from) / n;
    plan.rows = direction == 0 || direction == 2;
    if (direction == 0 || direction == 1)
    {
        plan.level = to - k * d;
        plan.parameter = 1.0 - double(k) / n;
        plan.levelStep = -d;
        plan.parameterStep = -1.0 / n;
    }
    else
    {
        plan.level = from + (k + 1) * d;
        plan.parameter = double(k + 1) / n;
        plan.levelStep = d;
        plan.parameterStep = 1.0 / n;
    }
    return true;
}

void PaintGradation(CPicture& pic, CPixel colour, int16_t curve, GradationPlan plan)
{
    const int32_t qr = int32_t(colour.Red()), qg = int32_t(colour.Green()), qb = int32_t(colour.Blue());
    const int32_t lines = plan.rows ? pic.height : pic.width;
    for (int32_t line = 0; line < lines; ++line)
    {
        int32_t w =
            TruncateToInt32(plan.level * 4096.0 * CPicture::InterpolationFunction(curve, plan.parameter));
        if (plan.rows)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(pic.Row(line));
            for (int32_t x = 0; x < pic.width; ++x)
                row[x] = GradationPixel(row[x], w, qr, qg, qb);
        }
        else
        {
            for (int32_t y = 0; y < pic.height; ++y)
            {
                uint32_t* p = reinterpret_cast<uint32_t*>(pic.Row(y)) + line;
                *p = GradationPixel(*p, w, qr, qg, qb);
            }
        }
        plan.level += plan.levelStep;
        plan.parameter += plan.parameterStep;
    }
}
} // namespace

void CPicture::OverlayGradation(CPixel colour, int16_t direction, double from, double to, int16_t curve)
{
    GradationPlan plan;
    int32_t n = direction == 0 || direction == 2 ? height : width;
    if (PlanGradation(direction, from, to, n, 0, plan))
        PaintGradation(*this, colour, curve, plan);
}

void CPicture::OverlayGradation(CPixel colour, int16_t direction, double from, double to, int16_t curve,
                                const CRect& area, const CRect& whole)
{
    bool rows = direction == 0 || direction == 2;
    int32_t n = rows ? whole.bottom - whole.top : whole.right - whole.left;
    int32_t k = rows ? area.top - whole.top : area.left - whole.left;
    GradationPlan plan;
    if (PlanGradation(direction, from, to, n, k, plan))
        PaintGradation(*this, colour, curve, plan);
}

// ---------------------------------------------------------------------------
// Defocus: passes of the [1 2 1] filter at doubling spacing.

int16_t CPicture::DefocusSidebearing(int32_t radius)
{
    if (radius == 0)
        return 0;
    return int16_t(((int64_t(radius) + (radius >> 2)) >> 16) + 1);
}

void CPicture::DefocusConvolution(CPicture* work, int16_t step)
{
    byte_filters::VerticalPass(*this, *work, step);
    byte_filters::HorizontalPass(*work, *this, step, false, 0);
}

void CPicture::InterpolatedDefocusConvolution(CPicture* work, int16_t step, int32_t fraction)
{
    byte_filters::VerticalPass(*this, *work, step);
    byte_filters::HorizontalPass(*work, *this, step, true, fraction & 0xFFFFFF);
}

bool CPicture::Defocus(int32_t radius)
{
    int32_t passes, fraction;
    if (!valid || !byte_filters::PassPlan(radius, passes, fraction))
        return true;
    CRect r(0, 0, height, width);
    CPicture work(&r);
    if (!work.valid)
        return false;
    for (int32_t i = 0; i < passes; ++i)
    {
        int32_t step = byte_filters::PassStep(i);
        byte_filters::VerticalPass(*this, work, step);
        byte_filters::HorizontalPass(work, *this, step, false, 0);
    }
    int32_t step = byte_filters::PassStep(passes);
    // A step of 0 or a fraction of 0 leaves every pixel as it is.
    if (step != 0 && fraction != 0)
    {
        byte_filters::VerticalPass(*this, work, step);
        byte_filters::HorizontalPass(work, *this, step, true, fraction);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Motion blur: the symmetric pair of samples along a direction.

void CPicture::MotionBlurSidebearing(int32_t length, int32_t angle, int16_t* marginX, int16_t* marginY)
{
    if (length == 0)
    {
        *marginX = *marginY = 0;
        return;
    }
    int64_t e = int64_t(length) + (length >> 2);
    double radians = angle / 65536.0;
    int64_t cx = int64_t(std::nearbyint(std::cos(radians) * 65536.0));
    int64_t cy = int64_t(std::nearbyint(std::sin(radians) * 65536.0));
    auto margin = [e](int64_t c)
    {
        int64_t offset = c * e / 65536;
        offset = offset < 0 ? -offset : offset;
        return int16_t(((offset & ~int64_t(0xFFFF)) + 0x10000) >> 16);
    };
    *marginX = margin(cx);
    *marginY = margin(cy);
}

namespace
{
// Direction of a blur pass: the angle formed in single precision.
void PassDirection(int32_t angle, int32_t& cx, int32_t& cy)
{
    double radians = double(float(angle) / 65536.0f);
    cx = int32_t(std::nearbyint(std::cos(radians) * 65536.0));
    cy = int32_t(std::nearbyint(std::sin(radians) * 65536.0));
}

int32_t SaturatedProduct(int32_t step, int32_t c)
{
    int64_t v = int64_t(step) * c;
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Start column (or row) and fraction of sample 1 and sample 2 for offset d.
struct Axis
{
    int32_t start1, start2, fraction;
};

Axis SampleAxis(int32_t position, int32_t d)
{
    int64_t magnitude = d < 0 ? -int64_t(d) : int64_t(d);
    int32_t whole = int32_t(magnitude >> 16);
    int32_t rest = int32_t(magnitude - (int64_t(whole) << 16));
    if (d >= 0)
        return {position + whole, position - whole - 1, rest};
    return {position - whole - 1, position + whole, 65536 - rest};
}

bool Clamp(int32_t& v, int32_t size)
{
    if (v < 0)
    {
        v = 0;
        return true;
    }
    if (v > size - 1)
    {
        v = size - 1;
        return true;
    }
    return false;
}

// The four pixels of one sample; outside or repeated pixels get mask byte 255.
struct Corners
{
    uint32_t p, r, b, br;
};

Corners SampleCorners(const CPicture& pic, int32_t column, int32_t row, bool outside)
{
    const uint32_t transparent = 0xFF000000u;
    const uint32_t* line = reinterpret_cast<const uint32_t*>(pic.Row(row));
    bool lastColumn = column == pic.width - 1, lastRow = row == pic.height - 1;
    Corners c;
    c.p = line[column];
    c.r = lastColumn ? c.p | transparent : line[column + 1];
    if (lastRow)
    {
        c.b = c.p | transparent;
        c.br = c.r | transparent;
    }
    else
    {
        const uint32_t* below = reinterpret_cast<const uint32_t*>(pic.Row(row + 1));
        c.b = below[column];
        c.br = lastColumn ? c.b | transparent : below[column + 1];
    }
    if (outside)
    {
        c.p |= transparent;
        c.r |= transparent;
        c.b |= transparent;
        c.br |= transparent;
    }
    return c;
}
} // namespace

CPixel CPicture::GetSymmetricSumInterpolated(int16_t x, int16_t y, int32_t dx, int32_t dy) const
{
    Axis h = SampleAxis(x, dx), v = SampleAxis(y, dy);
    int32_t g = h.fraction, e = v.fraction;
    bool column1 = Clamp(h.start1, width), row1 = Clamp(v.start1, height);
    bool column2 = Clamp(h.start2, width), row2 = Clamp(v.start2, height);
    if (column1)
        g = 0;
    if (row1)
        e = 0;
    Corners s1 = SampleCorners(*this, h.start1, v.start1, column1 || row1);
    Corners s2 = SampleCorners(*this, h.start2, v.start2, column2 || row2);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Sample 2 runs the other way, so one set of weights serves both.
        int32_t stl = Byte(s1.p, shift) + Byte(s2.br, shift);
        int32_t str = Byte(s1.r, shift) + Byte(s2.b, shift);
        int32_t sbl = Byte(s1.b, shift) + Byte(s2.r, shift);
        int32_t sbr = Byte(s1.br, shift) + Byte(s2.p, shift);
        int32_t left = stl + (((sbl - stl) * e) >> 16);
        int32_t right = str + (((sbr - str) * e) >> 16);
        int32_t value = (left + (((right - left) * g) >> 16)) >> 1;
        result |= uint32_t(value & 0xFF) << shift;
    }
    return CPixel(result);
}

namespace
{
void MotionPass(const CPicture& src, CPicture& dst, int32_t step, int32_t angle, bool interpolate, int32_t f)
{
    int32_t cx, cy;
    PassDirection(angle, cx, cy);
    int32_t dx = SaturatedProduct(step, cx), dy = SaturatedProduct(step, cy);
    for (int32_t y = 0; y < src.height; ++y)
    {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(src.Row(y));
        uint32_t* out = reinterpret_cast<uint32_t*>(dst.Row(y));
        for (int32_t x = 0; x < src.width; ++x)
        {
            uint32_t p = in[x];
            uint32_t v = src.GetSymmetricSumInterpolated(int16_t(x), int16_t(y), dx, dy);
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                int32_t pb = Byte(p, shift);
                int32_t average = (pb + Byte(v, shift)) >> 1;
                int32_t value =
                    interpolate ? pb + (int32_t(uint32_t(average - pb) * uint32_t(f)) >> 16) : average;
                result |= uint32_t(value & 0xFF) << shift;
            }
            out[x] = result;
        }
    }
}
} // namespace

void CPicture::MotionBlurConvolution(CPicture* dst, int16_t step, int32_t angle) const
{
    MotionPass(*this, *dst, step, angle, false, 0);
}

void CPicture::InterpolatedMotionBlurConvolution(CPicture* dst, int16_t step, int32_t angle,
                                                 int32_t fraction) const
{
    MotionPass(*this, *dst, step, angle, true, fraction);
}

bool CPicture::MotionBlur(int32_t length, int32_t angle)
{
    return byte_filters::MotionBlurPasses(*this, length, angle, MotionPass);
}

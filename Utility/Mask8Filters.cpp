// CMask8's blurs: the picture's algorithms on one byte of coverage, with
// outside counting as uncovered.
#include "Mask8.h"

#include "ByteFilters_p.h"
#include "Utility/Allocators.h"
#include "Utility/Bounds.h"
#include "Utility/Picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

int16_t CMask8::DefocusSidebearing(int32_t radius)
{
    return CPicture::DefocusSidebearing(radius);
}

void CMask8::MotionBlurSidebearing(int32_t length, int32_t angle, int16_t* marginX, int16_t* marginY)
{
    CPicture::MotionBlurSidebearing(length, angle, marginX, marginY);
}

void CMask8::DefocusConvolution(CMask8* work, int16_t step)
{
    byte_filters::VerticalPass(*this, *work, step);
    byte_filters::HorizontalPass(*work, *this, step, false, 0);
}

void CMask8::InterpolatedDefocusConvolution(CMask8* work, int16_t step, int32_t fraction)
{
    byte_filters::VerticalPass(*this, *work, step);
    byte_filters::HorizontalPass(*work, *this, step, true, fraction & 0xFFFFFF);
}

bool CMask8::Defocus(int32_t radius)
{
    int32_t passes, fraction;
    if (!valid || !byte_filters::PassPlan(radius, passes, fraction))
        return true;
    CRect r(0, 0, height, width);
    CMask8 work(&r);
    if (!work.valid)
        return false; // the mask stays as it was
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

namespace
{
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

struct Corners
{
    int32_t p = 0, r = 0, b = 0, br = 0;
};

// Outside the mask everything is 0: a sample starting outside, and
// neighbours past the last column or row.
Corners SampleCorners(const CMask8& m, int32_t column, int32_t row)
{
    Corners c;
    if (column < 0 || row < 0 || column >= m.width || row >= m.height)
        return c;
    const uint8_t* line = m.Row(row);
    bool hasRight = column + 1 < m.width, hasBelow = row + 1 < m.height;
    c.p = line[column];
    c.r = hasRight ? line[column + 1] : 0;
    if (hasBelow)
    {
        const uint8_t* below = m.Row(row + 1);
        c.b = below[column];
        c.br = hasRight ? below[column + 1] : 0;
    }
    return c;
}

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

void MotionPass(const CMask8& src, CMask8& dst, int32_t step, int32_t angle, bool interpolate, int32_t f)
{
    int32_t cx, cy;
    PassDirection(angle, cx, cy);
    int32_t dx = SaturatedProduct(step, cx), dy = SaturatedProduct(step, cy);
    for (int32_t y = 0; y < src.height; ++y)
    {
        const uint8_t* in = src.Row(y);
        uint8_t* out = dst.Row(y);
        for (int32_t x = 0; x < src.width; ++x)
        {
            int32_t v = in[x];
            int32_t s = src.GetSymmetricSumInterpolated(int16_t(x), int16_t(y), dx, dy);
            int32_t filtered = (s + 2 * v) >> 2;
            int32_t value =
                interpolate ? v + (int32_t(uint32_t(filtered - v) * uint32_t(f)) >> 16) : filtered;
            out[x] = uint8_t(value);
        }
    }
}
} // namespace

int16_t CMask8::GetSymmetricSumInterpolated(int16_t x, int16_t y, int32_t dx, int32_t dy) const
{
    Axis h = SampleAxis(x, dx), v = SampleAxis(y, dy);
    int32_t g = h.fraction, e = v.fraction;
    Corners s1 = SampleCorners(*this, h.start1, v.start1);
    Corners s2 = SampleCorners(*this, h.start2, v.start2);
    int32_t stl = s1.p + s2.br, str = s1.r + s2.b, sbl = s1.b + s2.r, sbr = s1.br + s2.p;
    int32_t left = stl + (((sbl - stl) * e) >> 16);
    int32_t right = str + (((sbr - str) * e) >> 16);
    return int16_t(left + (((right - left) * g) >> 16));
}

void CMask8::MotionBlurConvolution(CMask8* dst, int16_t step, int32_t angle) const
{
    MotionPass(*this, *dst, step, angle, false, 0);
}

void CMask8::InterpolatedMotionBlurConvolution(CMask8* dst, int16_t step, int32_t angle,
                                               int32_t fraction) const
{
    MotionPass(*this, *dst, step, angle, true, fraction);
}

bool CMask8::MotionBlur(int32_t length, int32_t angle)
{
    return byte_filters::MotionBlurPasses(*this, length, angle, MotionPass);
}

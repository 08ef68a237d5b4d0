// CPicture16: CPicture's operations on 1-5-5-5 pixels. Where the 32-bit
// picture works on bytes, this works on the three 5-bit channels and, where
// that touches the mask byte, on the coverage bit (as 0 or 1).
#include "Picture16.h"

#include "ByteFilters_p.h"
#include "Utility/Allocators.h"
#include "Utility/Bounds.h"
#include "Utility/CompositeScans.h"
#include "Utility/FixedMath.h"
#include "Utility/Mask8.h"
#include "Utility/Picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A pixel's four fields: red, green, blue (0..31) and coverage (0/1).
struct Fields
{
    int32_t v[4];
};

inline Fields Unpack(uint32_t p)
{
    return {{int32_t((p >> 10) & 31), int32_t((p >> 5) & 31), int32_t(p & 31), int32_t((p >> 15) & 1)}};
}

inline Pixel16 Pack(const Fields& f)
{
    return Pixel16(((f.v[3] & 1) << 15) | ((f.v[0] & 31) << 10) | ((f.v[1] & 31) << 5) | (f.v[2] & 31));
}

constexpr Pixel16 kCoverage = 0x8000;
} // namespace

Pixel16 mix_colors16(Pixel16 a, Pixel16 b, unsigned short t)
{
    int32_t w = t >> 1;
    Fields fa = Unpack(a), fb = Unpack(b), out{};
    for (int c = 0; c < 3; ++c)
        out.v[c] = fa.v[c] + ((w * (fb.v[c] - fa.v[c]) + 0x4000) >> 15);
    out.v[3] = 0;
    return Pack(out);
}

CPicture16::CPicture16()
{
    bitsPerPixel = depth = 16, bytesPerPixel = 2;
}

CPicture16::CPicture16(const CRect* r)
{
    if (pixel_bucket::InitFromRect(*this, r, 2))
        ownsPixels = 1;
}

CPicture16::CPicture16(const TZkPixelBucket* bucket)
{
    pixel_bucket::InitFromBucket(*this, bucket);
}

CPicture16::~CPicture16()
{
    Release();
}

void CPicture16::Release()
{
    if (valid && ownsPixels && baseAddress)
        SMmfree(baseAddress);
    ownsPixels = 0;
}

void CPicture16::SubSlice(const CRect* frame, const CRect* area, CPicture16* out) const
{
    out->Release();
    pixel_bucket::MakeSubSlice(*this, frame, area, *out);
}

Pixel16 CPicture16::GetPixel(float x, float y) const
{
    return Row(truefloor(y))[truefloor(x)];
}

void CPicture16::PatternFetch(int16_t y, int16_t x, int16_t count, Pixel16* out) const
{
    pixel_bucket::PatternFetch(*this, y, x, count, out);
}

void CPicture16::MirrorPatternFetch(int16_t y, int16_t x, int16_t count, Pixel16* out) const
{
    pixel_bucket::MirrorPatternFetch(*this, y, x, count, out);
}

void CPicture16::Fill(Pixel16 v)
{
    for (int32_t y = 0; y < height; ++y)
        std::fill_n(Row(y), width, v);
}

void CPicture16::Overlay(Pixel16 colour, int32_t opacity)
{
    const int32_t t = opacity < 1 ? 0 : opacity >= 0x10000 ? 0x7FFF : (opacity >> 1) & 0x7FFF;
    const Fields q = Unpack(colour);
    for (int32_t y = 0; y < height; ++y)
    {
        Pixel16* row = Row(y);
        for (int32_t x = 0; x < width; ++x)
        {
            Fields d = Unpack(row[x]);
            for (int c = 0; c < 3; ++c)
                d.v[c] += (t * (q.v[c] - d.v[c]) + 0x4000) >> 15;
            d.v[3] = 0;
            row[x] = Pack(d);
        }
    }
}

void CPicture16::FillMask(int16_t m)
{
    const Pixel16 bit = (m & 1) ? kCoverage : 0;
    for (int32_t y = 0; y < height; ++y)
    {
        Pixel16* row = Row(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = Pixel16((row[x] & 0x7FFF) | bit);
    }
}

int CPicture16::Overlap(const CPicture16* other) const
{
    return pixel_bucket::Overlap(*this, *other);
}

void CPicture16::Copy(CPicture16* dst) const
{
    pixel_bucket::CopyPixels(*this, *dst);
}

void CPicture16::Composite8(const CMask8* mask, CPicture16* dst, int16_t type, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_scan8_16(type, opacity, dst->Row(y), Row(y), mask->Row(y), int16_t(width));
}

void CPicture16::Composite16(CPicture16* dst, int16_t type, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_scan16_alpha(type, opacity, dst->Row(y), Row(y), int16_t(width));
}

void CPicture16::Composite16FlatColor(CPicture16* dst, int16_t type, int32_t opacity, Pixel16 colour) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_scan16_flat_color(type, opacity, dst->Row(y), Row(y), int16_t(width), colour);
}

namespace
{
inline Pixel16 Collapse16(Pixel16 d, Pixel16 s, int32_t t)
{
    if (t == 255 || !(d & kCoverage))
        return Pixel16((s & 0x7FFF) | (t >= 128 ? kCoverage : 0));
    Fields fd = Unpack(d), fs = Unpack(s);
    for (int c = 0; c < 3; ++c)
        fd.v[c] += ((fs.v[c] - fd.v[c]) * t * 257 + 0x8000) >> 16;
    fd.v[3] = 1;
    return Pack(fd);
}

inline int32_t CollapseCoverage(int32_t opacity, uint8_t m)
{
    return int32_t(std::clamp<int64_t>((int64_t(opacity) * m + 0x8000) >> 16, 0, 255));
}
} // namespace

void CPicture16::CollapseProc(const CPicture16* src, const CMask8* mask, int32_t opacity)
{
    for (int32_t y = 0; y < height; ++y)
    {
        Pixel16* d = Row(y);
        const Pixel16* s = src->Row(y);
        const uint8_t* m = mask->Row(y);
        for (int32_t x = 0; x < width; ++x)
        {
            int32_t t = CollapseCoverage(opacity, m[x]);
            if (t != 0)
                d[x] = Collapse16(d[x], s[x], t);
        }
    }
}

void CPicture16::CollapseShadow(const CMask8* mask, int32_t opacity, Pixel16 colour)
{
    for (int32_t y = 0; y < mask->height; ++y)
    {
        Pixel16* d = Row(y);
        const uint8_t* m = mask->Row(y);
        for (int32_t x = 0; x < mask->width; ++x)
        {
            int32_t t = CollapseCoverage(opacity, m[x]);
            if (t != 0)
                d[x] = Collapse16(d[x], colour, t);
        }
    }
}

void CPicture16::ExtractMask(CMask8* out) const
{
    for (int32_t y = 0; y < height; ++y)
    {
        const Pixel16* s = Row(y);
        uint8_t* o = out->Row(y);
        for (int32_t x = 0; x < width; ++x)
            o[x] = (s[x] & kCoverage) ? 255 : 0;
    }
}

Pixel16 CPicture16::GetPixelInterpolated(float x, float y) const
{
    int32_t x0 = truefloor(x), y0 = truefloor(y);
    float fx = x - float(x0), fy = y - float(y0);
    int32_t x1 = x0 == width - 1 ? 0 : x0 + 1;
    int32_t y1 = y0 == height - 1 ? 0 : y0 + 1;
    Fields p00 = Unpack(Row(y0)[x0]), p10 = Unpack(Row(y0)[x1]);
    Fields p01 = Unpack(Row(y1)[x0]), p11 = Unpack(Row(y1)[x1]);
    int32_t wy = int32_t(fy * 32767.0f), wx = int32_t(fx * 32767.0f);
    Fields out{};
    for (int c = 0; c < 4; ++c)
    {
        int32_t left = p00.v[c] + ((wy * (p01.v[c] - p00.v[c]) + 0x4000) >> 15);
        int32_t right = p10.v[c] + ((wy * (p11.v[c] - p10.v[c]) + 0x4000) >> 15);
        out.v[c] = left + ((wx * (right - left) + 0x4000) >> 15);
    }
    return Pack(out);
}

double CPicture16::InterpolationFunction(int16_t curve, double x)
{
    return CPicture::InterpolationFunction(curve, x);
}

namespace
{
void Gradation16(CPicture16& pic, Pixel16 colour, int16_t curve, int16_t direction, double from, double to,
                 int32_t n, int32_t k)
{
    if (direction < 0 || direction > 3 || n <= 0)
        return;
    const bool rows = direction == 0 || direction == 2;
    double d = (to - from) / n;
    double level, parameter, levelStep, parameterStep;
    if (direction == 0 || direction == 1)
        level = to - k * d, parameter = 1.0 - double(k) / n, levelStep = -d, parameterStep = -1.0 / n;
    else
        level = from + (k + 1) * d, parameter = double(k + 1) / n, levelStep = d, parameterStep = 1.0 / n;
    const Fields q = Unpack(colour);
    auto paint = [&q](Pixel16& p, int32_t w)
    {
        Fields f = Unpack(p);
        for (int c = 0; c < 3; ++c)
            f.v[c] += int32_t((int64_t(w) * (q.v[c] - f.v[c])) >> 12);
        p = Pack(f);
    };
    const int32_t lines = rows ? pic.height : pic.width;
    for (int32_t line = 0; line < lines; ++line)
    {
        int32_t w = TruncateToInt32(level * 4096.0 * CPicture::InterpolationFunction(curve, parameter));
        if (rows)
            for (int32_t x = 0; x < pic.width; ++x)
                paint(pic.Row(line)[x], w);
        else
            for (int32_t y = 0; y < pic.height; ++y)
                paint(pic.Row(y)[line], w);
        level += levelStep;
        parameter += parameterStep;
    }
}
} // namespace

void CPicture16::OverlayGradation(Pixel16 colour, int16_t direction, double from, double to, int16_t curve)
{
    Gradation16(*this, colour, curve, direction, from, to, direction == 0 || direction == 2 ? height : width,
                0);
}

void CPicture16::OverlayGradation(Pixel16 colour, int16_t direction, double from, double to, int16_t curve,
                                  const CRect& area, const CRect& whole)
{
    bool rows = direction == 0 || direction == 2;
    Gradation16(*this, colour, curve, direction, from, to,
                rows ? whole.bottom - whole.top : whole.right - whole.left,
                rows ? area.top - whole.top : area.left - whole.left);
}

// ---------------------------------------------------------------------------
// Defocus. Outside the picture counts as black and uncovered; the coverage
// bit survives a pass only where every tap (outside included) is covered.

namespace
{
inline Pixel16 Taps16(const Pixel16* a, Pixel16 b, const Pixel16* c)
{
    Fields fa = a ? Unpack(*a) : Fields{}, fb = Unpack(b), fc = c ? Unpack(*c) : Fields{};
    Fields out;
    for (int ch = 0; ch < 3; ++ch)
        out.v[ch] = (fa.v[ch] + 2 * fb.v[ch] + fc.v[ch]) >> 2;
    out.v[3] = fa.v[3] & fb.v[3] & fc.v[3];
    return Pack(out);
}

inline Pixel16 Toward16(Pixel16 base, Pixel16 target, int32_t f)
{
    Fields b = Unpack(base), g = Unpack(target);
    for (int c = 0; c < 4; ++c)
        b.v[c] += int32_t(uint32_t(g.v[c] - b.v[c]) * uint32_t(f)) >> 16;
    return Pack(b);
}

void Vertical16(const CPicture16& src, CPicture16& dst, int32_t k)
{
    for (int32_t y = 0; y < src.height; ++y)
    {
        const Pixel16* a = y - k >= 0 ? src.Row(y - k) : nullptr;
        const Pixel16* c = int64_t(y) + k < src.height ? src.Row(y + k) : nullptr;
        const Pixel16* b = src.Row(y);
        Pixel16* out = dst.Row(y);
        for (int32_t x = 0; x < src.width; ++x)
            out[x] = Taps16(a ? a + x : nullptr, b[x], c ? c + x : nullptr);
    }
}

void Horizontal16(const CPicture16& src, CPicture16& dst, int32_t k, bool blend, int32_t f)
{
    for (int32_t y = 0; y < src.height; ++y)
    {
        const Pixel16* row = src.Row(y);
        Pixel16* out = dst.Row(y);
        for (int32_t x = 0; x < src.width; ++x)
        {
            const Pixel16* a = x - k >= 0 ? row + x - k : nullptr;
            const Pixel16* c = int64_t(x) + k < src.width ? row + x + k : nullptr;
            Pixel16 g = Taps16(a, row[x], c);
            out[x] = blend ? Toward16(out[x], g, f) : g;
        }
    }
}
} // namespace

int16_t CPicture16::DefocusSidebearing(int32_t radius)
{
    return CPicture::DefocusSidebearing(radius);
}

void CPicture16::DefocusConvolution(CPicture16* work, int16_t step)
{
    Vertical16(*this, *work, step);
    Horizontal16(*work, *this, step, false, 0);
}

void CPicture16::InterpolatedDefocusConvolution(CPicture16* work, int16_t step, int32_t fraction)
{
    Vertical16(*this, *work, step);
    Horizontal16(*work, *this, step, true, fraction & 0xFFFFFF);
}

bool CPicture16::Defocus(int32_t radius)
{
    int32_t passes, fraction;
    if (!valid || !byte_filters::PassPlan(radius, passes, fraction))
        return true;
    CRect r(0, 0, height, width);
    CPicture16 work(&r);
    if (!work.valid)
        return false;
    for (int32_t i = 0; i < passes; ++i)
    {
        int32_t step = byte_filters::PassStep(i);
        Vertical16(*this, work, step);
        Horizontal16(work, *this, step, false, 0);
    }
    int32_t step = byte_filters::PassStep(passes);
    // A step of 0 or a fraction of 0 leaves every pixel as it is.
    if (step != 0 && fraction != 0)
    {
        Vertical16(*this, work, step);
        Horizontal16(work, *this, step, true, fraction);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Motion blur.

void CPicture16::MotionBlurSidebearing(int32_t length, int32_t angle, int16_t* marginX, int16_t* marginY)
{
    CPicture::MotionBlurSidebearing(length, angle, marginX, marginY);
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

bool Clamp(int32_t& v, int32_t size)
{
    if (v < 0)
        return v = 0, true;
    if (v > size - 1)
        return v = size - 1, true;
    return false;
}

struct Corners16
{
    Fields p, r, b, br;
};

Corners16 SampleCorners(const CPicture16& pic, int32_t column, int32_t row, bool outside)
{
    const Pixel16* line = pic.Row(row);
    bool lastColumn = column == pic.width - 1, lastRow = row == pic.height - 1;
    Corners16 c;
    c.p = Unpack(line[column]);
    c.r = lastColumn ? c.p : Unpack(line[column + 1]);
    if (lastColumn)
        c.r.v[3] = 0;
    if (lastRow)
    {
        c.b = c.p;
        c.br = c.r;
        c.b.v[3] = c.br.v[3] = 0;
    }
    else
    {
        const Pixel16* below = pic.Row(row + 1);
        c.b = Unpack(below[column]);
        c.br = lastColumn ? c.b : Unpack(below[column + 1]);
        if (lastColumn)
            c.br.v[3] = 0;
    }
    if (outside)
        c.p.v[3] = c.r.v[3] = c.b.v[3] = c.br.v[3] = 0;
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
    return int32_t(std::clamp<int64_t>(int64_t(step) * c, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

void MotionPass16(const CPicture16& src, CPicture16& dst, int32_t step, int32_t angle, bool interpolate,
                  int32_t f)
{
    int32_t cx, cy;
    PassDirection(angle, cx, cy);
    int32_t dx = SaturatedProduct(step, cx), dy = SaturatedProduct(step, cy);
    for (int32_t y = 0; y < src.height; ++y)
    {
        const Pixel16* in = src.Row(y);
        Pixel16* out = dst.Row(y);
        for (int32_t x = 0; x < src.width; ++x)
        {
            Fields p = Unpack(in[x]);
            Fields v = Unpack(src.GetSymmetricSumInterpolated(int16_t(x), int16_t(y), dx, dy));
            Fields r;
            for (int c = 0; c < 4; ++c)
            {
                int32_t average = (p.v[c] + v.v[c]) >> 1;
                r.v[c] = interpolate ? p.v[c] + (int32_t(uint32_t(average - p.v[c]) * uint32_t(f)) >> 16)
                                     : average;
            }
            out[x] = Pack(r);
        }
    }
}
} // namespace

Pixel16 CPicture16::GetSymmetricSumInterpolated(int16_t x, int16_t y, int32_t dx, int32_t dy) const
{
    Axis h = SampleAxis(x, dx), v = SampleAxis(y, dy);
    int32_t g = h.fraction, e = v.fraction;
    bool column1 = Clamp(h.start1, width), row1 = Clamp(v.start1, height);
    bool column2 = Clamp(h.start2, width), row2 = Clamp(v.start2, height);
    if (column1)
        g = 0;
    if (row1)
        e = 0;
    Corners16 s1 = SampleCorners(*this, h.start1, v.start1, column1 || row1);
    Corners16 s2 = SampleCorners(*this, h.start2, v.start2, column2 || row2);
    Fields out;
    for (int c = 0; c < 4; ++c)
    {
        int32_t stl = s1.p.v[c] + s2.br.v[c], str = s1.r.v[c] + s2.b.v[c];
        int32_t sbl = s1.b.v[c] + s2.r.v[c], sbr = s1.br.v[c] + s2.p.v[c];
        int32_t left = stl + (((sbl - stl) * e) >> 16);
        int32_t right = str + (((sbr - str) * e) >> 16);
        out.v[c] = (left + (((right - left) * g) >> 16)) >> 1;
    }
    return Pack(out);
}

void CPicture16::MotionBlurConvolution(CPicture16* dst, int16_t step, int32_t angle) const
{
    MotionPass16(*this, *dst, step, angle, false, 0);
}

void CPicture16::InterpolatedMotionBlurConvolution(CPicture16* dst, int16_t step, int32_t angle,
                                                   int32_t fraction) const
{
    MotionPass16(*this, *dst, step, angle, true, fraction);
}

bool CPicture16::MotionBlur(int32_t length, int32_t angle)
{
    return byte_filters::MotionBlurPasses(*this, length, angle, MotionPass16);
}

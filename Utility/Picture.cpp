#include "Picture.h"

#include "Utility/Allocators.h"
#include "Utility/Bounds.h"
#include "Utility/CompositeScans.h"
#include "Utility/FixedMath.h"
#include "Utility/Mask8.h"
#include "Utility/queue.h"

#include <algorithm>

CPicture::CPicture()
{
    bitsPerPixel = depth = 32, bytesPerPixel = 4;
}

CPicture::CPicture(const CRect* r)
{
    if (pixel_bucket::InitFromRect(*this, r, 4))
        ownsPixels = 1;
}

CPicture::CPicture(const TZkPixelBucket* bucket)
{
    pixel_bucket::InitFromBucket(*this, bucket);
}

CPicture::~CPicture()
{
    Release();
}

void CPicture::Release()
{
    if (valid && ownsPixels && baseAddress)
        SMmfree(baseAddress);
    ownsPixels = 0;
}

void CPicture::SubSlice(const CRect* frame, const CRect* area, CPicture* out) const
{
    // A view never frees: give back what out owned before it becomes one.
    out->Release();
    pixel_bucket::MakeSubSlice(*this, frame, area, *out);
}

CPixel CPicture::GetPixel(float x, float y) const
{
    return Row(truefloor(y))[truefloor(x)];
}

void CPicture::PatternFetch(int16_t y, int16_t x, int16_t count, CPixel* out) const
{
    pixel_bucket::PatternFetch(*this, y, x, count, out);
}

void CPicture::MirrorPatternFetch(int16_t y, int16_t x, int16_t count, CPixel* out) const
{
    pixel_bucket::MirrorPatternFetch(*this, y, x, count, out);
}

void CPicture::Fill(CPixel v)
{
    for (int32_t y = 0; y < height; ++y)
        eng_filllong(Row(y), uint16_t(width), int(v.value));
}

void CPicture::Invert()
{
    for (int32_t y = 0; y < height; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(Row(y));
        for (int32_t x = 0; x < width; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

void CPicture::FillMask(int16_t m)
{
    const uint32_t mask = uint32_t(uint8_t(m)) << 24;
    for (int32_t y = 0; y < height; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(Row(y));
        for (int32_t x = 0; x < width; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | mask;
    }
}

void CPicture::Overlay(CPixel colour, int32_t opacity)
{
    // d + ((w (q - d) + 0x4000) >> 15) per channel with w = t >> 1; mask byte 0.
    const int32_t t = opacity < 1 ? 0 : opacity >= 0x10000 ? 0xFFFF : opacity;
    const int32_t w = t >> 1;
    const int32_t qr = int32_t(colour.Red()), qg = int32_t(colour.Green()), qb = int32_t(colour.Blue());
    for (int32_t y = 0; y < height; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(Row(y));
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t d = row[x];
            int32_t r = int32_t((d >> 16) & 0xFF), g = int32_t((d >> 8) & 0xFF), b = int32_t(d & 0xFF);
            r += (w * (qr - r) + 0x4000) >> 15;
            g += (w * (qg - g) + 0x4000) >> 15;
            b += (w * (qb - b) + 0x4000) >> 15;
            row[x] = (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
        }
    }
}

void CPicture::FrontToBackOverlay(CPixel colour, int32_t opacity)
{
    for (int32_t y = 0; y < height; ++y)
        f2b_composite_flat_color(opacity, Row(y), colour, int16_t(width));
}

int CPicture::Overlap(const CPicture* other) const
{
    return pixel_bucket::Overlap(*this, *other);
}

void CPicture::Copy(CPicture* dst) const
{
    pixel_bucket::CopyPixels(*this, *dst);
}

void CPicture::Composite8(const CMask8* mask, CPicture* dst, int16_t type, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_scan8(type, opacity, dst->Row(y), Row(y), mask->Row(y), int16_t(width));
}

void CPicture::Composite32(CPicture* dst, int16_t type, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_scan32(type, opacity, dst->Row(y), Row(y), int16_t(width));
}

void CPicture::Composite32FlatColor(CPicture* dst, int16_t type, int32_t opacity, CPixel colour) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_scan32_flat_color(type, opacity, dst->Row(y), Row(y), int16_t(width), colour);
}

void CPicture::FrontToBackComposite8(const CMask8* mask, CPicture* dst, int16_t, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        f2b_composite_scan8(opacity, dst->Row(y), Row(y), mask->Row(y), int16_t(width));
}

void CPicture::FrontToBackComposite32(CPicture* dst, int16_t, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        f2b_composite_scan32(opacity, dst->Row(y), Row(y), int16_t(width));
}

namespace
{
// One pixel of a transparent collapse: s laid over d with coverage t (1..255).
inline uint32_t Collapse(uint32_t d, uint32_t s, int32_t t)
{
    int32_t v = int32_t(d >> 24);
    if (t == 255 || v == 255)
        return (s & 0x00FFFFFFu) | (uint32_t(255 - t) << 24);
    int32_t a = 255 - v;
    int32_t newOpacity, f;
    if (v == 0)
    {
        f = t * 257;
        newOpacity = 255;
    }
    else
    {
        newOpacity = t + ((a * (255 - t) * 257) >> 16);
        f = (t << 16) / newOpacity;
    }
    auto channel = [&](int shift)
    {
        int32_t dc = int32_t((d >> shift) & 0xFF), sc = int32_t((s >> shift) & 0xFF);
        return uint32_t((dc + ((f * (sc - dc) + 0x8000) >> 16)) & 0xFF) << shift;
    };
    uint32_t mask = newOpacity == 255 ? 0u : uint32_t(255 - newOpacity);
    return (mask << 24) | channel(16) | channel(8) | channel(0);
}

inline int32_t CollapseCoverage(int32_t opacity, uint8_t m)
{
    int64_t t = (int64_t(opacity) * m + 0x8000) >> 16;
    return int32_t(std::clamp<int64_t>(t, 0, 255));
}
} // namespace

void CPicture::CollapseProc(const CPicture* src, const CMask8* mask, int32_t opacity)
{
    for (int32_t y = 0; y < height; ++y)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(Row(y));
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src->Row(y));
        const uint8_t* m = mask->Row(y);
        for (int32_t x = 0; x < width; ++x)
        {
            int32_t t = CollapseCoverage(opacity, m[x]);
            if (t != 0)
                d[x] = Collapse(d[x], s[x], t);
        }
    }
}

void CPicture::CollapseShadow(const CMask8* mask, int32_t opacity, CPixel colour)
{
    for (int32_t y = 0; y < mask->height; ++y)
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(Row(y));
        const uint8_t* m = mask->Row(y);
        for (int32_t x = 0; x < mask->width; ++x)
        {
            int32_t t = CollapseCoverage(opacity, m[x]);
            if (t != 0)
                d[x] = Collapse(d[x], colour, t);
        }
    }
}

void CPicture::ExtractMask(CMask8* out) const
{
    for (int32_t y = 0; y < height; ++y)
    {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(Row(y));
        uint8_t* o = out->Row(y);
        for (int32_t x = 0; x < width; ++x)
            o[x] = uint8_t(255 - (s[x] >> 24));
    }
}

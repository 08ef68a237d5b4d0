#include "Mask8.h"

#include "Utility/Allocators.h"
#include "Utility/Bounds.h"
#include "Utility/CompositeScans.h"
#include "Utility/FixedMath.h"
#include "Utility/Picture.h"

#include <cmath>
#include <cstring>

CMask8::CMask8()
{
    bitsPerPixel = depth = 8, bytesPerPixel = 1;
}

CMask8::CMask8(const CRect* r)
{
    if (pixel_bucket::InitFromRect(*this, r, 1))
        ownsPixels = 1;
}

CMask8::CMask8(const TZkPixelBucket* bucket)
{
    pixel_bucket::InitFromBucket(*this, bucket);
}

CMask8::~CMask8()
{
    Release();
}

void CMask8::Release()
{
    if (valid && ownsPixels && baseAddress)
        SMmfree(baseAddress);
    ownsPixels = 0;
}

void CMask8::SubSlice(const CRect* frame, const CRect* area, CMask8* out) const
{
    out->Release();
    pixel_bucket::MakeSubSlice(*this, frame, area, *out);
}

void CMask8::Fill(uint8_t v)
{
    for (int32_t y = 0; y < height; ++y)
        std::memset(Row(y), v, size_t(width));
}

int CMask8::Overlap(const CMask8* other) const
{
    // Masks ask for exactly equal row steps.
    return rowStep == other->rowStep ? pixel_bucket::Overlap(*this, *other) : 0;
}

void CMask8::Copy(CMask8* dst) const
{
    pixel_bucket::CopyPixels(*this, *dst);
}

void CMask8::PatternFetch(int16_t y, int16_t x, int16_t count, uint8_t* out) const
{
    pixel_bucket::PatternFetch(*this, y, x, count, out);
}

void CMask8::UnionProc(const CMask8* other)
{
    // s + d - sd/255, as s + (((255 - s) d 257) >> 16).
    for (int32_t y = 0; y < other->height; ++y)
    {
        uint8_t* d = Row(y);
        const uint8_t* s = other->Row(y);
        for (int32_t x = 0; x < other->width; ++x)
        {
            int32_t sv = s[x], dv = d[x];
            int32_t u = sv + (((255 - sv) * dv * 257) >> 16);
            int32_t result = sv == 0 ? dv : (sv == 255 || dv == 0) ? sv : dv == 255 ? 255 : u;
            d[x] = uint8_t(result);
        }
    }
}

void CMask8::InsertAlpha(CPicture* picture) const
{
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* m = Row(y);
        uint32_t* p = reinterpret_cast<uint32_t*>(picture->Row(y));
        for (int32_t x = 0; x < width; ++x)
            p[x] = (p[x] & 0x00FFFFFFu) | (uint32_t(255 - m[x]) << 24);
    }
}

void CMask8::Composite(CPicture* dst, CPixel colour, int16_t type, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        composite_flat_color8(type, opacity, dst->Row(y), colour, Row(y), int16_t(width));
}

void CMask8::FrontToBackComposite(CPicture* dst, CPixel colour, int16_t, int32_t opacity) const
{
    for (int32_t y = 0; y < height; ++y)
        f2b_composite_flat_color8(opacity, dst->Row(y), colour, Row(y), int16_t(width));
}

uint8_t CMask8::GetMPixelDirect(int16_t x, int16_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return Row(y)[x];
}

uint8_t CMask8::GetMPixel(float x, float y) const
{
    if (!(x >= 0 && y >= 0 && x < float(width) && y < float(height)))
        return 0;
    return Row(truefloor(y))[truefloor(x)];
}

uint8_t CMask8::GetMPixelInterpolated(float x, float y) const
{
    if (!(x >= 0 && y >= 0 && x < float(width) && y < float(height)))
        return 0;
    int32_t x0 = truefloor(x), y0 = truefloor(y);
    uint32_t fx = uint32_t(std::nearbyint(double(x - float(x0)) * 65536.0));
    uint32_t fy = uint32_t(std::nearbyint(double(y - float(y0)) * 65536.0));
    const uint8_t* row = Row(y0);
    bool lastColumn = x0 == width - 1;
    uint32_t p00 = row[x0];
    uint32_t p10 = lastColumn ? p00 : row[x0 + 1];
    uint32_t p01 = p00, p11 = p10;
    if (y0 != height - 1)
    {
        const uint8_t* below = Row(y0 + 1);
        p01 = below[x0];
        p11 = lastColumn ? p01 : below[x0 + 1];
    }
    // Unsigned arithmetic with logical shifts, no reduction between steps.
    uint32_t left = p00 + (((p01 - p00) * fy) >> 16);
    uint32_t right = p10 + (((p11 - p10) * fy) >> 16);
    return uint8_t((left + (((right - left) * fx) >> 16)) & 0xFF);
}

// CMask8: the 8-bit coverage raster (0 uncovered, 255 full) that shapes and
// glyphs are rasterized into and that pictures composite through. Built like
// CPicture on TZkPixelBucket, one byte per pixel.
#pragma once

#include "Utility/PixelBucket.h"
#include "Utility/PixelTypes.h"

class CPicture;

class CMask8 : public TZkPixelBucket
{
public:
    uint8_t ownsPixels = 0;

    CMask8();
    explicit CMask8(const CRect* r);
    explicit CMask8(const TZkPixelBucket* bucket);
    ~CMask8();
    CMask8(const CMask8&) = delete;
    CMask8& operator=(const CMask8&) = delete;

    uint8_t* Row(int32_t y) const { return reinterpret_cast<uint8_t*>(RowPointer(y)); }

    void SubSlice(const CRect* frame, const CRect* area, CMask8* out) const;

    void Fill(uint8_t v);
    int Overlap(const CMask8* other) const;
    void Copy(CMask8* dst) const;
    void PatternFetch(int16_t y, int16_t x, int16_t count, uint8_t* out) const;
    // Over other's size: the union s + d - sd/255.
    void UnionProc(const CMask8* other);
    // Over this mask's size: the picture's mask byte becomes 255 - value.
    void InsertAlpha(CPicture* picture) const;
    void Composite(CPicture* dst, CPixel colour, int16_t type, int32_t opacity) const;
    void FrontToBackComposite(CPicture* dst, CPixel colour, int16_t type, int32_t opacity) const;

    // Bounded reads: 0 outside the mask.
    uint8_t GetMPixelDirect(int16_t x, int16_t y) const;
    uint8_t GetMPixel(float x, float y) const;
    uint8_t GetMPixelInterpolated(float x, float y) const;

    static int16_t DefocusSidebearing(int32_t radius);
    bool Defocus(int32_t radius);
    void DefocusConvolution(CMask8* work, int16_t step);
    void InterpolatedDefocusConvolution(CMask8* work, int16_t step, int32_t fraction);
    static void MotionBlurSidebearing(int32_t length, int32_t angle, int16_t* marginX, int16_t* marginY);
    bool MotionBlur(int32_t length, int32_t angle);
    void MotionBlurConvolution(CMask8* dst, int16_t step, int32_t angle) const;
    void InterpolatedMotionBlurConvolution(CMask8* dst, int16_t step, int32_t angle, int32_t fraction) const;
    // The sum of the two bilinear samples (0..510); no clamping.
    int16_t GetSymmetricSumInterpolated(int16_t x, int16_t y, int32_t dx, int32_t dy) const;

private:
    void Release();
};

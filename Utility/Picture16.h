// CPicture16: the 16-bit member of the pixel-buffer family: Pixel16 values
// (bit 15 coverage, three 5-bit channels) with the description, addressing,
// ownership and operations of CPicture.
#pragma once

#include "Utility/PixelBucket.h"
#include "Utility/PixelTypes.h"

class CMask8;

// Per 5-bit channel a + (((t >> 1)(b - a) + 0x4000) >> 15); coverage bit 0.
Pixel16 mix_colors16(Pixel16 a, Pixel16 b, unsigned short t);

class CPicture16 : public TZkPixelBucket
{
public:
    uint8_t ownsPixels = 0;

    CPicture16();
    explicit CPicture16(const CRect* r);
    explicit CPicture16(const TZkPixelBucket* bucket);
    ~CPicture16();
    CPicture16(const CPicture16&) = delete;
    CPicture16& operator=(const CPicture16&) = delete;

    Pixel16* Row(int32_t y) const { return reinterpret_cast<Pixel16*>(RowPointer(y)); }

    void SubSlice(const CRect* frame, const CRect* area, CPicture16* out) const;

    Pixel16 GetPixelDirect(int16_t x, int16_t y) const { return Row(y)[x]; }
    Pixel16 GetPixel(float x, float y) const;
    void PatternFetch(int16_t y, int16_t x, int16_t count, Pixel16* out) const;
    void MirrorPatternFetch(int16_t y, int16_t x, int16_t count, Pixel16* out) const;

    void Fill(Pixel16 v);
    void Overlay(Pixel16 colour, int32_t opacity);
    void FillMask(int16_t m);
    int Overlap(const CPicture16* other) const;
    void Copy(CPicture16* dst) const;

    void Composite8(const CMask8* mask, CPicture16* dst, int16_t type, int32_t opacity) const;
    void Composite16(CPicture16* dst, int16_t type, int32_t opacity) const;
    void Composite16FlatColor(CPicture16* dst, int16_t type, int32_t opacity, Pixel16 colour) const;

    void CollapseProc(const CPicture16* src, const CMask8* mask, int32_t opacity);
    void CollapseShadow(const CMask8* mask, int32_t opacity, Pixel16 colour);
    void ExtractMask(CMask8* out) const;

    Pixel16 GetPixelInterpolated(float x, float y) const;
    static double InterpolationFunction(int16_t curve, double x);
    void OverlayGradation(Pixel16 colour, int16_t direction, double from, double to, int16_t curve);
    void OverlayGradation(Pixel16 colour, int16_t direction, double from, double to, int16_t curve,
                          const CRect& area, const CRect& whole);

    static int16_t DefocusSidebearing(int32_t radius);
    bool Defocus(int32_t radius);
    void DefocusConvolution(CPicture16* work, int16_t step);
    void InterpolatedDefocusConvolution(CPicture16* work, int16_t step, int32_t fraction);
    static void MotionBlurSidebearing(int32_t length, int32_t angle, int16_t* marginX, int16_t* marginY);
    bool MotionBlur(int32_t length, int32_t angle);
    void MotionBlurConvolution(CPicture16* dst, int16_t step, int32_t angle) const;
    void InterpolatedMotionBlurConvolution(CPicture16* dst, int16_t step, int32_t angle,
                                           int32_t fraction) const;
    Pixel16 GetSymmetricSumInterpolated(int16_t x, int16_t y, int32_t dx, int32_t dy) const;

private:
    void Release();
};

// CPicture: the plain in-memory raster of 32-bit CPixel values that text,
// shapes, brush tile procedures and layer placement draw into: either owning
// its block (rectangle constructor) or viewing memory that belongs to
// someone else (bucket constructor, SubSlice). Opacities are 16.16 with
// 0x10000 full. Pixel access and compositing trust their coordinates.
#pragma once

#include "Utility/PixelBucket.h"
#include "Utility/PixelTypes.h"

class CMask8;
class CFixedPoint2;

class CPicture : public TZkPixelBucket
{
public:
    uint8_t ownsPixels = 0;

    // Invalid.
    CPicture();
    // Owns a fresh block of the rectangle's size (contents undefined); an
    // inverted or oversized rectangle or a failed allocation leaves it invalid.
    explicit CPicture(const CRect* r);
    // A non-owning view of a valid bucket (another picture gives an alias).
    explicit CPicture(const TZkPixelBucket* bucket);
    ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    CPixel* Row(int32_t y) const { return reinterpret_cast<CPixel*>(RowPointer(y)); }

    // out becomes a non-owning view of area, given in frame's coordinates.
    void SubSlice(const CRect* frame, const CRect* area, CPicture* out) const;

    CPixel GetPixelDirect(int16_t x, int16_t y) const { return Row(y)[x]; }
    CPixel GetPixel(float x, float y) const;
    void PatternFetch(int16_t y, int16_t x, int16_t count, CPixel* out) const;
    void MirrorPatternFetch(int16_t y, int16_t x, int16_t count, CPixel* out) const;

    void Fill(CPixel v);
    void Invert();
    void FillMask(int16_t m);
    void Overlay(CPixel colour, int32_t opacity);
    void FrontToBackOverlay(CPixel colour, int32_t opacity);
    int Overlap(const CPicture* other) const;
    void Copy(CPicture* dst) const;

    // This picture is the source; rows of dst and mask by their own layout.
    void Composite8(const CMask8* mask, CPicture* dst, int16_t type, int32_t opacity) const;
    void Composite32(CPicture* dst, int16_t type, int32_t opacity) const;
    void Composite32FlatColor(CPicture* dst, int16_t type, int32_t opacity, CPixel colour) const;
    void FrontToBackComposite8(const CMask8* mask, CPicture* dst, int16_t type, int32_t opacity) const;
    void FrontToBackComposite32(CPicture* dst, int16_t type, int32_t opacity) const;

    // This picture is the destination of a transparent collapse.
    void CollapseProc(const CPicture* src, const CMask8* mask, int32_t opacity);
    void CollapseShadow(const CMask8* mask, int32_t opacity, CPixel colour);
    void ExtractMask(CMask8* out) const;

    // Sampling, gradations and blurs. Radii, lengths and fractions are 16.16;
    // angles are radians in 16.16.
    CPixel GetPixelInterpolated(float x, float y) const;
    CPixel GetPixelInterpolated(const CFixedPoint2& p) const;
    CPixel QuickGetPixelInterpolated(const CFixedPoint2& p) const;
    static double InterpolationFunction(int16_t curve, double x);
    void OverlayGradation(CPixel colour, int16_t direction, double from, double to, int16_t curve);
    void OverlayGradation(CPixel colour, int16_t direction, double from, double to, int16_t curve,
                          const CRect& area, const CRect& whole);

    static int16_t DefocusSidebearing(int32_t radius);
    // False (picture unchanged) when the work block cannot be had.
    bool Defocus(int32_t radius);
    void DefocusConvolution(CPicture* work, int16_t step);
    void InterpolatedDefocusConvolution(CPicture* work, int16_t step, int32_t fraction);
    static void MotionBlurSidebearing(int32_t length, int32_t angle, int16_t* marginX, int16_t* marginY);
    // Works on blocks of its own; a picture that owns a packed top-down block
    // ends holding the result block, any other (a view) gets the result
    // copied back. False (unchanged) when the work blocks cannot be had.
    bool MotionBlur(int32_t length, int32_t angle);
    void MotionBlurConvolution(CPicture* dst, int16_t step, int32_t angle) const;
    void InterpolatedMotionBlurConvolution(CPicture* dst, int16_t step, int32_t angle,
                                           int32_t fraction) const;
    CPixel GetSymmetricSumInterpolated(int16_t x, int16_t y, int32_t dx, int32_t dy) const;

private:
    void Release();
};

// Work buffers that the liquid ink layer softens in place: a cascade of
// separable 1-2-1 filters whose tap spacing doubles from pass to pass
// (1, 2, 4, ...), the last pass blended by the fractional part of log2 of
// the radius so that softening grows smoothly with it. CFloatLayer filters
// float cells in double precision, CPixelLayer each of the four bytes of a
// pixel by itself in integers.
//
// rows x columns cells lie row after row in data; scratch holds as many
// more, which Soften overwrites. Neither is allocated here; the two must
// not overlap.
#pragma once

#include "Utility/PixelTypes.h"

#include <cstdint>

// The floor of x: truncated toward zero, cut to 16 bits, minus 1 when that
// lies above x. Meant for the 16-bit range; beyond it x is first held to
// that range (a NaN counts as 0).
int16_t TrueFloor(float x);

class CFloatLayer
{
public:
    CFloatLayer() = default;
    // Releases data (a plain memory block) when the layer owns it.
    ~CFloatLayer();
    CFloatLayer(const CFloatLayer&) = delete;
    CFloatLayer& operator=(const CFloatLayer&) = delete;

    // The margin in cells that a radius needs around a region: 0 for 0,
    // else TrueFloor(1.25 radius) + 1.
    static int16_t SoftenSidebearing(float radius);
    // Softens data in place through scratch. A radius below 2 (or not a
    // number), or a layer under 2 x 2 cells, leaves the layer unchanged.
    void Soften(float radius);
    // One full pass of the spacing: temp's cells take the between-rows
    // result, data the final one. temp must have this layer's size.
    void SoftenConvolution(CFloatLayer* temp, int32_t spacing);
    // The same, each final cell moved from its old value toward the
    // filtered one by weight (held to 0..1).
    void InterpolatedSoftenConvolution(CFloatLayer* temp, int32_t spacing, float weight);

    bool ownsData = false;
    int16_t rows = 0;
    int16_t columns = 0;
    float* data = nullptr;
    float* scratch = nullptr;
};

class CPixelLayer
{
public:
    CPixelLayer() = default;
    ~CPixelLayer();
    CPixelLayer(const CPixelLayer&) = delete;
    CPixelLayer& operator=(const CPixelLayer&) = delete;

    static int16_t SoftenSidebearing(float radius);
    void Soften(float radius);
    void SoftenConvolution(CPixelLayer* temp, int32_t spacing);
    void InterpolatedSoftenConvolution(CPixelLayer* temp, int32_t spacing, float weight);

    bool ownsData = false;
    int16_t rows = 0;
    int16_t columns = 0;
    CPixel* data = nullptr;
    CPixel* scratch = nullptr;
};

// The per-cell rules with the neighbours clamped cell by cell: the
// reference the pass loops are checked against. weight 1 is a full pass.
namespace SoftenReference
{
void Convolution(float* data, float* temp, int rows, int columns, int spacing, float weight);
void Convolution(CPixel* data, CPixel* temp, int rows, int columns, int spacing, float weight);
} // namespace SoftenReference

// Anti-aliased one-pixel line segments into the tiles of the layer being
// painted: each end carries its own position, opacity, stroke parameter and
// colour (or depth), interpolated along the segment. The bristle-type
// object brushes draw every bristle of a step as one segment, one object
// per thread, into tiles preloaded on the main thread.
#pragma once

#include "DeformableMedia/SpeckleDef.h"

#include "StoreContexts.h"

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/Bounds.h"

#include <climits>
#include <cstdint>

class picture;
class canvas;
class mask_entry;
class CPicture;
class CMask8;

// Called for every row or column painted: (data, stroke parameter 16.16,
// colour, opacity 16.16, depth).
typedef void (*AALineStepProc)(void* data, int32_t t, uint32_t* colour, int32_t* opacity, bool depth);

class CAntiAliasedLine
{
public:
    CAntiAliasedLine();

    bool PictureLineTo(float x0, float y0, float opacity0, uint32_t colour0, float x1, float y1,
                       float opacity1, uint32_t colour1, CRect& changed, bool sample, bool depth,
                       bool preloaded);
    void LineTo(float x0, float y0, float opacity0, uint32_t colour0, float x1, float y1, float opacity1,
                uint32_t colour1, CRect& changed, bool sample, int16_t offsetX, int16_t offsetY,
                picture* below, bool depth);
    void LineToRect(float x0, float y0, float x1, float y1, CRect& rect) const;
    void PreloadTiles(const TSpeckleDef& speckles, bool depth);
    void UnlockTiles();
    bool Clip(float& x0, float& y0, float& opacity0, float& t0, uint32_t& colour0, float& x1, float& y1,
              float& opacity1, float& t1, uint32_t& colour1, bool depth) const;

    static void LineToTileProc(contextinfo* request, tileinfo* visit);
    static void LineToPreloadedTileProc(contextinfo* request, tileinfo* visit);

    // The span rasterisers: major axis vertical (y0 < y1) or horizontal
    // (x0 < x1), tile coordinates with the pixel-centre offset applied.
    void VertInner(float x0, float y0, float opacity0, float t0, uint32_t colour0, float x1, float y1,
                   float opacity1, float t1, uint32_t colour1, CRect& changed, bool sample, int16_t offsetX,
                   int16_t offsetY, picture* below, bool depth);
    void HorizInner(float x0, float y0, float opacity0, float t0, uint32_t colour0, float x1, float y1,
                    float opacity1, float t1, uint32_t colour1, CRect& changed, bool sample, int16_t offsetX,
                    int16_t offsetY, picture* below, bool depth);

    void SumColor(uint32_t value, int32_t weight, int16_t x, int16_t y, bool depth);
    void SumColor8(uint8_t value, int32_t weight);

    uint32_t* result = nullptr;
    CRect clip;
    CRect bounds;
    CPicture* tile = nullptr;
    CPicture* tile2 = nullptr;
    bool maskInTopByte = false;
    CMask8* mask8 = nullptr;
    picture* targetPicture = nullptr;
    canvas* targetCanvas = nullptr;
    mask_entry* targetMask = nullptr;
    void* stepData = nullptr;
    AALineStepProc stepProc = nullptr;
    float sumRed = 0, sumGreen = 0, sumBlue = 0, sumWeight = 0, sumDepth = 0, sumMask = 0;
    const float* previousSegment = nullptr;
    // The picture rows this object may paint (bottom exclusive): the share
    // of one thread when several paint the same step. Everything by default.
    int32_t bandTop = INT32_MIN, bandBottom = INT32_MAX;
    Rect preloadRect = {0, 0, 0, 0};
    contextinfo preloadContext = {};

private:
    int16_t TargetMode(bool depth) const;
    void DrawInTile(contextinfo* request, tileinfo* visit, bool preloaded);
};

// Scales a 16.16 weight by the selection of below at (x, y) under the brush
// state's mask mode.
void selection_multiply(picture* below, int16_t x, int16_t y, int32_t& weight);
// Watercolour deposits: three 10-bit densities (red 20-29, green 10-19, blue
// 0-9) raised by the absorbance of the colour; water raised by "wetness".
uint32_t WCDyeAdd(uint32_t colour, uint32_t densities, int32_t weight);
float WCWaterAdd(float water, int32_t weight);

// Row coverages of one, two or three pixels (1/256 units), shaped by the
// opacity and by the end rows of the segment (major coordinates 16.16).
void calc_fractions_1_pixel_case(int32_t& f, int32_t y0, int32_t y1, int32_t s, bool sample, bool first,
                                 bool last, bool increasing);
void calc_fractions_2_pixel_case(int32_t& fp, int32_t& fq, int32_t y0, int32_t y1, int32_t s, bool sample,
                                 bool first, bool last, bool increasing);
void calc_fractions_3_pixel_case(int32_t& fp, int32_t& fm, int32_t& fq, int32_t y0, int32_t y1, int32_t s,
                                 bool sample, bool first, bool last, bool increasing);

// The bilinear warp renderer: fills a quadrilateral of a picture by mapping
// it onto a quadrilateral of source coordinates, and hands every covered
// pixel with its interpolated source coordinates to a pixel procedure. The
// bilinear map is approximated by matching triangles, linear inside each;
// a quadrilateral far from a parallelogram is first split into four, at
// most six levels deep. Triangles are rasterised tile by tile into the
// picture's pixels, its mask or channel, or its impasto depth, and repeated
// at the wrap-around positions of a seamless picture. Pixel centres lie on
// integer coordinates.
#pragma once

#include "StoreContexts.h"

#include "Utility/Bounds.h"
#include "Utility/FixedGeometry.h"

#include <cstdint>

class picture;
class canvas;
class mask_entry;
class CPicture;
class CMask8;

// One bilinear patch, the map (s, t) -> origin + s first + t second + s t
// twist of the unit square; twistLength is |twist|.
struct TBilinearPatch
{
    CPoint2D origin;
    Vector2D first, second, twist;
    float twistLength;
};

// The destination patch (picture coordinates), then the source patch.
struct TBilinearWarp
{
    TBilinearPatch destination, source;
};

struct TBilinearTriangle
{
    CPoint2D destination[3];
    CPoint2D source[3];
};

// One row of a triangle.
struct TBilinearStripeState
{
    int16_t row;
    float leftX, rightX;
    float leftSourceX, rightSourceX;
    float leftSourceY, rightSourceY;
    int16_t offsetH, offsetV;
    picture* picturePointer;
};

// (context, target, source x, source y, picture x, picture y, layer origin
// h, layer origin v, the canvas or null, depth).
typedef void (*BilinearPixelProc)(void* context, uint32_t* target, float sourceX, float sourceY, int16_t x,
                                  int16_t y, int16_t originH, int16_t originV, picture* below, bool depth);
typedef void (*BilinearPixelProc8)(void* context, uint8_t* target, float sourceX, float sourceY, int16_t x,
                                   int16_t y, int16_t originH, int16_t originV, picture* below, bool depth);

class CBilinearWarpRenderer
{
public:
    CBilinearWarpRenderer();

    void SetContext(picture* target, canvas* document, mask_entry* mask, float tolerance);
    void SetPixelProc(void* context, BilinearPixelProc proc, BilinearPixelProc8 proc8);
    void SetLowLevelContext(CPicture* target, bool maskByte);
    void SetLowLevelContext(CMask8* target);

    // Corners in the order of the unit square's (0, 0), (1, 0), (1, 1),
    // (0, 1). changed receives the union of the drawn triangles' integer
    // bounding boxes (not clipped to the picture).
    void Render(const CPoint2D destination[4], const CPoint2D source[4], CRect& changed, bool depth);
    void RenderTriangle(const CPoint2D& d0, const CPoint2D& d1, const CPoint2D& d2, const CPoint2D& s0,
                        const CPoint2D& s1, const CPoint2D& s2, CRect& changed, bool depth);
    void OutputWarp(const TBilinearWarp& warp, CRect& changed, bool depth);
    void PictureRasterizeTriangle(const TBilinearTriangle& triangle, CRect& changed, bool depth);
    static void RasterizeTriangleTileProc(contextinfo* request, tileinfo* visit);
    // One triangle in the coordinates of the current low-level target.
    void RasterizeTriangle(const TBilinearTriangle& triangle, int16_t offsetH, int16_t offsetV,
                           picture* below, bool depth);
    void StripeBilinear(const TBilinearTriangle& triangle, const TBilinearStripeState& stripe, bool depth);

    picture* targetPicture = nullptr;
    canvas* targetCanvas = nullptr;
    mask_entry* targetMask = nullptr;
    CPicture* lowLevelPicture = nullptr;
    bool maskByteMode = false;
    CMask8* lowLevelMask = nullptr;
    int32_t tileOriginX = 0, tileOriginY = 0;
    CRect targetBounds;
    float tolerance = 0.1f;
    int16_t subdivisionDepth = 0;
    BilinearPixelProc pixelProc = nullptr;
    BilinearPixelProc8 pixelProc8 = nullptr;
    void* procContext = nullptr;
    // Triangles handed to the rasteriser since construction (for the bench
    // and the tests of subdivision).
    int64_t trianglesOutput = 0;
};

// The patch of four corners in the unit square's order.
TBilinearPatch MakeBilinearPatch(const CPoint2D corners[4]);

// Layer rasterisation under an affine transform: the display fills the
// window pixels a picture tile covers by mapping each window pixel back into
// the tile (16.16) and sampling it, nearest or bilinear, and then copies,
// transfers, composites, depth-combines or shades by the mode.
#pragma once

#include "Text/COffsetAffine2D.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class ITileControl;
struct RenderParams;

// Modes of RasterizeTile (5-10 belong to RasterizeMaskTile).
enum : int16_t
{
    kRasterCopy = 0,
    kRasterCheckerboard = 1,
    kRasterTransfer = 2,
    kRasterComposite = 3,
    kRasterTransferComposite = 4,
    kRasterMaskGrey = 5,
    kRasterMaskTransferGrey = 6,
    kRasterMaskComposite = 7,
    kRasterMaskTransferComposite = 8,
    kRasterMaskTintOutside = 9,
    kRasterMaskTintInside = 10,
    kRasterDepthAdd = 11,
    kRasterDepthCombine = 12,
    kRasterImpasto = 13,
};

// What the rasteriser reads from the program's settings; set by their
// owners. Area averaging applies when on and automatic painting is not
// running.
struct RasterizeSettings
{
    bool area_averaging = true;
    bool (*auto_painting_running)() = nullptr;
    // The impasto depth amount, percent of the lighting map's relief.
    int16_t impasto_amount = 100;
};
extern RasterizeSettings rasterize_settings;
// The lighting values every impasto shading call receives (process-wide).
RenderParams& shared_render_params();

// Run of a destination row whose source positions lie inside [min, max).
struct PixelExtents
{
    uint32_t* first = nullptr; // first destination pixel of the run
    int32_t count = 0;         // 0: none
    int32_t x = 0, y = 0;      // source position of that pixel (16.16)
    int variant = 0;           // 1: dy = 0, 2: dx = 0, 0: both move
};
PixelExtents DetermineRotatedPixelExtents(uint32_t* row_first, uint32_t* row_end, int32_t x0, int32_t y0,
                                          int32_t dx, int32_t dy, int32_t minX, int32_t minY, int32_t maxX,
                                          int32_t maxY);

// Transparency-aware bilinear mix; fx, fy 8-bit fractions; p01 right, p10
// lower, p11 diagonal.
uint32_t bilinear_alpha(uint32_t fx, uint32_t fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11);

void RasterizeTile(int16_t mode, const COffsetAffine2D& transform, const Rect& area, const int32_t start[2],
                   uint32_t* tile, uint32_t* right, uint32_t* lower, uint32_t* lower_right, Rect tile_rect,
                   int16_t stride, Rect valid, uint32_t* destination, const Rect& destination_rect,
                   uint32_t* scratch, void* extra, uint8_t* mask, uint8_t* mask_right, uint8_t* mask_lower,
                   uint8_t* mask_lower_right, int32_t zoom, bool smooth, ITileControl* control,
                   ITileControl* control_right, ITileControl* control_lower,
                   ITileControl* control_lower_right);

// pitch: bytes from one mask row to the next (960 for a mask tile).
void RasterizeMaskTile(int16_t mode, const COffsetAffine2D& transform, const Rect& area,
                       const int32_t start[2], const uint8_t* mask, Rect tile_rect, int16_t pitch, Rect valid,
                       uint32_t* destination, const Rect& destination_rect, uint32_t* scratch,
                       uint32_t colour, uint16_t amount);

// A pixel layer's bounds follow its visible content, found from the tiles of
// its databases without reading every pixel where the tile controls already
// know; its tile grid is kept reaching 50 to 289 pixels past every edge of
// the document so that painting near an edge has room.
#pragma once

#include "PictureDatabaseHandle.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class ITileControl;
class layer;
class picture;

// How far a floating layer's grid reaches past the document after
// normalising: at least this much ...
constexpr int kLayerBorderLeast = 50;
// ... and less than this (one tile more).
constexpr int kLayerBorderMost = kLayerBorderLeast + 240;

// A constant tile's part in an edge search (sides 0 top, 1 left, 2 bottom,
// 3 right): when its value differs from the background under mask, best
// becomes the tile's own edge on that side (0 for top and left, 239 for
// bottom and right) and found is set. False for a null or non-constant tile.
bool process_const_tile_bounds(uint32_t background, uint32_t mask, ITileControl* tile, int side,
                               uint8_t& best, bool& found);

// Exact bounds (bottom and right exclusive) of the content in the area of
// the database: mask 0xFF000000 compares mask bytes only, any other mask the
// whole pixel. The area is searched tile by tile, so content in its edge
// tiles counts. False when there is none.
bool find_database_bounds(const picture_database& handle, Rect& area, uint32_t mask);

// The tiles holding content of pd (mask bytes), widened by dd's and fd's
// (whole pixels); or those of dd, else fd, when pd has none.
bool find_layer_tile_bounds(picture* p, int& top, int& left, int& bottom, int& right);

// Grows or trims whole tile rows and columns of a floating pixel,
// watercolour or liquid-ink layer (all its databases alike) until its grid
// reaches kLayerBorderLeast to kLayerBorderMost - 1 pixels past each side of
// a document_height x document_width document; trims only tiles before the
// first content. A layer whose grid would pass 136 tiles a side, or whose
// place would leave 16 bits, is left as it is.
void normalize_orphan_layer_border(layer* l, int document_height, int document_width);

// The string list and entry of the fill's progress title.
constexpr int16_t kFillProgressTitleList = 1;
constexpr int16_t kFillProgressTitleEntry = 47;
// Fills the rectangle of the picture's pixels with colour (whole pixels, or
// the colour under each pixel's own mask byte) and resets the rows of its
// other databases by layer kind. Shows the busy cursor (left for the caller
// to restore) and, with progress, the progress meter row by row.
void fill_picture_rect(picture* p, const Rect* area, uint32_t colour, bool whole_pixel, bool progress);

// Growing a layer's mask to cover a rectangle lives with the masks; the mask
// library installs it when it makes its first mask, so a layer that holds a
// mask can always be covered. A layer without a mask is covered already.
struct LayerMaskCover
{
    using Cover = bool (*)(layer* l, const Rect* area, bool undo);
    static inline Cover cover = nullptr;
    static void Install(Cover c)
    {
        if (!cover)
            cover = c;
    }
};
bool layer_mask_cover_oversize(layer* l, const Rect* area, bool undo);

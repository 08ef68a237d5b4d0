// The tile walks of the display and the overlays laid on a tile before it is
// rasterised; each works on the calling thread's own slots.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"

#include <cstdint>

class ITile;
class ITileControl;
class canvas;
class layer;
class picture;
class user_mask;
struct CanvasTransforms;
struct multiframe_file;

namespace display
{
constexpr int kSide = 240;

// A tile and the three it is resampled with: right, below, below-right.
struct TileQuad
{
    ITile* t[4] = {nullptr, nullptr, nullptr, nullptr};
    // Tiles pinned by this walk step, unpinned by Release.
    ITile* pinned[4] = {nullptr, nullptr, nullptr, nullptr};
    void Release();
};

// The tile at (column, row) of a database for reading, pinned while the
// holder lives, or none.
HeldTile ReadTile(class IPictureDatabase* db, int column, int row);

bool loadTiles(TileQuad& quad, picture* p, int16_t row, int16_t column, int16_t reach, const Rect& local,
               bool withNeighbours, bool skipTransparent);
void loadTilesData(uint32_t* data[4], const TileQuad& quad, bool withNeighbours);

// The rectangle an overlay works on for quad position k (0..3), or false
// when that tile is not used.
bool QuadRect(int k, const TileQuad& quad, const Rect& local, int16_t reach, bool withNeighbours, Rect& out);

void CombineBuddyData(picture* p, layer* forLayer, picture* buddy, TileQuad& quad, int16_t row,
                      int16_t column, int16_t reach, const Rect& local, bool withNeighbours, int32_t scale);
void DisplayWetData(picture* p, TileQuad& quad, int16_t row, int16_t column, int16_t reach, const Rect& local,
                    bool forLayer, bool withNeighbours, int32_t scale);
bool combineOnionSkin(ITile* tile, uint32_t*& data, PixMapHandle& pixmap, int16_t row, int16_t column,
                      const Rect& local, multiframe_file* movie, RIPTileToViewProc onionProc, bool onionSkin,
                      int xy);

// The rows of a channel's packed 8-bit tile for tile column `column`, 960
// bytes apart, valid while hold keeps the tile pinned; null when the tile
// cannot be loaded.
const uint8_t* ChannelTileRows(user_mask* channel, int16_t row, int16_t column, HeldTile& hold);

// Scan buffers of at least count pixels for every thread; false when they
// cannot be had.
bool EnsureScanBuffers(int32_t count);

void iterateOverMaskTiles(canvas& doc, uint32_t* buffer, const Rect& rect, const CanvasTransforms& view,
                          int16_t rowFirst, int16_t columnFirst, int16_t rowEnd, int16_t columnEnd,
                          const Rect& pictureRect, bool highQuality);

// Rectangle helpers (top, left, bottom, right).
inline bool EmptyRect(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
Rect Intersect(const Rect& a, const Rect& b);
Rect Offset(const Rect& r, int dh, int dv);
Rect TileRect(int row, int column);
} // namespace display

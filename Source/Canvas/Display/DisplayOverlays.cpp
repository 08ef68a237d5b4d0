// Overlays laid on a tile for display only: the stroke in progress (the
// temporal buddy), wet paint and marker, and the onion skin of a movie.
// Each writes into the calling thread's own tile for its place in the quad.
#include "DisplayWalk_p.h"

#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Movies/MultiframeFile.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Picture/TileReduction.h"
#include "BrushEngine/DigitalWet.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/ITileManager.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace display
{
namespace
{
// The calling thread's private tile of a pool for quad place xy, grabbed
// the first time; null when none can be had.
ITile* SlotTile(ITile** pool, int xy)
{
    const int index = omp_get_thread_num() * 4 + xy;
    if (!pool || index >= max_tiles)
        return nullptr;
    if (!pool[index])
        pool[index] = ITileManager::instance()->grab_tile();
    return pool[index];
}

// The tile of db at (column, row) is constant: nothing painted there.
bool ConstantAt(IPictureDatabase* db, int column, int row)
{
    if (!db || !db->valid || column < 0 || row < 0 || column >= db->tilesAcross || row >= db->tilesDown)
        return true;
    return db->GetSlot(column, row)->HasFlags(kSlotConstant);
}

// For layers the resampler reaches f picture pixels up and left of the
// run: f = trunc(1 + 1 / zoom), 1 without a zoom.
Rect GrowForLayer(Rect r, int32_t scale)
{
    int f = 1;
    if (scale > 0)
        f = int(std::trunc(1.0f + 1.0f / (float(scale) / 65536.0f)));
    r.top = int16_t(std::max(0, r.top - f));
    r.left = int16_t(std::max(0, r.left - f));
    return r;
}

// Buddy pixels over the tile's rows of r, into the combine tile.
bool CombineOne(layer* forLayer, picture* buddy, ITile*& tile, int row, int column, Rect r, int xy,
                int32_t scale)
{
    ITile* into = SlotTile(combine_tiles, xy);
    IPictureDatabase* db = buddy->pd.present() ? buddy->pd.database() : nullptr;
    if (!into || !tile || ConstantAt(db, column, row))
        return false;
    // Pinned while its rows are combined (the tile itself is pinned by the walk).
    HeldTile source = ReadTile(db, column, row);
    if (!source)
        return false;
    if (forLayer)
        r = GrowForLayer(r, scale);
    adjust_rect_for_areaav(r, scale);
    auto* buddyLayer = dynamic_cast<layer*>(buddy);
    if (!buddyLayer)
        return false;
    // The buddy's kernel; a layer's destination keeps its own transparency.
    float_combine_setup(buddyLayer, forLayer != nullptr, false);
    const RIPCombineProc combine = IRIP::GetFloatCombineProc();
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom && width > 0; ++y)
    {
        uint32_t* out = into->Row(y) + r.left;
        std::memcpy(out, tile->Row(y) + r.left, size_t(width) * 4);
        combine(out, source->Row(y) + r.left, int16_t(width));
    }
    // The layer is rasterised with its own kernel.
    if (forLayer)
        float_combine_setup(forLayer, false, false);
    tile = into;
    return true;
}

bool WetOne(picture* p, ITile*& tile, int row, int column, Rect r, bool marker, bool forLayer, int xy,
            int32_t scale)
{
    ITile* into = SlotTile(marker ? marker_tiles : wet_tiles, xy);
    const picture_database& plane = marker ? p->td : p->fd;
    IPictureDatabase* db = plane.present() ? plane.database() : nullptr;
    if (!into || !tile || ConstantAt(db, column, row))
        return false;
    HeldTile wet = ReadTile(db, column, row);
    if (!wet)
        return false;
    if (forLayer)
        r = GrowForLayer(r, scale);
    adjust_rect_for_areaav(r, scale);
    const int32_t fringe = marker ? 0 : global_wet_fringe;
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom && width > 0; ++y)
    {
        uint32_t* out = into->Row(y) + r.left;
        std::memcpy(out, tile->Row(y) + r.left, size_t(width) * 4);
        if (forLayer)
            DigitalWet::ApplyWetPaintLayer(out, wet->Row(y) + r.left, width, fringe);
        else
            DigitalWet::ApplyWetPaint(out, wet->Row(y) + r.left, width, fringe);
    }
    tile = into;
    return true;
}
} // namespace

bool QuadRect(int k, const TileQuad& quad, const Rect& local, int16_t reach, bool withNeighbours, Rect& out)
{
    const auto clip = [](int v) { return int16_t(std::clamp(v, 0, kSide)); };
    switch (k)
    {
    case 0:
        out = withNeighbours ? Rect{clip(local.top - 1), clip(local.left - 1), clip(local.bottom + 1),
                                    clip(local.right + 1)}
                             : local;
        return true;
    case 1:
        if (!withNeighbours || !quad.t[1] || local.right < reach)
            return false;
        out = Rect{clip(local.top - 1), 0, clip(local.bottom + 1), 1};
        return true;
    case 2:
        if (!withNeighbours || !quad.t[2] || local.bottom < reach)
            return false;
        out = Rect{0, clip(local.left - 1), 1, clip(local.right + 1)};
        return true;
    default:
        if (!withNeighbours || !quad.t[3] || local.right < reach || local.bottom < reach)
            return false;
        out = Rect{0, 0, 1, 1};
        return true;
    }
}

void CombineBuddyData(picture* p, layer* forLayer, picture* buddy, TileQuad& quad, int16_t row,
                      int16_t column, int16_t reach, const Rect& local, bool withNeighbours, int32_t scale)
{
    if (!p || !buddy || !(p->flags & kCruiserOwnsTemporalBuddy))
        return;
    for (int k = 0; k < 4; ++k)
    {
        Rect r;
        if (QuadRect(k, quad, local, reach, withNeighbours, r))
            CombineOne(forLayer, buddy, quad.t[k], row + (k >> 1), column + (k & 1), r, k, scale);
    }
}

void DisplayWetData(picture* p, TileQuad& quad, int16_t row, int16_t column, int16_t reach, const Rect& local,
                    bool forLayer, bool withNeighbours, int32_t scale)
{
    if (!p || !p->digital_wet)
        return;
    const bool wet = p->fd.present(), marker = p->td.present();
    if (!wet && !marker)
        return;
    for (int k = 0; k < 4; ++k)
    {
        Rect r;
        if (!QuadRect(k, quad, local, reach, withNeighbours, r))
            continue;
        // Each pass reads the tile the previous one made: marker over wet
        // paint over the stroke over the document.
        if (wet)
            WetOne(p, quad.t[k], row + (k >> 1), column + (k & 1), r, false, forLayer, k, scale);
        if (marker)
            WetOne(p, quad.t[k], row + (k >> 1), column + (k & 1), r, true, forLayer, k, scale);
    }
}

bool combineOnionSkin(ITile* tile, uint32_t*& data, PixMapHandle& pixmap, int16_t row, int16_t column,
                      const Rect& local, multiframe_file* movie, RIPTileToViewProc onionProc, bool onionSkin,
                      int xy)
{
    if (!onionSkin)
        return true;
    if (!tile || !movie || !onionProc)
        return false;
    pixmap = get_tr_pixmap(xy);
    if (!pixmap || !*pixmap || !(*pixmap)->baseAddr)
        return false;
    const int n = movie->onion_layers;
    const int sheets = n >= 2 && n <= 5 ? n - 1 : 0;
    HeldTile held[4];
    ITile* frames[4] = {nullptr, nullptr, nullptr, nullptr};
    tile->Pin();
    bool ok = true;
    for (int i = 0; i < sheets && ok; ++i)
    {
        picture* sheet = movie->sheets[i];
        if (sheet && sheet->pd.present())
            held[i] = ReadTile(sheet->pd.database(), column, row);
        frames[i] = held[i];
        ok = frames[i] != nullptr;
    }
    if (ok)
    {
        Rect area = local;
        onionProc(tile, frames[0], frames[1], frames[2], frames[3],
                  reinterpret_cast<uint32_t*>((*pixmap)->baseAddr), kSide, kSide, 1, &area);
        data = reinterpret_cast<uint32_t*>((*pixmap)->baseAddr);
    }
    tile->Unpin();
    return ok;
}
} // namespace display

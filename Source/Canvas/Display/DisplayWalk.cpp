// canvas::Image: the display walks tile by tile over the canvas layer and
// every visible layer, handing each tile to the tile rasteriser.
#include "CanvasDisplay.h"
#include "DisplayWalk_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/ColorConversion.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Effects/PreviewTransfer.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Movies/MultiframeFile.h"
#include "Source/Picture/LayerBounds.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/RasterizeTile.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Picture/TileReduction.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/ITileManager.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

DisplayHost display_host;

int32_t display_view_scale(int32_t view_scale)
{
    return view_scale > 0 ? view_scale : 0x10000;
}

int16_t display_reach(int32_t view_scale)
{
    // 1 / zoom is the picture pixels one window pixel covers.
    const double zoom = double(display_view_scale(view_scale)) / 65536.0;
    const double reach = 240.0 - std::trunc(1.0 / zoom);
    return int16_t(std::clamp(reach, 0.0, 240.0));
}

namespace display
{
Rect Intersect(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

Rect Offset(const Rect& r, int dh, int dv)
{
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

Rect TileRect(int row, int column)
{
    return Rect{int16_t(row * kSide), int16_t(column * kSide), int16_t(row * kSide + kSide),
                int16_t(column * kSide + kSide)};
}

void TileQuad::Release()
{
    for (ITile*& t : pinned)
        if (t)
            t->Unpin(), t = nullptr;
}

HeldTile ReadTile(IPictureDatabase* db, int column, int row)
{
    if (!db || !db->valid || column < 0 || row < 0 || column >= db->tilesAcross || row >= db->tilesDown)
        return HeldTile();
    // Pinned before its pixels are read: an unpinned tile may leave its cell
    // and be refilled for another while it is sampled. A tile in memory needs
    // no trip through the loader's lock; the reduced copies cached with it
    // stay valid for reads.
    if (ITile* t = db->GetSlot(column, row)->PinTile(true))
    {
        t->Touch();
        return HeldTile(t);
    }
    return db->load_held_tile(short(column), short(row), false, false, true);
}

bool loadTiles(TileQuad& quad, picture* p, int16_t row, int16_t column, int16_t reach, const Rect& local,
               bool withNeighbours, bool skipTransparent)
{
    IPictureDatabase* db = p && p->pd.present() ? p->pd.database() : nullptr;
    if (!db || column < 0 || row < 0 || column >= db->tilesAcross || row >= db->tilesDown)
        return false;
    const bool hasWet = p->digital_wet && (p->fd.present() || p->td.present());
    if (skipTransparent && !hasWet && !(p->flags & kCruiserOwnsTemporalBuddy))
    {
        // Nothing to draw: decided before any load.
        ITileControl* slot = db->GetSlot(column, row);
        if (slot->HasFlags(kSlotConstant) && (slot->value.load(std::memory_order_relaxed) >> 24) == 0xFF)
            return false;
    }
    HeldTile t0 = ReadTile(db, column, row);
    if (!t0)
        return false;
    if (skipTransparent && !hasWet && !(p->flags & kCruiserOwnsTemporalBuddy) &&
        (t0->flags.load(std::memory_order_relaxed) & kTileConstant) && (t0->value >> 24) == 0xFF)
        return false;
    // Held for the whole step: the overlays load other tiles meanwhile.
    quad.t[0] = quad.pinned[0] = t0.release();
    if (!withNeighbours)
        return true;
    const bool needRight = local.right >= reach && column + 1 < db->tilesAcross;
    const bool needBelow = local.bottom >= reach && row + 1 < db->tilesDown;
    const int positions[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const bool needed[4] = {false, needRight, needBelow, needRight && needBelow};
    for (int k = 1; k < 4; ++k)
    {
        if (!needed[k])
            continue;
        HeldTile t = ReadTile(db, column + positions[k][0], row + positions[k][1]);
        if (!t)
            return false;
        quad.t[k] = quad.pinned[k] = t.release();
    }
    return true;
}

void loadTilesData(uint32_t* data[4], const TileQuad& quad, bool withNeighbours)
{
    data[0] = quad.t[0] ? quad.t[0]->pixels : nullptr;
    for (int k = 1; k < 4; ++k)
        data[k] = withNeighbours && quad.t[k] ? quad.t[k]->pixels : nullptr;
}

const uint8_t* ChannelTileRows(user_mask* channel, int16_t row, int16_t column, HeldTile& hold)
{
    hold.reset();
    if (!channel || !channel->pd.present() || column < 0)
        return nullptr;
    // Four 240-wide tiles of a channel share one packed 32-bit tile.
    hold = ReadTile(channel->pd.database(), column / 4, row);
    ITile* t = hold;
    if (!t)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(t->pixels) + size_t(column % 4) * kSide;
}

bool EnsureScanBuffers(int32_t count)
{
    // Every thread a walk may draw on needs its own.
    if (get_ppof_buf() && get_ppof_pixel_cnt() >= count && max_buffers >= omp_get_max_threads())
        return true;
    // Made for every thread at once, never inside a parallel region.
    if (omp_in_parallel())
        return false;
    return reallocate_ppof_buffer(count);
}
} // namespace display

using namespace display;

namespace
{
int16_t TileRowOf(int v)
{
    return int16_t(v / kSide);
}

// Everything a walk over one band shares.
struct Band
{
    canvas& doc;
    uint32_t* buffer;
    const Rect& rect;
    const CanvasTransforms& view;
    int32_t scale;
    int16_t reach;
    bool highQuality;
    // The part of the band drawn now, and the document rectangle whose tiles
    // may reach into it (the tiles a walk visits are cut to it).
    Rect clip;
    Rect range;

    // The window rectangle of a document rectangle, grown by `grow`; false
    // when it misses the visible region or the part drawn.
    bool Destination(const Rect& documentRect, int grow, Rect& dst) const
    {
        Rect window;
        view.picture_rect_to_window_rect(documentRect, window);
        window = Rect{int16_t(window.top - grow), int16_t(window.left - grow), int16_t(window.bottom + grow),
                      int16_t(window.right + grow)};
        if (pVisRgn && !RectInRgn(&window, pVisRgn))
            return false;
        dst = Intersect(window, clip);
        return !EmptyRect(dst);
    }
    // The tiles of [first, end) that may reach the part drawn, for a picture
    // placed at (dh, dv); false when none.
    bool CutTiles(int dh, int dv, int16_t& rowFirst, int16_t& columnFirst, int16_t& rowEnd,
                  int16_t& columnEnd) const
    {
        const Rect r = Offset(range, -dh, -dv);
        if (EmptyRect(r) || r.right <= 0 || r.bottom <= 0)
            return false;
        rowFirst = std::max<int16_t>(rowFirst, int16_t(std::max(0, r.top / kSide)));
        columnFirst = std::max<int16_t>(columnFirst, int16_t(std::max(0, r.left / kSide)));
        rowEnd = std::min<int16_t>(rowEnd, int16_t((r.bottom - 1) / kSide + 1));
        columnEnd = std::min<int16_t>(columnEnd, int16_t((r.right - 1) / kSide + 1));
        return rowFirst < rowEnd && columnFirst < columnEnd;
    }
    void Start(const Rect& dst, int dh, int dv, int32_t start[2]) const
    {
        view.window_point_to_picture_fixed(Point{dst.top, dst.left}, start);
        start[0] -= dh * 65536, start[1] -= dv * 65536;
    }
};

// Whether a picture's tiles are sampled as they are, with nothing laid over
// them first (so their cached reductions are what the display shows).
bool PlainTiles(picture* p, picture* buddy)
{
    return !buddy && !(p->flags & kCruiserOwnsTemporalBuddy) &&
           !(p->digital_wet && (p->fd.present() || p->td.present()));
}

// The controls whose cached reduction a step may use: an overlay replaces a
// tile's pixels by its own, and a reduction of those must not be cached as
// the tile's.
ITileControl* CacheControl(const TileQuad& quad, uint32_t* const data[4], int k)
{
    ITile* t = quad.t[k];
    return t && data[k] == t->pixels ? t->owner : nullptr;
}

// At 50 % and below, the reductions a band samples are brought up to date
// in one parallel region before the walk, each tile on one thread, instead
// of one reduction at a time on the walk's thread. Tiles whose reduction is
// current are not even loaded.
void PrepareReductions(const Band& band, picture* p, int rowFirst, int columnFirst, int rowEnd, int columnEnd,
                       bool opaque)
{
    if (!rasterize_settings.area_averaging ||
        (rasterize_settings.auto_painting_running && rasterize_settings.auto_painting_running()) ||
        !reduced_copy_cached(band.scale, kSide))
        return;
    IPictureDatabase* db = p && p->pd.present() ? p->pd.database() : nullptr;
    if (!db || !db->valid)
        return;
    if (band.highQuality)
        ++rowEnd, ++columnEnd; // the neighbours the resampler reads
    rowFirst = std::max(rowFirst, 0), columnFirst = std::max(columnFirst, 0);
    rowEnd = std::min<int>(rowEnd, db->tilesDown), columnEnd = std::min<int>(columnEnd, db->tilesAcross);
    // Held a batch at a time, at most a quarter of the tile budget, so that
    // other loads still find tiles to take.
    const size_t batch = std::clamp<size_t>(ITileManager::instance()->maxTiles.load() / 4, 1, 128);
    // The list stays with the walk's thread, its room kept between walks.
    thread_local std::vector<ITile*> kept;
    std::vector<ITile*>& tiles = kept;
    auto reduce = [&]
    {
        ITile* const* list = tiles.data();
        const int n = int(tiles.size());
        const int32_t zoom = band.scale;
        // A redraw finds every copy current: no region at all, since even a
        // region that runs on this thread alone costs the runtime a system
        // call, and a walk asks once per part of every band.
        if (n == 1)
            prepare_reduced_copy(list[0]->pixels, zoom, kSide, opaque, list[0]->owner);
        else if (n > 1)
        {
#pragma omp parallel for schedule(dynamic) if (omp_get_active_level() < omp_get_max_active_levels())
            for (int i = 0; i < n; ++i)
                prepare_reduced_copy(list[i]->pixels, zoom, kSide, opaque, list[i]->owner);
        }
        for (ITile* t : tiles)
            t->Unpin();
        tiles.clear();
    };
    tiles.clear();
    for (int row = rowFirst; row < rowEnd; ++row)
        for (int column = columnFirst; column < columnEnd; ++column)
        {
            ITileControl* slot = db->GetSlot(column, row);
            if (slot->HasFlags(kSlotConstant) || reduced_copy_current(band.scale, kSide, slot))
                continue;
            HeldTile t = ReadTile(db, column, row);
            if (!t)
                continue;
            tiles.push_back(t.release());
            if (tiles.size() >= batch)
                reduce();
        }
    reduce();
}

struct CanvasWalk
{
    picture* shown;
    bool previewTransfer, onionSkin, channelOnly;
    multiframe_file* movie;
    user_mask* channel;
    Rect pictureRect;
    RIPTileToViewProc onionProc;
    picture* buddy;
};

// The tiles of a band, each drawn by drawTile(row, column), in order on the
// calling thread: a parallel region per band and layer costs more than the
// tiles' work whenever the threads share their cores with other programs.
template <class Draw>
void ForEachTile(int rowFirst, int columnFirst, int rowEnd, int columnEnd, Draw&& drawTile)
{
    for (int row = rowFirst; row < rowEnd; ++row)
        for (int column = columnFirst; column < columnEnd; ++column)
            drawTile(int16_t(row), int16_t(column));
}

// False when a tile that reaches the part drawn was not drawn (its pixels
// keep what they held).
bool iterateOverTiles(const Band& band, const CanvasWalk& w, int16_t rowFirst, int16_t columnFirst,
                      int16_t rowEnd, int16_t columnEnd)
{
    canvas& doc = band.doc;
    if (!band.CutTiles(0, 0, rowFirst, columnFirst, rowEnd, columnEnd))
        return true;
    bool allDrawn = true;
    const bool hidden = (w.shown->flags & kCruiserHidden) != 0;
    const bool noLayerSelected = doc.selected_cruiser == nullptr;
    const bool plain = !hidden && !w.channelOnly && !w.onionSkin && PlainTiles(w.shown, w.buddy);
    if (plain)
        PrepareReductions(band, w.shown, rowFirst, columnFirst, rowEnd, columnEnd, true);
    // Unrotated and zoomed out, each tile drawn asks for the band's rows of
    // the next tile's reduced copy (the next tile in a row shares them).
    const COffsetAffine2D& m = band.view.window_to_picture;
    IPictureDatabase* const db = w.shown->pd.present() ? w.shown->pd.database() : nullptr;
    const bool prefetchNext = plain && db && m.b == 0 && m.c == 0 && m.d > 0 &&
                              reduced_copy_cached(band.scale, kSide) && rasterize_settings.area_averaging;
    auto drawTile = [&](int16_t row, int16_t column)
    {
        const Rect tileRect = TileRect(row, column);
        const Rect sect = Intersect(tileRect, w.pictureRect);
        if (EmptyRect(sect))
            return;
        Rect local = Offset(sect, -tileRect.left, -tileRect.top);
        local.right = std::min<int16_t>(local.right, int16_t(doc.width - tileRect.left));
        local.bottom = std::min<int16_t>(local.bottom, int16_t(doc.height - tileRect.top));
        Rect dst;
        if (EmptyRect(local) || !band.Destination(Offset(local, tileRect.left, tileRect.top), 1, dst))
            return;
        int32_t start[2];
        band.Start(dst, 0, 0, start);
        if (prefetchNext && column + 1 < columnEnd && column + 1 < db->tilesAcross)
        {
            const int first = (start[1] >> 16) - tileRect.top;
            const int64_t span = (int64_t(dst.bottom - dst.top) * m.d >> 16) + 1;
            prefetch_reduced_copy(band.scale, kSide, db->GetSlot(column + 1, row), first,
                                  int(std::min<int64_t>(first + span, kSide)));
        }
        if (hidden)
        {
            RasterizeTile(kRasterCheckerboard, band.view.window_to_picture, dst, start, nullptr, nullptr,
                          nullptr, nullptr, tileRect, kSide, local, band.buffer, band.rect, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, band.scale, band.highQuality, nullptr, nullptr,
                          nullptr, nullptr);
            return;
        }
        if (w.channelOnly)
        {
            HeldTile hold;
            const uint8_t* rows = ChannelTileRows(w.channel, row, column, hold);
            if (!rows)
            {
                allDrawn = false;
                return;
            }
            const int16_t mode =
                w.previewTransfer && noLayerSelected ? kRasterMaskTransferGrey : kRasterMaskGrey;
            RasterizeMaskTile(mode, band.view.window_to_picture, dst, start, rows, tileRect, 960, local,
                              band.buffer, band.rect, nullptr, 0xFF0000, 0x8000);
            return;
        }
        TileQuad quad;
        if (!loadTiles(quad, w.shown, row, column, band.reach, local, band.highQuality, false))
        {
            quad.Release();
            allDrawn = false;
            return;
        }
        CombineBuddyData(w.shown, nullptr, w.buddy, quad, row, column, band.reach, local, band.highQuality,
                         band.scale);
        DisplayWetData(w.shown, quad, row, column, band.reach, local, false, band.highQuality, band.scale);
        uint32_t* data[4];
        loadTilesData(data, quad, band.highQuality);
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k)
        {
            if (k > 0 && !(band.highQuality && quad.t[k]))
                continue;
            Rect r;
            if (!QuadRect(k, quad, local, band.reach, band.highQuality, r))
                r = local;
            PixMapHandle pixmap = nullptr;
            ok = combineOnionSkin(quad.t[k], data[k], pixmap, int16_t(row + (k >> 1)),
                                  int16_t(column + (k & 1)), r, w.movie, w.onionProc, w.onionSkin, k);
        }
        if (ok)
        {
            const int16_t mode = w.previewTransfer && noLayerSelected ? kRasterTransfer : kRasterCopy;
            auto control = [&](int k) { return CacheControl(quad, data, k); };
            RasterizeTile(mode, band.view.window_to_picture, dst, start, data[0], data[1], data[2], data[3],
                          tileRect, kSide, local, band.buffer, band.rect, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, band.scale, band.highQuality, control(0), control(1), control(2),
                          control(3));
        }
        else
            allDrawn = false;
        quad.Release();
    };
    ForEachTile(rowFirst, columnFirst, rowEnd, columnEnd, drawTile);
    return allDrawn;
}

struct LayerWalk
{
    bool previewTransfer;
    int dh, dv;           // the layer's origin, with the drag offset
    int originH, originV; // without it
    Rect layerRect;       // layer coordinates
    picture* layerPicture;
    cruiser* item; // the listed layer (the picture may be its cache)
    layer* kernelLayer;
    user_mask* channel;
    bool maskViewActive;
    picture* buddy;
};

void iterateOverLayerTiles(const Band& band, const LayerWalk& w, int16_t rowFirst, int16_t columnFirst,
                           int16_t rowEnd, int16_t columnEnd)
{
    canvas& doc = band.doc;
    if (!band.CutTiles(w.dh, w.dv, rowFirst, columnFirst, rowEnd, columnEnd))
        return;
    picture* p = w.layerPicture;
    layer_mask* ownMask = p->layer_mask;
    const bool showMask = w.maskViewActive && w.channel;
    const bool maskEnabled = ownMask && ownMask->enabled;
    const bool plain = !showMask && PlainTiles(p, w.buddy);
    if (plain)
        PrepareReductions(band, p, rowFirst, columnFirst, rowEnd, columnEnd, false);
    auto drawTile = [&](int16_t row, int16_t column)
    {
        uint32_t* scratch = get_ppof_buf(); // the drawing thread's
        const Rect tileRect = TileRect(row, column);
        const Rect sect = Intersect(tileRect, w.layerRect);
        if (EmptyRect(sect))
            return;
        Rect local = Offset(sect, -tileRect.left, -tileRect.top);
        local.right = std::min<int16_t>(local.right, int16_t(p->width - tileRect.left));
        local.bottom = std::min<int16_t>(local.bottom, int16_t(p->height - tileRect.top));
        // Clip to the document.
        const int docLeft = w.dh + tileRect.left, docTop = w.dv + tileRect.top;
        if (docLeft + local.left >= doc.width || docTop + local.top >= doc.height ||
            docLeft + local.right <= 0 || docTop + local.bottom <= 0)
            return;
        local.left = int16_t(std::max<int>(local.left, -docLeft));
        local.top = int16_t(std::max<int>(local.top, -docTop));
        local.right = int16_t(std::min<int>(local.right, doc.width - docLeft));
        local.bottom = int16_t(std::min<int>(local.bottom, doc.height - docTop));
        if (local.left > local.right || local.top > local.bottom)
            return;
        Rect dst;
        if (!band.Destination(Offset(local, docLeft, docTop), 0, dst))
            return;
        int32_t start[2];
        band.Start(dst, w.dh, w.dv, start);
        const int maskV = w.originV + tileRect.top, maskH = w.originH + tileRect.left;
        if (!showMask)
        {
            TileQuad quad;
            if (!loadTiles(quad, p, row, column, band.reach, local, band.highQuality, true))
            {
                quad.Release();
                return;
            }
            CombineBuddyData(p, w.kernelLayer, w.buddy, quad, row, column, band.reach, local,
                             band.highQuality, band.scale);
            DisplayWetData(p, quad, row, column, band.reach, local, true, band.highQuality, band.scale);
            uint32_t* data[4];
            loadTilesData(data, quad, band.highQuality);
            const uint8_t* mask = nullptr;
            if (maskEnabled)
            {
                // A stroke in progress paints the buddy's mask.
                mask = ownMask->GetApplyTile(maskV, maskH, w.buddy);
                if (!mask)
                {
                    quad.Release();
                    return;
                }
            }
            const int16_t mode = w.previewTransfer && w.item == doc.selected_cruiser
                                     ? kRasterTransferComposite
                                     : kRasterComposite;
            auto control = [&](int k) { return CacheControl(quad, data, k); };
            RasterizeTile(mode, band.view.window_to_picture, dst, start, data[0], data[1], data[2], data[3],
                          tileRect, kSide, local, band.buffer, band.rect, scratch, nullptr,
                          const_cast<uint8_t*>(mask), nullptr, nullptr, nullptr, band.scale, band.highQuality,
                          control(0), control(1), control(2), control(3));
            quad.Release();
            return;
        }
        const uint8_t* rows = nullptr;
        HeldTile hold;
        if (w.channel == ownMask)
            rows = ownMask->GetApplyTile(maskV, maskH, nullptr);
        else
            rows = ChannelTileRows(w.channel, row, column, hold);
        if (!rows)
            return;
        const int16_t mode =
            w.previewTransfer && !doc.selected_cruiser ? kRasterMaskTransferComposite : kRasterMaskComposite;
        RasterizeMaskTile(mode, band.view.window_to_picture, dst, start, rows, tileRect, 960, local,
                          band.buffer, band.rect, scratch, 0xFF0000, 0x8000);
    };
    ForEachTile(rowFirst, columnFirst, rowEnd, columnEnd, drawTile);
}

// Layers drawn from their mask cache: anything but plain pixels.
bool NeedsMaskCache(cruiser* item)
{
    if (item->kind != kCruiserPixels && item->kind != kCruiserWaterColor)
        return true;
    auto* l = dynamic_cast<layer*>(item);
    return item->kind == kCruiserPixels && l && l->floating && int8_t(l->ref_kind) > 0;
}

bool EnclosingGroupDragged(const CruiserIterator& it)
{
    for (int d = 1; d <= it.depth; ++d)
        if (cruiser_group* g = it.group_of_level(d); g && g->dragged)
            return true;
    return false;
}

Rect Union(const Rect& a, const Rect& b)
{
    if (EmptyRect(a))
        return b;
    if (EmptyRect(b))
        return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// The picture-to-buffer affine of a shape or text layer.
COffsetAffine2D BufferAffine(const Band& band, bool dragged)
{
    COffsetAffine2D affine = band.view.picture_to_window;
    affine.dx -= int32_t(band.rect.left) * 65536;
    affine.dy -= int32_t(band.rect.top) * 65536;
    if (dragged)
    {
        // A point p shows where p + delta would: the source origin moves back.
        affine.sx -= int32_t(drag_delta_x) * 65536;
        affine.sy -= int32_t(drag_delta_y) * 65536;
    }
    return affine;
}

void DrawShape(const Band& band, cruiser* item, bool dragged)
{
    if (!display_host.screen_render_shape)
        return;
    const COffsetAffine2D affine = BufferAffine(band, dragged);
    const int16_t height = int16_t(band.rect.bottom - band.rect.top),
                  width = int16_t(band.rect.right - band.rect.left);
    const Rect clip = {0, 0, height, width};
    auto* s = static_cast<shape*>(item);
    if (item->flags & kCruiserHasFill)
        display_host.screen_render_shape(s, affine, band.buffer, height, width, clip, false);
    if (item->flags & kCruiserHasStroke)
        display_host.screen_render_shape(s, affine, band.buffer, height, width, clip, true);
}

// Fills the pixels of area (inside the band) that lie outside keep with
// value; buffer holds the band's rows.
void FillOutside(uint32_t* buffer, const Rect& band, const Rect& area, const Rect& keep, uint32_t value)
{
    const size_t width = size_t(band.right - band.left);
    for (int row = area.top; row < area.bottom; ++row)
    {
        uint32_t* line = buffer + size_t(row - band.top) * width;
        auto fill = [&](int left, int right)
        {
            left = std::max<int>(left, area.left), right = std::min<int>(right, area.right);
            if (left < right)
                std::fill(line + (left - band.left), line + (right - band.left), value);
        };
        if (EmptyRect(keep) || row < keep.top || row >= keep.bottom)
            fill(area.left, area.right);
        else
        {
            fill(area.left, keep.left);
            fill(keep.right, area.right);
        }
    }
}

// The parts of a band drawn one after another, left to right: the whole
// band, unless the view is unrotated, the band wide, and no shape or text is
// listed (those draw over the whole band at once). Parts end at the window
// edges of canvas tiles, at least MinPartWidth apart.
constexpr int kMinPartWidth = kSide;

// Every part costs a visit of the tiles along its edges (a tile drawn a
// pixel past its edge still counts) and a look at its range's reductions.
// Below 100 % tiles are narrower on the window and parts a tile wide would
// pay that for a few pixels each: they widen with the zoom, to four times
// their width at 25 %, where the part's window rows still fit the
// second-level cache beside what is read into them.
int MinPartWidth(int32_t scale)
{
    if (scale >= 0x10000)
        return kMinPartWidth;
    const int64_t widened = int64_t(kMinPartWidth) * 0x10000 / std::max<int32_t>(scale, 1);
    return int(std::min<int64_t>(widened, 4 * kMinPartWidth));
}

std::vector<Rect> BandParts(const Band& band, picture* shown, const Rect& pictureRect)
{
    const Rect& rect = band.rect;
    const COffsetAffine2D& m = band.view.window_to_picture;
    const int minPartWidth = MinPartWidth(band.scale);
    bool split = m.b == 0 && m.c == 0 && rect.right - rect.left >= 2 * minPartWidth;
    if (split)
    {
        CruiserIterator it(&shown->members, true, true);
        while (cruiser* item = it.next_item())
            if (item->kind == kCruiserShape || item->kind == kCruiserText)
            {
                split = false;
                break;
            }
    }
    std::vector<Rect> parts;
    if (!split)
    {
        parts.push_back(rect);
        return parts;
    }
    std::vector<int> edges;
    for (int column = pictureRect.left / kSide + 1; column * kSide < pictureRect.right; ++column)
    {
        Point window;
        band.view.picture_point_to_window_point(Point{pictureRect.top, int16_t(column * kSide)}, window);
        if (window.h > rect.left && window.h < rect.right)
            edges.push_back(window.h);
    }
    std::sort(edges.begin(), edges.end());
    int left = rect.left;
    for (int edge : edges)
        if (edge - left >= minPartWidth && rect.right - edge >= minPartWidth / 2)
        {
            parts.push_back(Rect{rect.top, int16_t(left), rect.bottom, int16_t(edge)});
            left = edge;
        }
    parts.push_back(Rect{rect.top, int16_t(left), rect.bottom, rect.right});
    return parts;
}
} // namespace

bool canvas::Image(uint32_t* buffer, const Rect& rect, const CanvasTransforms& view, bool skipFill,
                   picture* shown, bool highQuality)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!buffer || !shown || width <= 0 || height <= 0)
        return skipFill;
    const bool hidden = (shown->flags & kCruiserHidden) != 0;
    CanvasWalk walk{};
    walk.shown = shown;
    walk.previewTransfer = !unity_transfer && shown == this;
    walk.onionSkin = is_movie_onion_skinning_enabled() && frame_stack && !hidden;
    walk.movie = frame_stack;
    walk.onionProc = walk.onionSkin ? IRIP::get_view_tracing(frame_stack->onion_layers) : nullptr;
    // No blend for that many frames: the current frame shows alone.
    walk.onionSkin = walk.onionSkin && walk.onionProc;
    walk.channel = get_visible_user_mask(this);
    walk.channelOnly = view_mask && composite_hidden && !mask_overlay && walk.channel && !hidden;
    const bool channelOverlay = view_mask && !composite_hidden && mask_overlay && !hidden;
    const bool layerMaskShown = is_layer_mask_visible(this);

    // Above 200 % one tile's run spans up to the band's width.
    if (!EnsureScanBuffers(std::max(480, width)))
        return true;
    // The overlay tiles and pixmaps; without them the overlays are left out.
    make_per_thread_buffers();
    if (walk.onionSkin && !get_tr_pixmap(0))
        picture_init();

    Rect pictureRect;
    view.window_rect_to_picture_rect(rect, pictureRect);
    const Rect canvasBounds = {0, 0, this->height, this->width};
    pictureRect = Intersect(pictureRect, canvasBounds);
    const int32_t scale = display_view_scale(view_scale);
    // Unrotated, the canvas layer's copy writes every window
    // pixel over the document's inside before anything else is drawn there:
    // only the rest is cleared first. A part where a canvas tile could not
    // be drawn is cleared and drawn again.
    Rect covered = {0, 0, 0, 0};
    const COffsetAffine2D& m = view.window_to_picture;
    if (!skipFill && !EmptyRect(pictureRect) && !hidden && !walk.channelOnly && !walk.onionSkin && !pVisRgn &&
        m.b == 0 && m.c == 0)
    {
        Rect shown;
        view.picture_rect_to_window_rect(canvasBounds, shown);
        covered = Intersect(Rect{int16_t(shown.top + 2), int16_t(shown.left + 2), int16_t(shown.bottom - 2),
                                 int16_t(shown.right - 2)},
                            rect);
        if (EmptyRect(covered))
            covered = Rect{0, 0, 0, 0};
    }
    if (!skipFill)
        FillOutside(buffer, rect, rect, covered, window_background_color);
    if (EmptyRect(pictureRect))
        return skipFill;
    walk.pictureRect = pictureRect;
    const Band whole{*this,       buffer, rect,       view, scale, display_reach(view_scale),
                     highQuality, rect,   pictureRect};
    mask_entry* currentEntry = ::current_mask(this);
    const user_mask* currentChannel = currentEntry ? currentEntry->mask : nullptr;

    auto drawPart = [&](const Band& band)
    {
        CanvasWalk partWalk = walk;
        CruiserIterator it(&shown->members, true, true);
        partWalk.buddy = (shown->flags & kCruiserOwnsTemporalBuddy)
                             ? dynamic_cast<picture*>(it.next_real_picture())
                             : nullptr;
        auto drawCanvas = [&]
        {
            return iterateOverTiles(band, partWalk, TileRowOf(pictureRect.top), TileRowOf(pictureRect.left),
                                    int16_t(TileRowOf(pictureRect.bottom - 1) + 1),
                                    int16_t(TileRowOf(pictureRect.right - 1) + 1));
        };
        if (!drawCanvas() && !EmptyRect(covered))
        {
            // Nothing else is drawn here yet: clear and draw the canvas again.
            FillOutside(buffer, rect, Intersect(covered, band.clip), Rect{0, 0, 0, 0},
                        window_background_color);
            drawCanvas();
        }

        while (cruiser* item = it.next_item())
        {
            picture* itemBuddy = (item->flags & kCruiserOwnsTemporalBuddy)
                                     ? dynamic_cast<picture*>(it.next_real_picture())
                                     : nullptr;
            if (item->flags & kCruiserTemporalBuddy)
                continue;
            const bool drawn = layerMaskShown ? item == selected_cruiser : !composite_hidden;
            if (!drawn)
            {
                if (!item->is_group() && item->kind != kCruiserShape && item->kind != kCruiserText &&
                    !item->mask_bounds_pending)
                    if (auto* l = dynamic_cast<layer*>(item))
                        layer_mask_cover_oversize(l, &canvasBounds, false);
                continue;
            }
            if (item->flags & kCruiserHidden)
                continue;

            // A masked layer that is not plain pixels is drawn from its cache,
            // which borrows the layer's mask while it is drawn.
            cruiser* object = item;
            class layer_mask* lentMask = nullptr;
            class layer_mask* cacheOwnMask = nullptr;
            if (item->layer_mask && item->layer_mask->enabled && NeedsMaskCache(item))
            {
                // A pixel layer (a reference layer) is its own cache and is
                // drawn as it is.
                if (!item->lm_cache || item->lm_cache_dirty)
                    item->CreateLMCache();
                if (item->lm_cache && !item->lm_cache_dirty)
                {
                    object = item->lm_cache;
                    lentMask = item->layer_mask;
                    cacheOwnMask = object->layer_mask;
                    object->layer_mask = lentMask;
                    object->view_mask = item->view_mask;
                    lentMask->owner = object;
                }
            }

            const bool dragged = item->dragged || EnclosingGroupDragged(it);
            Rect bounds;
            if (object->view_mask && object->layer_mask && object->layer_mask->visible)
                bounds = canvasBounds;
            else
            {
                bounds = object->bounds;
                auto* pic = object->kind == kCruiserPixels ? dynamic_cast<picture*>(object) : nullptr;
                if (pic && pic->digital_wet)
                    // Wet paint may lie anywhere on the layer's picture.
                    bounds = Union(bounds, Rect{object->origin_v, object->origin_h,
                                                int16_t(object->origin_v + pic->height),
                                                int16_t(object->origin_h + pic->width)});
                else if (itemBuddy)
                    bounds = Union(bounds, itemBuddy->bounds);
            }
            if (dragged)
                bounds = Offset(bounds, drag_delta_x, drag_delta_y);
            if (highQuality)
                bounds.top = int16_t(bounds.top - 1), bounds.left = int16_t(bounds.left - 1);
            bounds = Intersect(bounds, pictureRect);

            // A layer that misses this part is not set up for it (not even
            // looked at as a picture: every part asks every layer).
            if (!EmptyRect(bounds) && !EmptyRect(Intersect(bounds, band.range)))
            {
                auto* objectPicture = dynamic_cast<picture*>(object);
                // By the kind of what is drawn: a masked shape or text draws its
                // cache's tiles.
                if (object->kind == kCruiserShape)
                    DrawShape(band, object, dragged);
                else if (object->kind == kCruiserText)
                {
                    auto* t = dynamic_cast<text_cruiser*>(object);
                    if (t && t->text && display_host.render_text)
                    {
                        const int16_t h = int16_t(height), wdt = int16_t(width);
                        display_host.render_text(t->text, BufferAffine(band, dragged), buffer, h, wdt,
                                                 Rect{0, 0, h, wdt}, false);
                    }
                }
                else if (!object->is_group() && objectPicture)
                {
                    const uint8_t savedMaskView = object->view_mask;
                    const bool maskViewActive = object->layer_mask && object->layer_mask->visible &&
                                                currentChannel && currentChannel == object->layer_mask;
                    object->view_mask = item == selected_cruiser ? uint8_t(maskViewActive) : 0;
                    auto* itemLayer = dynamic_cast<layer*>(item);
                    auto* objectLayer = dynamic_cast<layer*>(object);
                    if (!item->mask_bounds_pending && objectLayer)
                        layer_mask_cover_oversize(objectLayer, &canvasBounds, false);
                    layer* kernelLayer = objectLayer ? objectLayer : itemLayer;
                    if (kernelLayer)
                    {
                        float_combine_setup(kernelLayer, false, false);
                        LayerWalk lw{};
                        lw.previewTransfer = partWalk.previewTransfer;
                        lw.originH = object->origin_h, lw.originV = object->origin_v;
                        lw.dh = lw.originH + (dragged ? drag_delta_x : 0);
                        lw.dv = lw.originV + (dragged ? drag_delta_y : 0);
                        lw.layerPicture = objectPicture;
                        lw.item = item;
                        lw.kernelLayer = kernelLayer;
                        lw.channel = get_visible_user_mask(objectPicture);
                        lw.maskViewActive = maskViewActive;
                        lw.buddy = itemBuddy;
                        Rect layerRect = Offset(bounds, -lw.dh, -lw.dv);
                        // Bounds may start left of or above the layer's own picture.
                        layerRect.top = std::max<int16_t>(layerRect.top, 0);
                        layerRect.left = std::max<int16_t>(layerRect.left, 0);
                        lw.layerRect = layerRect;
                        if (!EmptyRect(layerRect))
                            iterateOverLayerTiles(band, lw, TileRowOf(layerRect.top),
                                                  TileRowOf(layerRect.left),
                                                  int16_t(TileRowOf(layerRect.bottom - 1) + 1),
                                                  int16_t(TileRowOf(layerRect.right - 1) + 1));
                    }
                    object->view_mask = savedMaskView;
                }
            }
            if (lentMask)
            {
                // Give the mask back: the cache may be remade or freed before the
                // next draw, and the mask must never name it then.
                object->layer_mask = cacheOwnMask;
                lentMask->owner = item;
            }
        }
    };

    // Every layer over one part of the band before the next part: a part a
    // tile wide stays in the cache from the canvas to the last layer, where
    // the whole band would be read and written again from memory for each
    // layer. Each pixel still sees the same tiles in the same order.
    for (const Rect& part : BandParts(whole, shown, pictureRect))
    {
        Band band = whole;
        band.clip = part;
        if (part.left != rect.left || part.right != rect.right)
        {
            Rect r;
            view.window_rect_to_picture_rect(part, r);
            // Grown by a tile: a tile drawn a pixel past its edge, or its
            // neighbour read for smoothing, still counts.
            band.range = Intersect(Rect{int16_t(r.top - kSide), int16_t(r.left - kSide),
                                        int16_t(r.bottom + kSide), int16_t(r.right + kSide)},
                                   pictureRect);
        }
        drawPart(band);
    }

    if (channelOverlay)
        iterateOverMaskTiles(*this, buffer, rect, view, TileRowOf(pictureRect.top),
                             TileRowOf(pictureRect.left), int16_t(TileRowOf(pictureRect.bottom - 1) + 1),
                             int16_t(TileRowOf(pictureRect.right - 1) + 1), pictureRect, highQuality);
    return skipFill;
}

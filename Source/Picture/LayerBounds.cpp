#include "LayerBounds.h"

#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Workspace/DisplayNames.h"

#include "Picture.h"
#include "PictureUtilities.h"

#include "Source/Layers/OwnedPart.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>

namespace
{
constexpr uint32_t kMaskBytes = 0xFF000000u;
constexpr int kMaxTiles = 32767 / kTileSide; // 136: 16-bit sides

int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The stored edge of one side of a tile that is not in memory: top, left,
// bottom, right from the high byte down; 255 for none.
int StoredEdge(ITileControl* slot, bool alphaOnly, int side)
{
    const uint32_t word = slot->bounds[alphaOnly ? 0 : 1];
    return int((word >> (24 - 8 * side)) & 0xFF);
}

// One tile's part in the search from a side: lowers (top, left) or raises
// (bottom, right) best; true when the tile has content on that side.
bool SearchTile(IPictureDatabase* db, int column, int row, uint32_t mask, int side, uint8_t& best)
{
    ITileControl* slot = db->GetSlot(column, row);
    bool found = false;
    if (process_const_tile_bounds(db->fillValue, mask, slot, side, best, found))
        return found;
    const bool alphaOnly = mask == kMaskBytes;
    // Held while searched: unheld, another thread's load could take it to
    // the swap file and fill its block with another cell's pixels. One that
    // is leaving right now is loaded again (the loader waits for it).
    HeldTile tile(slot->PinTile(true));
    if (!tile && slot->tile.load(std::memory_order_acquire))
        tile = db->load_held_tile(short(column), short(row), false, false);
    if (tile)
    {
        // Searched from its pixels: the stored words may lag its last write.
        const auto edge = FindTileDataBoundsEdge(side);
        return alphaOnly ? db->FindTileAlphaEdge(tile, edge, best, true)
                         : db->FindTileFullEdge(tile, edge, best, true);
    }
    const int stored = StoredEdge(slot, alphaOnly, side);
    if (stored == 255)
        return false;
    if (side < 2)
        best = uint8_t(std::min<int>(best, stored));
    else
        best = uint8_t(std::max<int>(best, stored));
    return true;
}

// The first (from a side) tile line holding content and its edge in it.
// Rows for sides 0 and 2, columns for 1 and 3.
bool SearchSide(IPictureDatabase* db, int side, int rows0, int rows1, int columns0, int columns1,
                uint32_t mask, int& edge)
{
    const bool horizontal = side == 0 || side == 2; // lines are tile rows
    const bool fromLow = side < 2;
    const int lo = horizontal ? rows0 : columns0, hi = horizontal ? rows1 : columns1;
    const int acrossLo = horizontal ? columns0 : rows0, acrossHi = horizontal ? columns1 : rows1;
    const uint8_t start = fromLow ? 239 : 0, done = fromLow ? 0 : 239;
    for (int i = 0; i <= hi - lo; ++i)
    {
        const int line = fromLow ? lo + i : hi - i;
        uint8_t best = start;
        bool any = false;
        for (int j = acrossLo; j <= acrossHi && !(any && best == done); ++j)
        {
            const int column = horizontal ? j : line, row = horizontal ? line : j;
            any = SearchTile(db, column, row, mask, side, best) || any;
        }
        if (any)
        {
            edge = best + line * kTileSide;
            return true;
        }
    }
    return false;
}

bool Holds(const picture_database& handle)
{
    IPictureDatabase* db = handle.database();
    return db && db->valid;
}

bool TileBounds(const picture_database& handle, uint32_t mask, int& top, int& left, int& bottom, int& right)
{
    if (!Holds(handle))
        return false;
    return handle.database()->FindDatabaseTileBounds(top, left, bottom, right, int(mask));
}

bool Resize(picture_database& handle, int top, int left, int bottom, int right)
{
    return handle.database()->resize_database(short(top), short(left), short(bottom), short(right));
}

bool FitsInt16(int v)
{
    return v >= -32768 && v <= 32767;
}
} // namespace

bool process_const_tile_bounds(uint32_t background, uint32_t mask, ITileControl* tile, int side,
                               uint8_t& best, bool& found)
{
    if (!tile || !tile->HasFlags(kSlotConstant))
        return false;
    if ((tile->value.load() & mask) != (background & mask))
    {
        best = side < 2 ? 0 : 239;
        found = true;
    }
    return true;
}

bool find_database_bounds(const picture_database& handle, Rect& area, uint32_t mask)
{
    if (!Holds(handle) || area.bottom <= area.top || area.right <= area.left)
        return false;
    IPictureDatabase* db = handle.database();
    // Rows written ahead of their tile's read are in no tile yet.
    db->SettlePendingRows();
    const int rows0 = std::max(FloorDiv(area.top, kTileSide), 0);
    const int rows1 = std::min(FloorDiv(area.bottom - 1, kTileSide), db->tilesDown - 1);
    const int columns0 = std::max(FloorDiv(area.left, kTileSide), 0);
    const int columns1 = std::min(FloorDiv(area.right - 1, kTileSide), db->tilesAcross - 1);
    if (rows0 > rows1 || columns0 > columns1)
        return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!SearchSide(db, 0, rows0, rows1, columns0, columns1, mask, top))
        return false;
    SearchSide(db, 2, rows0, rows1, columns0, columns1, mask, bottom);
    SearchSide(db, 1, rows0, rows1, columns0, columns1, mask, left);
    SearchSide(db, 3, rows0, rows1, columns0, columns1, mask, right);
    area = Rect{int16_t(top), int16_t(left), int16_t(bottom + 1), int16_t(right + 1)};
    return true;
}

bool find_layer_tile_bounds(picture* p, int& top, int& left, int& bottom, int& right)
{
    if (!p)
        return false;
    if (TileBounds(p->pd, kMaskBytes, top, left, bottom, right))
    {
        for (const picture_database* extra : {&p->dd, &p->fd})
        {
            int t, l, b, r;
            if (TileBounds(*extra, 0xFFFFFFFFu, t, l, b, r))
            {
                top = std::min(top, t), left = std::min(left, l);
                bottom = std::max(bottom, b), right = std::max(right, r);
            }
        }
        return true;
    }
    if (Holds(p->dd))
        return TileBounds(p->dd, 0xFFFFFFFFu, top, left, bottom, right);
    if (Holds(p->fd))
        return TileBounds(p->fd, 0xFFFFFFFFu, top, left, bottom, right);
    return false;
}

void normalize_orphan_layer_border(layer* l, int document_height, int document_width)
{
    if (!l || !l->floating || !Holds(l->pd))
        return;
    if (l->kind != kCruiserPixels && l->kind != kCruiserWaterColor && l->kind != kCruiserLiquidInk)
        return;
    if (l->kind == kCruiserPixels && l->ref_kind > 0)
        return;
    l->h_margin = uint16_t(l->bounds.left - l->origin_h);
    l->v_margin = uint16_t(l->bounds.top - l->origin_v);

    IPictureDatabase* pixels = l->pd.database();
    const int down = pixels->tilesDown, across = pixels->tilesAcross;
    int firstRow, firstColumn, lastRow, lastColumn;
    if (!find_layer_tile_bounds(l, firstRow, firstColumn, lastRow, lastColumn))
    {
        // No content: every row and column may go.
        firstRow = down - 1, firstColumn = across - 1;
        lastRow = lastColumn = 0;
    }
    // Whole tiles to add (positive) or remove (negative) on one side.
    auto change = [](int overhang, int removable)
    {
        if (overhang < kLayerBorderLeast)
            return (kLayerBorderMost - 1 - overhang) / kTileSide;
        if (overhang >= kLayerBorderMost)
            return -std::min((overhang - kLayerBorderLeast) / kTileSide, std::max(removable, 0));
        return 0;
    };
    const int top = change(-l->origin_v, firstRow);
    const int left = change(-l->origin_h, firstColumn);
    const int bottom = change(l->origin_v + l->height - document_height, down - 1 - lastRow);
    const int right = change(l->origin_h + l->width - document_width, across - 1 - lastColumn);
    if (!top && !left && !bottom && !right)
        return;
    // Sides and place must stay 16-bit.
    const int newDown = down + top + bottom, newAcross = across + left + right;
    const int newOriginH = l->origin_h - left * kTileSide, newOriginV = l->origin_v - top * kTileSide;
    if (newDown < 1 || newAcross < 1 || newDown > kMaxTiles || newAcross > kMaxTiles ||
        !FitsInt16(newOriginH) || !FitsInt16(newOriginV))
        return;
    if (!Resize(l->pd, top, left, bottom, right))
        return;
    for (picture_database* other : {&l->wd, &l->fd, &l->td, &l->dd})
        if (Holds(*other))
            Resize(*other, top, left, bottom, right);
    l->height = int16_t(l->height + (top + bottom) * kTileSide);
    l->width = int16_t(l->width + (left + right) * kTileSide);
    if (top || left)
    {
        const int dh = left * kTileSide, dv = top * kTileSide;
        l->origin_h = int16_t(newOriginH);
        l->origin_v = int16_t(newOriginV);
        l->h_margin = uint16_t(l->h_margin + dh);
        l->v_margin = uint16_t(l->v_margin + dv);
        OwnedPartMove<frisket>::Run(&l->selection_paths, dh * 65536, dv * 65536);
        translate_annotations(l, int16_t(dh), int16_t(dv));
        Rect& s = l->selection_rect;
        if (s.bottom > s.top && s.right > s.left)
            s = Rect{int16_t(s.top + dv), int16_t(s.left + dh), int16_t(s.bottom + dv),
                     int16_t(s.right + dh)};
    }
    // Bounds stay inside the grid.
    Rect& b = l->bounds;
    b.top = int16_t(std::max(b.top - l->origin_v, 0) + l->origin_v);
    b.left = int16_t(std::max(b.left - l->origin_h, 0) + l->origin_h);
    b.bottom = int16_t(std::min<int>(b.bottom - l->origin_v, l->height) + l->origin_v);
    b.right = int16_t(std::min<int>(b.right - l->origin_h, l->width) + l->origin_h);
    // The margins say where the bounds start in the grid. Moved with the
    // grid alone they would go below 0 (and wrap) when trimmed tiles lay
    // inside the old bounds.
    l->h_margin = uint16_t(b.left - l->origin_h);
    l->v_margin = uint16_t(b.top - l->origin_v);
}

void fill_picture_rect(picture* p, const Rect* area, uint32_t colour, bool whole_pixel, bool progress)
{
    if (!p || !area || !Holds(p->pd))
        return;
    IPictureDatabase* pixels = p->pd.database();
    // Held to the grid: nothing is written outside it.
    const int top = std::max<int>(area->top, 0), left = std::max<int>(area->left, 0);
    const int bottom = std::min<int>(area->bottom, pixels->tilesDown * kTileSide);
    const int right = std::min<int>(area->right, pixels->tilesAcross * kTileSide);
    const int width = right - left;
    if (width <= 0 || bottom <= top)
        return;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!row)
        return;
    // Each other plane's row value by layer kind; none where it stays.
    struct PlaneFill
    {
        picture_database* plane;
        uint32_t value;
    };
    PlaneFill planes[3] = {};
    int planeCount = 0;
    auto add = [&](picture_database& plane, uint32_t value)
    {
        if (Holds(plane))
            planes[planeCount++] = PlaneFill{&plane, value};
    };
    if (p->kind == kCruiserWaterColor)
    {
        add(p->dd, 0), add(p->fd, 0), add(p->wd, 0);
    }
    else if (p->kind == kCruiserLiquidInk)
    {
        add(p->dd, 0xBF000000u); // the float -0.5
        add(p->wd, 0xFF000000u);
    }
    else
    {
        if (Holds(p->dd))
            add(p->dd, p->dd.database()->fillValue);
        add(p->fd, 0);
    }
    std::unique_ptr<uint32_t[]> other;
    if (planeCount)
    {
        other.reset(new (std::nothrow) uint32_t[size_t(width)]);
        if (!other)
            return;
    }
    // The busy cursor is left for the caller to restore.
    CCursor::set_cursor(CCursor::kBusy);
    if (progress)
    {
        TZkStringUTF8 title;
        GetIndexString(title, kFillProgressTitleList, kFillProgressTitleEntry);
        wk_start(title.GetUTF8());
    }
    // 1 / the rectangle's height per row, in 16.16.
    const Fixed perRow = Fixed(0x10000 / (area->bottom - area->top > 0 ? area->bottom - area->top : 1));
    Fixed done = 0;
    for (int y = top; y < bottom; ++y)
    {
        if (whole_pixel)
            std::fill_n(row.get(), width, colour);
        else
        {
            pixels->pb_get(short(y), short(left), short(width), row.get());
            for (int x = 0; x < width; ++x)
                row[x] = (row[x] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
        pixels->pb_put(short(y), short(left), short(width), row.get());
        for (int i = 0; i < planeCount; ++i)
        {
            IPictureDatabase* plane = planes[i].plane->database();
            const int planeWidth = std::min(width, plane->tilesAcross * kTileSide - left);
            if (planeWidth <= 0 || y >= plane->tilesDown * kTileSide)
                continue;
            std::fill_n(other.get(), planeWidth, planes[i].value);
            plane->pb_put(short(y), short(left), short(planeWidth), other.get());
        }
        if (progress)
            wk_fraction(done += perRow, false);
    }
    if (progress)
        wk_done();
}

bool layer_mask_cover_oversize(layer* l, const Rect* area, bool undo)
{
    if (!l || !l->layer_mask)
        return true;
    assert(LayerMaskCover::cover && "a layer holds a mask only after the mask library installed its cover");
    return LayerMaskCover::cover ? LayerMaskCover::cover(l, area, undo) : false;
}

// Whole-database operations: resizing, flushing, the undo machinery, bounds
// searches, filling beyond the picture's edge, clearing and a debug dump.
#include "IPictureDatabase.h"

#include "ITile.h"
#include "ITileManager.h"
#include "RIPInternal_p.h"
#include "TileSlabs_p.h"
#include "TileSurvey_p.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// Tiles and swap slots change cells only with both sections held: no load
// is between reading a cell (or its alias source's) and publishing into it,
// and no tile is being chosen to leave memory or written back by the
// manager (which writes through the tile's owner and the owner's swap slot).
template <class Body> void WithTilesStill(Body&& body)
{
#pragma omp critical(topLevelLockForTileLoad)
    InTilesPool(body);
}

// One alias or unalias of a cell, tried with the tiles still; a tile that
// another thread holds pinned is waited for outside both sections, since the
// holder may need one of them before it lets go.
bool AliasOutsideSections(ITileControl* cell, ITileControl* undoCell,
                          ITileControl::alias_result (*attempt)(ITileControl*, ITileControl*))
{
    for (;;)
    {
        ITileControl::alias_result r = ITileControl::kAliasFailed;
        WithTilesStill([&] { r = attempt(cell, undoCell); });
        if (r != ITileControl::kAliasHeld)
            return r == ITileControl::kAliasDone;
        std::this_thread::yield();
    }
}

constexpr uint32_t kBoundsNothing = 0xFFFFFFFFu;
constexpr uint32_t kBoundsWholeTile = 0xEFEF;

uint32_t PackBounds(int top, int left, int bottom, int right)
{
    return (uint32_t(top) << 24) | (uint32_t(left) << 16) | (uint32_t(bottom) << 8) | uint32_t(right);
}

// Index of the first cell in row[from..to] (inclusive, either direction)
// that differs from fill under mask, or -1.
int FirstDiffering(const uint32_t* row, int from, int to, uint32_t fill, uint32_t mask)
{
    if (from <= to)
    {
        int i = from;
        for (; i + 8 <= to + 1; i += 8)
        {
            uint32_t differ = 0;
            for (int k = 0; k < 8; ++k)
                differ |= (row[i + k] ^ fill) & mask;
            if (differ)
                break;
        }
        for (; i <= to; ++i)
            if ((row[i] ^ fill) & mask)
                return i;
        return -1;
    }
    int i = from;
    for (; i - 8 >= to - 1; i -= 8)
    {
        uint32_t differ = 0;
        for (int k = 0; k < 8; ++k)
            differ |= (row[i - k] ^ fill) & mask;
        if (differ)
            break;
    }
    for (; i >= to; --i)
        if ((row[i] ^ fill) & mask)
            return i;
    return -1;
}

bool RowDiffers(const uint32_t* row, int c0, int c1, uint32_t fill, uint32_t mask)
{
    uint32_t differ = 0;
    for (int c = c0; c <= c1; ++c)
        differ |= (row[c] ^ fill) & mask;
    return differ != 0;
}

// Bounding box of the differing cells within rows r0..r1 and columns c0..c1;
// kBoundsNothing when there are none. Each side stops at its first hit.
uint32_t DifferingBox(const uint32_t* pixels, uint32_t fill, uint32_t mask, int r0, int c0, int r1, int c1)
{
    int top = -1, bottom = -1;
    for (int r = r0; r <= r1 && top < 0; ++r)
        if (RowDiffers(pixels + r * kTileSide, c0, c1, fill, mask))
            top = r;
    if (top < 0)
        return kBoundsNothing;
    for (int r = r1; r >= top && bottom < 0; --r)
        if (RowDiffers(pixels + r * kTileSide, c0, c1, fill, mask))
            bottom = r;
    int left = c1 + 1, right = c0 - 1;
    for (int r = top; r <= bottom; ++r)
    {
        const uint32_t* row = pixels + r * kTileSide;
        if (left > c0)
            if (int hit = FirstDiffering(row, c0, left - 1, fill, mask); hit >= 0)
                left = hit;
        if (right < c1)
            if (int hit = FirstDiffering(row, c1, right + 1, fill, mask); hit >= 0)
                right = hit;
    }
    return PackBounds(top, left, bottom, right);
}

int16_t ClampToShort(int v)
{
    return int16_t(std::clamp(v, -32767, 32767));
}
} // namespace

// ---------------------------------------------------------------------------

bool IPictureDatabase::resize_database(short top, short left, short bottom, short right)
{
    SettlePendingRows();
    if (!valid)
        return false;
    const int across = tilesAcross + left + right, down = tilesDown + top + bottom;
    if (across <= 0 || down <= 0 || across > 32767 || down > 32767)
        return false;
    auto* fresh = new (std::nothrow) ITileControl[size_t(across) * size_t(down)];
    if (!fresh)
        return false;
    for (int i = 0; i < across * down; ++i)
    {
        fresh[i].value.store(fillValue);
        fresh[i].flags.store(kSlotConstant);
    }
    ITileControl* old = controls;
    const int oldAcross = tilesAcross, oldDown = tilesDown;
    for (int r = 0; r < oldDown; ++r)
        for (int c = 0; c < oldAcross; ++c)
        {
            int nr = r + top, nc = c + left;
            if (nr < 0 || nr >= down || nc < 0 || nc >= across)
                continue;
            ITileControl& from = old[r * oldAcross + c];
            ITileControl& to = fresh[nr * across + nc];
            to = from;
            if (ITile* t = to.tile.load())
                PlaceTile(t, &to, nc, nr);
            from.Clear();
        }
    // What fell outside loses its tile and its swap space.
    ITileManager* manager = ITileManager::instance();
    InTilesPool(
        [&]
        {
            for (int i = 0; i < oldAcross * oldDown; ++i)
            {
                if (ITile* t = old[i].tile.load())
                {
                    t->init_tile();
                    manager->MoveToListFront(t);
                    old[i].tile.store(nullptr);
                }
                manager->free_tile_in_temp_file(&old[i]);
            }
        });
    delete[] old;
    controls = fresh;
    tilesAcross = int16_t(across);
    tilesDown = int16_t(down);
    return true;
}

void IPictureDatabase::flush_database()
{
    SettlePendingRows();
    ITileManager* manager = ITileManager::instance();
    if (!valid || !manager->GetTempFileOpen() || tilesAcross * tilesDown < manager->get_n_tiles())
        return;
    std::vector<ITileControl*> dirty;
    for (int i = 0; i < tilesAcross * tilesDown; ++i)
    {
        ITile* t = controls[i].tile.load();
        if (!t || !(t->flags.load() & kTileDirty))
            continue;
        if (t->owner != &controls[i])
            return; // the grid is inconsistent: write nothing
        dirty.push_back(&controls[i]);
    }
    std::stable_sort(dirty.begin(), dirty.end(), comp_tile_da);
    // Each claimed for its write, as the manager's own write-back does: a
    // holder could otherwise change cells the write has passed and lose them
    // with the dirty flag the write clears. A held tile waits for later.
    for (ITileControl* slot : dirty)
        InTilesPool(
            [&]
            {
                ITile* t = slot->tile.load();
                if (!t || !t->ClaimToLeave())
                    return;
                if (t->owner == slot)
                    manager->write_tile(t, slot);
                t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
            });
}

bool IPictureDatabase::TouchTile(IPictureDatabase* other, short column, short row)
{
    SettlePendingRows();
    if (other)
        other->SettlePendingRows();
    // Both held until the copy is made: either could otherwise leave for
    // another cell while the other loads.
    HeldTile t = load_held_tile(column, row, true, false);
    if (!t)
    {
        ITileManager::instance()->ReportTileAccessFailure();
        return false;
    }
    if (!other || !other->valid || column < 0 || row < 0 || column >= other->tilesAcross ||
        row >= other->tilesDown)
        return false;
    ITileControl* saved = other->GetSlot(column, row);
    if (saved->HasFlags(kSlotUndoTouched))
        return true;
    HeldTile u = other->load_held_tile(column, row, true, true);
    if (!u || (u->flags.load() & kTileLost))
    {
        ITileManager::instance()->ReportTileAccessFailure();
        return false;
    }
    saved->SetFlags(kSlotUndoTouched);
    TileSlabs::CopyPastCaches(u->pixels, t->pixels);
    return true;
}

bool IPictureDatabase::alias_db(bool alias, IPictureDatabase* undo, int firstRow, int firstColumn,
                                int lastRow, int lastColumn)
{
    SettlePendingRows();
    if (undo)
        undo->SettlePendingRows();
    if (!valid || !undo || !undo->valid || firstRow < 0 || firstColumn < 0 || lastRow < firstRow ||
        lastColumn < firstColumn || lastRow >= tilesDown || lastColumn >= tilesAcross ||
        lastRow >= undo->tilesDown || lastColumn >= undo->tilesAcross)
        return false;
    ITileManager* manager = ITileManager::instance();
    if (alias)
    {
        aliasSource = undo;
        if (manager->get_n_tiles() < 3 * (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1))
            flush_database();
    }
    undo->aliasedBy = this;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
        {
            ITileControl* s = GetSlot(c, r);
            ITileControl* v = undo->GetSlot(c, r);
            if (alias)
            {
                if (!AliasOutsideSections(s, v, ITileControl::try_alias_tile_for_undo))
                    return false;
            }
            else
            {
                HeldTile t = load_held_tile(short(c), short(r), false, false);
                if (!t)
                    return false;
                HeldTile u = undo->load_held_tile(short(c), short(r), true, true);
                if (!u || (u->flags.load() & kTileLost))
                    return false;
                TileSlabs::CopyPastCaches(u->pixels, t->pixels);
                v->RCopyBounds(*s);
            }
            v->SetFlags(kSlotUndoTouched);
        }
    return true;
}

int32_t IPictureDatabase::cleanup_aliased_pdb()
{
    SettlePendingRows();
    if (aliasedBy)
        aliasedBy->SettlePendingRows();
    IPictureDatabase* layer = aliasedBy;
    if (!layer || !layer->aliasSource)
        return 0;
    int32_t failures = 0, others = 0;
    int rows = std::min(tilesDown, layer->tilesDown), columns = std::min(tilesAcross, layer->tilesAcross);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            ITileControl* own = GetSlot(c, r);
            ITileControl* theirs = layer->GetSlot(c, r);
            if (theirs->HasFlags(kSlotAliased))
            {
                own->ClearFlags(kSlotUndoTouched);
                if (!AliasOutsideSections(theirs, own, ITileControl::try_unalias_tile_for_undo))
                    ++failures;
            }
            else
                ++others;
        }
    // Only now: a load of a cell still aliased reads its cells from here.
    WithTilesStill([&] { layer->aliasSource = nullptr; });
    if (ITileManager::instance()->get_n_tiles() < 2 * others)
        layer->flush_database();
    return failures;
}

namespace
{
void ExchangeSlots(IPictureDatabase* aBase, ITileControl* a, int aColumn, int aRow, IPictureDatabase* bBase,
                   ITileControl* b, int bColumn, int bRow)
{
    constexpr uint32_t kMoved = kSlotConstant | kSlotInSwap;
    std::swap(a->swapOffset, b->swapOffset);
    uint32_t va = a->value.load(), vb = b->value.load();
    a->value.store(vb);
    b->value.store(va);
    uint32_t fa = a->flags.load(), fb = b->flags.load();
    a->flags.store((fa & ~kMoved) | (fb & kMoved));
    b->flags.store((fb & ~kMoved) | (fa & kMoved));
    ITile* ta = a->tile.load();
    ITile* tb = b->tile.load();
    a->tile.store(tb);
    b->tile.store(ta);
    a->DisposeCache();
    b->DisposeCache();
    a->RSwapBounds(*b);
    auto place = [](ITile* t, ITileControl* slot, IPictureDatabase* base, int column, int row)
    {
        if (!t)
            return;
        t->owner = slot;
        t->database = base;
        t->rect =
            Rect{ClampToShort(row * kTileSide), ClampToShort(column * kTileSide),
                 ClampToShort(row * kTileSide + kTileSide), ClampToShort(column * kTileSide + kTileSide)};
    };
    place(tb, a, aBase, aColumn, aRow);
    place(ta, b, bBase, bColumn, bRow);
}

// Marks a tile of a cell as leaving for the time of a move, whether held or
// not (a holder keeps reading or writing its block, which moves whole), so
// that nobody pins it from a cell halfway through. A tile that is already
// leaving is being written by someone who holds neither section: it is
// waited for.
void ClaimForMove(ITile* t)
{
    if (!t)
        return;
    uint32_t old = t->flags.load(std::memory_order_relaxed);
    for (;;)
    {
        if (old & kTileLeaving)
        {
            std::this_thread::yield();
            old = t->flags.load(std::memory_order_relaxed);
            continue;
        }
        if (t->flags.compare_exchange_weak(old, old | kTileLeaving, std::memory_order_acq_rel,
                                           std::memory_order_relaxed))
            return;
    }
}

void EndMove(ITile* t)
{
    if (t)
        t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
}

void MoveSlots(IPictureDatabase* aBase, ITileControl* a, int aColumn, int aRow, IPictureDatabase* bBase,
               ITileControl* b, int bColumn, int bRow)
{
    ITile* ta = a->tile.load();
    ITile* tb = b->tile.load();
    ClaimForMove(ta);
    if (tb != ta)
        ClaimForMove(tb);
    ExchangeSlots(aBase, a, aColumn, aRow, bBase, b, bColumn, bRow);
    EndMove(ta);
    if (tb != ta)
        EndMove(tb);
}
} // namespace

void IPictureDatabase::swap_tile_identities(short column, short row, IPictureDatabase* other,
                                            short otherColumn, short otherRow)
{
    SettlePendingRows();
    if (other && other != this)
        other->SettlePendingRows();
    if (!valid || !other || !other->valid || column < 0 || row < 0 || column >= tilesAcross ||
        row >= tilesDown || otherColumn < 0 || otherRow < 0 || otherColumn >= other->tilesAcross ||
        otherRow >= other->tilesDown)
        return;
    WithTilesStill(
        [&]
        {
            MoveSlots(this, GetSlot(column, row), column, row, other, other->GetSlot(otherColumn, otherRow),
                      otherColumn, otherRow);
        });
}

void IPictureDatabase::SwapTileArrays(IPictureDatabase* other, bool packed, Rect& area)
{
    SettlePendingRows();
    if (other && other != this)
        other->SettlePendingRows();
    if (!valid || !other || !other->valid)
        return;
    const int width = packed ? kTileSide * 4 : kTileSide;
    WithTilesStill(
        [&]
        {
            for (int r = 0; r < other->tilesDown; ++r)
                for (int c = 0; c < other->tilesAcross; ++c)
                {
                    ITileControl* theirs = other->GetSlot(c, r);
                    if (!theirs->HasFlags(kSlotUndoTouched) || r >= tilesDown || c >= tilesAcross)
                        continue;
                    MoveSlots(this, GetSlot(c, r), c, r, other, theirs, c, r);
                    area.top = std::min<int16_t>(area.top, ClampToShort(r * kTileSide));
                    area.bottom = std::max<int16_t>(area.bottom, ClampToShort(r * kTileSide + kTileSide));
                    area.left = std::min<int16_t>(area.left, ClampToShort(c * width));
                    area.right = std::max<int16_t>(area.right, ClampToShort(c * width + width));
                }
        });
}

Rect IPictureDatabase::GetUndoneRect()
{
    Rect rect{32767, 32767, -32767, -32767};
    if (!valid)
        return rect;
    for (int r = 0; r < tilesDown; ++r)
        for (int c = 0; c < tilesAcross; ++c)
        {
            if (!GetSlot(c, r)->HasFlags(kSlotUndoTouched))
                continue;
            ITile* t = load_tile(short(c), short(r), false, false, false);
            if (!t)
                continue;
            rect.top = std::min(rect.top, t->rect.top);
            rect.left = std::min(rect.left, t->rect.left);
            rect.bottom = std::max(rect.bottom, t->rect.bottom);
            rect.right = std::max(rect.right, t->rect.right);
        }
    return rect;
}

void IPictureDatabase::ClearTiles()
{
    DiscardPendingRows(); // every cell goes back to the fill
    if (!valid)
        return;
    for (int i = 0; i < tilesAcross * tilesDown; ++i)
    {
        ITileControl& slot = controls[i];
        if (slot.HasFlags(kSlotConstant) && slot.value.load() == fillValue)
            continue;
        slot.cleanse_undo_tile();
        slot.value.store(fillValue);
        slot.flags.store(kSlotConstant);
    }
}

void IPictureDatabase::FillExtraData(int width, int height, uint32_t value)
{
    SettlePendingRows();
    if (!valid)
        return;
    const int W = std::min(tilesAcross * kTileSide, 32767), H = std::min(tilesDown * kTileSide, 32767);
    if (width == W && height == H)
        return;
    std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[size_t(std::max(W, H))]);
    if (!buffer)
        return;
    std::fill_n(buffer.get(), std::max(W, H), value);
    for (int x = std::max(width, 0); x < W; ++x)
        pb_put_column(0, short(x), short(H), buffer.get());
    for (int y = std::max(height, 0); y < H; ++y)
        pb_put(short(y), 0, short(W), buffer.get());
}

bool IPictureDatabase::FindDatabaseTileBounds(int& top, int& left, int& bottom, int& right, int mask)
{
    SettlePendingRows();
    const uint32_t m = uint32_t(mask);
    auto holds = [&](int c, int r)
    {
        ITileControl* slot = GetSlot(c, r);
        return !slot->HasFlags(kSlotConstant) || (slot->value.load() & m) != (fillValue & m);
    };
    top = tilesDown;
    for (int r = 0; r < tilesDown && top == tilesDown; ++r)
        for (int c = 0; c < tilesAcross; ++c)
            if (holds(c, r))
            {
                top = r;
                break;
            }
    if (top == tilesDown)
        return false;
    bottom = top;
    for (int r = tilesDown - 1; r >= top; --r)
    {
        bool any = false;
        for (int c = 0; c < tilesAcross && !any; ++c)
            any = holds(c, r);
        if (any)
        {
            bottom = r;
            break;
        }
    }
    left = tilesAcross;
    right = -1;
    for (int c = 0; c < tilesAcross && left == tilesAcross; ++c)
        for (int r = top; r <= bottom; ++r)
            if (holds(c, r))
            {
                left = c;
                break;
            }
    for (int c = tilesAcross - 1; c >= 0 && right < 0; --c)
        for (int r = top; r <= bottom; ++r)
            if (holds(c, r))
            {
                right = c;
                break;
            }
    return true;
}

void IPictureDatabase::FindTileDataBounds(ITile* tile, FindTileDataBoundsMode mode)
{
    if (!tile || !tile->owner)
        return;
    uint32_t flags = tile->flags.load();
    if (!(flags & kTileDirty) && mode != kBoundsBoth)
        return;
    ITileControl* owner = tile->owner;
    const uint32_t fill = fillValue;
    if (flags & kTileConstant)
    {
        const uint32_t v = tile->value;
        if (v == fill)
            owner->bounds[0] = owner->bounds[1] = kBoundsNothing;
        else if ((v & 0xFF000000u) == (fill & 0xFF000000u))
        {
            // Only the colour differs: no coverage beyond the fill's.
            owner->bounds[0] = kBoundsNothing;
            owner->bounds[1] = kBoundsWholeTile;
        }
        else
            owner->bounds[0] = owner->bounds[1] = kBoundsWholeTile;
        return;
    }
    if (!tile->pixels)
        return;
    if (mode == kBoundsBoth)
    {
        SetTileDataBounds(tile, SurveyTile(tile->pixels, fill));
        return;
    }
    uint32_t data = kBoundsWholeTile;
    if (mode != kBoundsCoverageOnly)
    {
        data = DifferingBox(tile->pixels, fill, 0xFFFFFFFFu, 0, 0, kTileSide - 1, kTileSide - 1);
        if (data == kBoundsNothing)
        {
            owner->bounds[0] = owner->bounds[1] = kBoundsNothing;
            return;
        }
    }
    uint32_t coverage = data;
    if (mode != kBoundsDataOnly)
        coverage = DifferingBox(tile->pixels, fill, 0xFF000000u, int(data >> 24), int((data >> 16) & 0xFF),
                                int((data >> 8) & 0xFF), int(data & 0xFF));
    owner->bounds[0] = coverage;
    owner->bounds[1] = data;
}

void IPictureDatabase::SetTileDataBounds(ITile* tile, const TileSurvey& survey)
{
    if (!tile || !tile->owner)
        return;
    if (tile->flags.load() & kTileConstant)
    {
        // The value stands for the cells.
        FindTileDataBounds(tile, kBoundsBoth);
        return;
    }
    // Coverage lies within the data box: nothing differs, nothing is covered.
    tile->owner->bounds[0] = survey.coverage;
    tile->owner->bounds[1] = survey.data;
}

bool IPictureDatabase::FindTileEdge(ITile* tile, FindTileDataBoundsEdge edge, uint8_t& limit, bool force,
                                    bool alphaOnly)
{
    if (!tile || !tile->owner)
        return false;
    const uint32_t mask = alphaOnly ? 0xFF000000u : 0xFFFFFFFFu;
    const uint32_t fill = fillValue;
    const bool useWord = (!(tile->flags.load() & kTileDirty) && !force) || !tile->pixels;
    const uint32_t word = tile->owner->bounds[1];
    const int wordTop = int(word >> 24), wordLeft = int((word >> 16) & 0xFF),
              wordBottom = int((word >> 8) & 0xFF), wordRight = int(word & 0xFF);
    const uint32_t* p = tile->pixels;
    auto columnDiffers = [&](int c)
    {
        uint32_t differ = 0;
        for (int r = 0; r < kTileSide; ++r)
            differ |= (p[r * kTileSide + c] ^ fill) & mask;
        return differ != 0;
    };
    switch (edge)
    {
    case kEdgeTop:
        if (useWord && wordTop <= limit)
        {
            limit = uint8_t(wordTop);
            return true;
        }
        if (p)
            for (int r = 0; r <= std::min<int>(limit, kTileSide - 1); ++r)
                if (RowDiffers(p + r * kTileSide, 0, kTileSide - 1, fill, mask))
                {
                    limit = uint8_t(r);
                    return true;
                }
        return false;
    case kEdgeLeft:
        if (useWord && wordLeft <= limit)
        {
            limit = uint8_t(wordLeft);
            return true;
        }
        if (p)
            for (int c = 0; c <= std::min<int>(limit, kTileSide - 1); ++c)
                if (columnDiffers(c))
                {
                    limit = uint8_t(c);
                    return true;
                }
        return false;
    case kEdgeBottom:
        if (useWord && limit <= wordBottom && wordBottom != 255)
        {
            limit = uint8_t(wordBottom);
            return true;
        }
        if (p && limit < kTileSide)
            for (int r = kTileSide - 1; r >= limit; --r)
                if (RowDiffers(p + r * kTileSide, 0, kTileSide - 1, fill, mask))
                {
                    limit = uint8_t(r);
                    return true;
                }
        return false;
    case kEdgeRight:
        if (useWord && limit <= wordRight && wordRight != 255)
        {
            limit = uint8_t(wordRight);
            return true;
        }
        if (p && limit < kTileSide)
            for (int c = kTileSide - 1; c >= limit; --c)
                if (columnDiffers(c))
                {
                    limit = uint8_t(c);
                    return true;
                }
        return false;
    }
    return false;
}

bool IPictureDatabase::FindTileAlphaEdge(ITile* tile, FindTileDataBoundsEdge edge, uint8_t& limit, bool force)
{
    return FindTileEdge(tile, edge, limit, force, true);
}

bool IPictureDatabase::FindTileFullEdge(ITile* tile, FindTileDataBoundsEdge edge, uint8_t& limit, bool force)
{
    return FindTileEdge(tile, edge, limit, force, false);
}

std::string IPictureDatabase::GetDataAsText(int width, int height, bool detail)
{
    SettlePendingRows();
    std::ostringstream text;
    if (!valid)
        return text.str();
    for (int i = 0; i * kTileSide <= height && i < tilesDown; ++i)
        for (int j = 0; j * kTileSide <= width && j < tilesAcross; ++j)
        {
            // Loaded for writing, so that a constant slot is dumped as the
            // cells it stands for.
            ITile* t = load_tile(short(j), short(i), true, false, false);
            text << "Tile: " << j << "," << i << "\n";
            if (!t)
            {
                text << "Null Tile!";
                continue;
            }
            int w = j == width / kTileSide ? width % kTileSide : kTileSide;
            int h = i == height / kTileSide ? height % kTileSide : kTileSide;
            text << t->GetDataAsText(w, h, detail);
        }
    return text.str();
}

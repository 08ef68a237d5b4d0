// Picture databases: set-up, the tile loader and the row accessors.
#include "IPictureDatabase.h"

#include "ITile.h"
#include "ITileManager.h"
#include "RIPInternal_p.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Tiles whose rows are being written whole, row by row from the first,
// before their cells were read back from the swap file: a sweep that
// overwrites every row of a tile never needs the read. Each is pinned and belongs to no cell until
// all its rows are written (then it is published as is) or anything else
// wants the cell (then the rows not written come from the swap copy, which
// stays untouched meanwhile). Guarded by the tile-load section.
struct PendingTiles
{
    struct Entry
    {
        ITileControl* slot;
        int column, row;
        ITile* tile;
        uint64_t written[(kTileSide + 63) / 64];
        int rows;
    };
    std::vector<Entry> entries;
};

namespace
{
constexpr double kRangeEpsilon = 1e-32;

// A tile for the loader, pinned while it is filled so that nothing can take it.
ITile* TakePinnedTile(ITileManager* manager, gft_types purpose, unsigned value)
{
    ITile* t = nullptr;
    InTilesPool(
        [&]
        {
            t = manager->GetFreeTileLocked(purpose, value);
            if (t)
                t->Pin();
        });
    ReportSwapFileError();
    return t;
}

void GiveBackUnused(ITileManager* manager, ITile* t)
{
    t->init_tile();
    InTilesPool([&] { manager->MoveToListFront(t); });
}

// Tiles held for rows written ahead, over every database: at most a quarter
// of the budget, so that the others keep room to turn over.
std::atomic<int> gPendingTiles{0};

int16_t ClampToShort(int v)
{
    return int16_t(std::clamp(v, -32767, 32767));
}

// Rows are mostly read and written in sweeps, and one tile's part of a row
// is too short for the hardware prefetcher to follow: while a row is copied,
// the same cells two rows further down are asked for (for writing, too, so
// that the lines are owned before the stores reach them).
constexpr int kRowsAhead = 2;
inline void PrefetchRowsAhead(const uint32_t* cells, int count, int cellRow)
{
    if (cellRow + kRowsAhead < kTileSide)
        for (int i = 0; i < count; i += 16)
            __builtin_prefetch(cells + kRowsAhead * kTileSide + i, 0);
}
// A long run written into a large database passes through the cache only to
// be pushed out again before anyone reads it: streaming stores skip the read
// for ownership of each line, which otherwise doubles the memory traffic.
constexpr int kStreamingMinimumSlots = 64;
inline bool StreamsRows(const IPictureDatabase* db, int count)
{
    return count >= 2 * kTileSide && db->tilesAcross * db->tilesDown >= kStreamingMinimumSlots;
}
inline void StreamCells(uint32_t* to, const uint32_t* from, int n)
{
    int i = 0;
    // Ordinary stores up to a 32-byte boundary, then whole vectors.
    for (; i < n && (reinterpret_cast<uintptr_t>(to + i) & 31) != 0; ++i)
        to[i] = from[i];
    for (; i + 8 <= n; i += 8)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    for (; i < n; ++i)
        to[i] = from[i];
}

// Tiles a streamed row holds until its stores are fenced: streaming stores
// are not ordered with the unpin, and one fence a tile would cost the row
// most of its speed, so the row fences once and then lets its tiles go.
class StreamedRowPins
{
public:
    StreamedRowPins() = default;
    StreamedRowPins(const StreamedRowPins&) = delete;
    StreamedRowPins& operator=(const StreamedRowPins&) = delete;
    ~StreamedRowPins() { FenceAndRelease(); }
    void Hold(ITile* t)
    {
        if (count == kCapacity)
            FenceAndRelease();
        tiles[count++] = t;
    }
    ITile* At(int i) const { return tiles[i]; }
    void FenceAndRelease()
    {
        if (!count)
            return;
        _mm_sfence();
        for (int i = 0; i < count; ++i)
            tiles[i]->Unpin();
        count = 0;
    }

private:
    static constexpr int kCapacity = 32767 / kTileSide + 2; // every tile of the widest row
    ITile* tiles[kCapacity];
    int count = 0;
};

inline void PrefetchRowsAheadForWriting(const uint32_t* cells, int count, int cellRow)
{
    if (cellRow + kRowsAhead < kTileSide)
        for (int i = 0; i < count; i += 16)
            __builtin_prefetch(cells + kRowsAhead * kTileSide + i, 1);
}

// A whole row of a tile, inline: a call for each of a row's tiles costs
// more than the copy of its 960 bytes from the first level cache.
inline void CopyWholeTileRow(uint32_t* to, const uint32_t* from)
{
    static_assert(kTileSide % 8 == 0);
    for (int i = 0; i < kTileSide; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
}

// One tile's part of a written row.
inline void CopyRowCells(uint32_t* to, const uint32_t* from, int n, bool streaming)
{
    if (streaming)
        StreamCells(to, from, n);
    else
        std::memcpy(to, from, size_t(n) * 4);
}
} // namespace

IPictureDatabase::IPictureDatabase()
    : valid(0), dataType(tile_data_pixels), tilesAcross(0), tilesDown(0), minValue(0), maxValue(0),
      fillValue(0), controls(nullptr), aliasSource(nullptr), aliasedBy(nullptr)
{
}

IPictureDatabase::~IPictureDatabase()
{
    if (controls)
    {
        ReleaseSlots(controls, tilesAcross * tilesDown);
        delete[] controls;
        controls = nullptr;
    }
    delete pending;
}

bool IPictureDatabase::new_database(short width, short height, uint32_t fill, tile_data_type type, double min,
                                    double max)
{
    if (controls)
    {
        ReleaseSlots(controls, tilesAcross * tilesDown);
        delete[] controls;
        controls = nullptr;
    }
    valid = 0;
    aliasSource = nullptr;
    aliasedBy = nullptr;
    dataType = type;
    int32_t across = (int32_t(width) + 239) / 240;
    int32_t down = (int32_t(height) + 239) / 240;
    if (across < 0 || down < 0)
    {
        tilesAcross = tilesDown = 0;
        return false;
    }
    tilesAcross = int16_t(across);
    tilesDown = int16_t(down);
    fillValue = fill;
    if ((type == tile_data_integers || type == tile_data_floats) && min > -kRangeEpsilon &&
        min < kRangeEpsilon && max > -kRangeEpsilon && max < kRangeEpsilon)
    {
        if (type == tile_data_integers)
        {
            min = -2147483647.0;
            max = 2147483647.0;
        }
        else
        {
            min = -3.4028234663852886e38;
            max = 3.4028234663852886e38;
        }
    }
    minValue = min;
    maxValue = max;
    controls = new (std::nothrow) ITileControl[size_t(across) * size_t(down)];
    if (!controls)
        return false;
    init_database();
    valid = 1;
    return true;
}

bool IPictureDatabase::new_database(short width, short height, IPictureDatabase* model)
{
    if (!model)
        return false;
    return new_database(width, height, model->fillValue, model->dataType, model->minValue, model->maxValue);
}

void IPictureDatabase::init_database()
{
    int n = tilesAcross * tilesDown;
    for (int i = 0; i < n; ++i)
    {
        controls[i].value.store(fillValue);
        controls[i].flags.store(kSlotConstant);
    }
}

void IPictureDatabase::database_new_picture()
{
    int n = tilesAcross * tilesDown;
    for (int i = 0; i < n; ++i)
        if (ITile* t = controls[i].tile.load())
            t->database = this;
}

void IPictureDatabase::ReleaseSlots(ITileControl* slots, int count)
{
    DiscardPendingRows();
    ITileManager* manager = ITileManager::instance();
    InTilesPool(
        [&]
        {
            for (int i = 0; i < count; ++i)
            {
                ITileControl& slot = slots[i];
                if (ITile* t = slot.tile.load())
                {
                    t->init_tile();
                    manager->MoveToListFront(t);
                    slot.tile.store(nullptr);
                }
                manager->free_tile_in_temp_file(&slot);
                slot.DisposeCache();
                slot.value.store(fillValue);
                slot.flags.store(kSlotConstant);
            }
        });
}

void IPictureDatabase::free_database()
{
    if (controls)
        ReleaseSlots(controls, tilesAcross * tilesDown);
}

bool IPictureDatabase::dispose_database()
{
    if (!valid)
        return false;
    free_database();
    delete[] controls;
    controls = nullptr;
    valid = 0;
    delete this;
    return true;
}

// ---------------------------------------------------------------------------
// Loading

void IPictureDatabase::PlaceTile(ITile* tile, ITileControl* slot, int column, int row)
{
    tile->owner = slot;
    tile->database = this;
    tile->rect =
        Rect{ClampToShort(row * kTileSide), ClampToShort(column * kTileSide),
             ClampToShort(row * kTileSide + kTileSide), ClampToShort(column * kTileSide + kTileSide)};
}

ITile* IPictureDatabase::load_tile(short column, short row, bool forWrite, bool noRead, bool keepCaches)
{
    if (!valid || column < 0 || column >= tilesAcross || row < 0 || row >= tilesDown)
        return nullptr;
    ITile* result = nullptr;
#pragma omp critical(topLevelLockForTileLoad)
    result = LoadTileLocked(column, row, forWrite, noRead, keepCaches);
    return result;
}

HeldTile IPictureDatabase::load_held_tile(short column, short row, bool forWrite, bool noRead,
                                          bool keepCaches)
{
    if (!valid || column < 0 || column >= tilesAcross || row < 0 || row >= tilesDown)
        return HeldTile();
    ITile* result = nullptr;
#pragma omp critical(topLevelLockForTileLoad)
    result = LoadTileLocked(column, row, forWrite, noRead, keepCaches && !forWrite, true);
    return HeldTile(result);
}

namespace
{
// A pin on the tile the cell held a moment ago, if it still holds it.
bool PinIfStillIn(ITileControl* slot, ITile* t)
{
    if (!t->TryPin())
        return false;
    if (slot->tile.load(std::memory_order_acquire) == t)
        return true;
    t->Unpin();
    return false;
}

// A tile that is leaving its cell is claimed and written inside the pool
// section: once the section is had, it has left or stayed.
void WaitForLeavingTile()
{
    if (!gHoldsTilesPool)
        InTilesPool([] {});
}
} // namespace

bool IPictureDatabase::ReadSlotCells(ITileControl* slot, int column, int row, ITile* into, bool poolTile,
                                     bool* unwritten)
{
    ITileManager* manager = ITileManager::instance();
    if (!slot->HasFlags(kSlotAliased))
        return manager->read_tile(into, int64_t(slot->swapOffset), poolTile, unwritten);
    ITileControl* source = nullptr;
    if (aliasSource && aliasSource->valid && column < aliasSource->tilesAcross &&
        row < aliasSource->tilesDown)
        source = aliasSource->GetSlot(column, row);
    if (!source)
    {
        // Its content went with the undo database: show the fill rather
        // than whatever the block held before.
        std::fill_n(into->pixels, kTileCells, fillValue);
        slot->ClearFlags(kSlotAliased);
        return true;
    }
    if (ITile* held = source->RGetTile(true))
        std::memcpy(into->pixels, held->pixels, kTileBytes);
    else if (source->HasFlags(kSlotConstant))
        std::fill_n(into->pixels, kTileCells, source->value.load());
    else
        return manager->read_tile(into, int64_t(source->swapOffset));
    return true;
}

ITile* IPictureDatabase::LoadTileLocked(int column, int row, bool forWrite, bool noRead, bool keepCaches,
                                        bool keepPin)
{
    ITileManager* manager = ITileManager::instance();
    ITileControl* slot = GetSlot(column, row);
    ITile* result = nullptr;
    {
        for (bool again = true; again;)
        {
            again = false;
            if (ITile* t = slot->RGetTile(keepCaches))
            {
                if (keepPin && !PinIfStillIn(slot, t))
                {
                    WaitForLeavingTile();
                    again = true;
                    continue;
                }
                t->Touch();
                if (forWrite)
                    slot->DirtyTile(t);
                result = t;
                break;
            }
            // Rows written ahead of the tile's read: complete it now.
            if (pendingCount.load(std::memory_order_relaxed))
                if (int i = FindPending(slot); i >= 0)
                {
                    result = SettlePendingLocked(i);
                    if (result && keepPin && !PinIfStillIn(slot, result))
                    {
                        result = nullptr;
                        WaitForLeavingTile();
                        again = true;
                        continue;
                    }
                    break;
                }

            uint32_t newFlags = 0;
            bool constant = slot->HasFlags(kSlotConstant);
            uint32_t constantValue = slot->value.load();
            bool read = !constant && !noRead;
            ITile* t = nullptr;
            if (constant && !forWrite)
            {
                // A constant tile of that value can be shared without filling it.
                newFlags = kTileConstant;
                bool taken = false;
#pragma omp critical(GetTileOPMSafe)
                {
                    if (slot->RGetTile(false))
                        taken = true;
                    else
                        t = TakePinnedTile(manager, gft_constant, constantValue);
                }
                if (taken)
                {
                    if (t)
                        GiveBackUnused(manager, t);
                    again = true;
                    continue;
                }
            }
            bool fill = false;
            if (!t)
            {
                bool taken = false;
#pragma omp critical(GetTileOPMSafe)
                {
                    if (slot->RGetTile(false))
                        taken = true;
                    else
                        t = TakePinnedTile(manager, gft_use, 0);
                }
                if (taken)
                {
                    if (t)
                        GiveBackUnused(manager, t);
                    again = true;
                    continue;
                }
                if (!t)
                    break;
                fill = constant && !noRead;
            }

            if (fill)
                std::fill_n(t->pixels, kTileCells, constantValue);
            t->value = constantValue;
            // Still held by the one pin taken with it, and in no cell yet.
            t->flags.store(newFlags | kTilePinned | kTilePinUnit | kTileLeaving);
            PlaceTile(t, slot, column, row);
            t->lruStamp.store(0, std::memory_order_relaxed);
            if (newFlags & kTileConstant)
                manager->UpdateConstiness(t);

            bool ok = true, unwritten = false;
            if (read)
                ok = ReadSlotCells(slot, column, row, t, true, &unwritten);
            if (!ok)
            {
                GiveBackUnused(manager, t);
                slot->DisposeCache();
                break;
            }
            // Published only now, with its cells in place; pins from now on.
            slot->tile.store(t, std::memory_order_release);
            t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
            slot->DisposeCache();
            t->Touch();
            // Cells whose write failed go out again with the tile.
            if (forWrite || unwritten)
                slot->DirtyTile(t);
            // Counted: a holder that pinned it since it was published keeps it.
            if (!keepPin)
                t->Unpin();
            result = t;
        }
    }
    return result;
}

ITile* IPictureDatabase::GetLoadTile(short row, short column, bool forWrite, ITile* keep)
{
    if (!valid || column < 0 || column >= tilesAcross || row < 0 || row >= tilesDown)
        return nullptr;
    ITileControl* slot = GetSlot(column, row);
    if (ITile* t = slot->RGetTile(false))
    {
        t->Touch();
        if (forWrite)
            slot->DirtyTile(t);
        return t;
    }
    if (keep)
        keep->Pin();
    ITile* t = load_tile(column, row, forWrite, false, false);
    if (keep)
        keep->Unpin();
    return t;
}

// ---------------------------------------------------------------------------
// Rows

void IPictureDatabase::ReserveForRow(int tileRow, int firstColumn, int lastColumn)
{
    if (lastColumn <= firstColumn)
        return;
    short missing = 0;
    for (int c = firstColumn; c <= lastColumn; ++c)
    {
        ITileControl* slot = GetSlot(c, tileRow);
        if (!slot->HasFlags(kSlotConstant) && !slot->tile.load(std::memory_order_relaxed))
            ++missing;
    }
    if (missing)
        ITileManager::instance()->virtual_reserve_pages(missing);
}

void IPictureDatabase::ReserveForColumn(int tileColumn, int firstRow, int lastRow)
{
    if (lastRow <= firstRow)
        return;
    short missing = 0;
    for (int r = firstRow; r <= lastRow; ++r)
    {
        ITileControl* slot = GetSlot(tileColumn, r);
        if (!slot->HasFlags(kSlotConstant) && !slot->tile.load(std::memory_order_relaxed))
            ++missing;
    }
    if (missing)
        ITileManager::instance()->virtual_reserve_pages(missing);
}

void IPictureDatabase::ReadNextTileRowAhead(int tileRow, int firstColumn, int lastColumn)
{
    if (tileRow >= tilesDown)
        return;
    ITileControl* cells[64];
    int count = 0;
    for (int c = firstColumn; c <= lastColumn; ++c)
    {
        cells[count++] = GetSlot(c, tileRow);
        if (count == 64 || c == lastColumn)
        {
            ITileManager::instance()->ReadAhead(cells, count);
            count = 0;
        }
    }
}

bool IPictureDatabase::pb_get(short row, short column, short count, uint32_t* dst)
{
    if (!valid || !dst || row < 0 || row >= tilesDown * kTileSide || column < 0 || count < 0 ||
        column + count > tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kTileSide, last = (column + count - 1) / kTileSide;
    bool ok = true, reserved = false;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kTileSide : 0;
        int end = c == last ? (column + count - 1) % kTileSide : kTileSide - 1;
        int n = end - start + 1;
        ITileControl* slot = GetSlot(c, tileRow);
        if (slot->flags.load(std::memory_order_acquire) & kSlotConstant)
        {
            std::fill_n(dst, n, slot->value.load(std::memory_order_relaxed));
            dst += n;
            continue;
        }
        // Pinned for the copy: a tile left unpinned could be written out and
        // given to another cell while this thread is held off its CPU. A read
        // leaves the reduced copies valid.
        ITile* t = slot->PinTile(true);
        if (t)
            t->Touch();
        else
        {
            // The first tile to load: room for it and the row's others at
            // once (those before it are in memory already).
            if (!reserved)
            {
                ReserveForRow(tileRow, c, last);
                if (cellRow == 0 && last > first)
                    ReadNextTileRowAhead(tileRow + 1, first, last);
            }
            reserved = true;
            t = load_held_tile(short(c), short(tileRow), false, false, true).release();
        }
        if (t)
        {
            const uint32_t* cells = t->Row(cellRow) + start;
            PrefetchRowsAhead(cells, n, cellRow);
            if (n == kTileSide)
                CopyWholeTileRow(dst, cells);
            else
                std::memcpy(dst, cells, size_t(n) * 4);
            t->Unpin();
        }
        else
            ok = false;
        dst += n;
    }
    // Blocks freed as this row's tiles came in go to the next row's reads.
    if (cellRow < 2 && last > first)
        ReadNextTileRowAhead(tileRow + 1, first, last);
    if (!ok)
        ITileManager::instance()->ReportTileAccessFailure();
    return ok;
}

bool IPictureDatabase::pb_put(short row, short column, short count, const uint32_t* src)
{
    if (!valid || !src || row < 0 || row >= tilesDown * kTileSide || count < 0 || column < 0 ||
        column + count > tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kTileSide, last = (column + count - 1) / kTileSide;
    const bool streaming = StreamsRows(this, count);
    StreamedRowPins rowPins;
    bool ok = true;
    int c = first;
    if (streaming)
    {
        // The row's resident tiles are pinned before any cell is streamed: a
        // locked operation waits for the streaming stores in flight, so pins
        // between the segments would each stall the row.
        for (; c <= last; ++c)
        {
            ITileControl* slot = GetSlot(c, tileRow);
            ITile* t = slot->PinTile(false);
            if (!t)
                break;
            t->Touch();
            slot->DirtyTile(t);
            rowPins.Hold(t);
        }
        for (int k = first; k < c; ++k)
        {
            int start = k == first ? column % kTileSide : 0;
            int end = k == last ? (column + count - 1) % kTileSide : kTileSide - 1;
            int n = end - start + 1;
            StreamCells(rowPins.At(k - first)->Row(cellRow) + start, src, n);
            src += n;
        }
    }
    for (; c <= last; ++c)
    {
        int start = c == first ? column % kTileSide : 0;
        int end = c == last ? (column + count - 1) % kTileSide : kTileSide - 1;
        int n = end - start + 1;
        ITileControl* slot = GetSlot(c, tileRow);
        ITile* t = slot->PinTile(false); // held for the copy, as in pb_get
        if (t)
        {
            t->Touch();
            slot->DirtyTile(t);
        }
        else if (n == kTileSide && !slot->HasFlags(kSlotConstant) &&
                 (cellRow == 0 || pendingCount.load(std::memory_order_relaxed)))
        {
            // This row of the tile is overwritten whole: a sweep that starts
            // at its first row need not read it first. The rest of the row
            // goes through the tile-load section in one pass, not one a tile.
            ok = PutRestOfRowAhead(tileRow, cellRow, c, last, (column + count - 1) % kTileSide, src,
                                   streaming) &&
                 ok;
            break;
        }
        else
            t = load_held_tile(short(c), short(tileRow), true, false).release();
        if (t)
        {
            uint32_t* cells = t->Row(cellRow) + start;
            if (streaming)
                StreamCells(cells, src, n);
            else
            {
                PrefetchRowsAheadForWriting(cells, n, cellRow);
                std::memcpy(cells, src, size_t(n) * 4);
            }
            if (streaming)
                rowPins.Hold(t); // let go after the row's fence
            else
                t->Unpin();
        }
        else
            ok = false;
        src += n;
    }
    // The cells are seen by every thread that looks next, and by the write
    // to the swap file once the pins go.
    rowPins.FenceAndRelease();
    if (streaming)
        _mm_sfence();
    if (!ok)
        ITileManager::instance()->ReportTileAccessFailure();
    return ok;
}

// ---------------------------------------------------------------------------
// Rows written ahead of the tile's read

int IPictureDatabase::FindPending(ITileControl* slot)
{
    if (!pending)
        return -1;
    for (size_t i = 0; i < pending->entries.size(); ++i)
        if (pending->entries[i].slot == slot)
            return int(i);
    return -1;
}

bool IPictureDatabase::PutRestOfRowAhead(int row, int cellRow, int firstColumn, int lastColumn, int lastCell,
                                         const uint32_t* src, bool streaming)
{
    ITileManager* manager = ITileManager::instance();
    bool ok = true;
#pragma omp critical(topLevelLockForTileLoad)
    {
        StreamedRowPins rowPins;
        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            const int n = column == lastColumn ? lastCell + 1 : kTileSide;
            ITileControl* slot = GetSlot(column, row);
            uint32_t* cells = nullptr;
            ITile* held = slot->PinTile(false);
            if (held)
            {
                held->Touch();
                slot->DirtyTile(held);
                cells = held->Row(cellRow);
            }
            else if (n == kTileSide && !slot->HasFlags(kSlotConstant))
            {
                int i = pendingCount.load(std::memory_order_relaxed) ? FindPending(slot) : -1;
                if (i < 0 && cellRow == 0 &&
                    gPendingTiles.load(std::memory_order_relaxed) < int(manager->maxTiles.load() / 4))
                    i = StartPendingLocked(slot, column, row);
                if (i >= 0)
                {
                    PendingTiles::Entry& e = pending->entries[size_t(i)];
                    CopyRowCells(e.tile->Row(cellRow), src, kTileSide, streaming);
                    uint64_t bit = uint64_t(1) << (cellRow % 64);
                    if (!(e.written[cellRow / 64] & bit))
                    {
                        e.written[cellRow / 64] |= bit;
                        ++e.rows;
                    }
                    if (e.rows == kTileSide)
                    {
                        if (streaming)
                            _mm_sfence(); // its cells are in place before it is published
                        ok = SettlePendingLocked(i) != nullptr && ok;
                    }
                    src += n;
                    continue;
                }
            }
            if (!cells)
            {
                held = LoadTileLocked(column, row, true, false, false, true);
                if (held)
                    cells = held->Row(cellRow);
            }
            if (cells)
            {
                CopyRowCells(cells, src, n, streaming);
                if (streaming)
                    rowPins.Hold(held); // let go after the row's fence
                else
                    held->Unpin();
            }
            else
                ok = false;
            src += n;
        }
        rowPins.FenceAndRelease();
        if (streaming)
            _mm_sfence(); // before the section is left to a thread that may complete a pending tile
    }
    return ok;
}

int IPictureDatabase::StartPendingLocked(ITileControl* slot, int column, int row)
{
    if (!pending)
        pending = new (std::nothrow) PendingTiles;
    if (!pending)
        return -1;
    ITile* fresh = nullptr;
#pragma omp critical(GetTileOPMSafe)
    fresh = TakePinnedTile(ITileManager::instance(), gft_use, 0);
    if (!fresh)
        return -1;
    pending->entries.push_back(PendingTiles::Entry{slot, column, row, fresh, {}, 0});
    pendingCount.fetch_add(1, std::memory_order_release);
    gPendingTiles.fetch_add(1, std::memory_order_relaxed);
    return int(pending->entries.size()) - 1;
}

ITile* IPictureDatabase::SettlePendingLocked(int i)
{
    PendingTiles::Entry& e = pending->entries[size_t(i)];
    if (e.rows < kTileSide)
    {
        // The rows not written come from the cell's stored copy.
        std::unique_ptr<uint32_t[]> stored(new (std::nothrow) uint32_t[kTileCells]);
        if (!stored)
            return nullptr;
        ITile scratch(reinterpret_cast<char*>(stored.get()));
        bool read = ReadSlotCells(e.slot, e.column, e.row, &scratch, false);
        scratch.pixels = nullptr; // the block is this function's, not the tile store's
        if (!read)
            return nullptr; // the rows stay pending; the caller reports the failure
        for (int r = 0; r < kTileSide; ++r)
            if (!(e.written[r / 64] & (uint64_t(1) << (r % 64))))
                std::memcpy(e.tile->Row(r), stored.get() + size_t(r) * kTileSide, kTileSide * 4);
    }
    PendingTiles::Entry done = e;
    pending->entries[size_t(i)] = pending->entries.back();
    pending->entries.pop_back();
    pendingCount.fetch_sub(1, std::memory_order_release);
    gPendingTiles.fetch_sub(1, std::memory_order_relaxed);

    // Published as the loader publishes a tile it has read.
    ITile* t = done.tile;
    t->value = done.slot->value.load();
    t->flags.store(kTilePinned | kTilePinUnit | kTileLeaving);
    PlaceTile(t, done.slot, done.column, done.row);
    t->lruStamp.store(0, std::memory_order_relaxed);
    done.slot->tile.store(t, std::memory_order_release);
    t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
    done.slot->DisposeCache();
    t->Touch();
    done.slot->DirtyTile(t);
    t->Unpin();
    return t;
}

bool IPictureDatabase::SettlePendingRows()
{
    if (!pendingCount.load(std::memory_order_acquire))
        return true;
    bool ok = true;
#pragma omp critical(topLevelLockForTileLoad)
    {
        // From the back: settling one moves the last entry into its place.
        for (int i = pending ? int(pending->entries.size()) - 1 : -1; i >= 0; --i)
            if (!SettlePendingLocked(i))
                ok = false;
    }
    if (!ok)
        ITileManager::instance()->ReportTileAccessFailure();
    return ok;
}

void IPictureDatabase::DiscardPendingRows()
{
    if (!pendingCount.load(std::memory_order_acquire))
        return;
    ITileManager* manager = ITileManager::instance();
#pragma omp critical(topLevelLockForTileLoad)
    {
        for (PendingTiles::Entry& e : pending->entries)
        {
            GiveBackUnused(manager, e.tile);
            pendingCount.fetch_sub(1, std::memory_order_release);
            gPendingTiles.fetch_sub(1, std::memory_order_relaxed);
        }
        pending->entries.clear();
    }
}

uint32_t IPictureDatabase::GetPixel(short row, short column)
{
    if (!valid || row < 0 || column < 0 || row >= tilesDown * kTileSide || column >= tilesAcross * kTileSide)
        return 0;
    ITileControl* slot = GetSlot(column / kTileSide, row / kTileSide);
    if (slot->HasFlags(kSlotConstant))
        return slot->value.load();
    HeldTile t = SegmentTileForRead(slot, column / kTileSide, row / kTileSide);
    return t ? t->pixels[(row % kTileSide) * kTileSide + column % kTileSide] : 0;
}

uint32_t IPictureDatabase::GetMaskPixel(short row, short maskColumn)
{
    constexpr int kMaskPerRow = kTileSide * 4;
    if (!valid || row < 0 || maskColumn < 0 || row >= tilesDown * kTileSide ||
        maskColumn >= tilesAcross * kMaskPerRow)
        return 0;
    int tileColumn = maskColumn / kMaskPerRow, inRow = maskColumn % kMaskPerRow;
    ITileControl* slot = GetSlot(tileColumn, row / kTileSide);
    if (slot->HasFlags(kSlotConstant))
        return ((slot->value.load() >> (8 * (inRow % 4))) & 0xFF) << 24;
    HeldTile t = SegmentTileForRead(slot, tileColumn, row / kTileSide);
    if (!t)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(t->pixels);
    return uint32_t(bytes[(row % kTileSide) * kMaskPerRow + inRow]) << 24;
}

bool comp_tile_da(ITileControl* a, ITileControl* b)
{
    return int64_t(a->swapOffset) > int64_t(b->swapOffset);
}

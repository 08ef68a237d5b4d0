// The picture database: the tiled store behind every layer, mask, channel,
// undo copy and scratch plane. A picture is cut into tiles of 240 x 240
// cells; each tile position is a slot that holds a constant value (no
// memory at all) or refers to a tile in memory or in the swap file.
//
// Argument order: run accessors and GetPixel take the row first; load_tile,
// load_tile_read_only, preload_tile, TouchTile and swap_tile_identities take
// the tile COLUMN first; GetLoadTile takes the tile row first.
//
// The run accessors return false when a tile could not be obtained: the
// cells of that tile were passed over (left unchanged in the buffer on a
// read) and the tile manager's access latch reports it to the host.
#pragma once

#include "ITile.h"

#include "Platform/MacTypes/MacTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

struct PendingTiles;
struct TileSurvey;

enum tile_data_type : uint8_t
{
    tile_data_pixels = 0,   // 32-bit pixels (mask or alpha in the top byte); packed masks too
    tile_data_integers = 2, // signed 32-bit integers
    tile_data_floats = 3,   // 32-bit floats
    tile_data_dye = 5,      // pigment cells of watercolour layers
};

enum FindTileDataBoundsMode : uint8_t
{
    kBoundsDataOnly = 0,
    kBoundsCoverageOnly = 1,
    kBoundsBoth = 2,
};

enum FindTileDataBoundsEdge : uint8_t
{
    kEdgeTop = 0,
    kEdgeLeft = 1,
    kEdgeBottom = 2,
    kEdgeRight = 3,
};

// Caller-owned state of pb_get_scanline: one row as segments of pointers
// into tile pixel blocks or into the caller's margin buffer, with the tiles
// kept pinned until the iterator is reused, released or destroyed.
class ScanLineIter
{
public:
    ScanLineIter();
    ~ScanLineIter();
    ScanLineIter(const ScanLineIter&) = delete;
    ScanLineIter& operator=(const ScanLineIter&) = delete;

    void Init(uint32_t capacity);
    void ReleaseTiles();
    void TestScanlineAlignment(bool) {}

    // The current cell, or a dummy cell once past the last segment.
    operator uint32_t*() const { return segmentIndex < segmentCount ? current : &dummyCurrent; }
    ScanLineIter& operator+=(int n);
    uint32_t* operator[](int n) const;
    uint32_t* operator()(int n) const;

    uint32_t SegmentCount() const { return segmentCount; }
    uint32_t* SegmentStart(uint32_t i) const { return starts[i]; }
    uint32_t* SegmentEnd(uint32_t i) const { return ends[i]; }

private:
    friend class IPictureDatabase;
    static constexpr uint32_t kInlineSegments = 20;
    uint32_t* Ahead(int n, uint32_t* dummy) const;
    void SetSegments(uint32_t count);

    uint32_t** starts;
    uint32_t** ends;
    uint32_t* currentEnd;
    uint32_t segmentCount;
    uint32_t* current;
    ITile** pinned; // ends with none
    uint32_t* inlineCells[2 * (kInlineSegments + 1)];
    ITile* inlineTiles[kInlineSegments + 1];
    uint32_t segmentIndex;
    uint32_t capacity;
    bool onHeap;

    static uint32_t dummyCurrent, dummyIndex, dummyCall;
};

class IPictureDatabase
{
public:
    IPictureDatabase();
    ~IPictureDatabase();
    IPictureDatabase(const IPictureDatabase&) = delete;
    IPictureDatabase& operator=(const IPictureDatabase&) = delete;

    // Set-up and life.
    bool new_database(short width, short height, uint32_t fill, tile_data_type type, double min, double max);
    bool new_database(short width, short height, IPictureDatabase* model);
    void init_database();
    void database_new_picture();
    void preload_tile(short, short) {}
    void preload_tile(short, short, short, short) {}
    void free_database();
    bool dispose_database();

    // Tiles.
    ITile* load_tile(short column, short row, bool forWrite, bool noRead, bool keepCaches);
    ITile* load_tile_read_only(short column, short row) { return load_tile(column, row, false, false, true); }
    ITile* GetLoadTile(short row, short column, bool forWrite, ITile* keep);
    // As load_tile, but the tile comes pinned: nothing takes it from the
    // cell until the holder lets it go.
    HeldTile load_held_tile(short column, short row, bool forWrite, bool noRead, bool keepCaches = false);
    ITileControl* GetSlot(int column, int row) { return controls + row * tilesAcross + column; }

    // Rows and single cells.
    bool pb_get(short row, short column, short count, uint32_t* dst);
    bool pb_put(short row, short column, short count, const uint32_t* src);
    uint32_t GetPixel(short row, short column);
    uint32_t GetMaskPixel(short row, short maskColumn);

    // Runs of part cells, runs beyond the grid, vertical runs, packed masks.
    bool pb_put_alpha(short row, short column, short count, const uint32_t* src);
    bool pb_put_nomask(short row, short column, short count, const uint32_t* src);
    bool pb_get_extended(short row, short column, short count, uint32_t* dst);
    bool pb_get_combined(IPictureDatabase* other, short row, short column, short count, uint32_t* dst);
    bool pb_get_column(short row, short column, short count, uint32_t* dst);
    bool pb_put_column(short row, short column, short count, const uint32_t* src);
    bool pb_get_column_extended(short row, short column, short count, uint32_t* dst);
    bool pb_get_mask(short row, short column, short count, uint32_t* dst, short byte, bool invert);
    bool pb_put_mask(short row, short column, short count, const uint32_t* src, short byte, bool invert);
    bool pb_get_mask_column(short row, short column, short count, uint32_t* dst, short byte);
    bool pb_put_mask_column(short row, short column, short count, const uint32_t* src, short byte);
    bool pb_get_mask_packed(short row, short column, short count, uint8_t* dst, bool invert);
    bool pb_put_mask_packed(short row, short column, short count, const uint8_t* src);
    bool invert_mask_database(int rows, int width);
    bool pb_get_rect(const Rect* rect, uint32_t* dst);
    bool pb_put_rect(const Rect* rect, const uint32_t* src);
    bool pb_get_scanline(short row, short column, short count, uint32_t* pad, ScanLineIter& iter);
    // A tile-sized block whose first cell is (rect top, rect left); an
    // assembled one is a temporary tile, given back with ungrab_tile.
    ITile* load_unaligned_tile(const Rect* rect, bool force);

    // Whole-database operations.
    // Completes the tiles whose rows were written whole ahead of their read
    // (pb_put of full tile rows); every operation on the database as a
    // whole does so first. False when a stored copy could not be read.
    bool SettlePendingRows();
    bool resize_database(short top, short left, short bottom, short right);
    void flush_database();
    // Copies the tile into other the first time it is touched for undo.
    bool TouchTile(IPictureDatabase* other, short column, short row);
    bool alias_db(bool alias, IPictureDatabase* undo, int firstRow, int firstColumn, int lastRow,
                  int lastColumn);
    int32_t cleanup_aliased_pdb();
    void swap_tile_identities(short column, short row, IPictureDatabase* other, short otherColumn,
                              short otherRow);
    void SwapTileArrays(IPictureDatabase* other, bool packed, Rect& area);
    Rect GetUndoneRect();
    void ClearTiles();
    void FillExtraData(int width, int height, uint32_t value);
    bool FindDatabaseTileBounds(int& top, int& left, int& bottom, int& right, int mask);
    void FindTileDataBounds(ITile* tile, FindTileDataBoundsMode mode);
    // Both boxes of a tile from a survey of its cells (a constant tile's from its value).
    void SetTileDataBounds(ITile* tile, const TileSurvey& survey);
    bool FindTileAlphaEdge(ITile* tile, FindTileDataBoundsEdge edge, uint8_t& limit, bool force);
    bool FindTileFullEdge(ITile* tile, FindTileDataBoundsEdge edge, uint8_t& limit, bool force);
    std::string GetDataAsText(int width, int height, bool detail);

    uint8_t valid;
    tile_data_type dataType;
    int16_t tilesAcross;
    int16_t tilesDown;
    double minValue;
    double maxValue;
    uint32_t fillValue;
    ITileControl* controls;
    IPictureDatabase* aliasSource;
    IPictureDatabase* aliasedBy;

private:
    // The tile of a run's segment, pinned until the holder goes: the one in
    // memory, touched (and marked changed for a write), or else loaded.
    // A read leaves the reduced copies valid: only writes make them stale.
    HeldTile SegmentTileForRead(ITileControl* slot, int column, int row)
    {
        if (ITile* t = slot->PinTile(true))
        {
            t->Touch();
            return HeldTile(t);
        }
        return load_held_tile(short(column), short(row), false, false, true);
    }
    HeldTile SegmentTileForWrite(ITileControl* slot, int column, int row)
    {
        if (ITile* t = slot->PinTile(false))
        {
            t->Touch();
            slot->DirtyTile(t);
            return HeldTile(t);
        }
        return load_held_tile(short(column), short(row), true, false);
    }
    // keepPin: the tile comes pinned for the caller.
    ITile* LoadTileLocked(int column, int row, bool forWrite, bool noRead, bool keepCaches,
                          bool keepPin = false);
    // poolTile: into is a tile of the pool (its block may be exchanged for
    // one read ahead), not a scratch block.
    // *unwritten: the cells are on no file yet (see read_tile).
    bool ReadSlotCells(ITileControl* slot, int column, int row, ITile* into, bool poolTile,
                       bool* unwritten = nullptr);
    // Rows written ahead of the tile's read (the tile-load section held for
    // the Locked ones).
    // Row cellRow of tile row `row`, from tile column firstColumn (whose
    // segment is a whole tile row) to lastColumn (cells up to lastCell).
    bool PutRestOfRowAhead(int row, int cellRow, int firstColumn, int lastColumn, int lastCell,
                           const uint32_t* src, bool streaming);
    int StartPendingLocked(ITileControl* slot, int column, int row);
    int FindPending(ITileControl* slot);
    ITile* SettlePendingLocked(int index);
    void DiscardPendingRows();
    PendingTiles* pending = nullptr;
    std::atomic<int> pendingCount{0};

    void ReserveForRow(int tileRow, int firstColumn, int lastColumn);
    // A sweep of full rows has reached the first row of tileRow: the next
    // row of tiles is read ahead while this one is copied.
    void ReadNextTileRowAhead(int tileRow, int firstColumn, int lastColumn);
    void ReserveForColumn(int tileColumn, int firstRow, int lastRow);
    void PlaceTile(ITile* tile, ITileControl* slot, int column, int row);
    void ReleaseSlots(ITileControl* slots, int count);
    bool FindTileEdge(ITile* tile, FindTileDataBoundsEdge edge, uint8_t& limit, bool force, bool alphaOnly);
};

// True when a's swap offset, as a signed number, is greater than b's.
bool comp_tile_da(ITileControl* a, ITileControl* b);

// Tiles and tile controls: a tile is one 240 x 240 block of 32-bit cells in
// memory with its bookkeeping; a tile control is one cell of a picture
// database's grid and remembers what that cell holds when no tile is in
// memory for it (a constant value, or a copy in the swap file).
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class ITile;
class ITileControl;
class IPictureDatabase;

constexpr int kTileSide = 240;
constexpr int kTileCells = kTileSide * kTileSide;     // 57,600
constexpr size_t kTileBytes = size_t(kTileCells) * 4; // 230,400
// What one tile costs the budget: its pixel block and its record.
constexpr uint32_t kTileAccountingBytes = 230456;

// ITile::flags
enum : uint32_t
{
    kTileFree = 0x1,        // belongs to no cell; its pixels need not be saved on reuse
    kTilePinned = 0x4,      // in use by a running operation; never chosen for reuse
    kTileDirty = 0x8,       // changed since last written to the swap file or tile server
    kTileGrabbed = 0x40,    // private buffer from grab_tile (always with kTilePinned)
    kTileTemporary = 0x80,  // scratch tile of no cell; reuse needs no write
    kTileConstant = 0x8000, // every cell equals value; listed as a constant tile
    kTileLost = 0x80000,    // its cells could not be saved
    // Reachable from no cell, or chosen to leave its cell: no new holder may
    // pin it (TryPin). Set by the tile manager only while the tile is not
    // pinned, cleared once the tile is published in a cell again.
    kTileLeaving = 0x100000,
    // Counted pins (Pin/Unpin): holders in the top byte; kTilePinned stays
    // set while any holds.
    kTilePinUnit = 0x1000000,
    kTilePinCount = 0xFF000000,
};

// ITileControl::flags
enum : uint32_t
{
    kSlotConstant = 0x8000,     // every cell is value; no tile needs to exist
    kSlotInSwap = 0x10000,      // owns the swap file slot at swapOffset
    kSlotUndoTouched = 0x20000, // saved for undo
    kSlotAliased = 0x40000,     // its swap copy was handed to an undo cell
    kSlotLost = 0x80000,        // its cells were lost
};

// Link in the tile manager's list of tiles touched since its last reorder.
struct TileTouchLink
{
    queue link;
    std::atomic<uint32_t> onList; // non-zero while on the list
    ITile* tile;                  // back to the tile that holds this link
};

class ITile
{
public:
    // Takes a pixel block of kTileBytes from the tile manager's store.
    explicit ITile(char* pixelBlock);
    ~ITile();
    ITile(const ITile&) = delete;
    ITile& operator=(const ITile&) = delete;

    // Free again: off the touched list, no owner, no stamp, not constant.
    // Pixels, value and link stay as they were.
    void init_tile();
    // Puts the tile on the touched list unless it is there already.
    void UpdateLRUTimeList();
    // Every pixel access stamps the tile with the use counter. Touches run
    // on every tile of every row from every thread of a team, so they store
    // only what changed: the tile's stamp when it is not its newest already,
    // and the shared counter rarely (see StampForTouch).
    void Touch()
    {
        uint32_t stamp = StampForTouch();
        if (lruStamp.load(std::memory_order_relaxed) != stamp)
            lruStamp.store(stamp, std::memory_order_relaxed);
        if (!touchLink.onList.load(std::memory_order_relaxed))
            UpdateLRUTimeList();
    }
    // Debug text of the first width x height cells, or their checksum.
    std::string GetDataAsText(int width, int height, bool checksum);

    uint32_t* Row(int row) { return pixels + row * kTileSide; }

    // Pins that nest and may come from several threads: each Pin is undone
    // by one Unpin, and the last Unpin clears the pin flag, so no holder
    // releases another's pin.
    void Pin()
    {
        uint32_t old = flags.load(std::memory_order_relaxed);
        while (
            !flags.compare_exchange_weak(old, (old + kTilePinUnit) | kTilePinned, std::memory_order_acq_rel))
        {
        }
    }
    void Unpin()
    {
        uint32_t old = flags.load(std::memory_order_relaxed);
        for (;;)
        {
            if (!(old & kTilePinCount))
                return; // not held through Pin
            uint32_t next = old - kTilePinUnit;
            if (!(next & kTilePinCount))
                next &= ~uint32_t(kTilePinned);
            if (flags.compare_exchange_weak(old, next, std::memory_order_acq_rel))
                return;
        }
    }
    // A pin for a tile read from a cell without a lock: refused once the tile
    // is leaving memory. The holder checks afterwards that the cell still
    // holds the tile (it may have left and come back for another cell).
    bool TryPin()
    {
        uint32_t old = flags.load(std::memory_order_relaxed);
        do
        {
            if (old & kTileLeaving)
                return false;
        } while (!flags.compare_exchange_weak(old, (old + kTilePinUnit) | kTilePinned,
                                              std::memory_order_acquire, std::memory_order_relaxed));
        return true;
    }
    // The manager's side: marks the tile as leaving unless a holder has it.
    bool ClaimToLeave()
    {
        uint32_t old = flags.load(std::memory_order_relaxed);
        do
        {
            if (old & (kTilePinned | kTilePinCount | kTileGrabbed))
                return false;
        } while (!flags.compare_exchange_weak(old, old | kTileLeaving, std::memory_order_acq_rel,
                                              std::memory_order_relaxed));
        return true;
    }
    int PinCount() const { return int(flags.load(std::memory_order_relaxed) >> 24); }

    queue link; // first: a tile is its own element of the tile manager's pool
    ITileControl* owner;
    TileTouchLink touchLink;
    std::atomic<uint32_t> flags;
    std::atomic<uint32_t> lruStamp; // ITile::LRU at the last touch; 0 = not touched since reset
    IPictureDatabase* database;
    Rect rect; // the tile's area in its database: top, left, bottom, right
    uint32_t value;
    uint32_t* pixels; // 240 rows of 240 cells

    // Use counter: starts at 1 and grows by 2, so stamps are odd, never 0.
    // Every stamp handed out is below it.
    // Starts a cache line, away from the data before it: team threads read
    // it on every touch.
    alignas(64) static std::atomic<uint32_t> LRU;

private:
    friend class ITileManager;
    // The stamp for a touch of this tile. Outside a team each touch of
    // another tile than the newest one takes the next count (exact order);
    // a team's threads take the counter a batch at a time and stamp from
    // their own batch, so the counter's line is written once a batch.
    uint32_t StampForTouch() const;
    int32_t constantIndex = -1; // place on the constant list, -1 when not listed
};

// A tile pinned for one segment's copy, unpinned when the holder goes. Only
// a named holder gives its tile out, so that a temporary's pin cannot end
// before the copy.
class HeldTile
{
public:
    HeldTile() = default;
    explicit HeldTile(ITile* pinned) : tile(pinned) {}
    HeldTile(HeldTile&& other) noexcept : tile(other.tile) { other.tile = nullptr; }
    HeldTile& operator=(HeldTile&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            tile = other.tile;
            other.tile = nullptr;
        }
        return *this;
    }
    HeldTile(const HeldTile&) = delete;
    HeldTile& operator=(const HeldTile&) = delete;
    ~HeldTile() { reset(); }
    void reset()
    {
        if (tile)
            tile->Unpin();
        tile = nullptr;
    }
    // Gives the pin to the caller.
    ITile* release()
    {
        ITile* t = tile;
        tile = nullptr;
        return t;
    }
    operator ITile*() const& { return tile; }
    operator ITile*() const&& = delete;
    ITile* operator->() const { return tile; }

private:
    ITile* tile = nullptr;
};

class ITileControl
{
public:
    enum cache_type : int
    {
        kCacheFull = 0,
        kCacheHalf = 1,
        kCacheQuarter = 2,
        kCacheEighth = 3,
    };
    static constexpr uint32_t cache_type_to_size[4] = {57600, 14400, 3600, 900};
    static constexpr uint32_t kBoundsNotComputed = 0xEFEF;
    static constexpr uint32_t kAllStale = 0x01010101;

    ITileControl();
    ~ITileControl();
    // Copies the content (tile, flags, value, swap slot, bounds), never the caches.
    ITileControl& operator=(const ITileControl& other);
    ITileControl(const ITileControl&) = delete;

    void Clear();
    // The tile in memory, or none; marks the caches stale unless keepCaches.
    ITile* RGetTile(bool keepCaches)
    {
        if (!keepCaches)
            MarkCachesStale();
        return tile.load(std::memory_order_acquire);
    }
    ITile* GetTile() { return RGetTile(false); }
    // The tile in memory pinned for the caller (who unpins it), or none when
    // there is none or it is leaving memory right now. No lock: two atomic
    // operations on the tile's flag word, pin and unpin.
    ITile* PinTile(bool keepCaches = false)
    {
        for (;;)
        {
            ITile* t = RGetTile(keepCaches);
            if (!t || !t->TryPin())
                return nullptr;
            // It may have left and come back for another cell before the pin.
            if (tile.load(std::memory_order_acquire) == t)
                return t;
            t->Unpin();
        }
    }
    void RCopyBounds(const ITileControl& other);
    void RSwapBounds(ITileControl& other);
    // A write: the cell stops being constant or aliased and the tile is dirty.
    void DirtyTile(ITile* t)
    {
        // Mostly both are so already: plain loads, no locked instructions.
        if ((flags.load(std::memory_order_relaxed) & (kSlotConstant | kSlotAliased)) || !t ||
            (t->flags.load(std::memory_order_relaxed) & (kTileDirty | kTileConstant)) != kTileDirty)
            MarkChanged(t);
    }

    bool GetCacheTile(cache_type type, void*& buffer);
    void ValidateCache(cache_type type);
    void DisposeCache();
    uint32_t GetCacheMemoryAllocated() const;
    static void GetTileUseCounts(int counts[4]);
    static uint32_t GetTotalCacheMemoryAllocated();
    static uint32_t GetCacheCount(unsigned long* count);

    static void checkTempFileError();
    // Frees whatever the cell holds in memory and in the swap file.
    void cleanse_undo_tile();
    // Hands cell's swap copy to undoCell instead of copying its pixels.
    // Waits while another thread holds either cell's tile pinned, so the
    // caller must hold neither tile section (a holder may be waiting for one).
    static bool alias_tile_for_undo(ITileControl* cell, ITileControl* undoCell);
    static bool unalias_tile_for_undo(ITileControl* cell, ITileControl* undoCell);
    // One try of either: kAliasHeld when a tile it must write or release was
    // pinned by another holder; nothing has changed then but stale caches,
    // and the caller tries again once it has let go of the tile sections.
    enum alias_result
    {
        kAliasDone,
        kAliasFailed,
        kAliasHeld,
    };
    static alias_result try_alias_tile_for_undo(ITileControl* cell, ITileControl* undoCell);
    static alias_result try_unalias_tile_for_undo(ITileControl* cell, ITileControl* undoCell);

    // Every read and write of a cell passes here, so the four stale bytes
    // are one word: one load when they are stale already, as they mostly are.
    void MarkCachesStale()
    {
        if (cacheStale.load(std::memory_order_relaxed) != kAllStale)
            cacheStale.store(kAllStale, std::memory_order_relaxed);
    }
    bool IsCacheStale(int type) const
    {
        return (cacheStale.load(std::memory_order_relaxed) >> (8 * type)) & 1;
    }
    bool HasFlags(uint32_t f) const { return (flags.load(std::memory_order_relaxed) & f) != 0; }
    void SetFlags(uint32_t f) { flags.fetch_or(f, std::memory_order_relaxed); }
    void ClearFlags(uint32_t f) { flags.fetch_and(~f, std::memory_order_relaxed); }

    uint32_t bounds[2]; // coverage and data rectangles, packed top, left, bottom, right
    std::atomic<ITile*> tile;
    std::atomic<uint32_t> flags;
    std::atomic<uint32_t> value;
    uint64_t swapOffset;
    void* caches[4];
    std::atomic<uint32_t> cacheStale; // byte i is 1 when the cache of type i must be rebuilt

private:
    void MarkChanged(ITile* t);
    void FreeCaches();
};

#include "ITile.h"

#include "CacheBlocks_p.h"
#include "IRIP.h"
#include "ITileManager.h"
#include "RIPInternal_p.h"
#include "TileSlabs_p.h"

#include <omp.h>

#include <cstring>
#include <sstream>
#include <thread>

alignas(64) std::atomic<uint32_t> ITile::LRU{1};

namespace
{
// A team thread's stamps: taken from the counter kStampBatch at a time.
// Every touch reads the counter (to see a batch go stale), so each take
// costs every other thread a miss on the counter's line: batches of 32
// left the read at three quarters of the touch's time on a team of 8.
constexpr uint32_t kStampBatch = 128;
// A batch is dropped once the counter has moved this far past its next
// stamp (its thread sat idle while others touched): the thread's touches
// would otherwise look older than they are. The width is several batches
// of every thread of a full team, so busy threads keep their batches.
constexpr uint32_t kStampBatchStaleness = 2 * kStampBatch * 32;

struct TouchStamps
{
    const ITile* last = nullptr; // the tile this thread stamped last
    uint32_t lastStamp = 0;
    uint32_t next = 0; // next unused stamp of the team's batch
    uint32_t end = 0;  // one past the batch
};
thread_local TouchStamps tTouchStamps;

void TakeOffTouchedList(ITile* t)
{
    if (!t->touchLink.onList.load(std::memory_order_relaxed))
        return;
#pragma omp critical(lruUpdate)
    {
        if (t->touchLink.onList.load(std::memory_order_relaxed))
        {
            remqueue(&t->touchLink.link);
            t->touchLink.onList.store(0, std::memory_order_relaxed);
        }
    }
}
} // namespace

ITile::ITile(char* pixelBlock)
    : link{nullptr, nullptr}, owner(nullptr), touchLink{{nullptr, nullptr}, {0}, this},
      flags(kTileFree | kTileLeaving), lruStamp(0), database(nullptr), rect{0, 0, 0, 0}, value(0),
      pixels(reinterpret_cast<uint32_t*>(pixelBlock))
{
}

ITile::~ITile()
{
    TakeOffTouchedList(this);
    flags.store(0);
    if (ITileManager* manager = ITileManager::m_instance.load())
    {
        manager->UpdateConstiness(this);
        if (pixels)
            manager->slabs->Release(pixels);
    }
    pixels = nullptr;
}

void ITile::init_tile()
{
    TakeOffTouchedList(this);
    // In no cell: a holder that read it from its last cell cannot pin it.
    flags.store(kTileFree | kTileLeaving);
    owner = nullptr;
    lruStamp.store(0, std::memory_order_relaxed);
    database = nullptr;
    rect = Rect{0, 0, 0, 0};
    ITileManager::instance()->UpdateConstiness(this);
}

uint32_t ITile::StampForTouch() const
{
    uint32_t now = LRU.load(std::memory_order_relaxed);
    uint32_t mine = lruStamp.load(std::memory_order_relaxed);
    TouchStamps& s = tTouchStamps;
    if (!omp_in_parallel())
    {
        // The newest tile stays the newest without a store. Its own record
        // decides, not the stamp alone: stamps may repeat (a lost increment).
        if (s.last == this && mine == s.lastStamp && mine == now - 2)
            return mine;
        LRU.store(now + 2, std::memory_order_relaxed); // a lost increment is harmless
        s.last = this;
        s.lastStamp = now;
        return now;
    }
    // This thread's newest tile again, stamped since the batch began.
    if (s.last == this && mine == s.lastStamp && now - mine <= kStampBatchStaleness)
        return mine;
    if (s.next == s.end || now - s.next > kStampBatchStaleness)
    {
        s.next = LRU.fetch_add(2 * kStampBatch, std::memory_order_relaxed);
        s.end = s.next + 2 * kStampBatch;
    }
    uint32_t stamp = s.next;
    // Another thread's batch stamped it later than this one would.
    if (mine != 0 && now - mine < now - stamp)
        return mine;
    s.next += 2;
    s.last = this;
    s.lastStamp = stamp;
    return stamp;
}

void ITile::UpdateLRUTimeList()
{
    ITileManager* manager = ITileManager::instance();
#pragma omp critical(lruUpdate)
    {
        if (!touchLink.onList.load(std::memory_order_relaxed))
        {
            touchLink.onList.store(1, std::memory_order_relaxed);
            insqueue(&manager->touched, &touchLink.link);
        }
    }
}

std::string ITile::GetDataAsText(int width, int height, bool checksum)
{
    std::ostringstream text;
    text << std::hex;
    if (!owner)
        return "No Tile Control!";
    if (owner->HasFlags(kSlotConstant))
    {
        text << "Const tile, const value = " << value << "\n";
        return text.str();
    }
    if (!pixels)
        return "No Data!";
    uint32_t sum = 0;
    for (int r = 0; r < height; ++r)
    {
        for (int j = 0; j < width; ++j)
        {
            int i = r * kTileSide + j;
            if (checksum)
                sum += uint32_t(i) ^ pixels[i];
            else
            {
                text << pixels[i] << " ";
                if (j % 30 == 29)
                    text << "\n";
            }
        }
        if (!checksum)
            text << "\n";
    }
    if (checksum)
        text << sum << "\n";
    return text.str();
}

// ---------------------------------------------------------------------------

ITileControl::ITileControl()
    : bounds{kBoundsNotComputed, kBoundsNotComputed}, tile(nullptr), flags(0), value(0),
      swapOffset(0), caches{nullptr, nullptr, nullptr, nullptr}, cacheStale(kAllStale)
{
}

ITileControl::~ITileControl()
{
    FreeCaches();
}

void ITileControl::FreeCaches()
{
    for (int i = 0; i < 4; ++i)
    {
        CacheBlocks::Shared().Give(caches[i]);
        caches[i] = nullptr;
    }
    cacheStale.store(kAllStale, std::memory_order_relaxed);
}

ITileControl& ITileControl::operator=(const ITileControl& other)
{
    if (this == &other)
        return *this;
    tile.store(other.tile.load());
    flags.store(other.flags.load());
    value.store(other.value.load());
    swapOffset = other.swapOffset;
    bounds[0] = other.bounds[0];
    bounds[1] = other.bounds[1];
    FreeCaches();
    return *this;
}

void ITileControl::Clear()
{
    tile.store(nullptr);
    flags.store(0);
    value.store(0);
    swapOffset = 0;
    FreeCaches();
}

void ITileControl::RCopyBounds(const ITileControl& other)
{
    bounds[0] = other.bounds[0];
    bounds[1] = other.bounds[1];
    FreeCaches();
}

void ITileControl::RSwapBounds(ITileControl& other)
{
    std::swap(bounds[0], other.bounds[0]);
    std::swap(bounds[1], other.bounds[1]);
    FreeCaches();
    other.FreeCaches();
}

void ITileControl::MarkChanged(ITile* t)
{
    if (flags.load(std::memory_order_relaxed) & (kSlotConstant | kSlotAliased))
        ClearFlags(kSlotConstant | kSlotAliased);
    if (!t)
        return;
    uint32_t tileFlags = t->flags.load(std::memory_order_relaxed);
    if (!(tileFlags & kTileDirty))
        tileFlags = t->flags.fetch_or(kTileDirty);
    if (tileFlags & kTileConstant)
    {
        t->flags.fetch_and(~uint32_t(kTileConstant));
        ITileManager::instance()->UpdateConstiness(t);
    }
}

bool ITileControl::GetCacheTile(cache_type type, void*& buffer)
{
    int i = int(type);
    if (i < 0 || i > 3)
    {
        buffer = nullptr;
        return true;
    }
    if (caches[i])
    {
        buffer = caches[i];
        return IsCacheStale(i);
    }
    // From the copies' own store: copies made together lie together.
    caches[i] = CacheBlocks::Shared().Take(i);
    cacheStale.fetch_or(1u << (8 * i), std::memory_order_relaxed);
    buffer = caches[i];
    return true;
}

void ITileControl::ValidateCache(cache_type type)
{
    int i = int(type);
    if (i >= 0 && i <= 3)
        cacheStale.fetch_and(~(1u << (8 * i)), std::memory_order_relaxed);
}

void ITileControl::DisposeCache()
{
    FreeCaches();
}

uint32_t ITileControl::GetCacheMemoryAllocated() const
{
    uint32_t total = 0;
    for (int i = 0; i < 4; ++i)
        if (caches[i])
            total += cache_type_to_size[i];
    return total;
}

void ITileControl::GetTileUseCounts(int counts[4])
{
    for (int i = 0; i < 4; ++i)
        counts[i] = 0;
}

uint32_t ITileControl::GetTotalCacheMemoryAllocated()
{
    return 0;
}

uint32_t ITileControl::GetCacheCount(unsigned long*)
{
    return 0;
}

void ITileControl::checkTempFileError()
{
    ReportSwapFileError();
}

void ITileControl::cleanse_undo_tile()
{
    MarkCachesStale();
    ITileManager* manager = ITileManager::instance();
    if (ITile* t = tile.load())
    {
        t->init_tile();
        InTilesPool([&] { manager->MoveToListFront(t); });
        tile.store(nullptr);
        FreeCaches();
    }
#pragma omp critical(gWorkingFile)
    manager->FreeSlotLocked(this);
}

namespace
{
// A claim for a write or a release, as flush_tile takes it, made before
// anything is changed so that a holder's pin means "try again", never a
// failure. A tile already leaving is being written by whoever claimed it:
// flush_tile goes on with that claim, and so does the caller here.
struct ClaimForFlush
{
    ITile* tile = nullptr;
    bool mine = false;

    // False when another holder has the tile pinned.
    bool Take(ITile* t)
    {
        tile = t;
        if (!t || (t->flags.load() & kTileLeaving))
            return true;
        mine = t->ClaimToLeave();
        return mine;
    }
    // After a flush that kept the tile in its cell, or none at all.
    void Keep()
    {
        if (mine)
            tile->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
        mine = false;
    }
};

template <class Try> bool UntilNotHeld(Try&& attempt)
{
    for (;;)
    {
        ITileControl::alias_result r = attempt();
        if (r != ITileControl::kAliasHeld)
            return r == ITileControl::kAliasDone;
        // Pins last one segment of a row; the holder needs no lock to end it.
        std::this_thread::yield();
    }
}
} // namespace

ITileControl::alias_result ITileControl::try_alias_tile_for_undo(ITileControl* cell, ITileControl* undoCell)
{
    ITileManager* manager = ITileManager::instance();
    if (!cell || !undoCell || !manager->GetTempFileOpen() || cell->HasFlags(kSlotLost) ||
        undoCell->HasFlags(kSlotLost))
        return kAliasFailed;
    ITile* held = undoCell->tile.load();
    ITile* own = cell->tile.load();
    if (own && (!(own->flags.load() & kTileDirty) || own == held))
        own = nullptr; // nothing to write
    ClaimForFlush heldClaim, ownClaim;
    if (!heldClaim.Take(held))
        return kAliasHeld;
    if (!ownClaim.Take(own))
    {
        heldClaim.Keep();
        return kAliasHeld;
    }
    cell->MarkCachesStale();
    undoCell->MarkCachesStale();
    bool ok = true;
    if (held)
    {
        ok = manager->flush_tile(held, true);
        if (!ok)
            heldClaim.Keep();
    }
    if (ok && own)
        ok = manager->flush_tile(own, false);
    ownClaim.Keep();
    if (!ok)
    {
        ReportSwapFileError();
        return kAliasFailed;
    }
    if (cell->HasFlags(kSlotLost) || undoCell->HasFlags(kSlotLost))
        return kAliasFailed;
    // The undo cell takes the slot that holds the content as it was.
    uint32_t cellSwap = cell->flags.load() & kSlotInSwap;
    uint32_t undoSwap = undoCell->flags.load() & kSlotInSwap;
    cell->flags.store((cell->flags.load() & ~uint32_t(kSlotInSwap)) | undoSwap | kSlotAliased);
    uint32_t undoFlags = undoCell->flags.load() & ~uint32_t(kSlotInSwap | kSlotConstant);
    undoCell->flags.store(undoFlags | cellSwap | (cell->flags.load() & kSlotConstant));
    std::swap(cell->swapOffset, undoCell->swapOffset);
    undoCell->value.store(cell->value.load());
    return kAliasDone;
}

bool ITileControl::alias_tile_for_undo(ITileControl* cell, ITileControl* undoCell)
{
    return UntilNotHeld([&] { return try_alias_tile_for_undo(cell, undoCell); });
}

ITileControl::alias_result ITileControl::try_unalias_tile_for_undo(ITileControl* cell, ITileControl* undoCell)
{
    ITileManager* manager = ITileManager::instance();
    if (!cell || !undoCell || !manager->GetTempFileOpen() || !cell->HasFlags(kSlotAliased))
        return kAliasFailed;
    ITile* held = undoCell->tile.load();
    ClaimForFlush heldClaim;
    if (!heldClaim.Take(held))
        return kAliasHeld;
    undoCell->MarkCachesStale();
    if (held && !manager->flush_tile(held, true))
    {
        heldClaim.Keep();
        ReportSwapFileError();
        return kAliasFailed;
    }
    uint32_t cellSwap = cell->flags.load() & kSlotInSwap;
    uint32_t undoSwap = undoCell->flags.load() & kSlotInSwap;
    cell->flags.store((cell->flags.load() & ~uint32_t(kSlotInSwap | kSlotAliased)) | undoSwap);
    undoCell->flags.store((undoCell->flags.load() & ~uint32_t(kSlotInSwap)) | cellSwap);
    std::swap(cell->swapOffset, undoCell->swapOffset);
    return kAliasDone;
}

bool ITileControl::unalias_tile_for_undo(ITileControl* cell, ITileControl* undoCell)
{
    return UntilNotHeld([&] { return try_unalias_tile_for_undo(cell, undoCell); });
}

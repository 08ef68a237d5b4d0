#include "ITileManager.h"

#include "IPictureDatabase.h"
#include "IRIP.h"
#include "ITile.h"
#include "RIPInternal_p.h"
#include "TileServerController.h"
#include "TileIOQueue_p.h"
#include "TileSlabs_p.h"
#include "TileSurvey_p.h"

#include "Platform/Memory/Memory.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

std::atomic<ITileManager*> ITileManager::m_instance{nullptr};
thread_local bool gHoldsTilesPool = false;

namespace
{
std::mutex gInstanceLock;

// The use counter as the pool reorder found it: ages are measured from one
// clock so that the comparison stays consistent while other threads touch.
uint32_t gReorderClock = 0;

ITile* TileOfTouchLink(queue* e)
{
    return reinterpret_cast<TileTouchLink*>(e)->tile;
}

// Never-stamped tiles first, then by age, youngest first.
int lruDirtyComparison(queue* a, queue* b)
{
    uint32_t stampA = TileOfTouchLink(a)->lruStamp.load(std::memory_order_relaxed);
    uint32_t stampB = TileOfTouchLink(b)->lruStamp.load(std::memory_order_relaxed);
    if (stampA == 0)
        return -1;
    if (stampB == 0)
        return 1;
    uint32_t ageA = gReorderClock - stampA, ageB = gReorderClock - stampB;
    return ageA < ageB ? -1 : (ageA > ageB ? 1 : 0);
}

int64_t ClampPercent(int percent)
{
    return std::clamp(percent, 0, 100);
}
} // namespace

void ReportSwapFileError()
{
    // The host's alert is user interface: a painting thread leaves the latch
    // for the next report outside a parallel region.
    if (omp_in_parallel())
        return;
    if (showSwapFileError.exchange(false))
        if (RIPStopAlertCallback alert = HostInfoStorage::pfnAppStopAlertCallback)
            alert(kRIPAlertSwapFileError);
}

// ---------------------------------------------------------------------------
// Singleton

ITileManager* ITileManager::instance()
{
    if (ITileManager* manager = m_instance.load(std::memory_order_acquire))
        return manager;
    std::lock_guard<std::mutex> hold(gInstanceLock);
    if (!m_instance.load(std::memory_order_relaxed))
        m_instance.store(new ITileManager(), std::memory_order_release);
    return m_instance.load(std::memory_order_relaxed);
}

void ITileManager::finalize()
{
    TileServerController::finalize();
    std::lock_guard<std::mutex> hold(gInstanceLock);
    ITileManager* manager = m_instance.load();
    delete manager;
    m_instance.store(nullptr);
}

namespace
{
bool WriteQueued(uint32_t* block, uint64_t offset)
{
    return TileServerController::sendTile(block, offset);
}

bool WriteQueuedRun(uint32_t* const* blocks, int count, uint64_t offset)
{
    return TileServerController::sendTiles(blocks, count, offset);
}

bool ReadQueued(uint32_t* block, uint64_t offset)
{
    return TileServerController::getTile(block, offset);
}

void QueuedWriteFailed()
{
    if (ITileManager* manager = ITileManager::m_instance.load())
        manager->diskError.store(true);
}
} // namespace

ITileManager::ITileManager()
    : swap(new TileSwapFile), slabs(new TileSlabs),
      io(new TileIOQueue(slabs, WriteQueued, ReadQueued, QueuedWriteFailed, WriteQueuedRun))
{
    initqueue(&pool);
    initqueue(&touched);
    std::memset(&tempFileName, 0, sizeof tempFileName);
}

ITileManager::~ITileManager()
{
    DiscardSwapFile();
    // The tiles go with the manager: their blocks go with the slabs below.
    while (!emptyqueue(&pool))
    {
        auto* t = reinterpret_cast<ITile*>(pool.next);
        remqueue(&t->link);
        t->pixels = nullptr;
        t->flags.store(0);
        t->constantIndex = -1;
        delete t;
    }
    for (ITile* t : retired)
        delete t;
    retired.clear();
    constantTiles.clear();
    tileCount.store(0);
    delete[] slotMap;
    delete swap;
    delete io; // its blocks go back to the slabs
    delete slabs;
}

// ---------------------------------------------------------------------------
// Budget

void ITileManager::ComputeBudget(bool connect)
{
    SInt32 mebibytes = 0;
    if (Gestalt(FOUR_CHAR_CODE("ramm"), &mebibytes) != noErr || mebibytes < 0)
        mebibytes = 0;
    int64_t ram = int64_t(mebibytes) * 1048576;
    bool possible = ram - kSystemReservedMemory >= kTileServerThreshold;
    HostInfoStorage::gTileServerIPCMemSwapPossible = possible;
    if (!(possible && HostInfoStorage::gTileServerIPCMemSwapOn))
        ram = std::min(ram, kRamCapWithoutServer);
    int64_t share = (ram / 100) * ClampPercent(memoryPercent) - kSystemReservedMemory;
    if (share <= 0)
        share = 0;

    int64_t applicationBudget, serverBudget;
    bool useDisk;
    if (share > kTileServerThreshold)
    {
        applicationBudget = kApplicationBudgetCap;
        serverBudget = share - kApplicationBudgetCap;
        useDisk = !HostInfoStorage::gTileServerIPCMemSwapOn;
    }
    else
    {
        HostInfoStorage::gTileServerIPCMemSwapOn = false;
        serverBudget = 0;
        applicationBudget = std::clamp(share, kApplicationBudgetFloor, kApplicationBudgetCap);
        useDisk = true;
    }
    int64_t tiles = applicationBudget / kTileAccountingBytes;
    maxTiles.store(tiles <= kMinimumTiles ? kMinimumTiles : uint32_t(tiles));
    if (connect)
        TileServerController::getInstance()->establishConnection(useDisk, uint64_t(serverBudget));
    HostInfoStorage::gSystemReservedMemory = uint32_t(kSystemReservedMemory);
}

bool ITileManager::init_tiles()
{
    if (budgetComputed)
        return true;
    budgetComputed = true;
    ComputeBudget(true);
    if (!slotMap)
        slotMap = new (std::nothrow) uint8_t[slotMapCapacity]();
    return slotMap != nullptr;
}

void ITileManager::SetupMaximumTiles()
{
    ComputeBudget(true);
}

void ITileManager::SetPhysicalMemoryUsage(int percent)
{
    memoryPercent = percent;
    init_tiles();
    uint32_t count = tileCount.load(), maximum = maxTiles.load();
    if (count > maximum)
        ReleaseExcessTiles(std::min<uint32_t>(count - maximum, 65535));
}

void ITileManager::ReleaseExcessTiles(uint32_t count)
{
    for (uint32_t i = 0; i < count && tileCount.load() > 1; ++i)
    {
        ITile* t = nullptr;
        InTilesPool(
            [&]
            {
                t = GetFreeTileLocked(gft_release, 0);
                if (t)
                    GiveUpTileLocked(t);
            });
        ReportSwapFileError();
        if (!t)
            break;
        RetireTile(t);
    }
}

uint64_t ITileManager::GetTotalMemForApp()
{
    return uint64_t(uint32_t(maxTiles.load() * kTileAccountingBytes));
}

uint64_t ITileManager::GetFreeMem()
{
    int64_t room = int64_t(maxTiles.load()) - int64_t(tileCount.load());
    return room > 0 ? uint64_t(room) * kTileAccountingBytes : 0;
}

int16_t ITileManager::free_tiles()
{
    int16_t n = 0;
    InTilesPool(
        [&]
        {
            for (queue* e = pool.next; e != &pool; e = e->next)
            {
                uint32_t f = reinterpret_cast<ITile*>(e)->flags.load();
                if ((f & kTileFree) && !(f & (kTilePinned | kTileGrabbed)))
                    ++n;
            }
        });
    return n;
}

int16_t ITileManager::locked_tiles()
{
    int16_t n = 0;
    InTilesPool(
        [&]
        {
            for (queue* e = pool.next; e != &pool; e = e->next)
                if (reinterpret_cast<ITile*>(e)->flags.load() & (kTilePinned | kTileGrabbed))
                    ++n;
        });
    return n;
}

int16_t ITileManager::memory_free_tiles()
{
    int16_t n = 0;
    InTilesPool(
        [&]
        {
            for (queue* e = pool.next; e != &pool; e = e->next)
                if (reinterpret_cast<ITile*>(e)->flags.load() & kTileFree)
                    ++n;
        });
    return n;
}

// ---------------------------------------------------------------------------
// Tiles

void ITileManager::MoveToListFront(ITile* t)
{
    remqueue(&t->link);
    insqueue(&pool, &t->link);
}

void ITileManager::MoveToListBack(ITile* t)
{
    remqueue(&t->link);
    insqueue(pool.prev, &t->link);
}

ITile* ITileManager::AllocTile()
{
    uint32_t* block = slabs->Take();
    if (!block)
        return nullptr;
    {
        std::lock_guard<std::mutex> hold(retiredLock);
        if (!retired.empty())
        {
            ITile* t = retired.back();
            retired.pop_back();
            t->pixels = block;
            return t;
        }
    }
    auto* t = new (std::nothrow) ITile(reinterpret_cast<char*>(block));
    if (!t)
        slabs->Give(block);
    return t;
}

void ITileManager::FreeTile(ITile* t)
{
    delete t;
}

ITile* ITileManager::NewTileOnPool()
{
    ITile* t = AllocTile();
    if (!t)
        return nullptr;
    insqueue(pool.prev, &t->link);
    tileCount.fetch_add(1);
    return t;
}

void ITileManager::GiveUpTileLocked(ITile* t)
{
    remqueue(&t->link);
    t->link = queue{nullptr, nullptr};
    tileCount.fetch_sub(1);
}

void ITileManager::ReorderPool()
{
#pragma omp critical(lruUpdate)
    {
        if (!emptyqueue(&touched))
        {
            gReorderClock = ITile::LRU.load(std::memory_order_relaxed);
            queue_mergesort(&touched, lruDirtyComparison, &touched);
            // From the least recently touched on, each to the back of the
            // pool: the most recently touched tile ends last.
            for (queue* e = touched.prev; e != &touched;)
            {
                queue* before = e->prev;
                reinterpret_cast<TileTouchLink*>(e)->onList.store(0, std::memory_order_relaxed);
                ITile* t = TileOfTouchLink(e);
                remqueue(&t->link);
                insqueue(pool.prev, &t->link);
                e = before;
            }
            initqueue(&touched);
        }
    }
}

ITile* ITileManager::GetFreeTileLocked(gft_types purpose, unsigned value)
{
    ReorderPool();
    bool use = purpose == gft_use || int(purpose) == 2;
    ITile* t = nullptr;
    if (purpose == gft_constant)
    {
        t = FindConstTile(value);
        if (!t || !t->ClaimToLeave())
            return nullptr;
    }
    else
    {
        // The least recently used tile nobody holds. Holders pin without
        // this section, so the choice is made on the flag word: a tile
        // pinned between the look and the claim is passed over.
        for (;;)
        {
            ITile* candidate = nullptr;
            bool heldBriefly = false;
            for (queue* e = pool.next; e != &pool; e = e->next)
            {
                uint32_t f = reinterpret_cast<ITile*>(e)->flags.load(std::memory_order_relaxed);
                if (!(f & (kTilePinned | kTilePinCount)))
                {
                    candidate = reinterpret_cast<ITile*>(e);
                    break;
                }
                if (!(f & kTileGrabbed))
                    heldBriefly = true;
            }
            if (use)
            {
                bool room = tileCount.load() < maxTiles.load();
                // With every tile held by a running copy or load (those pins
                // last one segment), one tile beyond the budget, at most one
                // a holder, rather than a failed access.
                bool fresh = candidate ? room && candidate->lruStamp.load(std::memory_order_relaxed) != 0
                                       : room || heldBriefly;
                if (fresh)
                    if (ITile* made = NewTileOnPool())
                        return made;
            }
            if (!candidate)
                return nullptr;
            if (candidate->ClaimToLeave())
            {
                t = candidate;
                break;
            }
        }
    }

    uint32_t f = t->flags.load();
    if (!(f & kTileFree))
    {
        if (f & kTileTemporary)
            t->init_tile();
        else if (!flush_tile(t, true))
        {
            // The victim could not be written and keeps its cells in memory
            // (and its cell). Try another one next time; a tile to fill may
            // exceed the budget meanwhile rather than fail.
            t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
            MoveToListBack(t);
            return use ? NewTileOnPool() : nullptr;
        }
    }
    MoveToListBack(t);
    return t;
}

ITile* ITileManager::get_free_tile(gft_types purpose, unsigned value)
{
    ITile* t = nullptr;
    InTilesPool([&] { t = GetFreeTileLocked(purpose, value); });
    if (!gHoldsTilesPool)
        ReportSwapFileError();
    return t;
}

ITile* ITileManager::grab_tile()
{
    ITile* t = nullptr;
    InTilesPool(
        [&]
        {
            t = GetFreeTileLocked(gft_use, 0);
            if (t)
            {
                t->Pin();
                t->flags.fetch_or(kTileGrabbed);
            }
        });
    ReportSwapFileError();
    return t;
}

void ITileManager::ungrab_tile(ITile* t)
{
    if (!t)
        return;
    t->init_tile();
    InTilesPool([&] { MoveToListFront(t); });
}

void ITileManager::virtual_reserve_pages(short count)
{
    // Signed: a request larger than the pool leaves it alone.
    int64_t n = count;
    int64_t tiles = tileCount.load();
    if (tiles - n < int64_t(kMinimumTiles))
        n = tiles - kMinimumTiles;
    n = std::min<int64_t>(n, kReserveLimit);
    if (n < 2)
        return;
    ITile* reserved[kReserveLimit];
    int got = 0;
    for (int64_t i = 0; i < n; ++i)
    {
        ITile* t = nullptr;
        InTilesPool(
            [&]
            {
                t = GetFreeTileLocked(gft_use, 0);
                if (t)
                    t->Pin();
            });
        if (!t)
            break;
        reserved[got++] = t;
    }
    ReportSwapFileError();
    InTilesPool(
        [&]
        {
            for (int i = 0; i < got; ++i)
            {
                reserved[i]->Unpin();
                MoveToListFront(reserved[i]);
            }
        });
}

bool ITileManager::GiveUpOneTile()
{
    ITile* t = nullptr;
    InTilesPool(
        [&]
        {
            t = GetFreeTileLocked(gft_release, 0);
            if (t)
                GiveUpTileLocked(t);
        });
    ReportSwapFileError();
    if (!t)
        return false;
    RetireTile(t);
    return true;
}

void ITileManager::RetireTile(ITile* t)
{
    // A holder may still have read the record from the cell it left (and be
    // about to try a pin, which the leaving flag refuses): the record stays
    // allocated and is used again for the next tile; only its block goes.
    t->init_tile();
    if (t->pixels)
        slabs->Release(t->pixels);
    t->pixels = nullptr;
    std::lock_guard<std::mutex> hold(retiredLock);
    retired.push_back(t);
}

bool ITileManager::memory_prep(uint64_t bytes)
{
    // Tiles cannot be given up by the thread that is choosing one.
    if (gHoldsTilesPool)
        return false;
    int64_t tiles = tileCount.load();
    if (tiles == 0)
        return true;
    // Signed room: a pool over its budget owes the difference first.
    int64_t room = (int64_t(maxTiles.load()) - tiles) * kTileAccountingBytes;
    if (room >= 0 && uint64_t(room) >= bytes)
        return true;
    uint64_t need = room >= 0 ? bytes - uint64_t(room)
                              : (bytes > UINT64_MAX - uint64_t(-room) ? UINT64_MAX : bytes + uint64_t(-room));
    uint64_t wanted = need / kTileAccountingBytes + (need % kTileAccountingBytes != 0);
    uint32_t n = uint32_t(std::min<uint64_t>(wanted, 65535));
    uint64_t freed = 0;
    while (n > 0 && tileCount.load() > 1 && GiveUpOneTile())
    {
        freed += kTileAccountingBytes;
        --n;
    }
    return freed >= need;
}

int64_t ITileManager::free_mem(int64_t bytes)
{
    if (bytes < 0)
        return bytes;
    if (gHoldsTilesPool)
        return 0;
    uint64_t wanted = uint64_t(bytes) / kTileAccountingBytes + (uint64_t(bytes) % kTileAccountingBytes != 0);
    uint32_t n = uint32_t(std::min<uint64_t>(wanted, 65535));
    int64_t given = 0;
    while (n > 0 && tileCount.load() > 1 && GiveUpOneTile())
    {
        ++given;
        --n;
    }
    return given * kTileAccountingBytes;
}

void ITileManager::UpdateConstiness(ITile* t)
{
    if (!t)
        return;
#pragma omp critical(constTiles)
    {
        if (t->flags.load() & kTileConstant)
        {
            if (t->constantIndex < 0)
            {
                t->constantIndex = int32_t(constantTiles.size());
                constantTiles.push_back(t);
            }
        }
        else if (t->constantIndex >= 0)
        {
            ITile* last = constantTiles.back();
            constantTiles[size_t(t->constantIndex)] = last;
            last->constantIndex = t->constantIndex;
            constantTiles.pop_back();
            t->constantIndex = -1;
        }
    }
}

ITile* ITileManager::FindConstTile(unsigned value)
{
    ITile* found = nullptr;
#pragma omp critical(constTiles)
    {
        for (ITile* t : constantTiles)
        {
            uint32_t f = t->flags.load();
            if ((f & kTileConstant) && !(f & kTilePinned) && t->value == value)
            {
                found = t;
                break;
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// Writing

bool ITileManager::flush_tile(ITile* t, bool release)
{
    if (!t || !t->owner)
        return false;
    ITileControl* owner = t->owner;
    // Nobody may change the cells while they are written, nor use the tile
    // after it has left: claimed here unless the caller claimed it.
    bool claimedHere = false;
    if (!(t->flags.load() & kTileLeaving))
    {
        if (!t->ClaimToLeave())
            return false; // held: it stays as it is
        claimedHere = true;
    }
    if ((t->flags.load() & kTileDirty) && !write_tile(t, owner, release))
    {
        if (claimedHere)
            t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
        return false; // still dirty: its cells stay in memory
    }
    if (!release)
    {
        if (claimedHere)
            t->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
        return true;
    }
    owner->tile.store(nullptr);
    owner->DisposeCache();
    t->init_tile();
    return true;
}

TileIOQueue* ITileManager::SwapQueue()
{
    if (!swapQueueEnabled.load() || !TileServerController::pClient ||
        TileServerController::IsUsingTileServer())
        return nullptr;
    // A few blocks beyond the budget: a quarter of it at most, 32 at most.
    io->SetBlockLimit(std::min<uint32_t>(kSwapQueueBlocks, maxTiles.load() / 4));
    return io;
}

bool ITileManager::write_tile(ITile* t, ITileControl* cell, bool releasing)
{
    if (!t || !cell || !t->pixels)
        return false;
    IPictureDatabase* database = t->database;
    uint32_t v = t->pixels[0];
    // One pass for both questions the stored form asks.
    TileSurvey survey = SurveyTile(t->pixels, database ? database->fillValue : v);
    if (survey.constant)
    {
        // Nothing is stored for a constant tile: the value stands for it.
        cell->value.store(v);
        cell->SetFlags(kSlotConstant);
        t->value = v;
        uint32_t before = t->flags.fetch_and(~uint32_t(kTileDirty));
        if (!(before & kTileConstant))
        {
            t->flags.fetch_or(kTileConstant);
            UpdateConstiness(t);
        }
        if (database)
            database->FindTileDataBounds(t, kBoundsBoth);
#pragma omp critical(gWorkingFile)
        FreeSlotLocked(cell);
        return true;
    }

    if (database)
        database->SetTileDataBounds(t, survey);
    if (!cell->HasFlags(kSlotInSwap) && !allocate_tile_in_temp_file(cell))
    {
        // No room: the tile stays dirty in memory and the host hears of it.
        tempFileOverflow.store(true);
        return false;
    }
    bool stored = false;
    TileIOQueue* queue = SwapQueue();
#pragma omp critical(gWorkingFile)
    {
        cell->ClearFlags(kSlotLost);
        const uint64_t offset = cell->swapOffset;
        // A tile that leaves memory hands its block over to be written and
        // takes a spare: its cells are kept until they are on the file. Once
        // a write has failed, tiles wait in memory again until the latch is
        // cleared.
        uint32_t* spare =
            queue && releasing && !diskError.load() ? queue->WriteBehind(t->pixels, offset) : nullptr;
        if (spare)
        {
            t->pixels = spare;
            stored = true;
        }
        else
        {
            if (queue)
                queue->BeginWrite(offset);
            stored = TileServerController::sendTile(t->pixels, offset);
            if (queue)
                queue->EndWrite(offset);
        }
        if (stored)
            t->flags.fetch_and(~uint32_t(kTileDirty));
        else
            diskError.store(true);
    }
    return stored;
}

bool ITileManager::write_dirty_buffer()
{
    if (!tempFileOpen.load())
        return false;
    bool found = false;
    InTilesPool(
        [&]
        {
            ITile* oldest = nullptr;
            uint32_t oldestAge = 0;
            // Ages from the counter as it is now: raw stamps change order
            // when the counter wraps. Never touched since reset counts oldest.
            const uint32_t now = ITile::LRU.load(std::memory_order_relaxed);
            for (queue* e = pool.next; e != &pool; e = e->next)
            {
                auto* t = reinterpret_cast<ITile*>(e);
                uint32_t f = t->flags.load();
                // A pinned tile is being changed right now; it waits for the next round.
                if (!(f & kTileDirty) || (f & kTilePinned) || !t->owner)
                    continue;
                uint32_t stamp = t->lruStamp.load(std::memory_order_relaxed);
                uint32_t age = stamp == 0 ? UINT32_MAX : now - stamp;
                if (!oldest || age > oldestAge)
                {
                    oldest = t;
                    oldestAge = age;
                }
            }
            // Claimed for the write: a holder that pinned it now could
            // change cells the write has passed and lose them with the
            // dirty flag the write clears.
            if (oldest && oldest->ClaimToLeave())
            {
                found = true;
                bool written = write_tile(oldest, oldest->owner);
                oldest->flags.fetch_and(~uint32_t(kTileLeaving), std::memory_order_release);
                if (written)
                    MoveToListBack(oldest);
            }
        });
    ReportSwapFileError();
    return found;
}

void ITileManager::ReportTileAccessFailure()
{
    tileAccessError.store(true);
    // Once per setting of the latch, and never from a painting thread: the
    // host's alert is user interface. The host may also poll the latch.
    if (omp_in_parallel() || tileAccessAlerted.exchange(true))
        return;
    if (RIPStopAlertCallback alert = HostInfoStorage::pfnAppStopAlertCallback)
        alert(kRIPAlertDiskError);
}

void ITileManager::SetTileAccessError(bool on)
{
    tileAccessError.store(on);
    if (!on)
        tileAccessAlerted.store(false);
}

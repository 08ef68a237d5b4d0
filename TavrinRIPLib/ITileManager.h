// The tile manager: the process-wide owner of every tile. It keeps all
// tiles in one pool ordered from least to most recently used, creates them
// on demand up to a budget derived from physical memory, recycles the least
// recently used one when the budget is reached (writing it out first when
// it is dirty), gives tiles up when other allocations need the memory, and
// keeps the swap file that tiles leave memory to.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class ITile;
class ITileControl;
class IPictureDatabase;
struct TileSwapFile;
class TileSlabs;
class TileIOQueue;

// Converts a zero-terminated MacRoman string into a name record (at most
// 255 units); the default swap file name is made with it.
void GetUnicodeString(const unsigned char* text, HFSUniStr255& name);

// Purpose of a get_free_tile request; 2 is treated as gft_use.
enum gft_types : int
{
    gft_use = 0,
    gft_release = 1,
    gft_constant = 3,
};

class ITileManager
{
public:
    // Budget arithmetic.
    static constexpr int64_t kSystemReservedMemory = 524288000;  // 500 MiB kept for the system
    static constexpr int64_t kTileServerThreshold = 3221225472;  // 3 GiB share before the tile server pays
    static constexpr int64_t kApplicationBudgetCap = 1623195648; // 1,548 MiB
    static constexpr int64_t kApplicationBudgetFloor = 16777216; // 16 MiB
    static constexpr int64_t kRamCapWithoutServer = 2147483648;  // 2 GiB
    static constexpr uint32_t kMinimumTiles = 8;
    static constexpr uint32_t kReserveLimit = 136;
    // Swap file.
    static constexpr uint64_t kSlotMapInitialCapacity = 2000;
    static constexpr uint64_t kSwapGrowthSlots = 251;
    static constexpr uint32_t kSwapQueueBlocks = 32;

    static ITileManager* instance();
    static void finalize();
    // The singleton, or none before first use and after finalize.
    static std::atomic<ITileManager*> m_instance;

    // Budget and statistics.
    void SetPhysicalMemoryUsage(int percent);
    bool init_tiles();
    void SetupMaximumTiles();
    uint64_t GetTotalMemForApp();
    uint64_t GetFreeMem();
    uint32_t GetDesiredFreeMem() { return desiredFreeMem; }
    int16_t get_n_tiles() { return int16_t(tileCount.load(std::memory_order_relaxed)); }
    int16_t free_tiles();
    int16_t locked_tiles();
    int16_t memory_free_tiles();

    // Tiles.
    ITile* get_free_tile(gft_types purpose, unsigned value);
    ITile* grab_tile();
    void ungrab_tile(ITile* t);
    void MoveToListFront(ITile* t); // the caller holds tilesPool
    void MoveToListBack(ITile* t);  // the caller holds tilesPool
    ITile* AllocTile();
    void FreeTile(ITile* t);
    void virtual_reserve_pages(short n);
    bool memory_prep(uint64_t bytes);
    int64_t free_mem(int64_t bytes);
    void UpdateConstiness(ITile* t);
    ITile* FindConstTile(unsigned value);

    // Writing.
    bool flush_tile(ITile* t, bool release);
    // releasing: t leaves memory after the write, so its block may be handed
    // to the swap queue to be written while the caller goes on.
    bool write_tile(ITile* t, ITileControl* cell, bool releasing = false);
    bool write_dirty_buffer();

    // Latches the host polls (alert 75 for a disk error, 74 for an overflow).
    bool GetDiskError() { return diskError.load(); }
    void SetDiskError(bool on) { diskError.store(on); }
    bool GetTempFileOverflow() { return tempFileOverflow.load(); }
    void SetTempFileOverflow(bool on) { tempFileOverflow.store(on); }
    bool GetTempFileOpen() { return tempFileOpen.load(); }
    // Set when a run accessor could not obtain a tile and passed over cells;
    // the stop alert (75) goes out once each time the latch is set, from the
    // first failure outside a parallel region.
    bool GetTileAccessError() { return tileAccessError.load(); }
    void SetTileAccessError(bool on);
    void ReportTileAccessFailure();

    // Swap file.
    void SetTempFileName(const HFSUniStr255& name);
    bool generate_mac_swap_file_path();
    const char* getSwapFilePath();
    bool open_temp_file(bool unused = false);
    bool close_temp_file();
    void cleanupTiles();
    bool allocate_tile_in_temp_file(ITileControl* cell);
    void free_tile_in_temp_file(ITileControl* cell);
    bool expand_temp_file(int64_t n);
    // mayExchange: t is a tile of the pool, whose block a block read ahead
    // may replace.
    // *unwritten: the cells came from a write of the swap queue that failed,
    // so the tile must be written again.
    bool read_tile(ITile* t, int64_t offset, bool mayExchange = false, bool* unwritten = nullptr);
    // Asks for the swap copies of these cells to be read ahead (a sweep
    // will want them next); cells in memory, constant or shared with undo
    // are passed over.
    void ReadAhead(ITileControl* const* cells, int count);

    std::atomic<uint32_t> maxTiles{kMinimumTiles};
    std::atomic<uint32_t> tileCount{0};
    int32_t memoryPercent = 75;
    std::atomic<bool> tempFileOpen{false};
    std::atomic<bool> tempFileOverflow{false};
    uint32_t desiredFreeMem = 5000000;
    queue pool; // every tile by link; front = next to reuse
    std::vector<ITile*> constantTiles;
    queue touched;      // tiles touched since the last reorder, by touchLink, newest first
    TileSwapFile* swap; // the file, its path and its descriptor
    HFSUniStr255 tempFileName;
    uint64_t slotMapCapacity = kSlotMapInitialCapacity;
    uint8_t* slotMap = nullptr;
    std::atomic<uint64_t> slotCount{0};
    uint64_t slotSize = 0;
    std::atomic<bool> diskError{false};
    std::atomic<bool> tileAccessError{false};
    std::atomic<bool> tileAccessAlerted{false};
    bool budgetComputed = false;
    bool swapCreationFailed = false; // reported; no new alert until a file is made
    TileSlabs* slabs;
    TileIOQueue* io; // writes behind and reads ahead of the disk client
    // Off: every tile is written and read in place.
    std::atomic<bool> swapQueueEnabled{true};
    // The queue when the client's calls may run on its thread, with its
    // block limit brought up to date; none for the tile server.
    TileIOQueue* SwapQueue();

    // Steps for the library's own files. "Locked" ones expect the caller to
    // hold the section named beside them.
    ITile* GetFreeTileLocked(gft_types purpose, unsigned value); // tilesPool
    void GiveUpTileLocked(ITile* t);                             // tilesPool
    void FreeSlotLocked(ITileControl* cell);                     // gWorkingFile
    bool CreateSwapFileLocked();                                 // gWorkingFile
    bool OpenTempFileLocked();                                   // gWorkingFile
    bool CloseTempFileLocked();                                  // gWorkingFile
    bool GrowSlotMapLocked(uint64_t target);                     // gWorkingFile
    void DiscardSwapFile(); // closes and deletes the file whatever its state

private:
    ITileManager();
    ~ITileManager();
    void ReorderPool();
    ITile* NewTileOnPool();
    bool GiveUpOneTile();
    void ReleaseExcessTiles(uint32_t count);
    // A given-up tile's record: kept for reuse, never freed before the manager.
    void RetireTile(ITile* t);
    std::mutex retiredLock;
    std::vector<ITile*> retired;
    void ComputeBudget(bool connect);
};

// Writes and reads of the swap file that run on a thread of their own while
// the painting threads go on copying rows: a tile that leaves memory hands
// its pixel block over to be written and takes a spare block in its place,
// and a row sweep asks for the next row of tiles ahead of need. Only for the
// disk client, whose calls may run on any thread.
//
// Every swap copy is still where the rest of the raster core expects it:
// a read of an offset first looks here, and the newest block handed over
// for that offset (written, being written, or failed to write) answers it.
// A write that fails keeps its block here, so that no cells are lost; the
// disk-error latch goes up as for a synchronous write.
#pragma once

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class TileSlabs;

class TileIOQueue
{
public:
    // Moves one tile between a block and the swap file: true when done.
    using Transfer = bool (*)(uint32_t* block, uint64_t offset);
    // Writes count blocks to the slots one after another from offset, in
    // one call: true when all are on the file.
    using RunTransfer = bool (*)(uint32_t* const* blocks, int count, uint64_t offset);
    // Raised when a write fails.
    using FailureLatch = void (*)();

    // With writeRun, writes queued for neighbouring slots go out together.
    TileIOQueue(TileSlabs* slabs, Transfer write, Transfer read, FailureLatch failed,
                RunTransfer writeRun = nullptr);
    ~TileIOQueue(); // waits for the writes, gives every block back
    TileIOQueue(const TileIOQueue&) = delete;
    TileIOQueue& operator=(const TileIOQueue&) = delete;

    // Blocks the queue may hold at once (handed over, read ahead or spare).
    void SetBlockLimit(size_t blocks) { limit.store(blocks, std::memory_order_relaxed); }

    // Takes block, whose cells belong at offset, to be written, and returns
    // a block for the caller to use in its place; none when the queue is
    // full (the caller then writes the block itself after BeforeWrite).
    uint32_t* WriteBehind(uint32_t* block, uint64_t offset);
    // Around a write of offset that does not pass through the queue: writes
    // of it still waiting are dropped (the new cells replace them), one in
    // progress is waited for, reads of it are dropped and none starts until
    // EndWrite.
    void BeginWrite(uint64_t offset);
    void EndWrite(uint64_t offset);
    // The cells of offset, if the queue has them: a block handed over for it
    // is copied into *block; a block read ahead replaces *block when
    // mayExchange (the old one becomes a spare), else it is copied. False
    // when the caller must read the file. *unwritten tells that the cells
    // came from a write that failed: they are on no file yet.
    bool Serve(uint64_t offset, uint32_t** block, bool mayExchange, bool* unwritten = nullptr);
    // Asks for offset to be read ahead; ignored when the queue has it or no
    // block is free for it.
    void ReadAhead(uint64_t offset) { ReadAhead(&offset, 1); }
    // The same for a row of offsets at once, in the order the caller will
    // load them: one hand-over to the swap thread for all.
    void ReadAhead(const uint64_t* offsets, int count);
    // The slot at offset is free: nothing of it is written or read any more.
    void Forget(uint64_t offset);
    // Waits for every write, then drops everything the queue holds for the
    // file (before the file is closed).
    void Drain();

    // Waits until nothing is queued or in progress (for tests).
    void WaitIdle();
    // Writes queued, in progress or failed.
    size_t PendingWrites();
    size_t HeldBlocks();
    // Whether the worker is polling for work (for tests).
    bool WorkerPolling();

private:
    enum class Kind
    {
        Write,
        Read
    };
    enum class State
    {
        Queued,
        Running,
        Done,  // reads only
        Failed // writes only: kept for the reads
    };
    struct Entry
    {
        Kind kind;
        State state;
        uint64_t offset;
        uint32_t* block;
        bool stale; // a read whose offset was written or freed meanwhile
    };
    using Entries = std::list<Entry>;

    void Run();
    // Off cpu when the worker was placed there: the thread that handed the
    // work over runs on it, and the two would take turns instead of running
    // side by side.
    void MoveAwayFrom(int cpu);
    // Queued writes of the slots next to first's, in the order of their
    // offsets, first among them; at most kLongestRun.
    void GatherRunLocked(Entries::iterator first, std::vector<Entries::iterator>& run);
    void EndWriteLocked(Entries::iterator entry, bool ok);
    void StartLocked();
    uint32_t* SpareLocked(); // a spare, or a new block within the limit
    void RecycleLocked(uint32_t* block);
    void DropReadsLocked(uint64_t offset);
    bool RunningLocked(uint64_t offset, Kind kind);
    bool ReadAheadLocked(uint64_t offset);

    TileSlabs* slabs;
    Transfer write, read;
    RunTransfer writeRun;
    FailureLatch failed;
    std::mutex lock;
    std::condition_variable wake;     // the worker: work or stop
    std::condition_variable finished; // waiters: an entry left Running
    Entries entries;                  // oldest first
    std::vector<uint32_t*> spares;
    size_t owned = 0; // blocks in entries and spares
    std::atomic<size_t> limit{0};
    std::vector<uint64_t> writing; // offsets written outside the queue right now
    size_t readsAhead = 0;
    // The worker polls for a short while after its last work instead of
    // sleeping until woken: callers then leave it be (see Run).
    bool lingering = false;
    int callerCpu = -1;      // where the last work was handed over
    cpu_set_t allowedCpus{}; // the worker's own, read once
    bool stop = false;
    std::thread worker;
};

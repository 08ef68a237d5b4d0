#include "TileIOQueue_p.h"

#include "ITile.h"
#include "TileSlabs_p.h"

#include <sched.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace
{
// Writes that go out in one call at most: long enough to save the calls,
// short enough that a tile coming back soon does not wait behind many.
constexpr size_t kLongestRun = 8;
// How long the worker keeps looking for work after its last, and how often.
// A sweep hands work over every few hundred microseconds; between sweeps
// the worker sleeps.
constexpr auto kLinger = std::chrono::milliseconds(3);
constexpr auto kLingerStep = std::chrono::microseconds(50);
} // namespace

TileIOQueue::TileIOQueue(TileSlabs* slabs, Transfer write, Transfer read, FailureLatch failed,
                         RunTransfer writeRun)
    : slabs(slabs), write(write), read(read), writeRun(writeRun), failed(failed)
{
}

TileIOQueue::~TileIOQueue()
{
    Drain();
    {
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
    for (uint32_t* block : spares)
        slabs->Give(block);
}

void TileIOQueue::StartLocked()
{
    if (!worker.joinable())
        worker = std::thread([this] { Run(); });
}

uint32_t* TileIOQueue::SpareLocked()
{
    if (!spares.empty())
    {
        uint32_t* block = spares.back();
        spares.pop_back();
        return block;
    }
    if (owned >= limit.load(std::memory_order_relaxed))
        return nullptr;
    uint32_t* block = slabs->Take();
    if (block)
        ++owned;
    return block;
}

void TileIOQueue::RecycleLocked(uint32_t* block)
{
    if (owned > limit.load(std::memory_order_relaxed))
    {
        slabs->Give(block);
        --owned;
    }
    else
        spares.push_back(block);
}

bool TileIOQueue::RunningLocked(uint64_t offset, Kind kind)
{
    for (const Entry& e : entries)
        if (e.offset == offset && e.kind == kind && e.state == State::Running)
            return true;
    return false;
}

void TileIOQueue::DropReadsLocked(uint64_t offset)
{
    for (auto i = entries.begin(); i != entries.end();)
    {
        if (i->kind != Kind::Read || i->offset != offset)
        {
            ++i;
            continue;
        }
        if (i->state == State::Running)
        {
            i->stale = true; // dropped by the worker when it ends
            ++i;
            continue;
        }
        RecycleLocked(i->block);
        --readsAhead;
        i = entries.erase(i);
    }
}

uint32_t* TileIOQueue::WriteBehind(uint32_t* block, uint64_t offset)
{
    uint32_t* spare;
    bool wakeNow;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!block)
            return nullptr;
        spare = SpareLocked();
        if (!spare)
            return nullptr;
        // The block handed over is the queue's now; the spare left it.
        DropReadsLocked(offset);
        entries.push_back(Entry{Kind::Write, State::Queued, offset, block, false});
        callerCpu = sched_getcpu();
        StartLocked();
        wakeNow = !lingering;
    }
    // Outside the lock: the woken thread does not wait for it at once.
    if (wakeNow)
        wake.notify_one();
    return spare;
}

void TileIOQueue::BeginWrite(uint64_t offset)
{
    std::unique_lock<std::mutex> hold(lock);
    writing.push_back(offset);
    finished.wait(hold, [&] { return !RunningLocked(offset, Kind::Write); });
    for (auto i = entries.begin(); i != entries.end();)
        if (i->kind == Kind::Write && i->offset == offset)
        {
            RecycleLocked(i->block);
            i = entries.erase(i);
        }
        else
            ++i;
    DropReadsLocked(offset);
}

void TileIOQueue::EndWrite(uint64_t offset)
{
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < writing.size(); ++i)
        if (writing[i] == offset)
        {
            writing[i] = writing.back();
            writing.pop_back();
            break;
        }
}

bool TileIOQueue::Serve(uint64_t offset, uint32_t** block, bool mayExchange, bool* unwritten)
{
    if (unwritten)
        *unwritten = false;
    std::lock_guard<std::mutex> hold(lock);
    // The newest write of the offset holds its cells, whatever its state:
    // the worker only reads a block it is writing.
    for (auto i = entries.rbegin(); i != entries.rend(); ++i)
        if (i->kind == Kind::Write && i->offset == offset)
        {
            std::memcpy(*block, i->block, kTileBytes);
            if (unwritten)
                *unwritten = i->state == State::Failed;
            return true;
        }
    auto found = entries.end();
    for (auto i = entries.begin(); i != entries.end(); ++i)
        if (i->kind == Kind::Read && i->offset == offset && !i->stale)
            found = i;
    if (found == entries.end())
        return false;
    if (found->state == State::Running)
    {
        // Not waited for: a busy machine may hold the swap thread off its
        // CPU for longer than the read takes here.
        found->stale = true;
        return false;
    }
    bool done = found->state == State::Done;
    if (done)
    {
        if (mayExchange)
            std::swap(*block, found->block);
        else
            std::memcpy(*block, found->block, kTileBytes);
    }
    // Served or not started yet: the caller reads it now, not twice.
    RecycleLocked(found->block);
    --readsAhead;
    entries.erase(found);
    return done;
}

bool TileIOQueue::ReadAheadLocked(uint64_t offset)
{
    // Reads ahead leave two blocks to writes.
    if (offset == 0 || readsAhead + 2 >= limit.load(std::memory_order_relaxed))
        return false;
    for (const Entry& e : entries)
        if (e.offset == offset && !e.stale)
            return false;
    for (uint64_t o : writing)
        if (o == offset)
            return false;
    uint32_t* block = SpareLocked();
    if (!block)
        return false;
    entries.push_back(Entry{Kind::Read, State::Queued, offset, block, false});
    ++readsAhead;
    return true;
}

void TileIOQueue::ReadAhead(const uint64_t* offsets, int count)
{
    bool queued = false, wakeNow = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (int i = 0; i < count; ++i)
            queued |= ReadAheadLocked(offsets[i]);
        if (queued)
        {
            callerCpu = sched_getcpu();
            StartLocked();
            wakeNow = !lingering;
        }
    }
    // Woken once the whole row is queued, so that it starts from the row's
    // back.
    if (wakeNow)
        wake.notify_one();
}

void TileIOQueue::Forget(uint64_t offset)
{
    std::lock_guard<std::mutex> hold(lock);
    for (auto i = entries.begin(); i != entries.end();)
        // A write in progress ends on its own; nobody reads the slot again
        // before a new write of it, which comes after.
        if (i->kind == Kind::Write && i->offset == offset && i->state != State::Running)
        {
            RecycleLocked(i->block);
            i = entries.erase(i);
        }
        else
            ++i;
    DropReadsLocked(offset);
}

void TileIOQueue::Drain()
{
    std::unique_lock<std::mutex> hold(lock);
    // Reads not started are not needed any more.
    for (auto i = entries.begin(); i != entries.end();)
        if (i->kind == Kind::Read && i->state == State::Queued)
        {
            RecycleLocked(i->block);
            --readsAhead;
            i = entries.erase(i);
        }
        else
            ++i;
    finished.wait(hold,
                  [&]
                  {
                      for (const Entry& e : entries)
                          if (e.state == State::Running ||
                              (e.kind == Kind::Write && e.state == State::Queued))
                              return false;
                      return true;
                  });
    for (const Entry& e : entries)
        RecycleLocked(e.block);
    entries.clear();
    readsAhead = 0;
}

void TileIOQueue::WaitIdle()
{
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold,
                  [&]
                  {
                      for (const Entry& e : entries)
                          if (e.state == State::Queued || e.state == State::Running)
                              return false;
                      return true;
                  });
}

size_t TileIOQueue::PendingWrites()
{
    std::lock_guard<std::mutex> hold(lock);
    size_t n = 0;
    for (const Entry& e : entries)
        n += e.kind == Kind::Write;
    return n;
}

bool TileIOQueue::WorkerPolling()
{
    std::lock_guard<std::mutex> hold(lock);
    return lingering;
}

size_t TileIOQueue::HeldBlocks()
{
    std::lock_guard<std::mutex> hold(lock);
    return owned;
}

void TileIOQueue::GatherRunLocked(Entries::iterator first, std::vector<Entries::iterator>& run)
{
    run.assign(1, first);
    auto queuedWriteOf = [&](uint64_t offset)
    {
        for (auto i = entries.begin(); i != entries.end(); ++i)
            if (i->kind == Kind::Write && i->state == State::Queued && i->offset == offset)
                return i;
        return entries.end();
    };
    // Forwards, then backwards: tiles leave in the order they were used, and
    // their slots were mostly handed out in that order too.
    while (run.size() < kLongestRun)
    {
        auto after = queuedWriteOf(run.back()->offset + kTileBytes);
        if (after == entries.end())
            break;
        run.push_back(after);
    }
    while (run.size() < kLongestRun && run.front()->offset > kTileBytes)
    {
        auto before = queuedWriteOf(run.front()->offset - kTileBytes);
        if (before == entries.end())
            break;
        run.insert(run.begin(), before);
    }
}

void TileIOQueue::EndWriteLocked(Entries::iterator entry, bool ok)
{
    if (!ok)
    {
        entry->state = State::Failed;
        failed();
        return;
    }
    // Older failed writes of the offset are replaced on the file.
    for (auto i = entries.begin(); i != entry;)
        if (i->kind == Kind::Write && i->offset == entry->offset && i->state == State::Failed)
        {
            RecycleLocked(i->block);
            i = entries.erase(i);
        }
        else
            ++i;
    RecycleLocked(entry->block);
    entries.erase(entry);
}

void TileIOQueue::MoveAwayFrom(int cpu)
{
    if (cpu < 0 || sched_getcpu() != cpu)
        return;
    if (CPU_COUNT(&allowedCpus) == 0 && sched_getaffinity(0, sizeof allowedCpus, &allowedCpus) != 0)
        return;
    if (!CPU_ISSET(cpu, &allowedCpus) || CPU_COUNT(&allowedCpus) < 2)
        return;
    cpu_set_t away = allowedCpus;
    CPU_CLR(cpu, &away);
    sched_setaffinity(0, sizeof away, &away);
}

void TileIOQueue::Run()
{
    std::unique_lock<std::mutex> hold(lock);
    std::vector<Entries::iterator> run;
    std::vector<uint32_t*> blocks;
    for (;;)
    {
        auto next = entries.end();
        auto ready = [&]
        {
            // Reads first: a painting thread is about to wait for
            // them, while a write only holds a block. A read and a
            // write of one slot are never queued together. The
            // newest read first: a sweep asks for a row of tiles
            // in the order it loads them, so the caller works from
            // the front of the row and this thread from its back
            // (going the same way, the caller would catch it up
            // and then find each next read begun, tile after tile).
            auto write = entries.end();
            next = entries.end();
            for (auto i = entries.begin(); i != entries.end(); ++i)
                if (i->state == State::Queued)
                {
                    if (i->kind == Kind::Read)
                        next = i;
                    else if (write == entries.end())
                        write = i;
                }
            if (next == entries.end())
                next = write;
            return next != entries.end() || stop;
        };
        // Polled for a while after work, then waited for. A painting thread
        // that wakes this thread makes the scheduler place it on the painting
        // thread's own CPU when no CPU is idle, where it takes turns with
        // the thread it should run beside; woken by its own timer, it stays
        // where it ran.
        const auto idleSince = std::chrono::steady_clock::now();
        while (!ready() && std::chrono::steady_clock::now() - idleSince < kLinger)
        {
            lingering = true;
            wake.wait_for(hold, kLingerStep);
        }
        lingering = false;
        wake.wait(hold, ready);
        MoveAwayFrom(callerCpu);
        if (next == entries.end())
            return; // stopping with nothing queued
        if (next->kind == Kind::Write && writeRun)
        {
            GatherRunLocked(next, run);
            blocks.clear();
            for (Entries::iterator e : run)
            {
                e->state = State::Running;
                blocks.push_back(e->block);
            }
            const uint64_t offset = run.front()->offset;
            hold.unlock();
            bool ok = run.size() == 1 ? write(blocks[0], offset)
                                      : writeRun(blocks.data(), int(blocks.size()), offset);
            hold.lock();
            // Not knowing which part failed, all of it is kept to be
            // written again.
            for (Entries::iterator e : run)
                EndWriteLocked(e, ok);
            finished.notify_all();
            continue;
        }
        next->state = State::Running;
        const Kind kind = next->kind;
        const uint64_t offset = next->offset;
        uint32_t* block = next->block;
        hold.unlock();
        bool ok = (kind == Kind::Write ? write : read)(block, offset);
        hold.lock();
        // Entries before and after may have gone meanwhile; this one stays
        // (nobody removes a running entry).
        if (kind == Kind::Write)
            EndWriteLocked(next, ok);
        else if (ok && !next->stale)
            next->state = State::Done;
        else
        {
            RecycleLocked(block);
            --readsAhead;
            entries.erase(next);
        }
        finished.notify_all();
    }
}

// The swap queue over a file kept in memory whose writes can be held back
// or made to fail, so that each state of an entry can be looked at.
#include "RIPTestSupport.h"
#include "TileIOQueue_p.h"
#include "TileSlabs_p.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct FakeFile
{
    std::mutex lock;
    std::condition_variable opened;
    bool held = false; // transfers wait while held
    bool failWrites = false;
    std::map<uint64_t, std::vector<uint32_t>> slots;
    int failures = 0;
    int readsBegun = 0;
    std::vector<uint64_t> order; // of the transfers begun
    std::vector<int> writeCpus;  // where each write ran
    std::condition_variable begun;
};
FakeFile* gFile = nullptr;

void WaitWhileHeld(std::unique_lock<std::mutex>& hold)
{
    gFile->opened.wait(hold, [] { return !gFile->held; });
}

bool FakeWrite(uint32_t* block, uint64_t offset)
{
    std::unique_lock<std::mutex> hold(gFile->lock);
    gFile->order.push_back(offset);
    gFile->writeCpus.push_back(sched_getcpu());
    gFile->begun.notify_all();
    WaitWhileHeld(hold);
    if (gFile->failWrites)
        return false;
    gFile->slots[offset].assign(block, block + kTileCells);
    return true;
}

bool FakeRead(uint32_t* block, uint64_t offset)
{
    std::unique_lock<std::mutex> hold(gFile->lock);
    ++gFile->readsBegun;
    gFile->order.push_back(offset);
    gFile->begun.notify_all();
    WaitWhileHeld(hold);
    auto found = gFile->slots.find(offset);
    if (found == gFile->slots.end())
        return false;
    std::copy(found->second.begin(), found->second.end(), block);
    return true;
}

// Records a run as its first offset with the count in the top bits.
constexpr uint64_t kRunMark = uint64_t(1) << 56;

bool FakeWriteRun(uint32_t* const* blocks, int count, uint64_t offset)
{
    std::unique_lock<std::mutex> hold(gFile->lock);
    gFile->order.push_back(offset + uint64_t(count) * kRunMark);
    gFile->begun.notify_all();
    WaitWhileHeld(hold);
    if (gFile->failWrites)
        return false;
    for (int i = 0; i < count; ++i)
        gFile->slots[offset + uint64_t(i) * kTileBytes].assign(blocks[i], blocks[i] + kTileCells);
    return true;
}

void FakeFailure()
{
    ++gFile->failures; // under the queue's lock
}

class TileIOQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gFile = &file;
        queue = std::make_unique<TileIOQueue>(&slabs, FakeWrite, FakeRead, FakeFailure);
        queue->SetBlockLimit(8);
    }
    void TearDown() override
    {
        Release();
        queue.reset();
        for (uint32_t* block : blocks)
            slabs.Give(block);
        gFile = nullptr;
    }
    // A block of the caller's with every cell v.
    uint32_t* Block(uint32_t v)
    {
        uint32_t* block = slabs.Take();
        std::fill_n(block, kTileCells, v);
        return block;
    }
    // Writes behind, keeping the spare as the caller's block.
    uint32_t* WriteBehind(uint32_t v, uint64_t offset)
    {
        uint32_t* spare = queue->WriteBehind(Block(v), offset);
        if (spare)
            blocks.push_back(spare);
        return spare;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> hold(file.lock);
        file.held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> hold(file.lock);
            file.held = false;
        }
        file.opened.notify_all();
    }
    // What Serve answers for offset: the first cell, or 0 when not served.
    uint32_t Served(uint64_t offset, bool* unwritten = nullptr)
    {
        std::vector<uint32_t> cells(kTileCells, 0);
        uint32_t* into = cells.data();
        return queue->Serve(offset, &into, false, unwritten) ? cells[0] : 0;
    }
    uint32_t OnFile(uint64_t offset)
    {
        std::lock_guard<std::mutex> hold(file.lock);
        auto found = file.slots.find(offset);
        return found == file.slots.end() ? 0 : found->second[0];
    }

    FakeFile file;
    TileSlabs slabs;
    std::unique_ptr<TileIOQueue> queue;
    std::vector<uint32_t*> blocks; // the caller's, given back at the end
};

constexpr uint64_t kX = 230400, kY = 2 * 230400;

TEST_F(TileIOQueueTest, CellsWrittenBehindAreServedUntilTheyAreOnTheFile)
{
    Hold();
    uint32_t* spare = WriteBehind(7, kX);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(Served(kX), 7u) << "queued or being written: the handed block answers";
    EXPECT_EQ(OnFile(kX), 0u);
    Release();
    queue->WaitIdle();
    EXPECT_EQ(OnFile(kX), 7u);
    EXPECT_EQ(queue->PendingWrites(), 0u);
    EXPECT_EQ(Served(kX), 0u) << "on the file: the caller reads it there";
}

TEST_F(TileIOQueueTest, AFailedWriteKeepsItsCellsUntilAWriteOfTheSlotSucceeds)
{
    file.failWrites = true;
    ASSERT_NE(WriteBehind(5, kX), nullptr);
    queue->WaitIdle();
    EXPECT_EQ(file.failures, 1) << "the latch goes up";
    bool unwritten = false;
    EXPECT_EQ(Served(kX, &unwritten), 5u) << "no cells are lost";
    EXPECT_TRUE(unwritten) << "the reader must write them again";
    EXPECT_EQ(queue->PendingWrites(), 1u);

    file.failWrites = false;
    ASSERT_NE(WriteBehind(6, kX), nullptr);
    queue->WaitIdle();
    EXPECT_EQ(OnFile(kX), 6u);
    EXPECT_EQ(queue->PendingWrites(), 0u) << "the failed copy is replaced";
}

TEST_F(TileIOQueueTest, AWriteOutsideTheQueueDropsQueuedWritesOfItsSlotAndReadsAhead)
{
    Hold();
    ASSERT_NE(WriteBehind(1, kY), nullptr); // the worker holds this one
    ASSERT_NE(WriteBehind(2, kX), nullptr);
    queue->BeginWrite(kX);
    EXPECT_EQ(queue->PendingWrites(), 1u) << "the queued write of kX is superseded";
    queue->ReadAhead(kX);
    EXPECT_EQ(Served(kX), 0u) << "no read of a slot being written";
    queue->EndWrite(kX);
    Release();
    queue->Drain();
    EXPECT_EQ(OnFile(kY), 1u);
    EXPECT_EQ(OnFile(kX), 0u) << "the superseded cells never reach the file";
}

TEST_F(TileIOQueueTest, AReadAheadIsExchangedForTheCallersBlockAndGoesStaleWhenItsSlotIsWritten)
{
    file.slots[kX].assign(kTileCells, 3);
    queue->ReadAhead(kX);
    queue->WaitIdle();
    uint32_t* mine = Block(0);
    uint32_t* before = mine;
    const size_t held = queue->HeldBlocks();
    ASSERT_TRUE(queue->Serve(kX, &mine, true));
    EXPECT_NE(mine, before) << "exchanged, not copied";
    EXPECT_EQ(mine[0], 3u);
    EXPECT_EQ(mine[kTileCells - 1], 3u);
    EXPECT_EQ(queue->HeldBlocks(), held) << "the caller's block became a spare";
    blocks.push_back(mine);

    queue->ReadAhead(kX);
    queue->WaitIdle();
    ASSERT_NE(WriteBehind(4, kX), nullptr);
    queue->WaitIdle();
    EXPECT_EQ(Served(kX), 0u) << "the old read was dropped; the file has the new cells";
    EXPECT_EQ(OnFile(kX), 4u);
}

TEST_F(TileIOQueueTest, AReadNotStartedIsLeftToTheCaller)
{
    file.slots[kX].assign(kTileCells, 9);
    Hold();
    ASSERT_NE(WriteBehind(1, kY), nullptr); // the worker holds this one
    queue->ReadAhead(kX);
    EXPECT_EQ(Served(kX), 0u) << "cancelled: the caller reads it now";
    Release();
    queue->WaitIdle();
    EXPECT_EQ(Served(kX), 0u) << "and it is not read twice";
}

TEST_F(TileIOQueueTest, AReadBegunIsLeftToTheCallerAndNotServedLate)
{
    file.slots[kX].assign(kTileCells, 9);
    Hold();
    queue->ReadAhead(kX);
    {
        std::unique_lock<std::mutex> hold(file.lock);
        file.begun.wait(hold, [&] { return file.readsBegun == 1; });
    }
    EXPECT_EQ(Served(kX), 0u) << "the swap thread is held: the caller reads it itself";
    Release();
    queue->WaitIdle();
    EXPECT_EQ(Served(kX), 0u) << "the read that ended late is dropped";
}

TEST_F(TileIOQueueTest, ReadsAheadGoBeforeWritesQueuedEarlier)
{
    file.slots[kX].assign(kTileCells, 9);
    Hold();
    ASSERT_NE(WriteBehind(1, kY), nullptr);
    {
        std::unique_lock<std::mutex> hold(file.lock);
        file.begun.wait(hold, [&] { return file.order.size() == 1; }); // the worker holds kY
    }
    ASSERT_NE(WriteBehind(2, 3 * kTileBytes), nullptr);
    queue->ReadAhead(kX);
    Release();
    queue->WaitIdle();
    const std::vector<uint64_t> expected = {kY, kX, 3 * kTileBytes};
    EXPECT_EQ(file.order, expected) << "a painting thread waits for the read, not for the write";
    EXPECT_EQ(OnFile(3 * kTileBytes), 2u);
    EXPECT_EQ(Served(kX), 9u);
}

// A sweep asks for a row of tiles in the order it will load them and then
// loads them itself from the front: the swap thread takes them from the
// back, so that the two meet once instead of the caller finding each next
// read begun.
TEST_F(TileIOQueueTest, ReadsAheadAreTakenNewestFirst)
{
    constexpr int kRow = 5;
    for (int i = 1; i <= kRow; ++i)
        file.slots[uint64_t(i) * kTileBytes].assign(kTileCells, uint32_t(i));
    Hold();
    ASSERT_NE(WriteBehind(7, 9 * kTileBytes), nullptr);
    {
        std::unique_lock<std::mutex> hold(file.lock);
        file.begun.wait(hold, [&] { return file.order.size() == 1; }); // the worker holds the write
    }
    for (int i = 1; i <= kRow; ++i)
        queue->ReadAhead(uint64_t(i) * kTileBytes);
    Release();
    queue->WaitIdle();
    std::vector<uint64_t> expected = {9 * kTileBytes};
    for (int i = kRow; i >= 1; --i)
        expected.push_back(uint64_t(i) * kTileBytes);
    EXPECT_EQ(file.order, expected);
    for (int i = 1; i <= kRow; ++i)
        EXPECT_EQ(Served(uint64_t(i) * kTileBytes), uint32_t(i)) << "every read is kept for its caller";
}

TEST_F(TileIOQueueTest, ARowAskedForAtOnceIsReadFromItsBack)
{
    std::vector<uint64_t> row;
    for (int i = 1; i <= 5; ++i)
    {
        row.push_back(uint64_t(i) * kTileBytes);
        file.slots[row.back()].assign(kTileCells, uint32_t(i));
    }
    queue->ReadAhead(row.data(), int(row.size())); // the swap thread is idle
    queue->WaitIdle();
    EXPECT_EQ(file.order, std::vector<uint64_t>(row.rbegin(), row.rend()))
        << "the thread starts once the whole row is queued";
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Served(uint64_t(i) * kTileBytes), uint32_t(i));
}

class TileIOQueueRunTest : public TileIOQueueTest
{
protected:
    void SetUp() override
    {
        gFile = &file;
        queue = std::make_unique<TileIOQueue>(&slabs, FakeWrite, FakeRead, FakeFailure, FakeWriteRun);
        queue->SetBlockLimit(16);
    }
    // Holds the swap thread in a write of a slot of its own, so that what
    // follows is queued together.
    void HoldTheThread()
    {
        Hold();
        ASSERT_NE(WriteBehind(99, 40 * kTileBytes), nullptr);
        std::unique_lock<std::mutex> hold(file.lock);
        file.begun.wait(hold, [&] { return file.order.size() == 1; });
    }
};

TEST_F(TileIOQueueRunTest, WritesOfNeighbouringSlotsGoOutTogetherInTheOrderOfTheSlots)
{
    HoldTheThread();
    for (uint64_t slot : {3, 1, 2, 7, 4})
        ASSERT_NE(WriteBehind(uint32_t(slot), slot * kTileBytes), nullptr);
    Release();
    queue->WaitIdle();
    const std::vector<uint64_t> expected = {40 * kTileBytes, 1 * kTileBytes + 4 * kRunMark, 7 * kTileBytes};
    EXPECT_EQ(file.order, expected);
    for (uint64_t slot : {1, 2, 3, 4, 7})
        EXPECT_EQ(OnFile(slot * kTileBytes), uint32_t(slot));
    EXPECT_EQ(queue->PendingWrites(), 0u);
}

TEST_F(TileIOQueueRunTest, ASlotWrittenTwiceEndsWithItsNewestCells)
{
    HoldTheThread();
    ASSERT_NE(WriteBehind(1, 1 * kTileBytes), nullptr);
    ASSERT_NE(WriteBehind(20, 2 * kTileBytes), nullptr);
    ASSERT_NE(WriteBehind(21, 2 * kTileBytes), nullptr); // the tile came back and left again
    ASSERT_NE(WriteBehind(3, 3 * kTileBytes), nullptr);
    EXPECT_EQ(Served(2 * kTileBytes), 21u);
    Release();
    queue->WaitIdle();
    EXPECT_EQ(OnFile(2 * kTileBytes), 21u);
    EXPECT_EQ(OnFile(1 * kTileBytes), 1u);
    EXPECT_EQ(OnFile(3 * kTileBytes), 3u);
}

TEST_F(TileIOQueueRunTest, ARunThatFailsKeepsEveryTileOfItUntilTheyAreWritten)
{
    HoldTheThread();
    {
        std::lock_guard<std::mutex> hold(file.lock);
        file.failWrites = true;
    }
    for (uint64_t slot : {1, 2, 3})
        ASSERT_NE(WriteBehind(uint32_t(slot), slot * kTileBytes), nullptr);
    Release();
    queue->WaitIdle();
    EXPECT_GE(file.failures, 2) << "the held write and the run";
    for (uint64_t slot : {1, 2, 3})
    {
        bool unwritten = false;
        EXPECT_EQ(Served(slot * kTileBytes, &unwritten), uint32_t(slot));
        EXPECT_TRUE(unwritten);
    }
    {
        std::lock_guard<std::mutex> hold(file.lock);
        file.failWrites = false;
    }
    ASSERT_NE(WriteBehind(12, 2 * kTileBytes), nullptr); // written again with its next change
    queue->WaitIdle();
    EXPECT_EQ(OnFile(2 * kTileBytes), 12u);
    EXPECT_EQ(Served(1 * kTileBytes), 1u) << "still kept: never written";
    queue->Drain();
}

TEST_F(TileIOQueueTest, AFreedSlotIsNeitherWrittenNorServed)
{
    Hold();
    ASSERT_NE(WriteBehind(1, kY), nullptr);
    ASSERT_NE(WriteBehind(2, kX), nullptr);
    queue->Forget(kX);
    EXPECT_EQ(Served(kX), 0u);
    Release();
    queue->Drain();
    EXPECT_EQ(OnFile(kX), 0u);
}

TEST_F(TileIOQueueTest, TheBlockLimitBoundsWhatIsHeld)
{
    queue->SetBlockLimit(2);
    Hold();
    EXPECT_NE(WriteBehind(1, kX), nullptr);
    EXPECT_NE(WriteBehind(2, kY), nullptr);
    uint32_t* third = Block(3);
    EXPECT_EQ(queue->WriteBehind(third, 3 * kTileBytes), nullptr) << "the caller writes it itself";
    blocks.push_back(third);
    EXPECT_EQ(queue->HeldBlocks(), 2u);
    Release();
    queue->Drain();
    EXPECT_EQ(OnFile(kX), 1u);
    EXPECT_EQ(OnFile(kY), 2u);
}
} // namespace

// ---------------------------------------------------------------------------
// Through the raster core: the disk client's writes held back on the swap
// thread while the painting thread goes on.

namespace
{
// Holds the calls of every thread but the test's own while held.
class HeldClient : public FlakyClient
{
public:
    explicit HeldClient(TileClient* inner) : FlakyClient(inner) {}
    bool sendTile(uint32_t* pixels, uint64_t offset) override
    {
        Wait();
        return FlakyClient::sendTile(pixels, offset);
    }
    bool getTile(uint32_t* pixels, uint64_t offset) override
    {
        Wait();
        return FlakyClient::getTile(pixels, offset);
    }
    void Hold(bool on)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            held = on;
        }
        opened.notify_all();
    }
    std::thread::id testThread = std::this_thread::get_id();

private:
    void Wait()
    {
        if (std::this_thread::get_id() == testThread)
            return;
        std::unique_lock<std::mutex> hold(lock);
        opened.wait(hold, [&] { return !held; });
    }
    std::mutex lock;
    std::condition_variable opened;
    bool held = false;
};

class SwapQueueTest : public RasterCoreTest
{
protected:
    HeldClient* InstallHeldClient()
    {
        auto* client = new HeldClient(TileServerController::pClient);
        TileServerController::pClient = client;
        return client;
    }
};

TEST_F(SwapQueueTest, TilesWhoseWritesAreHeldBackComeBackWhole)
{
    StartRasterCore();
    Manager()->swapQueueEnabled.store(true);
    LimitTiles(16);
    IPictureDatabase* db = NewDatabase(240 * 6, 240 * 6); // 36 tiles over a budget of 16
    HeldClient* client = InstallHeldClient();
    client->Hold(true);
    WritePattern(db, 31, 1440, 1440);
    EXPECT_GT(Manager()->io->PendingWrites(), 0u) << "some tiles left memory while their writes wait";
    EXPECT_EQ(CountPatternMismatches(db, 31, 1440, 1440), 0) << "read back before they reach the file";
    client->Hold(false);
    Manager()->io->WaitIdle();
    EXPECT_EQ(CountPatternMismatches(db, 31, 1440, 1440), 0);
    EXPECT_FALSE(Manager()->GetDiskError());
}

TEST_F(SwapQueueTest, CellsOfAWriteBehindThatFailedAreWrittenAgainOnceTheFileWorks)
{
    StartRasterCore();
    Manager()->swapQueueEnabled.store(true);
    LimitTiles(16);
    IPictureDatabase* db = NewDatabase(240 * 6, 240 * 6);
    HeldClient* client = InstallHeldClient();
    client->failSends = true;
    WritePattern(db, 32, 1440, 1440);
    Manager()->io->WaitIdle();
    EXPECT_TRUE(Manager()->GetDiskError());
    EXPECT_EQ(CountPatternMismatches(db, 32, 1440, 1440), 0) << "no cells are lost";

    client->failSends = false;
    Manager()->SetDiskError(false);
    IPictureDatabase* other = NewDatabase(240 * 6, 240 * 6); // pushes the first one out again
    WritePattern(other, 33, 1440, 1440);
    EXPECT_EQ(CountPatternMismatches(other, 33, 1440, 1440), 0);
    Manager()->io->WaitIdle();
    EXPECT_EQ(CountPatternMismatches(db, 32, 1440, 1440), 0);
    EXPECT_FALSE(Manager()->GetDiskError());
}

TEST_F(SwapQueueTest, ASweepReadsTheNextRowOfTilesAheadAndPartialWritesStillMerge)
{
    StartRasterCore();
    Manager()->swapQueueEnabled.store(true);
    LimitTiles(24);
    IPictureDatabase* db = NewDatabase(240 * 6, 240 * 6);
    WritePattern(db, 34, 1440, 1440);
    FlakyClient* client = InstallFlakyClient();
    EXPECT_EQ(CountPatternMismatches(db, 34, 1440, 1440), 0);
    EXPECT_GT(client->gets.load(), 0);

    // Half rows written over swapped tiles keep the other half.
    std::vector<uint32_t> half(720);
    for (int y = 0; y < 1440; ++y)
    {
        for (int x = 0; x < 720; ++x)
            half[size_t(x)] = PatternCell(35, y, x);
        ASSERT_TRUE(db->pb_put(short(y), 0, 720, half.data()));
    }
    std::vector<uint32_t> row(1440);
    int64_t wrong = 0;
    for (int y = 0; y < 1440; ++y)
    {
        ASSERT_TRUE(db->pb_get(short(y), 0, 1440, row.data()));
        for (int x = 0; x < 1440; ++x)
            wrong += row[size_t(x)] != PatternCell(x < 720 ? 35 : 34, y, x);
    }
    EXPECT_EQ(wrong, 0);
}
} // namespace

// After its work the worker polls for more a little while, and callers then
// hand work over without waking it; later it sleeps and is woken again.
TEST_F(TileIOQueueTest, WorkHandedOverWhileTheWorkerPollsOrSleepsIsWritten)
{
    int polled = 0, slept = 0;
    for (uint32_t round = 1; round <= 20; ++round)
    {
        const uint64_t offset = (round % 4 + 1) * kTileBytes;
        if (round % 2 == 0)
            while (queue->WorkerPolling()) // until it sleeps
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        const bool polling = queue->WorkerPolling();
        polled += polling;
        slept += !polling;
        ASSERT_NE(WriteBehind(round, offset), nullptr);
        queue->WaitIdle();
        EXPECT_EQ(OnFile(offset), round)
            << "round " << round << (polling ? ", handed over while polling" : "");
    }
    EXPECT_GT(polled, 0) << "work was never handed over while the worker polled";
    EXPECT_GT(slept, 0);
}

// A worker placed on the CPU of the thread that hands it work leaves it, so
// that the two run side by side.
TEST_F(TileIOQueueTest, TheWorkerRunsOffTheCpuOfTheThreadThatHandsItWork)
{
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    int first = -1, second = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; ++cpu)
        if (CPU_ISSET(cpu, &mine))
            (first < 0 ? first : second) = cpu;
    if (second < 0)
        GTEST_SKIP() << "one CPU only: nowhere else to run";
    cpu_set_t both, one;
    CPU_ZERO(&both);
    CPU_SET(first, &both);
    CPU_SET(second, &both);
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // The worker starts with the first hand-over and may run on both CPUs.
    ASSERT_EQ(sched_setaffinity(0, sizeof both, &both), 0);
    ASSERT_NE(WriteBehind(1, kX), nullptr);
    queue->WaitIdle();
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    for (uint32_t round = 2; round < 12; ++round)
    {
        ASSERT_NE(WriteBehind(round, kX), nullptr);
        queue->WaitIdle();
        ASSERT_EQ(OnFile(kX), round);
        std::lock_guard<std::mutex> hold(file.lock);
        EXPECT_NE(file.writeCpus.back(), first) << "round " << round << ": the write ran on the caller's CPU";
    }
    sched_setaffinity(0, sizeof mine, &mine);
}

// The tile-server client against the real Tilekeep, started as the raster
// core starts it when the machine has memory to spare and the switch is on.
#include "Platform/Processes/Processes.h"
#include "RIPTestSupport.h"
#include "TileManagerClient.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int gPortDeaths = 0;
void CountPortDeath()
{
    ++gPortDeaths;
}

// Counts how fetches were answered: with the tile, or with its place in the
// cache file for the swap file to read.
class CountingClient : public TileClient
{
public:
    explicit CountingClient(TileClient* inner) : inner(inner) {}
    ~CountingClient() override { delete inner; }
    bool startServer() override { return inner->startServer(); }
    bool connectToServer(uint64_t budget) override { return inner->connectToServer(budget); }
    bool sendTile(uint32_t* pixels, uint64_t offset) override
    {
        ++stores;
        return inner->sendTile(pixels, offset);
    }
    bool getTile(uint32_t* pixels, uint64_t offset) override
    {
        bool delivered = inner->getTile(pixels, offset);
        uint64_t place;
        std::memcpy(&place, pixels, sizeof place);
        if (delivered)
            ++fromServer;
        else if (place != ~uint64_t(0))
            ++fromCacheFile;
        else
            ++lost;
        return delivered;
    }
    void killTile(uint64_t offset) override { inner->killTile(offset); }
    bool resizeFile(uint64_t size) override { return inner->resizeFile(size); }
    void terminate() override { inner->terminate(); }

    TileClient* inner;
    int stores = 0, fromServer = 0, fromCacheFile = 0, lost = 0;
};

// Files of this process, and of the processes it starts meanwhile, may not
// grow past `bytes`; growing one fails instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &savedAction);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit()
    {
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        sigaction(SIGXFSZ, &savedAction, nullptr);
    }

private:
    rlimit saved{};
    struct sigaction savedAction
    {
    };
};

class TileServerClientTest : public RasterCoreTest
{
protected:
    void SetUp() override
    {
        RasterCoreTest::SetUp();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = runtime != nullptr;
        savedRuntime = runtime ? runtime : "";
        // A runtime folder of its own: tests in parallel each have their server.
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        TileServerController::SetServerClientFactory(TileManagerClient::Create);
        // The server is found beside this program, as the application finds it.
        TileManagerClient::SetServerExecutable("");
        TileManagerClient::SetPortDiedCallback(CountPortDeath);
        gPortDeaths = 0;
    }

    void TearDown() override
    {
        pid_t server = Server() ? Server()->ServerProcess() : -1;
        RasterCoreTest::TearDown(); // ends the server through the controller
        if (server > 0)
        {
            EXPECT_EQ(Platform::WaitForProcessExit(server, 0), -2) << "the server was ended and collected";
            Platform::EndProcess(server, 0);
        }
        TileManagerClient::SetServerExecutable(nullptr);
        TileManagerClient::SetConnectTimeout(10.0);
        TileManagerClient::SetServerBudgetLimit(0);
        TileManagerClient::SetPortDiedCallback(nullptr);
        hadRuntime ? setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
    }

    // The connected tile-server client, if that is what the controller holds.
    TileManagerClient* Server()
    {
        TileClient* client = TileServerController::pClient;
        if (auto* counting = dynamic_cast<CountingClient*>(client))
            client = counting->inner;
        return dynamic_cast<TileManagerClient*>(client);
    }

    // 8 GiB at 80 percent: a share above the threshold, so with the switch on
    // the raster core starts the tile server.
    void StartWithServer()
    {
        RIP_instance()->SetTileServerToMemorySwap(true);
        StartRasterCore(8192, 80);
        ASSERT_TRUE(TileServerController::IsUsingTileServer());
        ASSERT_NE(Server(), nullptr);
        ASSERT_GT(Server()->ServerProcess(), 0);
    }

    std::string savedRuntime;
    bool hadRuntime = false;
};

std::vector<uint32_t> Pattern(uint32_t seed)
{
    std::vector<uint32_t> pixels(kTileCells);
    for (int i = 0; i < kTileCells; ++i)
        pixels[size_t(i)] = PatternCell(seed, i / kTileSide, i % kTileSide);
    return pixels;
}
} // namespace

TEST_F(TileServerClientTest, APictureLargerThanEveryBudgetComesBackBitForBit)
{
    // The server holds 16 tiles, the application 16: a picture of 64 tiles
    // lives partly in each and partly in the server's cache file.
    TileManagerClient::SetServerBudgetLimit(16 * 230400);
    ASSERT_NO_FATAL_FAILURE(StartWithServer());
    auto* counting = new CountingClient(TileServerController::pClient);
    TileServerController::pClient = counting;
    LimitTiles(16);

    const int side = 240 * 8;
    IPictureDatabase* first = NewDatabase(side, side);
    WritePattern(first, 11, side, side);
    IPictureDatabase* second = NewDatabase(side, side);
    WritePattern(second, 12, side, side);
    EXPECT_EQ(CountPatternMismatches(first, 11, side, side), 0);
    EXPECT_EQ(CountPatternMismatches(second, 12, side, side), 0);
    EXPECT_EQ(CountPatternMismatches(first, 11, side, side), 0) << "and again, after the second went out";

    EXPECT_GT(counting->stores, 64);
    EXPECT_GT(counting->fromServer, 0) << "some tiles came back from the server's memory";
    EXPECT_GT(counting->fromCacheFile, 0) << "some were read from the cache file";
    EXPECT_EQ(counting->lost, 0);
    EXPECT_FALSE(Manager()->GetDiskError());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(gPortDeaths, 0);
}

TEST_F(TileServerClientTest, TilesTheServerCannotTakeStayWithTheApplication)
{
    // The server may hold two tiles and cannot write its cache file: it
    // inherits a file-size limit below the file's first growth.
    TileManagerClient::SetServerBudgetLimit(2 * 230400);
    {
        FileSizeLimit full(1 << 20);
        ASSERT_NO_FATAL_FAILURE(StartWithServer());
    }
    auto* counting = new CountingClient(TileServerController::pClient);
    TileServerController::pClient = counting;
    LimitTiles(8);

    const int side = 240 * 4; // 16 tiles over a budget of 8
    IPictureDatabase* db = NewDatabase(side, side);
    WritePattern(db, 21, side, side);
    EXPECT_GT(counting->stores, 2);
    EXPECT_TRUE(Manager()->GetDiskError()) << "the refused stores are reported";
    EXPECT_GT(Manager()->tileCount.load(), 8u) << "over budget rather than losing cells";
    int dirty = 0;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE(db->controls[i].HasFlags(kSlotConstant | kSlotLost)) << "never made constant";
        ITile* t = db->controls[i].tile.load();
        dirty += t && (t->flags.load() & kTileDirty);
    }
    EXPECT_GT(dirty, 0) << "refused tiles stay dirty in memory";

    EXPECT_EQ(CountPatternMismatches(db, 21, side, side), 0);
    EXPECT_GT(counting->fromServer, 0) << "the two tiles the server took come back from it";
    EXPECT_EQ(counting->lost, 0);
    EXPECT_EQ(gPortDeaths, 0) << "a refusal is no broken connection";
    EXPECT_TRUE(Server()->IsConnected());
}

TEST_F(TileServerClientTest, TheClientSpeaksEachMessage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithServer());
    TileManagerClient* client = Server();
    std::vector<uint32_t> tile = Pattern(3), back(kTileCells, 0);
    uint64_t key = 7 * 230400;

    EXPECT_FALSE(client->getTile(back.data(), key));
    uint64_t place;
    std::memcpy(&place, back.data(), 8);
    EXPECT_EQ(place, ~uint64_t(0)) << "never stored";

    ASSERT_TRUE(client->sendTile(tile.data(), key));
    ASSERT_TRUE(client->getTile(back.data(), key));
    EXPECT_EQ(back, tile);

    std::vector<uint32_t> other = Pattern(4);
    ASSERT_TRUE(client->sendTile(other.data(), key));
    ASSERT_TRUE(client->getTile(back.data(), key));
    EXPECT_EQ(back, other) << "the second store replaces the first";

    EXPECT_TRUE(client->resizeFile(uint64_t(1) << 40)) << "the server sizes its file itself";
    client->killTile(key);
    EXPECT_FALSE(client->getTile(back.data(), key));
    std::memcpy(&place, back.data(), 8);
    EXPECT_EQ(place, ~uint64_t(0)) << "freed";
}

TEST_F(TileServerClientTest, AServerThatDiesTakesItsConnectionWithIt)
{
    ASSERT_NO_FATAL_FAILURE(StartWithServer());
    TileManagerClient* client = Server();
    std::vector<uint32_t> tile = Pattern(5);
    ASSERT_TRUE(client->sendTile(tile.data(), 230400));
    pid_t server = client->ServerProcess();
    ASSERT_EQ(kill(server, SIGKILL), 0);

    EXPECT_FALSE(client->sendTile(tile.data(), 230400));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(gPortDeaths, 1) << "the application is told once";
    EXPECT_EQ(Platform::WaitForProcessExit(server, 0), -2) << "collected";
    std::vector<uint32_t> back(kTileCells, 0);
    EXPECT_FALSE(client->getTile(back.data(), 230400));
    uint64_t place;
    std::memcpy(&place, back.data(), 8);
    EXPECT_EQ(place, ~uint64_t(0));
    EXPECT_EQ(gPortDeaths, 1);
}

TEST_F(TileServerClientTest, ASecondCopyOfTheApplicationDoesNotDisturbTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartWithServer());
    TileManagerClient* first = Server();
    std::vector<uint32_t> tile = Pattern(6), back(kTileCells, 0);
    ASSERT_TRUE(first->sendTile(tile.data(), 230400));

    // Its server cannot take the name and ends; it then finds the first
    // server, which refuses a second set-up, so it connects to nothing.
    TileManagerClient second;
    ASSERT_TRUE(second.startServer());
    pid_t secondServer = second.ServerProcess();
    EXPECT_FALSE(second.connectToServer(1 << 30));
    EXPECT_FALSE(second.IsConnected());
    EXPECT_EQ(Platform::WaitForProcessExit(secondServer, 0), -2);

    ASSERT_TRUE(first->getTile(back.data(), 230400)) << "the first server still serves";
    EXPECT_EQ(back, tile);
    EXPECT_EQ(gPortDeaths, 0);
}

TEST_F(TileServerClientTest, NoServerFallsBackToTheDiskClientWithTheSwapFileAlert)
{
    // A server that never answers: a program that only waits.
    std::string silent = folder + "/silent";
    std::string pidFile = folder + "/silent.pid";
    {
        std::ofstream script(silent);
        script << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec sleep 1000\n";
    }
    ASSERT_EQ(chmod(silent.c_str(), 0700), 0);

    struct Case
    {
        const char* name;
        std::string executable;
        double timeout;
    };
    const Case cases[] = {
        {"never answers", silent, 0.0},
        {"missing", folder + "/no-such-server", 10.0},
        {"ends at once", "/bin/true", 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        alerts.clear();
        TileServerController::SetServerClientFactory(TileManagerClient::Create);
        std::remove(pidFile.c_str());
        TileManagerClient::SetServerExecutable(c.executable.c_str());
        TileManagerClient::SetConnectTimeout(c.timeout);
        RIP_instance()->SetTileServerToMemorySwap(true);
        StartRasterCore(8192, 80);
        EXPECT_FALSE(TileServerController::IsUsingTileServer());
        EXPECT_NE(TileServerController::pClient, nullptr);
        EXPECT_EQ(alerts, std::vector<short>{603});

        // The disk client keeps the pictures instead.
        LimitTiles(8);
        IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
        WritePattern(db, 9, 720, 720);
        EXPECT_EQ(CountPatternMismatches(db, 9, 720, 720), 0);
        EXPECT_FALSE(Manager()->GetDiskError());

        std::ifstream written(pidFile);
        pid_t waiting = 0;
        if (written >> waiting)
        {
            errno = 0;
            EXPECT_NE(kill(waiting, 0), 0) << "the silent server was ended";
            EXPECT_EQ(errno, ESRCH);
        }
        for (IPictureDatabase* d : databases)
            if (d && !d->dispose_database())
                delete d;
        databases.clear();
        RIP_terminate();
    }
}

// The real Tilekeep program, started as the application starts it and
// spoken to over its socket.
#include "Platform/MachPorts/MachPorts.h"
#include "Platform/Processes/Processes.h"
#include "TileServer/Protocol/TileProtocol.h"
#include "TileServer/TileServerLoop.h"
#include "TileServerTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr int kPatienceMs = 20000;

// The server beside this test program, where the build puts both.
const std::string& TilekeepPath()
{
    static const std::string path = Platform::AuxiliaryExecutablePath("Tilekeep");
    return path;
}

pid_t SpawnTilekeep(const std::vector<std::string>& environment = {})
{
    return Platform::LaunchProcess(TilekeepPath(), environment);
}

int WaitForExit(pid_t pid, int timeoutMs)
{
    int status = Platform::WaitForProcessExit(pid, timeoutMs);
    return status < 0 ? -1 : status;
}

int Connect()
{
    Platform::MachLookUpOptions options;
    options.timeoutSeconds = kPatienceMs / 1000.0;
    options.retrySeconds = 0.01;
    return Platform::MachLookUpService(kTileServerServiceName, options);
}

class TilekeepProcessTest : public ::testing::Test
{
protected:
    TilekeepProcessTest() : runtime(folder.Path()) {}

    void TearDown() override
    {
        if (fd >= 0)
        {
            std::vector<uint8_t> quit = ShortMessage(kTileMsgQuit, 0);
            Platform::MachSendMessage(fd, quit.data(), kTileMsgShortBytes, 1000);
        }
        StopServer(server);
        if (fd >= 0)
            close(fd);
    }

    // Never leaves a server running: a polite wait, then SIGKILL.
    static void StopServer(pid_t& pid)
    {
        if (pid <= 0)
            return;
        if (Platform::WaitForProcessExit(pid, kPatienceMs) == -1)
        {
            ADD_FAILURE() << "Tilekeep did not end";
            Platform::EndProcess(pid, 0);
        }
        pid = -1;
    }

    void Start()
    {
        server = SpawnTilekeep();
        ASSERT_GT(server, 0);
        fd = Connect();
        ASSERT_GE(fd, 0) << "Tilekeep did not answer";
    }

    void SendOnly(const std::vector<uint8_t>& message)
    {
        ASSERT_TRUE(Platform::MachSendMessage(fd, message.data(), uint32_t(message.size()), kPatienceMs));
    }

    std::vector<uint8_t> Receive()
    {
        std::vector<uint8_t> reply(kTileMsgBufferBytes);
        uint32_t size = 0;
        Platform::MachReceiveResult r =
            Platform::MachReceiveMessage(fd, reply.data(), kTileMsgBufferBytes, size, kPatienceMs);
        EXPECT_EQ(r, Platform::MachReceiveResult::received);
        reply.resize(r == Platform::MachReceiveResult::received ? size : 0);
        return reply;
    }

    std::vector<uint8_t> Exchange(const std::vector<uint8_t>& message)
    {
        SendOnly(message);
        return Receive();
    }

    void ExpectShortReply(const std::vector<uint8_t>& reply, uint32_t id, uint64_t value)
    {
        ASSERT_EQ(reply.size(), 32u);
        EXPECT_EQ(TileMsgSize(reply.data()), 32u);
        EXPECT_EQ(TileMsgId(reply.data()), id);
        EXPECT_EQ(TileMsgKey(reply.data()), value);
    }

    TempFolder folder;
    RuntimeFolderScope runtime;
    pid_t server = -1;
    int fd = -1;
};
} // namespace

TEST_F(TilekeepProcessTest, AnswersTheProtocolAndQuitsOnRequest)
{
    Start();
    std::string cache = folder.File("swap");
    ExpectShortReply(Exchange(SetupMessage(8 * kTileMsgPixelBytes, cache)), kTileMsgSetup, 1);
    ExpectShortReply(Exchange(SetupMessage(8 * kTileMsgPixelBytes, cache)), kTileMsgSetup, 0);

    ExpectShortReply(Exchange(StoreMessage(230400, 1)), kTileMsgStore, 0);
    ExpectShortReply(Exchange(StoreMessage(460800, 2)), kTileMsgStore, 0);
    ExpectShortReply(Exchange(StoreMessage(230400, 3)), kTileMsgStore, 0);

    std::vector<uint8_t> reply = Exchange(ShortMessage(kTileMsgFetch, 230400));
    ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes));
    EXPECT_EQ(TileMsgId(reply.data()), uint32_t(kTileMsgFetch));
    EXPECT_EQ(TileMsgKey(reply.data()), 230400u);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.end()), TilePattern(3));

    ExpectShortReply(Exchange(ShortMessage(kTileMsgFetch, 999)), kTileMsgFetch, kTileMsgNoOffset);

    // Unknown ids get no reply: the next reply is the resize's.
    SendOnly(ShortMessage(29004, 1));
    ExpectShortReply(Exchange(ShortMessage(kTileMsgResize, 1 << 30)), kTileMsgResize, 0);
    struct stat info
    {
    };
    ASSERT_EQ(stat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);

    SendOnly(ShortMessage(kTileMsgFree, 460800));
    ExpectShortReply(Exchange(ShortMessage(kTileMsgFetch, 460800)), kTileMsgFetch, kTileMsgNoOffset);

    SendOnly(ShortMessage(kTileMsgQuit, 0));
    int status = WaitForExit(server, kPatienceMs);
    ASSERT_NE(status, -1) << "Tilekeep did not quit";
    server = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    uint8_t buffer[64];
    uint32_t size;
    EXPECT_EQ(Platform::MachReceiveMessage(fd, buffer, sizeof buffer, size, kPatienceMs),
              Platform::MachReceiveResult::closed)
        << "the port died";
    EXPECT_EQ(stat(cache.c_str(), &info), 0) << "the cache file stays";
    EXPECT_NE(stat(Platform::MachServicePath(kTileServerServiceName).c_str(), &info), 0)
        << "the service name is given up";
}

TEST_F(TilekeepProcessTest, SpilledTilesAreFoundInTheCacheFile)
{
    Start();
    std::string cache = folder.File("swap");
    ExpectShortReply(Exchange(SetupMessage(7372800, cache)), kTileMsgSetup, 1);
    for (uint64_t key = 1; key <= 40; ++key)
        ExpectShortReply(Exchange(StoreMessage(key * kTileMsgPixelBytes, key)), kTileMsgStore, 0);
    for (uint64_t key = 1; key <= 40; ++key)
    {
        std::vector<uint8_t> reply = Exchange(ShortMessage(kTileMsgFetch, key * kTileMsgPixelBytes));
        if (key <= 8)
        {
            ASSERT_EQ(reply.size(), 32u) << key;
            uint64_t offset = TileMsgKey(reply.data());
            ASSERT_NE(offset, kTileMsgNoOffset);
            EXPECT_EQ(ReadFileTile(cache, offset), TilePattern(key)) << key;
        }
        else
        {
            ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes)) << key;
            EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.end()), TilePattern(key));
        }
    }
}

TEST_F(TilekeepProcessTest, MalformedMessagesAreIgnoredOrEndTheirConnection)
{
    Start();
    ExpectShortReply(Exchange(SetupMessage(4 * kTileMsgPixelBytes, folder.File("swap"))), kTileMsgSetup, 1);
    ExpectShortReply(Exchange(StoreMessage(1, 1)), kTileMsgStore, 0);

    // A store cut short, and one too long for any message: no reply, no tile.
    SendOnly(ShortMessage(kTileMsgStore, 2));
    std::vector<uint8_t> huge = StoreMessage(3, 3);
    huge.resize(kTileMsgTileBytes + 5000, 0);
    TileMsgSet32(huge.data(), kTileMsgSizeOffset, uint32_t(huge.size()));
    SendOnly(huge);
    ExpectShortReply(Exchange(ShortMessage(kTileMsgFetch, 2)), kTileMsgFetch, kTileMsgNoOffset);
    ExpectShortReply(Exchange(ShortMessage(kTileMsgFetch, 3)), kTileMsgFetch, kTileMsgNoOffset);

    // A header claiming less than a header breaks the stream: the server
    // drops that connection and goes on serving.
    std::vector<uint8_t> broken = ShortMessage(kTileMsgFetch, 1);
    TileMsgSet32(broken.data(), kTileMsgSizeOffset, 8);
    SendOnly(broken);
    uint8_t buffer[64];
    uint32_t size;
    EXPECT_EQ(Platform::MachReceiveMessage(fd, buffer, sizeof buffer, size, kPatienceMs),
              Platform::MachReceiveResult::closed);
    close(fd);
    fd = Connect();
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> reply = Exchange(ShortMessage(kTileMsgFetch, 1));
    ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes));
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.end()), TilePattern(1));
}

TEST_F(TilekeepProcessTest, IdlePeersDoNotTurnTheApplicationAway)
{
    server = SpawnTilekeep();
    ASSERT_GT(server, 0);
    // Eight peers that connect before the application and never speak.
    std::vector<int> idle;
    for (int i = 0; i < 8; ++i)
    {
        idle.push_back(Connect());
        ASSERT_GE(idle.back(), 0);
    }
    fd = Connect();
    ASSERT_GE(fd, 0);
    ExpectShortReply(Exchange(SetupMessage(4 * kTileMsgPixelBytes, folder.File("swap"))), kTileMsgSetup, 1);
    ExpectShortReply(Exchange(StoreMessage(1, 1)), kTileMsgStore, 0);

    uint8_t buffer[64];
    uint32_t size;
    EXPECT_EQ(Platform::MachReceiveMessage(idle[0], buffer, sizeof buffer, size, kPatienceMs),
              Platform::MachReceiveResult::closed)
        << "the peer idle longest made room";
    EXPECT_EQ(Platform::MachReceiveMessage(idle[7], buffer, sizeof buffer, size, 0),
              Platform::MachReceiveResult::timedOut)
        << "the others are still connected";

    // More and more peers: each makes an idle one go, never the application.
    for (int i = 0; i < 24; ++i)
    {
        idle.push_back(Connect());
        ASSERT_GE(idle.back(), 0);
    }
    std::vector<uint8_t> reply = Exchange(ShortMessage(kTileMsgFetch, 1));
    ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes));
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.end()), TilePattern(1));
    for (int peer : idle)
        close(peer);
}

TEST_F(TilekeepProcessTest, APeerThatDoesNotReadHoldsUpNobody)
{
    Start();
    ExpectShortReply(Exchange(SetupMessage(8 * kTileMsgPixelBytes, folder.File("swap"))), kTileMsgSetup, 1);
    ExpectShortReply(Exchange(StoreMessage(1, 1)), kTileMsgStore, 0);

    // A peer asks for more tiles than its socket holds and reads none.
    int stalled = Connect();
    ASSERT_GE(stalled, 0);
    std::vector<uint8_t> fetch = ShortMessage(kTileMsgFetch, 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Platform::MachSendMessage(stalled, fetch.data(), kTileMsgShortBytes, kPatienceMs));

    // The application is answered meanwhile.
    for (uint64_t key = 2; key <= 6; ++key)
    {
        ExpectShortReply(Exchange(StoreMessage(key, key)), kTileMsgStore, 0);
        std::vector<uint8_t> reply = Exchange(ShortMessage(kTileMsgFetch, key));
        ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes)) << key;
        EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.end()), TilePattern(key));
    }

    // The peer's replies waited for it, whole and in order.
    std::vector<uint8_t> reply(kTileMsgBufferBytes);
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(Platform::MachReceiveMessage(stalled, reply.data(), kTileMsgBufferBytes, size, kPatienceMs),
                  Platform::MachReceiveResult::received)
            << "reply " << i;
        ASSERT_EQ(size, kTileMsgTileBytes);
        EXPECT_EQ(TileMsgKey(reply.data()), 1u);
        EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 32, reply.begin() + kTileMsgTileBytes),
                  TilePattern(1));
    }

    // A peer that lets more wait than its queue holds is dropped.
    int sent = 0;
    for (; sent < 64; ++sent)
        if (!Platform::MachSendMessage(stalled, fetch.data(), kTileMsgShortBytes, kPatienceMs))
            break;
    // The server reads a message of each peer that has one in every pass,
    // and each of the application's exchanges takes a pass: after these,
    // every request of the peer has been handled.
    for (int i = 0; i <= sent; ++i)
        ExpectShortReply(Exchange(ShortMessage(kTileMsgFetch, 999)), kTileMsgFetch, kTileMsgNoOffset);
    int received = 0;
    Platform::MachReceiveResult r;
    while ((r = Platform::MachReceiveMessage(stalled, reply.data(), kTileMsgBufferBytes, size,
                                             kPatienceMs)) == Platform::MachReceiveResult::received &&
           received < 64)
        ++received;
    EXPECT_EQ(r, Platform::MachReceiveResult::closed);
    EXPECT_LT(received, sent) << "the queue is bounded";
    close(stalled);

    std::vector<uint8_t> last = Exchange(ShortMessage(kTileMsgFetch, 1));
    ASSERT_EQ(last.size(), size_t(kTileMsgTileBytes));
    EXPECT_EQ(std::vector<uint8_t>(last.begin() + 32, last.end()), TilePattern(1));
}

TEST_F(TilekeepProcessTest, ASecondServerLeavesTheNameToTheFirst)
{
    Start();
    pid_t second = SpawnTilekeep();
    ASSERT_GT(second, 0);
    int status = WaitForExit(second, kPatienceMs);
    if (status == -1)
        Platform::EndProcess(second, 0);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ExpectShortReply(Exchange(SetupMessage(kTileMsgPixelBytes, folder.File("swap"))), kTileMsgSetup, 1);
}

TEST_F(TilekeepProcessTest, LeavesWhenItsParentEnds)
{
    // Orphans come to this process, as they would to a session's subreaper,
    // so the first process never adopts the server.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int toTest[2], toParent[2];
    ASSERT_EQ(pipe(toTest), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const char* tilekeep = TilekeepPath().c_str(); // not after fork
    pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0)
    {
        // The server's parent: starts it, reports its pid, ends when told.
        pid_t child = fork();
        if (child == 0)
        {
            char* noArguments[] = {nullptr};
            execve(tilekeep, noArguments, environ);
            _exit(127);
        }
        ssize_t ignored = write(toTest[1], &child, sizeof child);
        char go;
        ignored = read(toParent[0], &go, 1);
        (void)ignored;
        _exit(0);
    }
    close(toTest[1]);
    close(toParent[0]);
    ASSERT_EQ(read(toTest[0], &server, sizeof server), ssize_t(sizeof server));
    close(toTest[0]);
    fd = Connect();
    bool connected = fd >= 0;
    if (connected)
        ExpectShortReply(Exchange(SetupMessage(kTileMsgPixelBytes, folder.File("swap"))), kTileMsgSetup, 1);
    ASSERT_EQ(write(toParent[1], "x", 1), 1);
    close(toParent[1]);
    int parentStatus = WaitForExit(parent, kPatienceMs);
    ASSERT_TRUE(connected);
    ASSERT_NE(parentStatus, -1);

    int status = WaitForExit(server, kPatienceMs);
    ASSERT_NE(status, -1) << "Tilekeep outlived its parent";
    server = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    uint8_t buffer[64];
    uint32_t size;
    EXPECT_EQ(Platform::MachReceiveMessage(fd, buffer, sizeof buffer, size, kPatienceMs),
              Platform::MachReceiveResult::closed);
}

TEST_F(TilekeepProcessTest, AServerWhoseNamedParentIsGoneDoesNotStart)
{
    // The application names itself; a server started after it died leaves.
    server = SpawnTilekeep({std::string(kTilekeepParentVariable) + "=999999999"});
    ASSERT_GT(server, 0);
    int status = WaitForExit(server, kPatienceMs);
    ASSERT_NE(status, -1);
    server = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat info
    {
    };
    EXPECT_NE(stat(Platform::MachServicePath(kTileServerServiceName).c_str(), &info), 0);
}

TEST_F(TilekeepProcessTest, ATerminationSignalEndsItCleanly)
{
    Start();
    ExpectShortReply(Exchange(SetupMessage(4 * kTileMsgPixelBytes, folder.File("swap"))), kTileMsgSetup, 1);
    ExpectShortReply(Exchange(StoreMessage(1, 1)), kTileMsgStore, 0);
    ASSERT_EQ(kill(server, SIGTERM), 0);
    int status = WaitForExit(server, kPatienceMs);
    ASSERT_NE(status, -1);
    server = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat info
    {
    };
    EXPECT_NE(stat(Platform::MachServicePath(kTileServerServiceName).c_str(), &info), 0);
}

#include "MachPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Platform;

namespace
{
const char kService[] = "com.example.test.Service";

// Each test gets its own runtime folder, so tests in parallel never meet.
class MachPortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "machports-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name.data();
        SaveEnvironment("XDG_RUNTIME_DIR", savedRuntime, hadRuntime);
        SaveEnvironment("TMPDIR", savedTemporary, hadTemporary);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    }

    void TearDown() override
    {
        RestoreEnvironment("XDG_RUNTIME_DIR", savedRuntime, hadRuntime);
        RestoreEnvironment("TMPDIR", savedTemporary, hadTemporary);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void SaveEnvironment(const char* name, std::string& value, bool& had)
    {
        const char* v = getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void RestoreEnvironment(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string root;
    std::string savedRuntime, savedTemporary;
    bool hadRuntime = false, hadTemporary = false;
};

std::vector<uint8_t> MakeMessage(uint32_t size, uint8_t fill)
{
    std::vector<uint8_t> message(size, fill);
    std::memcpy(message.data() + kMachSizeOffset, &size, sizeof size);
    return message;
}

int gSleeps = 0;
double gSlept = 0;
void CountingSleep(double seconds)
{
    ++gSleeps;
    gSlept += seconds;
}
} // namespace

TEST_F(MachPortsTest, RuntimeFolderIsPrivateAndFollowsTheEnvironment)
{
    std::string folder = MachRuntimeDirectory();
    EXPECT_EQ(folder, root + "/tavrin");
    struct stat info
    {
    };
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", root.c_str(), 1);
    EXPECT_EQ(MachRuntimeDirectory(), root + "/tavrin-" + std::to_string(geteuid()));

    EXPECT_EQ(MachServicePath(kService), root + "/tavrin-" + std::to_string(geteuid()) + "/" + kService);
}

TEST_F(MachPortsTest, LooseFolderIsTightenedAndStrangeOnesRefused)
{
    std::string folder = root + "/tavrin";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(MachRuntimeDirectory(), folder);
    struct stat info
    {
    };
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A symbolic link or a plain file in the folder's place is not used.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    std::string elsewhere = root + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    EXPECT_EQ(MachRuntimeDirectory(), "");
    EXPECT_EQ(MachServicePath(kService), "");
    ASSERT_EQ(unlink(folder.c_str()), 0);
    FILE* f = fopen(folder.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(MachRuntimeDirectory(), "");
}

TEST_F(MachPortsTest, ServiceNamesMustBePlainAndFitASocketAddress)
{
    EXPECT_EQ(MachServicePath("../escape"), "");
    EXPECT_EQ(MachServicePath(".."), "");
    EXPECT_EQ(MachServicePath(""), "");
    EXPECT_EQ(MachServicePath(std::string(200, 'x').c_str()), "");
    MachServicePort port;
    EXPECT_FALSE(port.CheckIn(std::string(200, 'x').c_str()));
}

TEST_F(MachPortsTest, LookUpConnectsToACheckedInServiceOfTheSameUser)
{
    MachServicePort port;
    ASSERT_TRUE(port.CheckIn(kService));
    EXPECT_EQ(port.Path(), MachServicePath(kService));

    int client = MachLookUpService(kService, MachLookUpOptions{});
    ASSERT_GE(client, 0);
    int server = port.AcceptConnection(geteuid());
    ASSERT_GE(server, 0);

    std::vector<uint8_t> message = MakeMessage(32, 7);
    ASSERT_TRUE(MachSendMessage(client, message.data(), 32));
    uint8_t buffer[64];
    uint32_t size = 0;
    EXPECT_EQ(MachReceiveMessage(server, buffer, sizeof buffer, size, 1000), MachReceiveResult::received);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(std::memcmp(buffer, message.data(), 32), 0);

    // Closing one end is the port's death for the other.
    close(client);
    EXPECT_EQ(MachReceiveMessage(server, buffer, sizeof buffer, size, 1000), MachReceiveResult::closed);
    close(server);
}

TEST_F(MachPortsTest, PeersOfAnotherUserAreTurnedAway)
{
    MachServicePort port;
    ASSERT_TRUE(port.CheckIn(kService));
    int client = MachLookUpService(kService, MachLookUpOptions{});
    ASSERT_GE(client, 0);
    EXPECT_FALSE(MachPeerIsUser(client, geteuid() + 1));
    EXPECT_EQ(port.AcceptConnection(geteuid() + 1), -1);
    uint8_t buffer[32];
    uint32_t size;
    EXPECT_EQ(MachReceiveMessage(client, buffer, sizeof buffer, size, 1000), MachReceiveResult::closed);
    close(client);
    EXPECT_EQ(port.AcceptConnection(geteuid()), -1); // nothing else waits
}

TEST_F(MachPortsTest, OneHolderPerNameAndDeadHoldersAreReplaced)
{
    auto first = std::make_unique<MachServicePort>();
    ASSERT_TRUE(first->CheckIn(kService));
    MachServicePort second;
    EXPECT_FALSE(second.CheckIn(kService));
    first.reset();
    struct stat info
    {
    };
    EXPECT_NE(lstat(MachServicePath(kService).c_str(), &info), 0) << "the socket is removed on close";
    EXPECT_TRUE(second.CheckIn(kService));
    second.Close();

    // A socket file left behind by a process that died is replaced.
    std::string path = MachServicePath(kService);
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    MachServicePort third;
    EXPECT_TRUE(third.CheckIn(kService));
    int client = MachLookUpService(kService, MachLookUpOptions{});
    EXPECT_GE(client, 0);
    close(client);
    third.Close();

    // Something that is not a socket is left alone.
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    MachServicePort fourth;
    EXPECT_FALSE(fourth.CheckIn(kService));
    EXPECT_EQ(lstat(path.c_str(), &info), 0);
}

TEST_F(MachPortsTest, LookUpGivesUpAfterItsBound)
{
    struct Case
    {
        double timeout, retry;
        int sleeps;
    };
    for (Case c : {Case{10.0, 0.25, 40}, Case{0.0, 0.25, 0}, Case{1.0, 0.25, 4}, Case{0.3, 0.25, 2}})
    {
        gSleeps = 0;
        gSlept = 0;
        MachLookUpOptions options;
        options.timeoutSeconds = c.timeout;
        options.retrySeconds = c.retry;
        options.sleep = CountingSleep;
        EXPECT_EQ(MachLookUpService(kService, options), -1);
        EXPECT_EQ(gSleeps, c.sleeps) << "timeout " << c.timeout;
        EXPECT_DOUBLE_EQ(gSlept, c.sleeps * c.retry);
    }

    // The caller can end the wait early.
    gSleeps = 0;
    int asked = 0;
    MachLookUpOptions options;
    options.sleep = CountingSleep;
    options.context = &asked;
    options.keepWaiting = [](void* context) { return ++*static_cast<int*>(context) < 3; };
    EXPECT_EQ(MachLookUpService(kService, options), -1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(gSleeps, 2);
}

TEST_F(MachPortsTest, WholeLargeMessagesCrossTheStream)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const uint32_t large = 230432;
    std::vector<uint8_t> first = MakeMessage(large, 0);
    for (uint32_t i = 32; i < large; ++i)
        first[i] = uint8_t(i * 7);
    std::vector<uint8_t> oversized = MakeMessage(large + 100, 9);
    std::vector<uint8_t> last = MakeMessage(40, 3);
    std::thread sender(
        [&]
        {
            MachSendMessage(pair[0], first.data(), large);
            MachSendMessage(pair[0], oversized.data(), uint32_t(oversized.size()));
            MachSendMessage(pair[0], last.data(), 40);
        });
    std::vector<uint8_t> buffer(large);
    uint32_t size = 0;
    EXPECT_EQ(MachReceiveMessage(pair[1], buffer.data(), large, size, 10000), MachReceiveResult::received);
    EXPECT_EQ(size, large);
    EXPECT_EQ(buffer, first);
    // A message too large for the buffer is dropped whole; the next one still
    // arrives intact.
    EXPECT_EQ(MachReceiveMessage(pair[1], buffer.data(), large, size, 10000), MachReceiveResult::discarded);
    EXPECT_EQ(size, large + 100);
    EXPECT_EQ(MachReceiveMessage(pair[1], buffer.data(), large, size, 10000), MachReceiveResult::received);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(std::memcmp(buffer.data(), last.data(), 40), 0);
    sender.join();

    // Nothing waiting and no patience: timed out. A header claiming fewer
    // bytes than itself breaks the stream.
    EXPECT_EQ(MachReceiveMessage(pair[1], buffer.data(), large, size, 0), MachReceiveResult::timedOut);
    std::vector<uint8_t> broken = MakeMessage(24, 1);
    uint32_t tiny = 8;
    std::memcpy(broken.data() + kMachSizeOffset, &tiny, 4);
    ASSERT_EQ(write(pair[0], broken.data(), 24), 24);
    EXPECT_EQ(MachReceiveMessage(pair[1], buffer.data(), large, size, 1000), MachReceiveResult::failed);
    close(pair[0]);
    close(pair[1]);
}

TEST_F(MachPortsTest, ReaderAssemblesMessagesFromPiecesWithoutWaiting)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    MachMessageReader reader;
    uint8_t buffer[64];
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::partial);

    std::vector<uint8_t> message = MakeMessage(48, 5);
    ASSERT_EQ(write(pair[0], message.data(), 10), 10);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::partial);
    EXPECT_TRUE(reader.InMessage());
    ASSERT_EQ(write(pair[0], message.data() + 10, 20), 20);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::partial);
    // The rest, followed by a second message: only the first is taken.
    std::vector<uint8_t> second = MakeMessage(24, 6);
    ASSERT_EQ(write(pair[0], message.data() + 30, 18), 18);
    ASSERT_EQ(write(pair[0], second.data(), 24), 24);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::received);
    EXPECT_EQ(reader.MessageSize(), 48u);
    EXPECT_EQ(std::memcmp(buffer, message.data(), 48), 0);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::received);
    EXPECT_EQ(reader.MessageSize(), 24u);

    // Oversized messages are dropped, then reading goes on in step.
    std::vector<uint8_t> big = MakeMessage(200, 8);
    ASSERT_EQ(write(pair[0], big.data(), 200), 200);
    ASSERT_EQ(write(pair[0], second.data(), 24), 24);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::discarded);
    EXPECT_EQ(reader.MessageSize(), 200u);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::received);

    close(pair[0]);
    EXPECT_EQ(reader.ReadAvailable(pair[1], buffer, sizeof buffer), MachMessageReader::Status::closed);
    close(pair[1]);
}

TEST_F(MachPortsTest, SendingWhatTheSocketTakesNeverWaits)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_EQ(MachPeerProcess(pair[0]), getpid());

    // A peer that does not read: the socket fills, and the rest is left to
    // the caller instead of being waited for.
    std::vector<uint8_t> large(8u << 20);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i * 7);
    int64_t sent = MachSendAvailable(pair[0], large.data(), uint32_t(large.size()));
    ASSERT_GT(sent, 0);
    ASSERT_LT(sent, int64_t(large.size()));
    EXPECT_EQ(MachSendAvailable(pair[0], large.data() + sent, 100), 0) << "full";

    // What was sent arrives whole and in order.
    std::vector<uint8_t> back(static_cast<size_t>(sent));
    size_t got = 0;
    while (got < back.size())
    {
        ssize_t n = recv(pair[1], back.data() + got, back.size() - got, 0);
        ASSERT_GT(n, 0);
        got += size_t(n);
    }
    EXPECT_TRUE(std::equal(back.begin(), back.end(), large.begin()));
    EXPECT_GT(MachSendAvailable(pair[0], large.data(), 100), 0) << "room again once read";

    close(pair[1]);
    EXPECT_EQ(MachSendAvailable(pair[0], large.data(), 100), -1) << "the peer has gone";
    close(pair[0]);
}

#include "TileServerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <filesystem>
#include <unistd.h>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tilekeep-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()))
        path = name.data();
    EXPECT_FALSE(path.empty());
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

RuntimeFolderScope::RuntimeFolderScope(const std::string& folder)
{
    const char* value = getenv("XDG_RUNTIME_DIR");
    had = value != nullptr;
    saved = value ? value : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

RuntimeFolderScope::~RuntimeFolderScope()
{
    if (had)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

FileSizeLimitScope::FileSizeLimitScope(uint64_t bytes)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &savedAction), 0);
    rlimit saved{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    savedLimit = saved.rlim_cur;
    rlimit small = saved;
    small.rlim_cur = rlim_t(bytes);
    limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    EXPECT_TRUE(limited);
}

FileSizeLimitScope::~FileSizeLimitScope()
{
    if (limited)
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        saved.rlim_cur = rlim_t(savedLimit);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    }
    sigaction(SIGXFSZ, &savedAction, nullptr);
}

std::vector<uint8_t> TilePattern(uint64_t seed)
{
    std::vector<uint8_t> bytes(kTileMsgPixelBytes);
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (uint32_t i = 0; i < kTileMsgPixelBytes; i += 8)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&bytes[i], &state, 8);
    }
    return bytes;
}

std::vector<uint8_t> ShortMessage(uint32_t id, uint64_t value)
{
    std::vector<uint8_t> message(kTileMsgShortBytes);
    TileMsgMakeShort(message.data(), id, value);
    return message;
}

std::vector<uint8_t> StoreMessage(uint64_t key, uint64_t seed)
{
    std::vector<uint8_t> message(kTileMsgTileBytes);
    TileMsgMakeShort(message.data(), kTileMsgStore, key);
    TileMsgSet32(message.data(), kTileMsgSizeOffset, kTileMsgTileBytes);
    std::vector<uint8_t> pixels = TilePattern(seed);
    std::memcpy(message.data() + kTileMsgTileOffset, pixels.data(), kTileMsgPixelBytes);
    return message;
}

std::vector<uint8_t> SetupMessage(uint64_t budget, const std::string& path)
{
    std::vector<uint8_t> message(kTileMsgSetupBytes);
    TileMsgMakeShort(message.data(), kTileMsgSetup, budget);
    TileMsgSet32(message.data(), kTileMsgSizeOffset, kTileMsgSetupBytes);
    EXPECT_TRUE(SetTileMsgSetupPath(message.data(), path.c_str()));
    return message;
}

std::vector<uint8_t> ReadFileTile(const std::string& path, uint64_t offset)
{
    std::vector<uint8_t> bytes(kTileMsgPixelBytes);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return {};
    ssize_t n = pread(fd, bytes.data(), kTileMsgPixelBytes, off_t(offset));
    close(fd);
    EXPECT_EQ(n, ssize_t(kTileMsgPixelBytes));
    return bytes;
}

ServerHarness::ServerHarness() : receive(server.NewReceiveBuffer()) {}

ServerHarness::~ServerHarness()
{
    server.Shutdown();
    FreeTileBuffer(receive);
}

std::vector<std::vector<uint8_t>> ServerHarness::Send(const std::vector<uint8_t>& message)
{
    port.replies.clear();
    if (!receive)
        receive = server.NewReceiveBuffer();
    std::memcpy(receive->Bytes(), message.data(), message.size());
    receive = server.handle_mach_msg(receive, port);
    // The loop takes its next buffer as soon as the last one was kept.
    if (!receive)
        receive = server.NewReceiveBuffer();
    return port.replies;
}

void ServerHarness::SetUp(uint64_t budget, const std::string& path)
{
    auto replies = Send(SetupMessage(budget, path));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(TileMsgKey(replies[0].data()), 1u);
}

void ServerHarness::Store(uint64_t key, uint64_t seed)
{
    EXPECT_EQ(StoreAnswer(key, seed), kTileMsgStoreTaken) << "key " << key;
}

uint64_t ServerHarness::StoreAnswer(uint64_t key, uint64_t seed)
{
    auto replies = Send(StoreMessage(key, seed));
    EXPECT_EQ(replies.size(), 1u);
    if (replies.size() != 1)
        return 1;
    EXPECT_EQ(replies[0].size(), size_t(kTileMsgShortBytes));
    EXPECT_EQ(TileMsgId(replies[0].data()), uint32_t(kTileMsgStore));
    return TileMsgKey(replies[0].data());
}

std::vector<uint8_t> ServerHarness::Fetch(uint64_t key)
{
    auto replies = Send(ShortMessage(kTileMsgFetch, key));
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? std::vector<uint8_t>() : replies[0];
}

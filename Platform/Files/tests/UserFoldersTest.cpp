#include "UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace
{
class UserFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "userfolders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        if (const char* value = std::getenv("XDG_CACHE_HOME"))
            savedCache = value, hadCache = true;
        if (const char* value = std::getenv("HOME"))
            savedHome = value, hadHome = true;
    }
    void TearDown() override
    {
        hadCache ? setenv("XDG_CACHE_HOME", savedCache.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
        hadHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string folder, savedCache, savedHome;
    bool hadCache = false, hadHome = false;
};

unsigned ModeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0;
}
} // namespace

TEST_F(UserFoldersTest, CacheFolderFollowsXdgCacheHome)
{
    setenv("XDG_CACHE_HOME", (folder + "/cache/").c_str(), 1);
    std::string path;
    ASSERT_EQ(Platform::UserCacheFolder(path), noErr);
    EXPECT_EQ(path, folder + "/cache/Tavrin");
    EXPECT_EQ(ModeOf(path), 0700u);
    EXPECT_EQ(ModeOf(folder + "/cache"), 0700u) << "missing parents are made private too";
}

TEST_F(UserFoldersTest, CacheFolderFallsBackToHomeForARelativeOrMissingVariable)
{
    setenv("HOME", folder.c_str(), 1);
    for (const char* value : {"relative/path", ""})
    {
        setenv("XDG_CACHE_HOME", value, 1);
        std::string path;
        ASSERT_EQ(Platform::UserCacheFolder(path), noErr) << value;
        EXPECT_EQ(path, folder + "/.cache/Tavrin");
    }
    unsetenv("XDG_CACHE_HOME");
    std::string path;
    ASSERT_EQ(Platform::UserCacheFolder(path), noErr);
    EXPECT_EQ(path, folder + "/.cache/Tavrin");
}

TEST_F(UserFoldersTest, AFolderOthersMayWriteIntoIsRefused)
{
    const std::string open = folder + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    EXPECT_EQ(Platform::EnsurePrivateFolder(open), permErr);
    EXPECT_EQ(Platform::EnsurePrivateFolder("relative"), bdNamErr);
}

TEST_F(UserFoldersTest, AFileInTheWayIsNotAFolder)
{
    const std::string file = folder + "/file";
    std::system(("touch '" + file + "'").c_str());
    EXPECT_NE(Platform::EnsurePrivateFolder(file), noErr);
    EXPECT_NE(Platform::EnsurePrivateFolder(file + "/below"), noErr);
}

TEST_F(UserFoldersTest, VolumeTemporaryFolderIsPrivateOnAnExistingVolume)
{
    std::string path;
    ASSERT_EQ(Platform::VolumeTemporaryFolder(folder, path), noErr);
    EXPECT_EQ(path, folder + "/.Tavrin-" + std::to_string(geteuid()));
    EXPECT_EQ(ModeOf(path), 0700u);
}

TEST_F(UserFoldersTest, UnknownVolumesAreNoVolume)
{
    std::string path = "unchanged";
    EXPECT_EQ(Platform::VolumeTemporaryFolder("", path), nsvErr);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(Platform::VolumeTemporaryFolder(folder + "/nothing-here", path), nsvErr);
    EXPECT_EQ(Platform::VolumeTemporaryFolder("no-such-volume-name-4711", path), nsvErr);
    EXPECT_EQ(Platform::VolumeTemporaryFolder("../etc", path), nsvErr);
}

TEST_F(UserFoldersTest, MemoryBackedFoldersAreRecognised)
{
    if (Platform::IsMemoryBackedFolder("/dev/shm"))
    {
        std::string path;
        EXPECT_EQ(Platform::VolumeTemporaryFolder("/dev/shm", path), nsvErr);
    }
    EXPECT_FALSE(Platform::IsMemoryBackedFolder(folder + "/nothing-here"));
}

#include "PosixFile.h"
#include "Platform/Files/tests/FileSizeLimit.h"

#include "FileManager.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class PosixFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "posixfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::string folder;
};
} // namespace

TEST_F(PosixFileTest, CreateExclusiveMakesAPrivateFileAndRefusesAnExistingName)
{
    const std::string path = folder + "/swap";
    Platform::PosixFile file;
    ASSERT_EQ(file.CreateExclusive(path), noErr);
    EXPECT_TRUE(file.IsOpen());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Platform::PosixFile second;
    EXPECT_EQ(second.CreateExclusive(path), dupFNErr);
    EXPECT_FALSE(second.IsOpen());
}

TEST_F(PosixFileTest, CreateExclusiveNeverFollowsASymbolicLink)
{
    const std::string target = folder + "/target";
    const std::string link = folder + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    Platform::PosixFile file;
    EXPECT_EQ(file.CreateExclusive(link), dupFNErr);
    EXPECT_FALSE(Platform::FileExists(target));
    EXPECT_NE(file.OpenExisting(link, true), noErr);
}

// Only regular files open, links to them included, and the open never
// waits: a FIFO without a writer is refused at once, and the descriptor of a
// file that did open blocks as usual.
TEST_F(PosixFileTest, OnlyRegularFilesOpenAndTheOpenNeverWaits)
{
    const std::string plain = folder + "/plain";
    FILE* made = std::fopen(plain.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    const std::string link = folder + "/link", fifo = folder + "/fifo", device = folder + "/device";
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    const struct
    {
        std::string path;
        int access;
        bool opens, notRegular;
    } cases[] = {
        {plain, O_RDONLY, true, false},
        {plain, O_RDWR, true, false},
        {link, O_RDONLY, true, false},
        {fifo, O_RDONLY, false, true},
        {device, O_RDONLY, false, true},
        {folder, O_RDONLY, false, true},
        {folder + "/absent", O_RDONLY, false, false},
    };
    for (const auto& c : cases)
    {
        bool notRegular = !c.notRegular;
        errno = 0;
        int descriptor = Platform::OpenRegularFile(c.path, c.access, notRegular);
        EXPECT_EQ(descriptor >= 0, c.opens) << c.path;
        EXPECT_EQ(notRegular, c.notRegular) << c.path;
        if (descriptor >= 0)
        {
            EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0) << c.path;
            close(descriptor);
        }
        else if (!c.notRegular)
        {
            EXPECT_EQ(errno, ENOENT) << c.path;
        }
    }
}

TEST_F(PosixFileTest, WritesAndReadsAtOffsetsAndReportsShortReads)
{
    Platform::PosixFile file;
    ASSERT_EQ(file.CreateExclusive(folder + "/data"), noErr);
    std::vector<uint32_t> out(1000), in(1000);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint32_t(i * 2654435761u);
    ASSERT_EQ(file.WriteAt(out.data(), out.size() * 4, 8192), noErr);
    ASSERT_EQ(file.ReadAt(in.data(), in.size() * 4, 8192), noErr);
    EXPECT_EQ(in, out);
    uint64_t size = 0;
    ASSERT_EQ(file.GetSize(size), noErr);
    EXPECT_EQ(size, 8192u + 4000u);
    EXPECT_EQ(file.ReadAt(in.data(), 8, size - 4), eofErr);
}

TEST_F(PosixFileTest, AllocateGrowsTheFile)
{
    Platform::PosixFile file;
    ASSERT_EQ(file.CreateExclusive(folder + "/grow"), noErr);
    ASSERT_EQ(file.Allocate(0, 1 << 20), noErr);
    ASSERT_EQ(file.Allocate(1 << 20, 1 << 20), noErr);
    uint64_t size = 0;
    ASSERT_EQ(file.GetSize(size), noErr);
    EXPECT_EQ(size, 2u << 20);
    EXPECT_EQ(file.Allocate(0, 0), noErr);
}

TEST_F(PosixFileTest, DuplicateSharesTheFileAndTheLock)
{
    const std::string path = folder + "/locked";
    Platform::PosixFile file, copy, other;
    ASSERT_EQ(file.CreateExclusive(path), noErr);
    ASSERT_TRUE(file.TryLockExclusive());
    ASSERT_EQ(file.Duplicate(copy), noErr);
    uint32_t value = 0xCAFEF00D, back = 0;
    ASSERT_EQ(copy.WriteAt(&value, 4, 0), noErr);
    ASSERT_EQ(file.ReadAt(&back, 4, 0), noErr);
    EXPECT_EQ(back, value);

    ASSERT_EQ(other.OpenExisting(path, false), noErr);
    EXPECT_FALSE(other.TryLockExclusive()) << "a second open file must not get the lock";
    file.Close();
    EXPECT_FALSE(other.TryLockExclusive()) << "the duplicate still holds it";
    copy.Close();
    EXPECT_TRUE(other.TryLockExclusive());
}

TEST_F(PosixFileTest, ClosedFilesAndMissingPathsGiveErrors)
{
    Platform::PosixFile file;
    uint32_t word = 0;
    EXPECT_EQ(file.ReadAt(&word, 4, 0), fnOpnErr);
    EXPECT_EQ(file.WriteAt(&word, 4, 0), fnOpnErr);
    EXPECT_EQ(file.OpenExisting(folder + "/missing", false), fnfErr);
    EXPECT_EQ(file.OpenExisting(folder, false), permErr) << "a folder is not a file";
    EXPECT_EQ(Platform::DeleteFile(folder + "/missing"), fnfErr);
    EXPECT_EQ(Platform::DeleteFile(""), bdNamErr);
}

TEST_F(PosixFileTest, DeleteRemovesTheName)
{
    const std::string path = folder + "/gone";
    Platform::PosixFile file;
    ASSERT_EQ(file.CreateExclusive(path), noErr);
    EXPECT_TRUE(Platform::FileExists(path));
    EXPECT_EQ(Platform::DeleteFile(path), noErr);
    EXPECT_FALSE(Platform::FileExists(path));
}

TEST_F(PosixFileTest, OnlyAbandonedOldFilesWithTheSuffixAreDeleted)
{
    auto makeFile = [&](const std::string& name, bool old)
    {
        Platform::PosixFile file;
        EXPECT_EQ(file.CreateExclusive(folder + "/" + name), noErr);
        if (old)
        {
            struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            EXPECT_EQ(futimens(file.Descriptor(), times), 0);
        }
        return file;
    };
    {
        makeFile("left.swap", true);
    }
    {
        makeFile("young.swap", false);
    }
    {
        makeFile("other.data", true);
    }
    Platform::PosixFile live = makeFile("live.swap", true);
    ASSERT_TRUE(live.TryLockExclusive());

    EXPECT_EQ(Platform::DeleteAbandonedFiles(folder, ".swap", 60), 1);
    EXPECT_FALSE(Platform::FileExists(folder + "/left.swap"));
    EXPECT_TRUE(Platform::FileExists(folder + "/young.swap")) << "may be about to be locked";
    EXPECT_TRUE(Platform::FileExists(folder + "/other.data"));
    EXPECT_TRUE(Platform::FileExists(folder + "/live.swap")) << "its process still holds it";
    EXPECT_EQ(Platform::DeleteAbandonedFiles(folder + "/missing", ".swap", 0), 0);
}

namespace
{
std::string ReadAll(const std::string& path)
{
    std::string contents;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            contents.append(buffer, n);
        std::fclose(file);
    }
    return contents;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (struct dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

} // namespace

TEST_F(PosixFileTest, ReplaceFileContentsWritesANewFileWithTheUsualMode)
{
    std::string path = folder + "/new.txt";
    mode_t mask = umask(027);
    ASSERT_EQ(Platform::ReplaceFileContents(path, "hello", 5), noErr);
    umask(mask);
    EXPECT_EQ(ReadAll(path), "hello");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"new.txt"});
}

TEST_F(PosixFileTest, ReplaceFileContentsKeepsTheOldPermissionsAndFollowsLinks)
{
    std::string path = folder + "/old.txt";
    ASSERT_EQ(Platform::ReplaceFileContents(path, "a long old text", 15), noErr);
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    ASSERT_EQ(symlink("old.txt", (folder + "/link.txt").c_str()), 0);
    ASSERT_EQ(Platform::ReplaceFileContents(folder + "/link.txt", "new", 3), noErr);
    EXPECT_EQ(ReadAll(path), "new");
    struct stat info;
    ASSERT_EQ(lstat((folder + "/link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
}

TEST_F(PosixFileTest, ReplaceFileContentsKeepsTheOldFilesUserAttributes)
{
    std::string path = folder + "/typed.txt";
    ASSERT_EQ(Platform::ReplaceFileContents(path, "old", 3), noErr);
    if (setxattr(path.c_str(), "user.mac.type", "TEXT", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here";
    ASSERT_EQ(Platform::ReplaceFileContents(path, "new", 3), noErr);
    char value[8] = {};
    ASSERT_EQ(getxattr(path.c_str(), "user.mac.type", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "TEXT");
}

TEST_F(PosixFileTest, ReplaceFileContentsLeavesTheOldFileWhenWritingFails)
{
    std::string path = folder + "/kept.txt";
    ASSERT_EQ(Platform::ReplaceFileContents(path, "old contents", 12), noErr);
    std::string large(4096, 'x');
    {
        FileSizeLimit limit(1024);
        EXPECT_EQ(Platform::ReplaceFileContents(path, large.data(), large.size()), dskFulErr);
    }
    EXPECT_EQ(ReadAll(path), "old contents");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"kept.txt"});
}

TEST_F(PosixFileTest, ASaveUnderAFileSizeLimitFailsWithoutEndingTheProgram)
{
    // As `ulimit -f` would: the test program handles SIGXFSZ as every
    // Tavrin executable does after start-up, and nothing here changes that.
    std::string path = folder + "/kept.txt";
    ASSERT_EQ(Platform::ReplaceFileContents(path, "old contents", 12), noErr);
    int status = RunInChildWithFileSizeLimit(1024,
                                             [&]
                                             {
                                                 std::string large(8192, 'x');
                                                 OSErr err = Platform::ReplaceFileContents(path, large.data(),
                                                                                           large.size());
                                                 return err == dskFulErr ? 0 : 1;
                                             });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report a full disk";
    EXPECT_EQ(ReadAll(path), "old contents");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"kept.txt"}); // no .tavrin-save-* left
}

TEST_F(PosixFileTest, AnAbandonedReplacementLeavesNothingBehind)
{
    std::string path = folder + "/kept.txt";
    ASSERT_EQ(Platform::ReplaceFileContents(path, "old", 3), noErr);
    {
        Platform::FileReplacement replacement;
        ASSERT_EQ(replacement.Begin(path), noErr);
        EXPECT_TRUE(replacement.IsActive());
        EXPECT_EQ(replacement.TargetPath(), path);
        EXPECT_EQ(replacement.Write("half", 4), noErr);
        EXPECT_EQ(Names(folder).size(), 2u); // the temporary file beside the target
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"kept.txt"});

    Platform::FileReplacement replacement;
    ASSERT_EQ(replacement.Begin(path), noErr);
    EXPECT_EQ(replacement.Write("new ", 4), noErr);
    EXPECT_EQ(replacement.Write("text", 4), noErr);
    EXPECT_EQ(replacement.Commit(), noErr);
    EXPECT_FALSE(replacement.IsActive());
    EXPECT_EQ(replacement.Commit(), rfNumErr); // nothing left to commit
    EXPECT_EQ(ReadAll(path), "new text");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"kept.txt"});
}

TEST_F(PosixFileTest, ReplaceFileContentsTakesTheLongestNames)
{
    std::string path = folder + "/" + std::string(255, 'n');
    ASSERT_EQ(Platform::ReplaceFileContents(path, "ok", 2), noErr);
    EXPECT_EQ(ReadAll(path), "ok");
}

TEST_F(PosixFileTest, ReplaceFileContentsReportsFoldersItCannotWriteIn)
{
    EXPECT_NE(Platform::ReplaceFileContents(folder + "/missing/file.txt", "x", 1), noErr);
    EXPECT_EQ(Platform::ReplaceFileContents(folder + "/", "x", 1), paramErr);
    EXPECT_EQ(Platform::ReplaceFileContents(folder, "x", 1), notAFileErr);
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
    EXPECT_EQ(Platform::ReplaceFileContents(folder + "/sub", "x", 1), notAFileErr);
    // Even root can't make files in /proc.
    EXPECT_NE(Platform::ReplaceFileContents("/proc/tavrin-replace-test", "x", 1), noErr);
}

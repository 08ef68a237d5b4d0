// Copying and moving files and folders.
#include "FileTestSupport.h"

#include "Platform/Files/tests/FileSizeLimit.h"

#include "ZkCore/TMAC_ZkFile.h"
#include "ZkCore/TZkFileType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Copies the folder "src" of the test's folder, with all it holds, to "dst".
ZkResult CopySourceTree(const TestFolder& folder)
{
    FileObject source(folder / "src", true);
    FileObject destination(folder / "dst", true);
    return source->CopyRecursive(*destination);
}

// A destination that remembers the size of every write.
class RecordingFile : public TMAC_ZkFile
{
public:
    RecordingFile() : TMAC_ZkFile(0, 0) {}
    ZkResult Write(const void* buffer, unsigned long count, unsigned long* done) override
    {
        writes.push_back(count);
        return TMAC_ZkFile::Write(buffer, count, done);
    }
    std::vector<unsigned long> writes;
};

// The names in a folder that a copy or save left behind.
std::vector<std::string> Leftovers(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".tavrin-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

std::string LinkText(const std::string& path)
{
    char text[256];
    ssize_t length = readlink(path.c_str(), text, sizeof text);
    return length < 0 ? std::string() : std::string(text, size_t(length));
}

std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7) % 26);
    return data;
}
} // namespace

TEST(TZkFileCopy, AnEmptyFileMakesAnEmptyCopy)
{
    TestFolder folder;
    FileObject source(folder.Write("empty", ""));
    FileObject destination(folder / "copy");
    EXPECT_EQ(source->CopyTo(*destination, false), kZkNoErr);
    EXPECT_TRUE(Exists(folder / "copy"));
    EXPECT_EQ(ReadWhole(folder / "copy"), "");
    EXPECT_FALSE(source->IsOpen());
    EXPECT_FALSE(destination->IsOpen());
}

TEST(TZkFileCopy, DataGoesInPiecesOfTheBuffer)
{
    TestFolder folder;
    std::string data = Pattern(40000);
    FileObject source(folder.Write("big", data));
    auto* destination = new RecordingFile;
    destination->SetWithFullPathName(TZkStringUTF8(folder / "copy"), false);
    EXPECT_EQ(source->CopyTo(*destination, false), kZkNoErr);
    EXPECT_EQ(destination->writes, (std::vector<unsigned long>{16384, 16384, 7232}));
    destination->Release();
    EXPECT_EQ(ReadWhole(folder / "copy"), data);
}

TEST(TZkFileCopy, ALongerDestinationLosesItsOldTail)
{
    TestFolder folder;
    FileObject source(folder.Write("short", "new"));
    FileObject destination(folder.Write("long", "old contents that are longer"));
    IZkFile::EFilePermission permission = IZkFile::kPermissionRead;
    destination->SetPermissions(permission);
    ASSERT_EQ(source->CopyTo(*destination, false), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "long"), "new");
    destination->GetPermissions(permission);
    EXPECT_EQ(permission, IZkFile::kPermissionRead); // restored
    source->GetPermissions(permission);
    EXPECT_EQ(permission, IZkFile::kPermissionReadWrite);
}

TEST(TZkFileCopy, ACopyKeepsTypeAndCreator)
{
    TestFolder folder;
    if (!SupportsUserAttributes(folder.Path()))
        GTEST_SKIP() << "no user attributes on this file system";
    std::string path = folder.Write("typed", "x");
    ASSERT_EQ(setxattr(path.c_str(), "user.mac.type", "RIFF", 4, 0), 0);
    ASSERT_EQ(setxattr(path.c_str(), "user.mac.creator", "JNPC", 4, 0), 0);
    FileObject source(path);
    FileObject destination(folder / "copy");
    ASSERT_EQ(source->CopyTo(*destination, false), kZkNoErr);
    char code[4];
    ASSERT_EQ(getxattr((folder / "copy").c_str(), "user.mac.type", code, 4), 4);
    EXPECT_EQ(std::string(code, 4), "RIFF");
    ASSERT_EQ(getxattr((folder / "copy").c_str(), "user.mac.creator", code, 4), 4);
    EXPECT_EQ(std::string(code, 4), "JNPC");
}

TEST(TZkFileCopy, KindsMustMatch)
{
    TestFolder folder;
    FileObject file(folder.Write("file", "x"));
    FileObject sub(folder.MakeFolder("sub"), true);
    FileObject missing(folder / "missing", true);
    FileObject target(folder / "target", true);
    EXPECT_EQ(file->CopyRecursive(*sub), kZkErrMismatch);
    EXPECT_EQ(sub->CopyRecursive(*file), kZkErrMismatch);
    EXPECT_EQ(missing->CopyRecursive(*target), kZkErrMismatch);
    FileObject fileCopy(folder / "file-copy");
    EXPECT_EQ(file->CopyRecursive(*fileCopy), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "file-copy"), "x");
}

TEST(TZkFileCopy, FoldersAreCopiedWhole)
{
    TestFolder folder;
    folder.Write("src/a.txt", "A");
    folder.Write("src/.hidden", "H");
    folder.Write("src/12:30 sketch.png", "colon");
    folder.Write("src/back\\slash", "backslash");
    folder.Write("src/one/two/three.txt", "3");
    folder.MakeFolder("src/empty");
    folder.Write("dst/stale.txt", "stays");
    FileObject source(folder / "src", true);
    FileObject destination(folder / "dst", true);
    ASSERT_EQ(source->CopyRecursive(*destination), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "dst/a.txt"), "A");
    EXPECT_EQ(ReadWhole(folder / "dst/.hidden"), "H");
    EXPECT_EQ(ReadWhole(folder / "dst/12:30 sketch.png"), "colon");
    EXPECT_EQ(ReadWhole(folder / "dst/back\\slash"), "backslash");
    EXPECT_EQ(ReadWhole(folder / "dst/one/two/three.txt"), "3");
    EXPECT_TRUE(Exists(folder / "dst/empty"));
    EXPECT_EQ(ReadWhole(folder / "dst/stale.txt"), "stays");

    FileObject fresh(folder / "fresh/deeper", true);
    ASSERT_EQ(source->CopyRecursive(*fresh), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "fresh/deeper/one/two/three.txt"), "3");
}

TEST(TZkFileCopy, AnEntryThatCannotBeReadIsReportedNotSkippedSilently)
{
    TestFolder folder;
    folder.Write("src/first", "1");
    folder.Write("src/last", "2");
    // A name that is no UTF-8 text cannot become a path of the file class.
    int fd = open((folder / "src/bad\xff\xfe").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_NE(CopySourceTree(folder), kZkNoErr);
    // Everything else was still copied.
    EXPECT_EQ(ReadWhole(folder / "dst/first"), "1");
    EXPECT_EQ(ReadWhole(folder / "dst/last"), "2");
}

TEST(TZkFileCopy, AnUnreadableFolderIsAFailure)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    TestFolder folder;
    folder.Write("src/locked/inside", "x");
    ASSERT_EQ(chmod((folder / "src/locked").c_str(), 0), 0);
    EXPECT_NE(CopySourceTree(folder), kZkNoErr);
}

TEST(TZkFileCopy, AFolderIsNotCopiedIntoItself)
{
    TestFolder folder;
    folder.Write("src/a", "a");
    FileObject source(folder / "src", true);
    FileObject inside(folder / "src/inner", true);
    EXPECT_EQ(source->CopyRecursive(*inside), kZkErrBadParameter);
    EXPECT_FALSE(Exists(folder / "src/inner"));
    FileObject itself(folder / "src", true);
    EXPECT_EQ(source->CopyRecursive(*itself), kZkErrBadParameter);
    // A sibling whose name merely begins alike is fine.
    FileObject sibling(folder / "src2", true);
    EXPECT_EQ(source->CopyRecursive(*sibling), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "src2/a"), "a");
}

TEST(TZkFileCopy, MoveIsACopyAndARemoval)
{
    TestFolder folder;
    FileObject source(folder.Write("from", "moved"));
    FileObject destination(folder / "to");
    ASSERT_EQ(source->MoveTo(*destination), kZkNoErr);
    EXPECT_FALSE(Exists(folder / "from"));
    EXPECT_EQ(ReadWhole(folder / "to"), "moved");
    FileObject gone(folder / "from");
    FileObject target(folder / "other");
    EXPECT_EQ(gone->MoveTo(*target), kZkErrNotFound);
    EXPECT_FALSE(Exists(folder / "other")); // no empty copy left behind
}

TEST(TZkFileCopy, FileTypesFollowTheRegistry)
{
    TestFolder folder;
    FileObject file(folder.Write("f", "x"));
    unsigned id = 0;
    EXPECT_EQ(file->GetZkFileType(id), kZkErrInvalid); // no registry
    EXPECT_EQ(file->SetZkFileType(7), kZkErrInvalid);

    TZkFileType::fgAllFileTypeList = new TZkFileTypeList;
    TZkFileType jpeg;
    jpeg.SetID(7);
    jpeg.AddPlatformType(FOUR_CHAR_CODE("JPEG"));
    jpeg.AddPlatformType(0x2E4A5047); // ".JPG"
    TZkFileType untyped;
    untyped.SetID(8);
    TZkFileType::fgAllFileTypeList->AppendElem(jpeg);
    TZkFileType::fgAllFileTypeList->AppendElem(untyped);

    EXPECT_EQ(file->GetZkFileType(id), kZkErrInvalid); // no code this registry knows
    EXPECT_EQ(file->SetZkFileType(8), kZkNoErr);       // a type without codes changes nothing
    EXPECT_EQ(file->SetZkFileType(9), kZkErrInvalid);
    if (SupportsUserAttributes(folder.Path()))
    {
        ASSERT_EQ(file->SetZkFileType(7), kZkNoErr);
        unsigned code = 0;
        ASSERT_EQ(file->GetPlatformFileType(code), kZkNoErr);
        EXPECT_EQ(code, FOUR_CHAR_CODE("JPEG"));
        ASSERT_EQ(file->GetZkFileType(id), kZkNoErr);
        EXPECT_EQ(id, 7u);
    }
    TZkFileType::ShutDown();
    EXPECT_EQ(TZkFileType::fgAllFileTypeList, nullptr);
}

TEST(TZkFileCopy, AMoveOntoTheFileItselfKeepsIt)
{
    TestFolder folder;
    std::string path = folder.Write("dir/f", "precious");
    ASSERT_EQ(symlink("f", (folder / "dir/link").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), (folder / "dir/hard").c_str()), 0);
    for (const std::string& itself : {folder / "dir/f", folder / "dir/./f", folder / "dir//f",
                                      folder / "dir/link", folder / "dir/hard", folder / "dir/../dir/f"})
    {
        FileObject source(path);
        FileObject destination(itself);
        EXPECT_EQ(source->MoveTo(*destination), kZkNoErr) << itself;
        EXPECT_EQ(ReadWhole(path), "precious") << itself;
        EXPECT_EQ(ReadWhole(itself), "precious") << itself;
    }
    EXPECT_TRUE(Leftovers(folder / "dir").empty());
}

TEST(TZkFileCopy, ACopyOntoTheFileItselfIsRefused)
{
    TestFolder folder;
    std::string path = folder.Write("dir/f", "precious");
    ASSERT_EQ(symlink("f", (folder / "dir/link").c_str()), 0);
    for (const std::string& itself :
         {folder / "dir/f", folder / "dir/./f", folder / "dir//f", folder / "dir/link"})
    {
        FileObject source(path);
        FileObject destination(itself);
        // Refused, so that a caller who removes the source next loses nothing.
        EXPECT_EQ(source->CopyTo(*destination, false), kZkErrBadParameter) << itself;
        EXPECT_EQ(source->CopyRecursive(*destination), kZkErrBadParameter) << itself;
        EXPECT_EQ(ReadWhole(path), "precious") << itself;
    }
}

TEST(TZkFileCopy, AMoveWithinAFileSystemRenames)
{
    TestFolder folder;
    std::string from = folder.Write("from", "moved");
    struct stat before;
    ASSERT_EQ(stat(from.c_str(), &before), 0);
    folder.Write("to", "an old file that is longer");
    FileObject source(from);
    FileObject destination(folder / "to");
    ASSERT_EQ(source->MoveTo(*destination), kZkNoErr);
    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(ReadWhole(folder / "to"), "moved");
    struct stat after;
    ASSERT_EQ(stat((folder / "to").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not a copy

    // A move that cannot happen leaves the source as it was.
    FileObject again(folder / "to");
    FileObject nowhere(folder / "no/such/folder/f");
    EXPECT_NE(again->MoveTo(*nowhere), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "to"), "moved");
    FileObject sub(folder.MakeFolder("sub"));
    EXPECT_NE(again->MoveTo(*sub), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "to"), "moved");
    FileObject newFolder(folder / "new-folder", true);
    EXPECT_EQ(again->MoveTo(*newFolder), kZkErrBadParameter);
    EXPECT_FALSE(Exists(folder / "new-folder"));
    EXPECT_EQ(ReadWhole(folder / "to"), "moved");
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

TEST(TZkFileCopy, ACopyOnAFullDiskKeepsTheOldDestination)
{
    TestFolder folder;
    std::string data = Pattern(40000);
    std::string from = folder.Write("big", data);
    folder.Write("old", "old destination");
    int status = RunInChildWithFileSizeLimit(20000,
                                             [&]
                                             {
                                                 FileObject source(from);
                                                 FileObject existing(folder / "old");
                                                 FileObject fresh(folder / "new");
                                                 bool failed = source->CopyTo(*existing, false) != kZkNoErr &&
                                                               source->CopyTo(*fresh, false) != kZkNoErr;
                                                 return failed ? 0 : 1;
                                             });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a copy larger than the limit succeeded";
    EXPECT_EQ(ReadWhole(folder / "old"), "old destination");
    EXPECT_FALSE(Exists(folder / "new"));
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
    EXPECT_EQ(ReadWhole(from), data);
}

TEST(TZkFileCopy, ACopyKeepsTheDestinationsPermissions)
{
    TestFolder folder;
    FileObject source(folder.Write("from", "new"));
    std::string to = folder.Write("to", "old");
    ASSERT_EQ(chmod(to.c_str(), 0640), 0);
    FileObject destination(to);
    ASSERT_EQ(source->CopyTo(*destination, false), kZkNoErr);
    EXPECT_EQ(ReadWhole(to), "new");
    struct stat info;
    ASSERT_EQ(stat(to.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(TZkFileCopy, AMoveAcrossFileSystemsCopiesOrKeepsTheSource)
{
    TestFolder folder;
    std::string other = "/dev/shm";
    struct stat here;
    struct stat there;
    if (stat(folder.Path().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at " << other;
    char pattern[] = "/dev/shm/tavrin-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string away = pattern;
    std::string data = Pattern(40000);

    std::string from = folder.Write("from", data);
    int status = RunInChildWithFileSizeLimit(20000,
                                             [&]
                                             {
                                                 FileObject source(from);
                                                 FileObject destination(away + "/to");
                                                 return source->MoveTo(*destination) != kZkNoErr ? 0 : 1;
                                             });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadWhole(from), data); // the source stays
    EXPECT_FALSE(Exists(away + "/to"));
    EXPECT_TRUE(Leftovers(away).empty());

    FileObject source(from);
    FileObject destination(away + "/to");
    EXPECT_EQ(source->MoveTo(*destination), kZkNoErr);
    EXPECT_FALSE(Exists(from));
    EXPECT_EQ(ReadWhole(away + "/to"), data);
    std::error_code error;
    std::filesystem::remove_all(away, error);
}

TEST(TZkFileCopy, LinksToFoldersAreCopiedAsLinks)
{
    TestFolder folder;
    folder.Write("src/real/inside", "x");
    folder.Write("src/plain", "p");
    ASSERT_EQ(symlink("real", (folder / "src/to-folder").c_str()), 0);
    ASSERT_EQ(symlink("..", (folder / "src/up").c_str()), 0); // would never end if walked
    ASSERT_EQ(symlink("nowhere", (folder / "src/dangling").c_str()), 0);
    ASSERT_EQ(symlink("plain", (folder / "src/to-file").c_str()), 0);
    ASSERT_EQ(CopySourceTree(folder), kZkNoErr);
    EXPECT_EQ(LinkText(folder / "dst/to-folder"), "real");
    EXPECT_EQ(LinkText(folder / "dst/up"), "..");
    EXPECT_EQ(LinkText(folder / "dst/dangling"), "nowhere");
    EXPECT_EQ(ReadWhole(folder / "dst/real/inside"), "x");
    // A link to a file is copied as the file.
    EXPECT_EQ(LinkText(folder / "dst/to-file"), "");
    EXPECT_EQ(ReadWhole(folder / "dst/to-file"), "p");

    // The link itself as the source.
    FileObject link(folder / "src/to-folder");
    FileObject copy(folder / "copy");
    ASSERT_EQ(link->CopyRecursive(*copy), kZkNoErr);
    EXPECT_EQ(LinkText(folder / "copy"), "real");
}

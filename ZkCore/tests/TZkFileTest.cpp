// The file class on the disk: creating, opening, reading, writing, seeking,
// information, removing, renaming and trashing.
#include "FileTestSupport.h"

#include "ZkCore/TMAC_ZkFile.h"
#include "ZkCore/TZkString.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

int OpenDescriptors()
{
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    while (struct dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(folder);
    return count;
}

std::string ReadAll(TZkFile& file)
{
    unsigned long size = 0;
    EXPECT_EQ(file.GetSize(size), kZkNoErr);
    std::string data(size, '\0');
    EXPECT_EQ(file.Seek(0, IZkFile::kSeekFromStart), kZkNoErr);
    unsigned long done = 0;
    EXPECT_EQ(file.Read(data.data(), size, &done), kZkNoErr);
    return data;
}
} // namespace

TEST(TZkFile, CreateOpenWriteReadAndClose)
{
    TestFolder folder;
    FileObject file(folder / "new.txt");
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(file->Open(), kZkErrNotFound); // opening never creates
    ASSERT_EQ(file->CreateOnDisk(), kZkNoErr);
    EXPECT_TRUE(file->Exists());
    EXPECT_EQ(file->CreateOnDisk(), kZkErrFail); // an existing item is not replaced

    ASSERT_EQ(file->Open(), kZkNoErr);
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->Open(), kZkNoErr);
    unsigned long done = 0;
    ASSERT_EQ(file->Write("hello world", 11, &done), kZkNoErr);
    EXPECT_EQ(done, 11u);
    unsigned long position = 0;
    ASSERT_EQ(file->GetPosition(position), kZkNoErr);
    EXPECT_EQ(position, 11u);
    EXPECT_EQ(ReadAll(*file), "hello world");
    EXPECT_EQ(file->Flush(), kZkNoErr);
    EXPECT_EQ(file->Close(), kZkNoErr);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->Close(), kZkNoErr);
    EXPECT_EQ(ReadWhole(folder / "new.txt"), "hello world");
}

TEST(TZkFile, StreamCallsNeedAnOpenStream)
{
    TestFolder folder;
    FileObject file(folder.Write("f", "abc"));
    char buffer[4];
    unsigned long done = 99;
    unsigned long value = 0;
    EXPECT_EQ(file->Read(buffer, 3, &done), kZkErrInvalid);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(file->Write(buffer, 3, nullptr), kZkErrInvalid);
    EXPECT_EQ(file->GetSize(value), kZkErrInvalid);
    EXPECT_EQ(file->GetPosition(value), kZkErrInvalid);
    EXPECT_EQ(file->Seek(0, IZkFile::kSeekFromStart), kZkErrInvalid);
    EXPECT_EQ(file->SetEOF(0), kZkErrInvalid);
}

TEST(TZkFile, ReadingPastTheEndCountsWhatCame)
{
    TestFolder folder;
    FileObject file(folder.Write("data", std::string(100, 'x')));
    file->SetPermissions(IZkFile::kPermissionRead);
    ASSERT_EQ(file->Open(), kZkNoErr);
    ASSERT_EQ(file->Seek(-10, IZkFile::kSeekFromEnd), kZkNoErr);
    char buffer[100];
    unsigned long done = 0;
    EXPECT_EQ(file->Read(buffer, 100, &done), kZkErrEndOfFile);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(file->Read(buffer, 100, nullptr), kZkErrEndOfFile);
    EXPECT_EQ(file->Write("y", 1, &done), kZkErrInvalid); // opened for reading only
}

TEST(TZkFile, SeekingPastTheEndLengthensTheFile)
{
    TestFolder folder;
    FileObject file(folder.Write("ten", "0123456789"));
    file->SetPermissions(IZkFile::kPermissionWrite);
    ASSERT_EQ(file->Open(), kZkNoErr);
    ASSERT_EQ(file->Seek(1000, IZkFile::kSeekFromStart), kZkNoErr);
    unsigned long value = 0;
    ASSERT_EQ(file->GetSize(value), kZkNoErr);
    EXPECT_EQ(value, 1000u);
    ASSERT_EQ(file->GetPosition(value), kZkNoErr);
    EXPECT_EQ(value, 1000u);
    ASSERT_EQ(file->Seek(-990, IZkFile::kSeekFromCurrent), kZkNoErr);
    ASSERT_EQ(file->GetPosition(value), kZkNoErr);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(file->Seek(-11, IZkFile::kSeekFromCurrent), kZkErrInvalid); // before the start
    EXPECT_EQ(file->Seek(5, IZkFile::EFileSeekType(7)), kZkNoErr);        // no such origin: nothing
    ASSERT_EQ(file->GetPosition(value), kZkNoErr);
    EXPECT_EQ(value, 10u);
    ASSERT_EQ(file->SetEOF(4), kZkNoErr);
    ASSERT_EQ(file->GetPosition(value), kZkNoErr);
    EXPECT_EQ(value, 4u); // not left beyond the new end
    file->Close();
    EXPECT_EQ(ReadWhole(folder / "ten"), "0123");

    FileObject reader(folder / "ten");
    reader->SetPermissions(IZkFile::kPermissionRead);
    ASSERT_EQ(reader->Open(), kZkNoErr);
    EXPECT_EQ(reader->Seek(100, IZkFile::kSeekFromStart), kZkErrPermission);
    ASSERT_EQ(reader->GetPosition(value), kZkNoErr);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader->SetEOF(0), kZkErrPermission);
}

TEST(TZkFile, OnlyRegularFilesOpen)
{
    TestFolder folder;
    folder.MakeFolder("sub");
    FileObject sub(folder / "sub");
    EXPECT_EQ(sub->Open(), kZkErrFail);
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    FileObject pipe(folder / "pipe");
    pipe->SetPermissions(IZkFile::kPermissionRead);
    EXPECT_EQ(pipe->Open(), kZkErrFail); // and does not wait for a writer
    EXPECT_FALSE(pipe->IsOpen());
}

TEST(TZkFile, ReleasingAnOpenFileClosesIt)
{
    TestFolder folder;
    std::string path = folder.Write("f", "x");
    int before = OpenDescriptors();
    {
        FileObject file(path);
        ASSERT_EQ(file->Open(), kZkNoErr);
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(TZkFile, FoldersAreMadeWithTheirMissingParents)
{
    TestFolder folder;
    FileObject deep(folder / "x/y/z", true);
    ASSERT_EQ(deep->CreateOnDisk(), kZkNoErr);
    struct stat info;
    ASSERT_EQ(stat((folder / "x/y/z").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(deep->CreateOnDisk(), kZkErrFail);

    // A file's folder must exist: no ancestors are made for files.
    FileObject file(folder / "missing/file.txt");
    EXPECT_EQ(file->CreateOnDisk(), kZkErrNotFound);
    EXPECT_FALSE(Exists(folder / "missing"));
}

TEST(TZkFile, InformationComesFromTheDisk)
{
    TestFolder folder;
    std::string path = folder.Write(".secret", "12345");
    FileObject file(path);
    APIFileInfo info{};
    ASSERT_EQ(file->GetFileInfo(info), kZkNoErr);
    EXPECT_EQ(info.isFolder, 0);
    EXPECT_EQ(info.isInvisible, 1);
    EXPECT_EQ(info.isLocked, 0);
    EXPECT_EQ(info.dataSize, 5u);
    EXPECT_EQ(info.resourceSize, 0u);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(info.modificationDate, uint32_t(st.st_mtim.tv_sec + 2082844800));
    EXPECT_NE(info.creationDate, 0u);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(file->GetFileInfo(info), kZkNoErr);
    EXPECT_EQ(info.isLocked, 1);

    FileObject sub(folder.MakeFolder("sub"), true);
    ASSERT_EQ(sub->GetFileInfo(info), kZkNoErr);
    EXPECT_EQ(info.isFolder, 1);
    EXPECT_EQ(info.type, 0u);
    EXPECT_EQ(info.dataSize, 0u);

    FileObject missing(folder / "missing");
    EXPECT_EQ(missing->GetFileInfo(info), kZkErrNotFound);
}

TEST(TZkFile, SetFileInfoWritesDatesAndTheLock)
{
    TestFolder folder;
    std::string path = folder.Write("f", "x");
    FileObject file(path);
    APIFileInfo info{};
    ASSERT_EQ(file->GetFileInfo(info), kZkNoErr);
    info.modificationDate = 3000000000u; // 1999-01-24
    info.isLocked = 1;
    ASSERT_EQ(file->SetFileInfo(info), kZkNoErr);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 3000000000 - 2082844800);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    APIFileInfo read{};
    ASSERT_EQ(file->GetFileInfo(read), kZkNoErr);
    EXPECT_EQ(read.modificationDate, 3000000000u);
    EXPECT_EQ(read.isLocked, 1);

    // A record with zero dates leaves the dates alone.
    read.modificationDate = 0;
    read.creationDate = 0;
    read.isLocked = 0;
    ASSERT_EQ(file->SetFileInfo(read), kZkNoErr);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 3000000000 - 2082844800);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST(TZkFile, PlatformTypesLiveInAttributes)
{
    TestFolder folder;
    FileObject missing(folder / "missing");
    unsigned code = 0;
    EXPECT_EQ(missing->GetPlatformFileType(code), kZkNoErr);
    EXPECT_EQ(code, 0x3F3F3F3Fu);
    EXPECT_EQ(missing->SetPlatformFileType(FOUR_CHAR_CODE("JPEG")), kZkNoErr);
    APIFileInfo info;
    missing->CurrentFileInfo(info);
    EXPECT_EQ(info.type, FOUR_CHAR_CODE("JPEG")); // only the cache changed

    FileObject plain(folder.Write("plain", ""));
    EXPECT_EQ(plain->GetPlatformFileType(code), kZkNoErr);
    EXPECT_EQ(code, 0u);
    plain->CurrentFileInfo(info);
    EXPECT_EQ(info.type, 0u); // an existing file's own codes replace the defaults
    EXPECT_EQ(info.creator, 0u);

    if (!SupportsUserAttributes(folder.Path()))
        GTEST_SKIP() << "no user attributes on this file system";
    ASSERT_EQ(plain->SetPlatformFileType(FOUR_CHAR_CODE("RIFF")), kZkNoErr);
    EXPECT_EQ(plain->GetPlatformFileType(code), kZkNoErr);
    EXPECT_EQ(code, FOUR_CHAR_CODE("RIFF"));
    FileObject again(folder / "plain");
    again->CurrentFileInfo(info);
    EXPECT_EQ(info.type, FOUR_CHAR_CODE("RIFF"));
}

TEST(TZkFile, RemovingFilesAndFolders)
{
    TestFolder folder;
    folder.Write("full/a", "");
    folder.Write("full/sub/b", "");
    FileObject full(folder / "full", true);
    EXPECT_EQ(full->Remove(false), kZkErrFileBusy);
    EXPECT_TRUE(Exists(folder / "full/a"));
    EXPECT_EQ(full->Remove(true), kZkNoErr);
    EXPECT_FALSE(Exists(folder / "full"));
    EXPECT_EQ(full->Remove(true), kZkErrInvalid);

    FileObject file(folder.Write("f", "x"));
    ASSERT_EQ(file->Open(), kZkNoErr);
    EXPECT_EQ(file->Remove(false), kZkNoErr); // closes first
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(Exists(folder / "f"));
    EXPECT_EQ(file->Remove(false), kZkErrFail);

    // A link goes, never what it leads to.
    folder.Write("target/keep", "k");
    ASSERT_EQ(symlink("target", (folder / "link").c_str()), 0);
    FileObject link(folder / "link", true);
    EXPECT_EQ(link->Remove(true), kZkNoErr);
    EXPECT_FALSE(Exists(folder / "link"));
    EXPECT_TRUE(Exists(folder / "target/keep"));
}

TEST(TZkFile, RenameStaysInTheFolder)
{
    TestFolder folder;
    folder.Write("a.txt", "a");
    folder.Write("taken", "t");
    folder.MakeFolder("sub");
    FileObject file(folder / "a.txt");
    struct Case
    {
        std::string name;
        ZkResult result;
    } refused[] = {
        {"", kZkErrBadParameter},
        {"x/y", kZkErrBadParameter},
        {"../escaped", kZkErrBadParameter},
        {"sub/a.txt", kZkErrBadParameter},
        {".", kZkErrBadParameter},
        {"..", kZkErrBadParameter},
        {std::string(300, 'n'), kZkErrFail},
        {"taken", kZkErrFail},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name.substr(0, 20));
        EXPECT_EQ(file->Rename(TZkStringUTF8(c.name)), c.result);
        TZkStringUTF8 path;
        file->GetFileFullPathName(path);
        EXPECT_EQ(Text(path), folder / "a.txt");
        EXPECT_EQ(ReadWhole(folder / "a.txt"), "a");
    }
    EXPECT_EQ(ReadWhole(folder / "taken"), "t");
    EXPECT_FALSE(Exists(folder / "sub/a.txt"));

    ASSERT_EQ(file->Rename(TZkStringUTF8("b 12:30.txt")), kZkNoErr);
    TZkStringUTF8 path;
    file->GetFileFullPathName(path);
    EXPECT_EQ(Text(path), folder / "b 12:30.txt");
    EXPECT_EQ(ReadWhole(folder / "b 12:30.txt"), "a");

    FileObject sub(folder / "sub", true);
    ASSERT_EQ(sub->Rename(TZkStringUTF8("renamed")), kZkNoErr);
    sub->GetFileFullPathName(path);
    EXPECT_EQ(Text(path), folder / "renamed/");
    EXPECT_TRUE(sub->Exists());
}

TEST(TZkFile, TrashMovesToTheUsersTrash)
{
    TestFolder folder;
    ScopedVariable data("XDG_DATA_HOME", (folder / "data").c_str());
    FileObject file(folder.Write("doc.rif", "d"));
    ASSERT_EQ(file->Open(), kZkNoErr);
    EXPECT_EQ(file->Trash(), kZkNoErr);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(Exists(folder / "doc.rif"));
    EXPECT_EQ(ReadWhole(folder / "data/Trash/files/doc.rif"), "d");
    EXPECT_TRUE(Exists(folder / "data/Trash/info/doc.rif.trashinfo"));
    EXPECT_EQ(file->Trash(), kZkErrFail);
}

TEST(TZkFile, FreeSpaceComesFromTheVolume)
{
    TestFolder folder;
    FileObject file(folder.Write("f", ""));
    unsigned long long bytes = 0;
    ASSERT_EQ(file->GetFileFreeSpace(bytes), kZkNoErr);
    EXPECT_GT(bytes, 0u);
    FileObject missing(folder / "no/such/file");
    EXPECT_EQ(missing->GetFileFreeSpace(bytes), kZkErrNotFound);
}

TEST(TZkFile, ApplicationAndPreferencesFolders)
{
    TZkStringUTF8 path;
    ASSERT_EQ(TZkFile::GetAppPath(path, true), kZkNoErr);
    std::string executable = Text(path);
    ASSERT_EQ(TZkFile::GetAppPath(path, false), kZkNoErr);
    std::string folder = Text(path);
    EXPECT_EQ(executable.compare(0, folder.size() + 1, folder + "/"), 0);
    EXPECT_NE(executable.find("ZkCore_tests"), std::string::npos);

    TestFolder temporary;
    ScopedVariable config("XDG_CONFIG_HOME", (temporary / "config").c_str());
    ASSERT_EQ(TZkFile::GetPreferencesPath(path, false), kZkNoErr);
    EXPECT_EQ(Text(path), temporary / "config/");
    EXPECT_TRUE(Exists(temporary / "config"));
}

TEST(TZkFile, HFSPathsConvertBothWays)
{
    TestFolder folder;
    TZkStringUTF8 hfs;
    ASSERT_EQ(TZkFile::ConvertPOSIXtoHFS(TZkStringUTF8(folder / "a:b.txt"), hfs), kZkNoErr);
    std::string text = Text(hfs);
    EXPECT_EQ(text.substr(text.size() - 8), ":a/b.txt");
    TZkString1023 legacy(text);
    TZkStringUTF8 posix;
    ASSERT_EQ(TZkFile::ConvertHFStoPOSIX(legacy, posix), kZkNoErr);
    EXPECT_EQ(Text(posix), folder / "a:b.txt");
    EXPECT_EQ(TZkFile::ConvertHFStoPOSIX(TZkString255("No Such Volume 41:x"), posix), kZkErrFail);
    EXPECT_EQ(TZkFile::ConvertPOSIXtoHFS(TZkStringUTF8("relative"), hfs), kZkErrFail);
}

TEST(TZkFile, ReferencesAndFSSpecsOfPaths)
{
    TestFolder folder;
    folder.Write("here", "");
    FSRef ref;
    EXPECT_EQ(FSRefFromFullPathname(TZkStringUTF8(folder / "here"), ref), kZkNoErr);
    EXPECT_EQ(FSRefFromFullPathname(TZkStringUTF8(folder / "gone"), ref), kZkErrNotFound);

    FSSpec spec;
    EXPECT_EQ(FSSpecFromFullPathname(TZkStringUTF8(folder / "here"), spec), kZkNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "here");
    EXPECT_EQ(FSSpecFromFullPathname(TZkStringUTF8(folder / "gone"), spec), kZkErrNotFound);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "gone");
    FSRef folderRef;
    ASSERT_EQ(FSRefFromFullPathname(TZkStringUTF8(folder.Path()), folderRef), kZkNoErr);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(spec.parID, SInt32(info.nodeID));

    TZkStringUTF8 volume;
    EXPECT_EQ(VolumeNameFromFullPathname(TZkStringUTF8("Disk/a/b"), volume), kZkNoErr);
    EXPECT_EQ(Text(volume), "Disk");
    EXPECT_EQ(VolumeNameFromFullPathname(TZkStringUTF8("/a"), volume), kZkNoErr);
    EXPECT_EQ(Text(volume), "");
    EXPECT_EQ(VolumeNameFromFullPathname(TZkStringUTF8("Disk"), volume), -35);
    EXPECT_EQ(Text(volume), "Disk");
}

TEST(TZkFile, PascalStringHelpers)
{
    unsigned char a[256] = {3, 'a', 'b', 'c'};
    unsigned char b[256] = {3, 'a', 'b', 'c'};
    unsigned char c[256] = {2, 'a', 'b'};
    EXPECT_TRUE(pstring::pcomp(a, b));
    EXPECT_FALSE(pstring::pcomp(a, c));
    pstring::pstrcat(a, c);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a + 1), a[0]), "abcab");
    pstring::pstrcpy(c, a);
    EXPECT_TRUE(pstring::pcomp(a, c));
    unsigned char full[256];
    full[0] = 254;
    std::memset(full + 1, 'x', 254);
    pstring::pstrcat(full, b); // only what fits within 255 characters
    EXPECT_EQ(full[0], 255);
    EXPECT_EQ(full[255], 'a');
}

#include "Platform/Files/FileManager.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <vector>

namespace
{
const UInt8* U8(const std::string& text)
{
    return reinterpret_cast<const UInt8*>(text.c_str());
}

std::string PathOf(const FSRef& ref)
{
    UInt8 buffer[4096];
    if (FSRefMakePath(&ref, buffer, sizeof buffer) != noErr)
        return "<error>";
    return reinterpret_cast<char*>(buffer);
}

FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(U8(path), &ref, nullptr), noErr) << path;
    return ref;
}

HFSUniStr255 Name(const std::string& utf8)
{
    HFSUniStr255 name{};
    EXPECT_TRUE(Platform::HFSNameFromPOSIXName(utf8, name));
    return name;
}

std::string PascalText(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

FileInfo FinderInfoOf(const FSCatalogInfo& info)
{
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder;
}
} // namespace

TEST(FileManager, PathsResolveToTheItemTheyName)
{
    TestFolder folder;
    folder.Write("file.txt", "abc");
    folder.MakeFolder("sub");
    struct Case
    {
        std::string path;
        OSErr result;
        bool directory;
        std::string canonical;
    } cases[] = {
        {folder / "file.txt", noErr, false, folder / "file.txt"},
        {folder / "sub", noErr, true, folder / "sub"},
        {folder / "sub/", noErr, true, folder / "sub"},
        {folder / "sub/../file.txt", noErr, false, folder / "file.txt"},
        {folder / "./sub/.", noErr, true, folder / "sub"},
        {folder / "missing", fnfErr, false, ""},
        {folder / "missing/file.txt", fnfErr, false, ""},
        {folder / "file.txt/", fnfErr, false, ""},
        {folder / "file.txt/x", fnfErr, false, ""},
        {"", fnfErr, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FSRef ref{};
        Boolean directory = 2;
        EXPECT_EQ(FSPathMakeRef(U8(c.path), &ref, &directory), c.result);
        if (c.result == noErr)
        {
            EXPECT_EQ(bool(directory), c.directory);
            EXPECT_EQ(PathOf(ref), c.canonical);
        }
    }
    EXPECT_EQ(FSPathMakeRef(nullptr, nullptr, nullptr), paramErr);
}

TEST(FileManager, ALinkIsAnItemOfItsOwnUnlessAFolderPathFollowsIt)
{
    TestFolder folder;
    folder.MakeFolder("target");
    folder.Write("target/inside", "x");
    ASSERT_EQ(symlink("target", (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);

    FSRef link = RefOf(folder / "link");
    EXPECT_EQ(PathOf(link), folder / "link");
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&link, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_FALSE(info.nodeFlags & kFSNodeIsDirectoryMask);
    EXPECT_TRUE(FinderInfoOf(info).finderFlags & kIsAlias);

    EXPECT_EQ(PathOf(RefOf(folder / "link/")), folder / "target");
    EXPECT_EQ(PathOf(RefOf(folder / "dangling")), folder / "dangling");
}

TEST(FileManager, RefMakePathNeedsRoomAndAnExistingItem)
{
    TestFolder folder;
    std::string path = folder.Write("file", "");
    FSRef ref = RefOf(path);
    std::vector<UInt8> exact(path.size() + 1);
    EXPECT_EQ(FSRefMakePath(&ref, exact.data(), UInt32(exact.size())), noErr);
    EXPECT_EQ(FSRefMakePath(&ref, exact.data(), UInt32(path.size())), pathTooLongErr);
    unlink(path.c_str());
    EXPECT_EQ(FSRefMakePath(&ref, exact.data(), UInt32(exact.size())), fnfErr);
    FSRef nothing{};
    EXPECT_EQ(FSRefMakePath(&nothing, exact.data(), UInt32(exact.size())), errFSBadFSRef);
}

TEST(FileManager, CatalogInfoDescribesTheItem)
{
    TestFolder folder;
    std::string file = folder.Write(".hidden", "12345");
    folder.MakeFolder("sub");
    folder.Write("sub/a", "");
    folder.Write("sub/b", "");

    FSCatalogInfo info;
    HFSUniStr255 name;
    FSSpec spec;
    FSRef parent;
    FSRef ref = RefOf(file);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, &name, &spec, &parent), noErr);
    EXPECT_EQ(info.nodeFlags, 0);
    EXPECT_EQ(info.dataLogicalSize, 5u);
    EXPECT_EQ(info.rsrcLogicalSize, 0u);
    EXPECT_TRUE(FinderInfoOf(info).finderFlags & kIsInvisible);
    EXPECT_FALSE(FinderInfoOf(info).finderFlags & kNameLocked);
    EXPECT_EQ(name.length, 7);
    EXPECT_EQ(PascalText(spec.name), ".hidden");
    EXPECT_EQ(PathOf(parent), folder.Path());
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    EXPECT_TRUE(S_ISREG(permissions.mode));
    EXPECT_EQ(permissions.userID, geteuid());

    FSCatalogInfo parentInfo;
    ASSERT_EQ(FSGetCatalogInfo(&parent, kFSCatInfoNodeID, &parentInfo, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.parentDirID, parentInfo.nodeID);
    EXPECT_EQ(spec.parID, SInt32(parentInfo.nodeID));

    FSRef sub = RefOf(folder / "sub");
    ASSERT_EQ(FSGetCatalogInfo(&sub, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, kFSNodeIsDirectoryMask);
    EXPECT_EQ(info.valence, 2u);
    EXPECT_EQ(info.dataLogicalSize, 0u);
}

TEST(FileManager, TheRootFolderHasIdTwoAndNoParent)
{
    FSRef root = RefOf("/");
    FSCatalogInfo info;
    FSRef parent;
    std::memset(&parent, 0xAA, sizeof parent);
    ASSERT_EQ(
        FSGetCatalogInfo(&root, kFSCatInfoNodeID | kFSCatInfoParentDirID, &info, nullptr, nullptr, &parent),
        noErr);
    EXPECT_EQ(info.nodeID, fsRtDirID);
    EXPECT_EQ(info.parentDirID, fsRtParID);
    FSRef zero{};
    EXPECT_EQ(std::memcmp(&parent, &zero, sizeof zero), 0);
}

TEST(FileManager, DatesCountFrom1904)
{
    struct Case
    {
        int64_t unix;
        uint32_t nanoseconds;
        UInt16 high;
        UInt32 low;
        UInt16 fraction;
    } cases[] = {
        {0, 0, 0, 2082844800u, 0},
        {-2082844800, 0, 0, 0, 0},
        {-2082844801, 0, 0, 0, 0}, // before 1904: nothing earlier to say
        {1700000000, 500000000, 0, 3782844800u, 32768},
        {2212122496, 0, 1, 0, 0}, // 2040: the low seconds wrap into the high ones
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unix);
        UTCDateTime date = Platform::UTCDateTimeFromUnix(c.unix, c.nanoseconds);
        EXPECT_EQ(date.highSeconds, c.high);
        EXPECT_EQ(date.lowSeconds, c.low);
        EXPECT_EQ(date.fraction, c.fraction);
        if (c.unix >= -2082844800)
        {
            EXPECT_EQ(Platform::UnixSecondsFromUTCDateTime(date), c.unix);
        }
    }
}

TEST(FileManager, DatesReadBackAsTheyWereWritten)
{
    TestFolder folder;
    FSRef ref = RefOf(folder.Write("file", ""));
    for (UInt16 fraction : {UInt16(0), UInt16(1), UInt16(12345), UInt16(32768), UInt16(65535)})
    {
        FSCatalogInfo info{};
        info.contentModDate = Platform::UTCDateTimeFromUnix(1600000000, 0);
        info.contentModDate.fraction = fraction;
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoContentMod, &info), noErr);
        FSCatalogInfo read;
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &read, nullptr, nullptr, nullptr), noErr);
        EXPECT_EQ(read.contentModDate.lowSeconds, info.contentModDate.lowSeconds);
        EXPECT_EQ(read.contentModDate.fraction, fraction);
    }
}

TEST(FileManager, SetCatalogInfoWritesDatesLockAndPermissions)
{
    TestFolder folder;
    std::string file = folder.Write("file", "x");
    FSRef ref = RefOf(file);
    FSCatalogInfo info{};
    info.contentModDate = Platform::UTCDateTimeFromUnix(1000000000, 0);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoContentMod, &info), noErr);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    FSCatalogInfo read;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &read, nullptr, nullptr, nullptr), noErr);
    FileInfo finder = FinderInfoOf(read);
    finder.finderFlags |= kNameLocked;
    std::memcpy(read.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoSettableInfo, &read), noErr);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &read, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(read.nodeFlags & kFSNodeLockedMask);

    read.nodeFlags = 0; // unlock through the node flags
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &read), noErr);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);

    FSPermissionInfo permissions{};
    permissions.mode = 0640;
    std::memcpy(info.permissions, &permissions, sizeof permissions);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoPermissions, &info), noErr);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoDataSizes, &info), errFSBadInfoBitmap);
}

TEST(FileManager, TypeAndCreatorLiveInUserAttributes)
{
    TestFolder folder;
    if (!SupportsUserAttributes(folder.Path()))
        GTEST_SKIP() << "no user attributes on this file system";
    std::string file = folder.Write("file", "x");
    FSRef ref = RefOf(file);
    FSCatalogInfo info{};
    FileInfo finder{};
    finder.fileType = FOUR_CHAR_CODE("RIFF");
    finder.fileCreator = FOUR_CHAR_CODE("ZkRE");
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    char bytes[8] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.mac.type", bytes, sizeof bytes), 4);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");

    FSCatalogInfo read;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &read, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(FinderInfoOf(read).fileType, FOUR_CHAR_CODE("RIFF"));
    EXPECT_EQ(FinderInfoOf(read).fileCreator, FOUR_CHAR_CODE("ZkRE"));

    finder.fileType = 0; // no type: the attribute goes
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    EXPECT_LT(getxattr(file.c_str(), "user.mac.type", bytes, sizeof bytes), 0);

    // A malformed attribute is no type.
    ASSERT_EQ(setxattr(file.c_str(), "user.mac.type", "TOOLONG", 7, 0), 0);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &read, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(FinderInfoOf(read).fileType, 0u);
}

TEST(FileManager, SpecsNameMissingItemsInExistingFolders)
{
    TestFolder folder;
    folder.Write("here", "");
    FSRef folderRef = RefOf(folder.Path());
    FSCatalogInfo folderInfo;
    FSVolumeRefNum volume;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID | kFSCatInfoVolume, &folderInfo, nullptr, nullptr,
                               nullptr),
              noErr);
    volume = folderInfo.volume;

    FSSpec spec;
    Str255 name;
    name[0] = 4;
    std::memcpy(name + 1, "here", 4);
    ASSERT_EQ(FSMakeFSSpec(volume, SInt32(folderInfo.nodeID), name, &spec), noErr);
    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(PathOf(back), folder / "here");

    name[0] = 7;
    std::memcpy(name + 1, "missing", 7);
    ASSERT_EQ(FSMakeFSSpec(volume, SInt32(folderInfo.nodeID), name, &spec), fnfErr);
    EXPECT_EQ(PascalText(spec.name), "missing");
    EXPECT_EQ(spec.parID, SInt32(folderInfo.nodeID));
    EXPECT_EQ(FSpMakeFSRef(&spec, &back), fnfErr);

    // A partial path through a missing folder.
    name[0] = 10;
    std::memcpy(name + 1, ":nope:here", 10);
    EXPECT_EQ(FSMakeFSSpec(volume, SInt32(folderInfo.nodeID), name, &spec), dirNFErr);

    // A full HFS-style path.
    std::string hfs;
    ASSERT_TRUE(Platform::HFSPathFromPOSIXPath(folder / "missing", hfs));
    ASSERT_LT(hfs.size(), 256u);
    name[0] = UInt8(hfs.size());
    std::memcpy(name + 1, hfs.data(), hfs.size());
    ASSERT_EQ(FSMakeFSSpec(0, 0, name, &spec), fnfErr);
    EXPECT_EQ(PascalText(spec.name), "missing");
    EXPECT_EQ(spec.parID, SInt32(folderInfo.nodeID));
}

TEST(FileManager, LongNamesAreShortenedInSpecsAndReadBack)
{
    TestFolder folder;
    std::string longName(100, 'n');
    std::string path = folder.Write(longName, "");
    FSRef ref = RefOf(path);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    EXPECT_LE(spec.name[0], 63);
    EXPECT_NE(PascalText(spec.name).find('#'), std::string::npos);
    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(PathOf(back), path);
}

TEST(FileManager, HFSPathsSwapColonsAndSlashes)
{
    TestFolder folder;
    std::string hfs;
    ASSERT_TRUE(Platform::HFSPathFromPOSIXPath(folder / "a:b", hfs));
    EXPECT_EQ(hfs.substr(hfs.size() - 4), ":a/b");
    std::string posix;
    ASSERT_TRUE(Platform::POSIXPathFromHFSPath(hfs, posix));
    EXPECT_EQ(posix, folder / "a:b");

    ASSERT_TRUE(Platform::HFSPathFromPOSIXPath("/", hfs));
    ASSERT_TRUE(Platform::POSIXPathFromHFSPath(hfs, posix));
    EXPECT_EQ(posix, "/");

    EXPECT_FALSE(Platform::HFSPathFromPOSIXPath("relative/path", hfs));
    EXPECT_FALSE(Platform::POSIXPathFromHFSPath(":partial", posix));
    EXPECT_FALSE(Platform::POSIXPathFromHFSPath("No Such Volume 8c1f:x", posix));
}

TEST(FileManager, HFSNamesAreCheckedWhenItemsAreMade)
{
    TestFolder folder;
    FSRef parent = RefOf(folder.Path());
    struct Case
    {
        std::string name; // HFS name
        OSErr result;
        std::string posix;
    } cases[] = {
        {"plain.txt", noErr, "plain.txt"},
        {"a/b", noErr, "a:b"},
        {"", bdNamErr, ""},
        {".", bdNamErr, ""},
        {"..", bdNamErr, ""},
        {"a:b", bdNamErr, ""},
        {"plain.txt", dupFNErr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UniChar> units(c.name.begin(), c.name.end());
        FSRef made;
        EXPECT_EQ(
            FSCreateFileUnicode(&parent, units.size(), units.data(), kFSCatInfoNone, nullptr, &made, nullptr),
            c.result);
        if (c.result == noErr)
        {
            EXPECT_EQ(PathOf(made), folder / c.posix);
        }
    }
    HFSUniStr255 name = Name("sub");
    UInt32 dirID = 0;
    FSRef made;
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, name.length, name.unicode, kFSCatInfoNone, nullptr, &made,
                                       nullptr, &dirID),
              noErr);
    EXPECT_GE(dirID, 16u);
    struct stat st;
    EXPECT_EQ(stat((folder / "sub").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    FSRef file = RefOf(folder / "plain.txt");
    EXPECT_EQ(
        FSCreateFileUnicode(&file, name.length, name.unicode, kFSCatInfoNone, nullptr, nullptr, nullptr),
        dirNFErr);
}

TEST(FileManager, RenameNeverReplaces)
{
    TestFolder folder;
    folder.Write("one", "1");
    folder.Write("two", "2");
    FSRef one = RefOf(folder / "one");
    HFSUniStr255 two = Name("two");
    EXPECT_EQ(FSRenameUnicode(&one, two.length, two.unicode, 0, nullptr), dupFNErr);
    EXPECT_EQ(ReadWhole(folder / "two"), "2");
    HFSUniStr255 dots = Name("..");
    EXPECT_EQ(FSRenameUnicode(&one, dots.length, dots.unicode, 0, nullptr), bdNamErr);
    HFSUniStr255 three = Name("three");
    FSRef renamed;
    ASSERT_EQ(FSRenameUnicode(&one, three.length, three.unicode, 0, &renamed), noErr);
    EXPECT_EQ(PathOf(renamed), folder / "three");
    EXPECT_EQ(ReadWhole(folder / "three"), "1");
}

TEST(FileManager, DeleteObjectKeepsFoldersWithItems)
{
    TestFolder folder;
    folder.MakeFolder("full");
    folder.Write("full/item", "");
    FSRef full = RefOf(folder / "full");
    EXPECT_EQ(FSDeleteObject(&full), fBsyErr);
    FSRef item = RefOf(folder / "full/item");
    EXPECT_EQ(FSDeleteObject(&item), noErr);
    EXPECT_EQ(FSDeleteObject(&full), noErr);
    EXPECT_EQ(FSDeleteObject(&full), fnfErr);
}

TEST(FileManager, AliasesResolveThroughChains)
{
    TestFolder folder;
    folder.MakeFolder("target");
    ASSERT_EQ(symlink("target", (folder / "first").c_str()), 0);
    ASSERT_EQ(symlink("first", (folder / "second").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);

    FSRef ref = RefOf(folder / "second");
    Boolean isFolder = false;
    Boolean aliased = false;
    ASSERT_EQ(FSResolveAliasFile(&ref, true, &isFolder, &aliased), noErr);
    EXPECT_EQ(PathOf(ref), folder / "target");
    EXPECT_TRUE(isFolder);
    EXPECT_TRUE(aliased);

    ref = RefOf(folder / "second");
    ASSERT_EQ(FSResolveAliasFile(&ref, false, &isFolder, &aliased), noErr);
    EXPECT_EQ(PathOf(ref), folder / "first");
    EXPECT_FALSE(isFolder);

    ref = RefOf(folder / "target");
    ASSERT_EQ(FSResolveAliasFile(&ref, true, &isFolder, &aliased), noErr);
    EXPECT_FALSE(aliased);

    ref = RefOf(folder / "dangling");
    EXPECT_EQ(FSResolveAliasFile(&ref, true, &isFolder, &aliased), fnfErr);
}

TEST(FileManager, IteratorsListEveryEntryOnce)
{
    TestFolder folder;
    for (int i = 0; i < 25; ++i)
        folder.Write("f" + std::to_string(i), "");
    folder.MakeFolder("sub");
    FSRef container = RefOf(folder.Path());
    FSIterator iterator = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &iterator), noErr);
    std::vector<std::string> seen;
    OSErr result = noErr;
    while (result == noErr)
    {
        FSRef refs[10];
        ItemCount count = 0;
        Boolean changed = true;
        result = FSGetCatalogInfoBulk(iterator, 10, &count, &changed, kFSCatInfoNone, nullptr, refs, nullptr,
                                      nullptr);
        EXPECT_FALSE(changed);
        for (ItemCount i = 0; i < count; ++i)
            seen.push_back(PathOf(refs[i]));
    }
    EXPECT_EQ(result, errFSNoMoreItems);
    EXPECT_EQ(FSCloseIterator(iterator), noErr);
    EXPECT_EQ(seen.size(), 26u);

    FSRef file = RefOf(folder / "f1");
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &iterator), errFSNotAFolder);
    EXPECT_EQ(FSOpenIterator(&container, kFSIterateSubtree, &iterator), errFSBadIteratorFlags);
}

TEST(FileManager, SpecialFoldersAreTheXdgFolders)
{
    TestFolder folder;
    ScopedVariable config("XDG_CONFIG_HOME", (folder / "config").c_str());
    ScopedVariable data("XDG_DATA_HOME", (folder / "data").c_str());
    FSRef ref;
    EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, false, &ref), fnfErr);
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, true, &ref), noErr);
    EXPECT_EQ(PathOf(ref), folder / "config");
    struct stat st;
    ASSERT_EQ(stat((folder / "config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(FSFindFolder(kOnAppropriateDisk, kApplicationSupportFolderType, true, &ref), noErr);
    EXPECT_EQ(PathOf(ref), folder / "data");
    EXPECT_EQ(FSFindFolder(kUserDomain, FOUR_CHAR_CODE("desk"), true, &ref), fnfErr);
    EXPECT_EQ(FSFindFolder(kNetworkDomain, kPreferencesFolderType, true, &ref), fnfErr);
}

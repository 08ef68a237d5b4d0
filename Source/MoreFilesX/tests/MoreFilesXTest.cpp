#include "Source/MoreFilesX/MoreFilesX.h"

#include "Platform/Files/tests/TestFolder.h"
#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <string>

namespace
{
FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref;
}

UTCDateTime ModificationDate(const FSRef& ref)
{
    FSCatalogInfo info;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr), noErr);
    return info.contentModDate;
}

bool SameDate(const UTCDateTime& a, const UTCDateTime& b)
{
    return a.highSeconds == b.highSeconds && a.lowSeconds == b.lowSeconds && a.fraction == b.fraction;
}

std::string PascalText(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}
} // namespace

TEST(MoreFilesX, VolumesNodesAndValidity)
{
    TestFolder folder;
    std::string path = folder.Write("file", "");
    FSRef ref = RefOf(path);
    FSVolumeRefNum volume = 0;
    ASSERT_EQ(FSGetVRefNum(&ref, &volume), noErr);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr),
              noErr);
    EXPECT_EQ(volume, info.volume);
    EXPECT_EQ(FSGetVRefNum(&ref, nullptr), paramErr);

    SInt32 node = 0;
    Boolean isDirectory = true;
    ASSERT_EQ(FSGetNodeID(&ref, &node, &isDirectory), noErr);
    EXPECT_EQ(UInt32(node), info.nodeID);
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(FSGetNodeID(&ref, nullptr, nullptr), noErr); // only tests the reference

    EXPECT_TRUE(FSRefValid(&ref));
    unlink(path.c_str());
    EXPECT_FALSE(FSRefValid(&ref));
    EXPECT_EQ(FSGetNodeID(&ref, nullptr, nullptr), fnfErr);
    FSRef nothing{};
    EXPECT_FALSE(FSRefValid(&nothing));
}

TEST(MoreFilesX, ParentsEndAtTheRoot)
{
    TestFolder folder;
    FSRef ref = RefOf(folder.Write("file", ""));
    FSRef parent;
    ASSERT_EQ(FSGetParentRef(&ref, &parent), noErr);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&parent, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), folder.Path());

    FSRef root = RefOf("/");
    std::memset(&parent, 0x5A, sizeof parent);
    ASSERT_EQ(FSGetParentRef(&root, &parent), noErr);
    FSRef zero{};
    EXPECT_EQ(std::memcmp(&parent, &zero, sizeof zero), 0);
    EXPECT_EQ(FSGetParentRef(&root, nullptr), paramErr);
}

TEST(MoreFilesX, SpecsOfPaths)
{
    TestFolder folder;
    folder.MakeFolder("sub");
    FSSpec spec;
    Boolean isDirectory = false;
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const UInt8*>((folder / "sub").c_str()), &spec, &isDirectory),
              noErr);
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(PascalText(spec.name), "sub");
    EXPECT_EQ(FSPathMakeFSSpec(reinterpret_cast<const UInt8*>((folder / "none").c_str()), &spec, nullptr),
              fnfErr);
    EXPECT_EQ(FSPathMakeFSSpec(reinterpret_cast<const UInt8*>(folder.Path().c_str()), nullptr, nullptr),
              paramErr);
}

TEST(MoreFilesX, NamesConvertBetweenUnicodeAndPascal)
{
    const UniChar decomposed[] = {'c', 'a', 'f', 'e', 0x0301};
    Str255 pascal;
    ASSERT_EQ(Unicode255GetStr255(5, decomposed, 0 /* Mac Roman */, pascal), noErr);
    EXPECT_EQ(PascalText(pascal), "caf\x8E");
    HFSUniStr255 unicode;
    ASSERT_EQ(Str255GetUnicode255(pascal, 0, &unicode), noErr);
    ASSERT_EQ(unicode.length, 4);
    EXPECT_EQ(unicode.unicode[3], 0x00E9);

    const UniChar name[] = {'n', 0x00E9};
    ASSERT_EQ(Unicode255GetStr255(2, name, kTextEncodingUnknown, pascal), noErr);
    EXPECT_EQ(PascalText(pascal), "n\xC3\xA9"); // the system's encoding is UTF-8
    ASSERT_EQ(Str255GetUnicode255(pascal, kTextEncodingUnknown, &unicode), noErr);
    EXPECT_EQ(unicode.length, 2);

    UniChar longName[200];
    for (UniChar& unit : longName)
        unit = 0x00E9; // two bytes each in UTF-8
    pascal[0] = 9;
    EXPECT_EQ(Unicode255GetStr255(200, longName, kTextEncodingUnknown, pascal), kTECOutputBufferFullStatus);
    EXPECT_EQ(pascal[0], 0);
    const UniChar unpaired[] = {'a', 0xD800};
    EXPECT_NE(Unicode255GetStr255(2, unpaired, kTextEncodingUnknown, pascal), noErr);
    EXPECT_EQ(pascal[0], 0);
    const UniChar kanji[] = {0x6F22};
    EXPECT_EQ(Unicode255GetStr255(1, kanji, 0, pascal), kTECUnmappableElementErr);

    EXPECT_EQ(Unicode255GetStr255(0, nullptr, 0, pascal), noErr);
    EXPECT_EQ(pascal[0], 0);
    EXPECT_EQ(Unicode255GetStr255(1, name, 0, nullptr), paramErr);
    EXPECT_EQ(Str255GetUnicode255(pascal, 0, nullptr), paramErr);
    Str255 empty = {0};
    unicode.length = 7;
    EXPECT_EQ(Str255GetUnicode255(empty, 0, &unicode), noErr);
    EXPECT_EQ(unicode.length, 0);
    Str255 badUtf8 = {2, 0xC3, 0x28};
    EXPECT_EQ(Str255GetUnicode255(badUtf8, kTextEncodingUnknown, &unicode), kTextMalformedInputErr);
}

TEST(MoreFilesX, PrivilegesAndFinderInformation)
{
    TestFolder folder;
    std::string path = folder.Write("file", "");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    FSRef ref = RefOf(path);
    UInt8 privileges = 0xFF;
    UInt32 permissions[4] = {};
    ASSERT_EQ(FSGetUserPrivilegesPermissions(&ref, &privileges, permissions), noErr);
    FSPermissionInfo block;
    std::memcpy(&block, permissions, sizeof block);
    EXPECT_EQ(block.mode & 07777, 0640);
    EXPECT_EQ(block.userID, geteuid());
    EXPECT_FALSE(privileges & kioACUserNotOwnerMask);
    EXPECT_EQ(FSGetUserPrivilegesPermissions(&ref, nullptr, nullptr), noErr);

    FinderInfo finder;
    ExtendedFinderInfo extended;
    Boolean isDirectory = true;
    ASSERT_EQ(FSGetFinderInfo(&ref, &finder, &extended, &isDirectory), noErr);
    EXPECT_FALSE(isDirectory);
    FSRef sub = RefOf(folder.MakeFolder("sub"));
    ASSERT_EQ(FSGetFinderInfo(&sub, nullptr, nullptr, &isDirectory), noErr);
    EXPECT_TRUE(isDirectory);
}

TEST(MoreFilesX, ChangingTypeAndCreatorBumpsTheFolder)
{
    TestFolder folder;
    std::string path = folder.Write("doc", "");
    FSRef ref = RefOf(path);
    FSRef parent = RefOf(folder.Path());
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.Path().c_str(), old, 0), 0);
    UTCDateTime before = ModificationDate(parent);

    ASSERT_EQ(FSChangeCreatorType(&ref, 0, 0), noErr); // writes the information back as it was
    EXPECT_FALSE(SameDate(ModificationDate(parent), before));

    if (SupportsUserAttributes(folder.Path()))
    {
        ASSERT_EQ(FSChangeCreatorType(&ref, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("RIFF")), noErr);
        FinderInfo finder;
        ASSERT_EQ(FSGetFinderInfo(&ref, &finder, nullptr, nullptr), noErr);
        EXPECT_EQ(finder.file.fileType, FOUR_CHAR_CODE("RIFF"));
        EXPECT_EQ(finder.file.fileCreator, FOUR_CHAR_CODE("JNPC"));
        ASSERT_EQ(FSChangeCreatorType(&ref, 0, FOUR_CHAR_CODE("TEXT")), noErr); // the creator stays
        ASSERT_EQ(FSGetFinderInfo(&ref, &finder, nullptr, nullptr), noErr);
        EXPECT_EQ(finder.file.fileType, FOUR_CHAR_CODE("TEXT"));
        EXPECT_EQ(finder.file.fileCreator, FOUR_CHAR_CODE("JNPC"));
    }
    EXPECT_EQ(FSChangeCreatorType(&parent, 1, 1), notAFileErr);
}

TEST(MoreFilesX, BumpedDatesAlwaysChange)
{
    TestFolder folder;
    FSRef ref = RefOf(folder.Write("file", ""));
    ASSERT_EQ(FSBumpDate(&ref), noErr);
    UTCDateTime first = ModificationDate(ref);
    ASSERT_EQ(FSBumpDate(&ref), noErr);
    UTCDateTime second = ModificationDate(ref);
    EXPECT_FALSE(SameDate(first, second));
    FSRef nothing{};
    EXPECT_NE(FSBumpDate(&nothing), noErr);
}

TEST(MoreFilesX, DirectoryItemsComeInAHandle)
{
    TestFolder folder;
    FSRef empty = RefOf(folder.MakeFolder("empty"));
    FSRef** items = nullptr;
    ItemCount count = 99;
    Boolean changed = true;
    ASSERT_EQ(FSGetDirectoryItems(&empty, &items, &count, &changed), noErr);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(items)), 0);
    DisposeHandle(reinterpret_cast<Handle>(items));

    for (int i = 0; i < 23; ++i)
        folder.Write("full/f" + std::to_string(i), "");
    FSRef full = RefOf(folder / "full");
    ASSERT_EQ(FSGetDirectoryItems(&full, &items, &count, &changed), noErr);
    EXPECT_EQ(count, 23u);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(items)), Size(23 * sizeof(FSRef)));
    EXPECT_TRUE(FSRefValid(&(*items)[22]));
    DisposeHandle(reinterpret_cast<Handle>(items));

    FSRef file = RefOf(folder.Write("plain", ""));
    items = reinterpret_cast<FSRef**>(1);
    EXPECT_NE(FSGetDirectoryItems(&file, &items, &count, &changed), noErr);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(FSGetDirectoryItems(&full, nullptr, &count, &changed), paramErr);
}

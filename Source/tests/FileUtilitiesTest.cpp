#include "Source/FileUtilities.h"

#include "Platform/Files/tests/TestFolder.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

TEST(FileUtilities, PathsOfTextBecomeReferences)
{
    TestFolder folder;
    folder.Write("caf\xC3\xA9.txt", "x");
    folder.MakeFolder("sub");
    FSRef ref;
    unsigned char isFolder = 2;
    ASSERT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "caf\xC3\xA9.txt"), &ref, &isFolder), noErr);
    EXPECT_EQ(isFolder, 0);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), folder / "caf\xC3\xA9.txt");
    ASSERT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "sub/"), &ref, &isFolder), noErr);
    EXPECT_EQ(isFolder, 1);
    EXPECT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "sub"), &ref, nullptr), noErr);
    EXPECT_EQ(FSPathMakeRef(TZkStringUTF8(folder / "missing"), &ref, nullptr), fnfErr);

    // Text that cannot name a file names no item, never another one.
    TZkStringUTF8 broken(folder.Path() + "/");
    broken += (unsigned short)0xD800; // an unpaired surrogate
    EXPECT_EQ(FSPathMakeRef(broken, &ref, nullptr), fnfErr);
}

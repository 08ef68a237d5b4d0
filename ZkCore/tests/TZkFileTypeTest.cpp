#include "ZkCore/TZkFileType.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

namespace
{
TZkFileType MakeType(unsigned id, int family, std::initializer_list<unsigned> codes)
{
    TZkFileType type;
    type.SetID(id);
    type.SetFamily(family);
    for (unsigned code : codes)
        type.AddPlatformType(code);
    return type;
}

// Frees the global lists whatever a test leaves.
struct Registry
{
    ~Registry() { TZkFileType::ShutDown(); }
};
} // namespace

TEST(TZkFileType, CodesAreListedOnce)
{
    TZkFileType type;
    EXPECT_EQ(type.GetID(), 0u);
    EXPECT_EQ(type.GetFamily(), 0);
    EXPECT_EQ(type.GetName().GetByteLength(), 0u);
    type.AddPlatformType(FOUR_CHAR_CODE("JPEG"));
    type.AddPlatformType(FOUR_CHAR_CODE("JPEG"));
    type.AddPlatformType(0x2E4A5047);
    EXPECT_EQ(type.GetPlatformTypeCount(), 2);
    EXPECT_EQ(type.GetPlatformTypeByIndex(0), FOUR_CHAR_CODE("JPEG"));
    EXPECT_EQ(type.GetPlatformTypeByIndex(1), 0x2E4A5047u);
    EXPECT_EQ(type.GetPlatformTypeByIndex(2), 0u);
    EXPECT_TRUE(type.ContainsPlatformType(0x2E4A5047));
    EXPECT_FALSE(type.ContainsPlatformType(FOUR_CHAR_CODE("TIFF")));
    type.SetName(TZkString31("A name well beyond thirty-one characters"));
    EXPECT_EQ(type.GetName().GetByteLength(), 31u);
}

TEST(TZkFileType, ListsFindTheFirstMatch)
{
    TZkFileTypeList list;
    EXPECT_TRUE(list.IsSingleFileFamily());
    list.AppendElem(MakeType(1, 3, {FOUR_CHAR_CODE("RIFF")}));
    list.AppendElem(MakeType(2, 3, {FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("RIFF")}));
    EXPECT_TRUE(list.IsSingleFileFamily());
    list.AppendElem(MakeType(3, 4, {FOUR_CHAR_CODE("TIFF")}));
    EXPECT_FALSE(list.IsSingleFileFamily());
    ASSERT_NE(list.FindZkFileTypeThatContainsPlatformType(FOUR_CHAR_CODE("RIFF")), nullptr);
    EXPECT_EQ(list.FindZkFileTypeThatContainsPlatformType(FOUR_CHAR_CODE("RIFF"))->GetID(), 1u);
    EXPECT_EQ(list.FindZkFileTypeThatContainsPlatformType(FOUR_CHAR_CODE("GIFf")), nullptr);
    ASSERT_NE(list.FindZkFileTypeByID(3), nullptr);
    EXPECT_TRUE(list.FindZkFileTypeByID(3)->ContainsPlatformType(FOUR_CHAR_CODE("TIFF")));
    EXPECT_EQ(list.FindZkFileTypeByID(9), nullptr);
    // Shrinking destroys the types and frees their code lists (checked by
    // the leak checker).
    ASSERT_TRUE(list.SetElemCount(1));
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(TZkFileType, FamiliesAreRegisteredOnDemand)
{
    Registry registry;
    EXPECT_FALSE(TZkFileType::IsFileFamily(5));
    EXPECT_EQ(TZkFileType::RegisterFileFamily(5, TZkString31("Images")), kZkNoErr);
    EXPECT_EQ(TZkFileType::RegisterFileFamily(5, TZkString31("Again")), kZkNoErr);
    EXPECT_TRUE(TZkFileType::IsFileFamily(5));
    EXPECT_FALSE(TZkFileType::IsFileFamily(6));
    ASSERT_NE(TZkFileType::fgFileFamilies, nullptr);
    EXPECT_EQ(TZkFileType::fgFileFamilies->GetCount(), 2u);
    TZkFileType::ShutDown();
    EXPECT_EQ(TZkFileType::fgFileFamilies, nullptr);
    EXPECT_FALSE(TZkFileType::IsFileFamily(5));
}

TEST(TZkFileType, ExtensionCodesComeFromTheLastComponent)
{
    struct Case
    {
        const char* path;
        unsigned code;
    } cases[] = {
        {"/a/photo.jpg", 0x2E4A5047},
        {"/a/photo.JPG", 0x2E4A5047},
        {"/a/art.ai", 0x2E414900},
        {"/a/x.c", 0x2E430000},
        {"/a/noext", 0},
        {"/a/photo.jpeg", 0},
        {"/a.b/c", 0},
        {"name.rif", 0x2E524946},
        {"/a/trailing.", 0x2E000000},
        {"/a/caf.\xC3\xA9", 0},
        {"/a/folder.pkg/", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZkFileType::GetExtensionCode(TZkStringUTF8(c.path)), c.code) << c.path;
}

#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Fonts/FontResources.h"
#include "Platform/Fonts/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class FontResourcesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestFonts::Use(); }
};

uint32_t Get32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Get16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
} // namespace

TEST_F(FontResourcesTest, OneFamilyResourcePerSfntFamily)
{
    EXPECT_EQ(Platform::Fonts::FamilyResourceNames(),
              (std::vector<std::string>{"Cantarell", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));

    std::vector<uint8_t> fond;
    ASSERT_TRUE(Platform::Fonts::GetFamilyResource("DejaVu Sans", fond));
    ASSERT_EQ(fond.size(), 54u + 2 * 6);
    FMFontFamily family = 0;
    GetFNum(reinterpret_cast<const unsigned char*>("\x0B"
                                                   "DejaVu Sans"),
            &family);
    EXPECT_EQ(int16_t(Get16(fond.data() + 2)), family);
    EXPECT_EQ(Get32(fond.data() + 20), 0u) << "font files carry no family kerning table";
    EXPECT_EQ(Get16(fond.data() + 52), 1u) << "two entries, stored as count minus one";
    // Each entry: size 0 (outline), QuickDraw style, the face's number.
    for (size_t i = 0; i < 2; ++i)
    {
        const uint8_t* entry = fond.data() + 54 + i * 6;
        EXPECT_EQ(Get16(entry), 0u);
        FMFontFamily entryFamily = 0;
        FMFontStyle entryStyle = -1;
        ASSERT_EQ(ATSUFontIDtoFOND(Get16(entry + 4), &entryFamily, &entryStyle), noErr);
        EXPECT_EQ(entryFamily, family);
        EXPECT_EQ(entryStyle, FMFontStyle(Get16(entry + 2)));
        EXPECT_EQ(entryStyle, i == 0 ? normal : bold);
    }
    EXPECT_FALSE(Platform::Fonts::GetFamilyResource("Missing Family", fond));
}

TEST_F(FontResourcesTest, SfntImageReadWholeOrInPiecesIsTheSame)
{
    for (const char* name : {"DejaVu Sans", "Cantarell Regular"})
    {
        SCOPED_TRACE(name);
        SfntResourceHandle loaded = Platform::Fonts::GetNamedSfntResource(name, true);
        SfntResourceHandle lazy = Platform::Fonts::GetNamedSfntResource(name, false);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(lazy, nullptr);
        size_t size = 0;
        const uint8_t* bytes = Platform::Fonts::SfntResourceBytes(loaded, &size);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(Platform::Fonts::SfntResourceBytes(lazy, nullptr), nullptr);
        ASSERT_EQ(Platform::Fonts::SfntResourceSize(lazy), size);

        // Header: TrueType outlines are version 1.0, PostScript ones 'OTTO'.
        EXPECT_EQ(Get32(bytes), std::string(name) == "DejaVu Sans" ? 0x00010000u : 0x4F54544Fu);
        const size_t count = Get16(bytes + 4);
        ASSERT_GT(count, 5u);
        // Every table lies inside the image, 4-byte aligned, sorted by tag,
        // and its checksum adds up.
        uint32_t previousTag = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* entry = bytes + 12 + i * 16;
            uint32_t tag = Get32(entry), checksum = Get32(entry + 4), offset = Get32(entry + 8),
                     length = Get32(entry + 12);
            EXPECT_GT(tag, previousTag);
            previousTag = tag;
            EXPECT_EQ(offset % 4, 0u);
            ASSERT_LE(size_t(offset) + length, size);
            uint32_t sum = 0;
            for (uint32_t k = 0; k < length; k += 4)
            {
                uint8_t word[4] = {0, 0, 0, 0};
                std::memcpy(word, bytes + offset + k, std::min<uint32_t>(4, length - k));
                sum += Get32(word);
            }
            EXPECT_EQ(sum, checksum) << std::string(reinterpret_cast<const char*>(entry), 4);
        }

        // Pieces read from the file match the loaded image, across the
        // directory and table boundaries.
        for (size_t offset : {size_t(0), size_t(7), size_t(12 + 16 * count - 3), size / 2, size - 9})
        {
            std::vector<uint8_t> piece(9);
            ASSERT_EQ(Platform::Fonts::ReadSfntResource(lazy, offset, piece.data(), piece.size()), noErr);
            EXPECT_EQ(std::memcmp(piece.data(), bytes + offset, piece.size()), 0) << offset;
        }
        std::vector<uint8_t> whole(size);
        ASSERT_EQ(Platform::Fonts::ReadSfntResource(lazy, 0, whole.data(), size), noErr);
        EXPECT_EQ(std::memcmp(whole.data(), bytes, size), 0);

        // Nothing is read past the end.
        uint8_t byte = 0;
        EXPECT_EQ(Platform::Fonts::ReadSfntResource(lazy, size, &byte, 1), eofErr);
        EXPECT_EQ(Platform::Fonts::ReadSfntResource(lazy, size - 1, whole.data(), 2), eofErr);
        EXPECT_EQ(Platform::Fonts::ReadSfntResource(lazy, size_t(-1), &byte, 2), eofErr);
        EXPECT_EQ(Platform::Fonts::ReadSfntResource(nullptr, 0, &byte, 1), paramErr);
        Platform::Fonts::ReleaseSfntResource(loaded);
        Platform::Fonts::ReleaseSfntResource(lazy);
    }
}

TEST_F(FontResourcesTest, ResourcesByNumberAndName)
{
    std::vector<uint8_t> fond;
    ASSERT_TRUE(Platform::Fonts::GetFamilyResource("DejaVu Serif", fond));
    SfntResourceHandle byNumber = Platform::Fonts::GetSfntResource(SInt16(Get16(fond.data() + 54 + 4)), true);
    SfntResourceHandle byName = Platform::Fonts::GetNamedSfntResource("DejaVu Serif", true);
    ASSERT_NE(byNumber, nullptr);
    ASSERT_NE(byName, nullptr);
    size_t a = 0, b = 0;
    const uint8_t* bytesA = Platform::Fonts::SfntResourceBytes(byNumber, &a);
    const uint8_t* bytesB = Platform::Fonts::SfntResourceBytes(byName, &b);
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::memcmp(bytesA, bytesB, a), 0);
    Platform::Fonts::ReleaseSfntResource(byNumber);
    Platform::Fonts::ReleaseSfntResource(byName);

    EXPECT_EQ(Platform::Fonts::GetSfntResource(0, false), nullptr);
    EXPECT_EQ(Platform::Fonts::GetSfntResource(999, false), nullptr);
    EXPECT_EQ(Platform::Fonts::GetNamedSfntResource("No Such Face", false), nullptr);

    // Bytes of the caller's are copied and read within their length.
    const uint8_t mine[] = {1, 2, 3};
    SfntResourceHandle own = Platform::Fonts::NewSfntResource(mine, sizeof mine, false);
    uint8_t out[2] = {0, 0};
    EXPECT_EQ(Platform::Fonts::ReadSfntResource(own, 1, out, 2), noErr);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(Platform::Fonts::ReadSfntResource(own, 2, out, 2), eofErr);
    Platform::Fonts::ReleaseSfntResource(own);
}

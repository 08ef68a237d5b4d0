#include "CText.h"

#include <gtest/gtest.h>

TEST(CText, ColourChangesRenderAgain)
{
    CText text;
    EXPECT_TRUE(text.Empty());
    text.ColorChange(0xFF123456);
    EXPECT_EQ(text.GetColor(), 0x123456u); // colour only, no mask byte
    EXPECT_EQ(text.renders, 1);
    text.ShadowColorChange(0x00ABCDEF);
    EXPECT_EQ(text.GetShadowColor(), 0xABCDEFu);
    EXPECT_EQ(text.renders, 2);
    text.characters = u"Hi";
    EXPECT_FALSE(text.Empty());
}

TEST(CText, PackedVersionElevenReadsBackAndRefusesWhatDoesNotFit)
{
    CText text(1 << 16, 2 << 16, 30 << 16, 40 << 16);
    text.characters = u"Ab\u00e9";
    text.ColorChange(0x00ABCDEF);
    const std::vector<uint8_t> packed = text.PackData_v11();
    ASSERT_EQ(packed.size(), 30u + 6u);

    CText back;
    ASSERT_TRUE(back.UnpackData_v11(packed.data(), packed.size()));
    EXPECT_EQ(back.characters, text.characters);
    EXPECT_EQ(back.GetColor(), 0x00ABCDEFu);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.box[i], text.box[i]);

    struct Case
    {
        const char* what;
        size_t at;
        uint8_t value;
        size_t length;
    };
    const Case cases[] = {
        {"version 10", 1, 10, packed.size()},
        {"a count past the data", 29, 4, packed.size()},
        {"cut short", 0, 0, packed.size() - 1},
        {"shorter than the header", 0, 0, 20},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = packed;
        if (c.at || c.value)
            bad[c.at] = c.value;
        CText untouched;
        untouched.characters = u"kept";
        EXPECT_FALSE(untouched.UnpackData_v11(bad.data(), c.length)) << c.what;
        EXPECT_EQ(untouched.characters, u"kept") << c.what;
    }
}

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

TEST(CText, PackedCurveReadsBackByteForByte)
{
    CText text;
    TextBezier a;
    a.control_1[0] = 1.5f;
    a.control_2[1] = -2.0f;
    a.end[0] = 100.0f;
    a.type = 3;
    text.curve = {a, TextBezier()};
    text.curve_angle = 0.5f;
    text.SetTextOffset(7.0f);
    ASSERT_EQ(text.GetPackedCurveSize(), 12 + 2 * 28);
    std::vector<uint8_t> packed(size_t(text.GetPackedCurveSize()));
    text.PackCurveData(packed.data());
    // Count 2, angle 0.5f (0x3F000000), offset 7.0f (0x40E00000), then the
    // first control point's x 1.5f (0x3FC00000), all big-endian.
    const std::vector<uint8_t> head{0, 0, 0, 2, 0x3F, 0, 0, 0, 0x40, 0xE0, 0, 0, 0x3F, 0xC0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 16), head);
    EXPECT_EQ(packed[12 + 27], 3) << "the first piece's type ends it";

    CText back;
    ASSERT_TRUE(back.UnpackCurveData(packed.data(), packed.size()));
    ASSERT_EQ(back.curve.size(), 2u);
    EXPECT_EQ(back.curve[0].control_2[1], -2.0f);
    EXPECT_EQ(back.curve[0].end[0], 100.0f);
    EXPECT_EQ(back.curve[0].type, 3);
    EXPECT_EQ(back.curve_angle, 0.5f);
    EXPECT_EQ(back.GetTextOffset(), 7.0f);
    std::vector<uint8_t> again(packed.size());
    back.PackCurveData(again.data());
    EXPECT_EQ(again, packed);
}

TEST(CText, PackedCurvesThatDoNotFitAreRefused)
{
    CText text;
    text.curve = {TextBezier()};
    std::vector<uint8_t> packed(size_t(text.GetPackedCurveSize()));
    text.PackCurveData(packed.data());
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the header", {0, 0, 0}},
        {"a count beyond the block", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a piece cut short", std::vector<uint8_t>(packed.begin(), packed.end() - 1)},
        {"bytes beyond the last piece", [&] { auto b = packed; b.push_back(0); return b; }()},
    };
    for (const auto& c : cases)
    {
        CText target;
        TextBezier kept;
        kept.type = 9;
        target.curve = {kept, kept};
        const int renders = target.renders;
        EXPECT_FALSE(target.UnpackCurveData(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(target.curve.size(), 2u) << c.what;
        EXPECT_EQ(target.renders, renders) << c.what;
    }
    EXPECT_FALSE(text.UnpackCurveData(nullptr, 12));
}

#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Every code of every vocabulary reads back from its word.
TEST(BrushWords, VocabulariesBothWays)
{
    BrushDefinition d;
    char w[32];
    for (int32_t c = 0; c <= 27; ++c)
    {
        int32_t v = -1;
        EXPECT_TRUE(d.string_to_dab_type(v, BrushDefinition::format_dab_type(c, w)));
        EXPECT_EQ(v, c);
    }
    for (int c = 1; c <= 200; ++c)
    {
        if (c > 45 && c < 100)
            continue;
        int16_t v = -1;
        EXPECT_TRUE(d.string_to_pen_type(v, BrushDefinition::format_pen_type(int16_t(c), w))) << w;
        EXPECT_EQ(v, c);
    }
    for (int c = 0; c <= 110; ++c)
    {
        if (c > 3 && c < 10)
            continue;
        int16_t v = -1;
        EXPECT_TRUE(d.string_to_stroke_type(v, BrushDefinition::format_stroke_type(int16_t(c), w)));
        EXPECT_EQ(v, c);
    }
    for (int c = 1; c <= 13; ++c)
    {
        int32_t v = -1;
        EXPECT_TRUE(d.string_to_profile(v, BrushDefinition::format_profile(c, w)));
        EXPECT_EQ(v, c);
    }
    for (int c = 1; c <= 11; ++c)
    {
        int8_t v = -1;
        EXPECT_TRUE(d.string_to_animator(v, BrushDefinition::format_animator(int8_t(c), w)));
        EXPECT_EQ(v, c);
    }
    for (int c = 0; c <= 8; ++c)
    {
        uint8_t v = 99;
        EXPECT_TRUE(d.string_to_clone_type(v, BrushDefinition::format_clone_type(uint8_t(c), w)));
        EXPECT_EQ(v, c);
    }
    for (int c = 0; c <= 5; ++c)
    {
        int16_t v = -1, z = -1;
        EXPECT_TRUE(d.string_to_brush_source(v, BrushDefinition::format_brush_source(int16_t(c), w)));
        EXPECT_EQ(v, c);
        EXPECT_TRUE(d.string_to_z_drawing_type(z, BrushDefinition::format_z_drawing_type(int16_t(c), w)));
        EXPECT_EQ(z, c);
    }
    for (int c = 1; c <= 9; ++c)
    {
        int16_t v = -1;
        EXPECT_TRUE(d.string_to_liquid_ink_type(v, BrushDefinition::format_liquid_ink_type(int16_t(c), w)));
        EXPECT_EQ(v, c);
    }
    for (int c = 0; c <= 3; ++c)
    {
        int16_t v = -1;
        EXPECT_TRUE(d.string_to_color_variability_type(
            v, BrushDefinition::format_color_variability_type(int16_t(c), w)));
        EXPECT_EQ(v, c);
    }
    EXPECT_EQ(d.error_code, -1);
}

TEST(BrushWords, PluginFormsAndErrors)
{
    char w[32];
    EXPECT_STREQ(BrushDefinition::format_pen_type(5, w), "Plugin--95");
    EXPECT_STREQ(BrushDefinition::format_pen_type(150, w), "Plugin-50");
    EXPECT_STREQ(BrushDefinition::format_pen_type(46, w), "Plugin--54");
    EXPECT_STREQ(BrushDefinition::format_pen_type(0, w), "Plugin--100");
    EXPECT_STREQ(BrushDefinition::format_stroke_type(12, w), "Plugin-2");
    EXPECT_STREQ(BrushDefinition::format_stroke_type(4, w), "Plugin--6");
    EXPECT_STREQ(BrushDefinition::format_dab_type(28, w), "");
    EXPECT_STREQ(BrushDefinition::format_animator(0, w), "None");
    EXPECT_STREQ(BrushDefinition::format_liquid_ink_type(0, w), "InkPlusColor");

    struct Case
    {
        const char* text;
        int expected; // the code, or -error
    };
    const Case methods[] = {{"Plugin--95", 5}, {"Plugin-0", 100},   {"Plugin-100", 200},
                            {"Plugin-", 100},  {"Plugin-101", -25}, {"Plugin-99999999999999999999", -25},
                            {"Plugin-x", -24}, {"plugin-3", -26}};
    for (const Case& c : methods)
    {
        BrushDefinition d;
        int16_t v = 7;
        bool ok = d.string_to_pen_type(v, c.text);
        EXPECT_EQ(ok ? int(v) : -d.error_code, c.expected) << c.text;
    }
    const Case strokes[] = {{"Plugin-2", 12}, {"Plugin--6", -21}, {"Plugin-101", -22}, {"Rakes", -23}};
    for (const Case& c : strokes)
    {
        BrushDefinition d;
        int16_t v = 7;
        bool ok = d.string_to_stroke_type(v, c.text);
        EXPECT_EQ(ok ? int(v) : -d.error_code, c.expected) << c.text;
    }
    BrushDefinition d;
    int32_t dab = 0;
    EXPECT_TRUE(d.string_to_dab_type(dab, ""));
    EXPECT_EQ(dab, 24);
    EXPECT_FALSE(d.string_to_dab_type(dab, "circular"));
    EXPECT_EQ(d.error_code, 17);
}

TEST(BrushWords, ResTypeAndHexData)
{
    char w[100];
    EXPECT_STREQ(
        BrushDefinition::format_res_type(uint32_t('A') << 24 | uint32_t('\\') << 16 | 'B' << 8 | ' ', w),
        "A\\\\B ");
    EXPECT_STREQ(BrushDefinition::format_res_type(0x00414243, w), " ABC");
    BrushDefinition d;
    uint32_t code = 0;
    EXPECT_TRUE(d.string_to_res_type(code, "TEXT"));
    EXPECT_EQ(code, 0x54455854u);
    EXPECT_FALSE(d.string_to_res_type(code, "TEX"));
    EXPECT_EQ(d.error_code, 43);
    EXPECT_FALSE(d.string_to_res_type(code, "TEXTS"));
    EXPECT_EQ(d.error_code, 44);

    unsigned char bytes[44] = {0xAB, 0x01};
    std::string hex = BrushDefinition::format_hex_data(bytes, 44, w);
    EXPECT_EQ(hex.size(), 88u);
    EXPECT_EQ(hex.substr(0, 4), "AB01");
    unsigned char back[44] = {};
    EXPECT_TRUE(d.string_to_hex_data(back, 44, hex.c_str()));
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_FALSE(d.string_to_hex_data(back, 44, "ab"));
    EXPECT_EQ(d.error_code, 41);
    EXPECT_FALSE(d.string_to_hex_data(back, 44, (hex + "0").c_str()));
    EXPECT_EQ(d.error_code, 42);
    EXPECT_FALSE(d.string_to_hex_data(back, 44, hex.substr(0, 87).c_str()));
    EXPECT_EQ(d.error_code, 41);
}

TEST(BrushWords, FlagWordsFormat)
{
    char w[402];
    EXPECT_STREQ(BrushDefinition::format_behavior_flags(1 | 1 << 6 | 1 << 21, w),
                 "Grain|MultiColorBrush|TwoDimensionalWell");
    EXPECT_STREQ(BrushDefinition::format_z_drawing_mask(15, w), "Subtract|Invert|DrawDepth|DrawColor");
    EXPECT_STREQ(BrushDefinition::format_dab_flags(1 | 1 << 6, w), "SinglePixel|SaveRestoreMouseParams");
    EXPECT_STREQ(BrushDefinition::format_brush_control_flags2(0xFF, w), "");
    EXPECT_EQ(std::strlen(BrushDefinition::format_brush_control_flags(-1, w)), 401u);
    EXPECT_EQ(std::strlen(BrushDefinition::format_behavior_flags(-1, w)), 296u);
    EXPECT_EQ(std::strlen(BrushDefinition::format_brush_control_flags2(-1, w)), 292u);
}

TEST(BrushWords, FlagWordsParse)
{
    struct Case
    {
        const char* text;
        int32_t value;
        bool ok;
        int error;
    };
    const Case cases[] = {
        {"", 0, true, -1},
        {"Size|", int32_t(0x80000000u), true, -1},
        {"|Size", 0, false, 48},
        {"Size||Angle", int32_t(0x80000000u), false, 48},
        {"size", 0, true, 47},
        {"AitbrushFlow", 1 << 9, true, -1},
        {"AirbrushFlow", 0, true, 47},
        {"Size|Angle", int32_t(0x80000000u | 1u << 27), true, -1},
        {"Size Angle", int32_t(0x80000000u), false, 48},
        {"SizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSizeSize", 0, true, 47},
    };
    for (const Case& c : cases)
    {
        BrushDefinition d;
        int32_t v = 12345;
        EXPECT_EQ(d.string_to_brush_control_flags2(v, c.text), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(d.error_code, c.error) << c.text;
    }
    // Format then parse gives the worded bits back, for every set.
    BrushDefinition d;
    char w[402];
    for (uint32_t seed : {0xFFFFFFFFu, 0x12345678u, 0xA5A5A5A5u})
    {
        int32_t a = 0, b = 0, c = 0, e = 0;
        int16_t z = 0;
        uint8_t cl = 0;
        ASSERT_TRUE(d.string_to_brush_control_flags(
            a, BrushDefinition::format_brush_control_flags(int32_t(seed), w)));
        EXPECT_EQ(uint32_t(a), seed);
        ASSERT_TRUE(d.string_to_behavior_flags(b, BrushDefinition::format_behavior_flags(int32_t(seed), w)));
        EXPECT_EQ(uint32_t(b), seed & 0x6FFFFFu);
        ASSERT_TRUE(
            d.string_to_pen_control_flags(c, BrushDefinition::format_pen_control_flags(int32_t(seed), w)));
        EXPECT_EQ(uint32_t(c), seed & 0x303u);
        ASSERT_TRUE(d.string_to_dab_flags(e, BrushDefinition::format_dab_flags(int32_t(seed), w)));
        EXPECT_EQ(uint32_t(e), seed & 0x7Fu);
        ASSERT_TRUE(d.string_to_z_drawing_mask(z, BrushDefinition::format_z_drawing_mask(int16_t(seed), w)));
        EXPECT_EQ(z, int16_t(seed & 15));
        ASSERT_TRUE(d.string_to_clone_flags(cl, BrushDefinition::format_clone_flags(uint8_t(seed), w)));
        EXPECT_EQ(cl, uint8_t(seed & 7));
    }
    EXPECT_EQ(d.error_code, -1);
}

// An unknown word stores its vocabulary's error code; words are compared
// whole and case-sensitive.
TEST(BrushWords, UnknownWordsReportTheirVocabularysError)
{
    struct Case
    {
        const char* what;
        bool (*read)(BrushDefinition&, const char*);
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"dab type", [](BrushDefinition& d, const char* t) { int32_t v = 0; return d.string_to_dab_type(v, t); },
         "circular", 17},
        {"dab type", [](BrushDefinition& d, const char* t) { int32_t v = 0; return d.string_to_dab_type(v, t); },
         " Circular", 17},
        {"brush source",
         [](BrushDefinition& d, const char* t) { int16_t v = 0; return d.string_to_brush_source(v, t); },
         "color", 20},
        {"brush source",
         [](BrushDefinition& d, const char* t) { int16_t v = 0; return d.string_to_brush_source(v, t); }, "",
         20},
        {"liquid ink",
         [](BrushDefinition& d, const char* t) { int16_t v = 0; return d.string_to_liquid_ink_type(v, t); },
         "Ink", 27},
        {"profile", [](BrushDefinition& d, const char* t) { int32_t v = 0; return d.string_to_profile(v, t); },
         "Cusp ", 32},
        {"depth drawing",
         [](BrushDefinition& d, const char* t) { int16_t v = 0; return d.string_to_z_drawing_type(v, t); },
         "pen", 33},
        {"colour variability",
         [](BrushDefinition& d, const char* t)
         { int16_t v = 0; return d.string_to_color_variability_type(v, t); },
         "HSB", 36},
        {"animator", [](BrushDefinition& d, const char* t) { int8_t v = 0; return d.string_to_animator(v, t); },
         "none", 37},
        {"clone type",
         [](BrushDefinition& d, const char* t) { uint8_t v = 0; return d.string_to_clone_type(v, t); },
         "NormalClone", 38},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.what << " \"" << c.text << "\"");
        BrushDefinition d;
        EXPECT_FALSE(c.read(d, c.text));
        EXPECT_EQ(d.error_code, c.error);
    }
    // Codes written with a fallback word read back as that word's code.
    BrushDefinition d;
    char w[32];
    int8_t animator = 0;
    EXPECT_TRUE(d.string_to_animator(animator, BrushDefinition::format_animator(0, w)));
    EXPECT_EQ(animator, 1);
    int16_t ink = 0;
    EXPECT_TRUE(d.string_to_liquid_ink_type(ink, BrushDefinition::format_liquid_ink_type(0, w)));
    EXPECT_EQ(ink, 1);
    int32_t dab = 0;
    EXPECT_TRUE(d.string_to_dab_type(dab, BrushDefinition::format_dab_type(28, w)));
    EXPECT_EQ(dab, 24);
}

TEST(BrushWords, TokenRoutines)
{
    char word[64];
    const std::string text = "Plugin-12|x";
    const char* p = text.c_str();
    ASSERT_TRUE(getid(p, word));
    EXPECT_STREQ(word, "Plugin-12");
    EXPECT_EQ(*p, '|');
    EXPECT_FALSE(getid(p, word));
    EXPECT_EQ(*p, '|') << "the cursor stays";
    // A run longer than 63 is cut, and the cursor passes the whole run.
    const std::string run = std::string(70, 'a') + " b";
    p = run.c_str();
    ASSERT_TRUE(getid(p, word));
    EXPECT_EQ(std::strlen(word), 63u);
    EXPECT_EQ(*p, ' ');

    char out[64] = "";
    test_append_mask(out, 5, 2, "Two");
    EXPECT_STREQ(out, "");
    test_append_mask(out, 5, 4, "Four");
    EXPECT_STREQ(out, "Four");
    test_append_mask(out, 5, 1, "One");
    EXPECT_STREQ(out, "Four|One");
}

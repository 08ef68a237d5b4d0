#include "Source/Variants/BrushModule.h"

#include <gtest/gtest.h>

#include <string>

TEST(BrushModule, Area)
{
    struct Case
    {
        float radius, thinness;
        int32_t profile;
        float area;
    };
    const Case cases[] = {
        {10, 1, 1, 19.634954f}, {8, 0.5f, 0, 100.53097f}, {10, 1, 5, 314.15927f}, {10, 1, 4, 176.71459f}};
    for (const Case& c : cases)
    {
        BrushDefinition d;
        d.radius = c.radius;
        d.thinness = c.thinness;
        d.profile = c.profile;
        EXPECT_FLOAT_EQ(get_brush_area(d), c.area) << c.profile;
    }
}

TEST(BrushModule, IntegerReport)
{
    struct Case
    {
        int value;
        const char* text;
    };
    const Case cases[] = {{0x18000, "2"}, {0x17FFF, "1"},        {-0x18000, "-1"},
                          {0, "0"},       {0x7FFFFFFF, "32768"}, {int(0x80000000u), "-32768"}};
    for (const Case& c : cases)
    {
        unsigned char text[256];
        int_report_proc(c.value, text, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text) << c.value;
    }
}

TEST(BrushModule, SubtractiveAndBuildupCover)
{
    struct Case
    {
        const char* what;
        int32_t dab;
        int16_t source, stroke, method;
        bool subtractive;
        int gel, lerp;
    };
    const Case cases[] = {
        {"rendered pattern opacity, method 3", 13, 5, 0, 3, true, 0, 1},
        {"rendered colour, method 3", 13, 0, 0, 3, false, 1, 0},
        {"image hose", 0, 0, 3, 3, false, 0, 1},
        {"method 45", 0, 0, 0, 45, true, 1, 0},
        {"method 1 circular", 0, 0, 0, 1, false, 0, 0},
        {"method 2", 0, 0, 0, 2, false, 0, 1},
        {"camel hair", 5, 0, 0, 3, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        BrushDefinition d;
        d.dab_type = c.dab;
        d.brush_source = c.source;
        d.stroke_type = c.stroke;
        d.pen_type = c.method;
        EXPECT_EQ(brush_is_subtractive(d), c.subtractive) << c.what;
        setup_brush_buildup_cover_flags(d);
        EXPECT_EQ(layer_needs_gel, c.gel) << c.what;
        EXPECT_EQ(layer_needs_lerp, c.lerp) << c.what;
    }
}

TEST(BrushModule, CurrentVariantAccessors)
{
    bdef = BrushDefinition();
    set_brush_control_flags(0x11);
    set_brush_size_flags(int32_t(0x80000000u));
    bdef.profile = 0x10003;
    EXPECT_EQ(get_brush_control_flags(), 0x11);
    EXPECT_EQ(get_brush_size_flags(), int32_t(0x80000000u));
    EXPECT_EQ(get_brush_profile(), 3);
    bdef = BrushDefinition();
}

#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{
void SetPascal(unsigned char* field, const char* text)
{
    field[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(field + 1, text, field[0]);
}
} // namespace

TEST(BrushDefinition, DefaultIsUnfilledAndEveryByteDefined)
{
    BrushDefinition d;
    EXPECT_TRUE(!d);
    EXPECT_EQ(d.error_code, -1);
    EXPECT_EQ(d.parser, nullptr);
    // Two default records compare equal field by field: nothing is left
    // indeterminate for the comparison to read.
    BrushDefinition e;
    EXPECT_FALSE(d != e);
    EXPECT_EQ(d.opacity, 0.0f);
    EXPECT_EQ(d.foreground_color, 0u);
    EXPECT_EQ(d.brush_control_flags2, 0);
    d.radius = 1;
    EXPECT_FALSE(!d);
}

// Built over memory full of garbage and over zeroed memory, two default
// records agree in every field: the constructor leaves nothing as it found it.
TEST(BrushDefinition, DefaultConstructionSetsEveryField)
{
    alignas(BrushDefinition) unsigned char dirty[sizeof(BrushDefinition)];
    alignas(BrushDefinition) unsigned char clean[sizeof(BrushDefinition)];
    std::memset(dirty, 0xA5, sizeof dirty);
    std::memset(clean, 0, sizeof clean);
    BrushDefinition* a = new (dirty) BrushDefinition;
    BrushDefinition* b = new (clean) BrushDefinition;
    EXPECT_FALSE(*a != *b);
    EXPECT_EQ(a->version_number, 0.0f);
    EXPECT_EQ(std::memcmp(a->identifier, b->identifier, sizeof a->identifier), 0);
    EXPECT_EQ(std::memcmp(a->private_data, b->private_data, sizeof a->private_data), 0);
    EXPECT_EQ(std::memcmp(a->pf_private_data, b->pf_private_data, sizeof a->pf_private_data), 0);
    EXPECT_EQ(a->res_type, 0u);
    EXPECT_EQ(a->pf_res_type, 0u);
    EXPECT_EQ(a->error_code, -1);
    a->~BrushDefinition();
    b->~BrushDefinition();
}

TEST(BrushDefinition, Predicates)
{
    struct Case
    {
        const char* what;
        int32_t dab;
        int16_t stroke, method, source;
        bool grain, lbm, subtractiveMethodUses;
    };
    BrushDefinition d;
    // uses_grain: dab type 26 whatever the method; 24 never.
    for (int16_t m : {1, 2, 3, 15, 45})
    {
        d.dab_type = 26;
        d.pen_type = m;
        EXPECT_TRUE(d.uses_grain()) << m;
        d.dab_type = 24;
        for (int16_t s : {0, 3})
        {
            d.stroke_type = s;
            EXPECT_FALSE(d.uses_grain()) << m << " " << s;
        }
        d.stroke_type = 0;
    }
    d.dab_type = 0;
    d.pen_type = 4;
    EXPECT_TRUE(d.uses_grain());
    d.pen_type = 42;
    EXPECT_FALSE(d.uses_grain());
    d.dab_type = 13;
    d.brush_source = 0;
    EXPECT_FALSE(d.uses_grain());

    d = BrushDefinition();
    d.dab_type = 4;
    d.pen_type = 25;
    EXPECT_FALSE(d.is_LBM());
    d.dab_type = 27;
    d.pen_type = 30;
    EXPECT_TRUE(d.is_LBM());

    d = BrushDefinition();
    d.z_drawing_mask = 3;
    EXPECT_TRUE(d.is_impasto_color_and_depth());
    d.z_drawing_mask = 2;
    EXPECT_TRUE(d.is_impasto_depth_only());
    d.z_drawing_type = 2;
    EXPECT_TRUE(d.is_impasto_erase_depth());
    d.behavior_flags = 0x400000;
    d.dab_type = 5;
    EXPECT_TRUE(d.is_deformable_brush());
    d.dab_type = 9;
    EXPECT_FALSE(d.is_deformable_brush());
}

TEST(BrushDefinition, DefaultMulticore)
{
    BrushDefinition d;
    d.pen_type = 150;
    SetPascal(d.identifier, "Fdk Kep Blur Brush");
    EXPECT_FALSE(d.get_default_multicore());
    SetPascal(d.identifier, "Fdk Kep Blur Brus");
    EXPECT_TRUE(d.get_default_multicore());
    d.pen_type = 1;
    d.z_drawing_mask = 2;
    EXPECT_FALSE(d.get_default_multicore());
    d.z_drawing_mask = 1;
    EXPECT_TRUE(d.get_default_multicore());
    d.dab_type = 9;
    EXPECT_FALSE(d.get_default_multicore());
    d.dab_type = 5;
    EXPECT_TRUE(d.get_default_multicore());
}

TEST(BrushDefinition, ZeroPluginBrushBlock)
{
    BrushDefinition d;
    SetPascal(d.identifier, "Pen");
    d.res_type = 0x41424344;
    d.private_data[7] = 9;
    d.pen_control_flags = 0x100;
    d.zero_pcf_plugin_brush();
    EXPECT_EQ(d.identifier[0], 3);
    EXPECT_EQ(d.private_data[7], 9);
    d.dab_type = 5;
    d.zero_pcf_plugin_brush();
    EXPECT_EQ(d.identifier[0], 0);
    EXPECT_EQ(d.identifier[1], 0);
    EXPECT_EQ(d.res_type, 0u);
    EXPECT_EQ(d.private_data[7], 0);
}

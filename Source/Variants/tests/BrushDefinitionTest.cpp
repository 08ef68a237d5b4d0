#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <new>
#include <vector>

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
    EXPECT_EQ(d.radius, 0.0f);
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

// The dab-type predicates over every dab type, as the sets of types for
// which each holds.
TEST(BrushDefinition, DabTypePredicates)
{
    struct Case
    {
        const char* what;
        bool (BrushDefinition::*predicate)() const;
        std::vector<int> types;
    };
    const std::vector<int> hair = {5, 6, 7, 8, 14, 15, 16, 17, 19, 20, 21, 22, 24, 25};
    const Case cases[] = {
        {"uses_hard_media", &BrushDefinition::uses_hard_media, {0, 3, 4}},
        {"use_deformable_media", &BrushDefinition::use_deformable_media, hair},
        {"uses_feature_size", &BrushDefinition::uses_feature_size, hair},
        {"is_computed_bristle_brush", &BrushDefinition::is_computed_bristle_brush, hair},
        {"uses_angle_variance", &BrushDefinition::uses_angle_variance, {0, 3, 4, 27}},
        {"uses_resat",
         &BrushDefinition::uses_resat,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 19, 20, 21, 22, 23, 27}},
        {"uses_airbrush_controls", &BrushDefinition::uses_airbrush_controls, {9, 10, 11, 12, 18, 23}},
        {"is_bristle_spray_brush", &BrushDefinition::is_bristle_spray_brush, {8, 17, 22}},
        {"is_palette_knife", &BrushDefinition::is_palette_knife, {7, 16, 21}},
        {"uses_head_rotation",
         &BrushDefinition::uses_head_rotation,
         {0, 3, 4, 5, 6, 7, 14, 15, 16, 19, 20, 21, 24, 25, 26}},
        {"is_digital_oil_brush", &BrushDefinition::is_digital_oil_brush, {24, 25, 26}},
        {"is_liquid_ink_bristle_brush", &BrushDefinition::is_liquid_ink_bristle_brush, {14, 15, 16, 17}},
        {"uses_jitter", &BrushDefinition::uses_jitter, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 14,
                                                        15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> holds;
        for (int t = 0; t <= 27; ++t)
        {
            BrushDefinition d;
            d.dab_type = t;
            if ((d.*c.predicate)())
                holds.push_back(t);
        }
        EXPECT_EQ(holds, c.types) << c.what;
    }
    BrushDefinition d;
    d.stroke_type = 3;
    EXPECT_FALSE(d.uses_hard_media());
    EXPECT_FALSE(d.uses_resat());
    d.pen_type = 41;
    EXPECT_FALSE(d.is_digital_wet_brush());
    d.stroke_type = 0;
    EXPECT_TRUE(d.is_digital_wet_brush());
    d.min_x_squeeze = d.min_y_squeeze = d.max_x_squeeze = d.max_y_squeeze = 1;
    EXPECT_FALSE(d.uses_squeeze());
    d.max_y_squeeze = 0.99f;
    EXPECT_TRUE(d.uses_squeeze());
}

// The method predicates as the sets of methods for which each holds.
TEST(BrushDefinition, MethodPredicates)
{
    struct Case
    {
        const char* what;
        bool (BrushDefinition::*predicate)() const;
        std::vector<int> methods;
    };
    const Case cases[] = {
        {"is_eraser_method", &BrushDefinition::is_eraser_method, {15, 16, 19, 20, 40}},
        {"is_drop_method", &BrushDefinition::is_drop_method, {17, 31, 32, 33}},
        {"is_clone_method", &BrushDefinition::is_clone_method, {11, 12, 13, 14, 18}},
    };
    for (const Case& c : cases)
        for (int m = -1; m <= 210; ++m)
        {
            BrushDefinition d;
            d.pen_type = int16_t(m);
            const bool expected = std::find(c.methods.begin(), c.methods.end(), m) != c.methods.end();
            EXPECT_EQ((d.*c.predicate)(), expected) << c.what << " " << m;
        }
}

// Which variants take methods, stroke types, brush sources and stroke
// attributes, and the impasto and dab-family tests.
TEST(BrushDefinition, UsePredicates)
{
    struct Case
    {
        const char* what;
        int32_t dab;
        int16_t stroke, method, source;
        bool strokeType, methods, brushSource, strokeAttributes;
    };
    const Case cases[] = {
        {"circular opacity", 0, 0, 2, 0, true, true, false, true},
        {"computed elliptic", 27, 0, 2, 0, true, true, false, true},
        {"image hose", 0, 3, 2, 0, true, false, false, true},
        {"eraser dab", 4, 0, 2, 0, true, false, false, false},
        {"rendered pattern opacity", 13, 0, 2, 5, false, true, true, true},
        {"rendered colour", 13, 0, 2, 0, false, false, true, true},
        {"line airbrush", 11, 0, 2, 0, false, false, true, true},
        {"eraser method", 0, 0, 15, 0, true, true, false, false},
        {"drop method", 0, 0, 31, 0, true, true, false, false},
        {"wet method 22", 0, 0, 22, 0, true, true, false, false},
        {"wet method 30", 0, 0, 30, 0, true, true, false, false},
        {"method 21", 0, 0, 21, 0, true, true, false, true},
        {"method 44", 0, 0, 44, 0, true, true, false, false},
        {"method 42", 0, 0, 42, 0, true, true, false, false},
        {"method 42 image hose", 0, 3, 42, 0, true, false, false, true},
        {"liquid ink", 14, 0, 2, 0, false, false, false, false},
        {"watercolour", 23, 0, 2, 0, false, false, false, false},
        {"blend camel hair", 24, 0, 15, 0, false, false, false, true},
        {"camel hair", 5, 0, 15, 0, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BrushDefinition d;
        d.dab_type = c.dab;
        d.stroke_type = c.stroke;
        d.pen_type = c.method;
        d.brush_source = c.source;
        EXPECT_EQ(d.uses_stroke_type(), c.strokeType);
        EXPECT_EQ(d.uses_methods(), c.methods);
        EXPECT_EQ(d.uses_brush_source(), c.brushSource);
        EXPECT_EQ(d.uses_stroke_attributes(), c.strokeAttributes);
        EXPECT_EQ(d.is_eraser(), c.dab == 4);
        EXPECT_EQ(d.is_liquid_ink_brush(), c.dab >= 14 && c.dab <= 18);
        EXPECT_EQ(d.is_water_color_brush(), c.dab >= 19 && c.dab <= 23);
    }

    struct Impasto
    {
        int16_t mask, type;
        bool paper, erase, both, depthOnly;
    };
    const Impasto impasto[] = {
        {2, 3, true, false, false, true},  {2, 5, true, false, false, true},  {2, 2, false, true, false, true},
        {3, 4, true, false, true, false},  {1, 3, false, false, false, false}, {2, 1, false, false, false, true},
        {6, 2, false, true, false, true},  {0, 3, false, false, false, false},
    };
    for (const Impasto& c : impasto)
    {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.type);
        BrushDefinition d;
        d.z_drawing_mask = c.mask;
        d.z_drawing_type = c.type;
        EXPECT_EQ(d.is_impasto_paper_or_original_luminance_or_weaving_luminance(), c.paper);
        EXPECT_EQ(d.is_impasto_erase_depth(), c.erase);
        EXPECT_EQ(d.is_impasto_color_and_depth(), c.both);
        EXPECT_EQ(d.is_impasto_depth_only(), c.depthOnly);
    }
}

#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/VariantTokens.h"
#include "VariantFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace
{
struct Token
{
    short parameter;
    int32_t value;
    bool isLong;
    bool operator==(const Token& o) const
    {
        return parameter == o.parameter && value == o.value && isLong == o.isLong;
    }
};
std::vector<Token> gTokens;

class BrushCompareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTokens.clear();
        VariantTokenWriters w;
        w.long_change = [](session_channel*, short p, int32_t v) { gTokens.push_back({p, v, true}); };
        w.short_change = [](session_channel*, short p, short v) { gTokens.push_back({p, v, false}); };
        set_variant_token_writers(w);
    }
    void TearDown() override { set_variant_token_writers(VariantTokenWriters()); }
};
} // namespace

TEST_F(BrushCompareTest, FloatsNearlyEqual)
{
    BrushDefinition a = FullVariant(), b = a;
    b.opacity = a.opacity + 0.000005f;
    EXPECT_FALSE(a != b);
    b.encode_modified_fields(a, nullptr);
    ASSERT_EQ(gTokens.size(), 1u);
    EXPECT_EQ(gTokens[0].parameter, 2);
    b = a;
    b.version_number = 5;
    b.identifier[0] = 3;
    b.pf_res_type = 9;
    EXPECT_FALSE(a != b);
    b.wet = false;
    EXPECT_TRUE(a != b);
    b = a;
    b.variant_name[0] = 2;
    EXPECT_TRUE(a != b);
}

TEST_F(BrushCompareTest, RadiusRecordsBothAndTheDabMarker)
{
    BrushDefinition before = FullVariant(), after = before;
    after.radius = 10.0f;
    after.encode_modified_fields(before, nullptr);
    const std::vector<Token> expected = {
        {105, 655360, true}, {106, int32_t(0.2f * 65536.0 + 0.5), true}, {33, 0, false}};
    EXPECT_EQ(gTokens, expected);

    gTokens.clear();
    after = before;
    after.base_angle = 0.5f;
    after.encode_modified_fields(before, nullptr);
    ASSERT_EQ(gTokens.size(), 2u);
    EXPECT_EQ(gTokens[0], (Token{28, 32768, true}));
}

TEST_F(BrushCompareTest, Rows)
{
    struct Case
    {
        const char* what;
        void (*before)(BrushDefinition&);
        void (*after)(BrushDefinition&);
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"graduation 0 to 1",
         [](BrushDefinition& d) { d.graduation_animator = 0; },
         [](BrushDefinition& d) { d.graduation_animator = 1; },
         {}},
        {"graduation 0 to 2",
         [](BrushDefinition& d) { d.graduation_animator = 0; },
         [](BrushDefinition& d) { d.graduation_animator = 2; },
         {{23, 2, false}}},
        {"clone flags 0 to 5",
         [](BrushDefinition& d) { d.clone_flags = 0; },
         [](BrushDefinition& d) { d.clone_flags = 5; },
         {{79, 1, false}, {81, 1, false}}},
        {"post diffuse 1 to 3",
         [](BrushDefinition& d) { d.post_diffuse = 1; },
         [](BrushDefinition& d) { d.post_diffuse = 3; },
         {{49, 196608, true}}},
        {"method 2 to 150 without a plug-in",
         [](BrushDefinition& d) { d.pen_type = 2; },
         [](BrushDefinition& d) { d.pen_type = 150; },
         {{3, 2, false}}},
        {"fraction -0.25",
         [](BrushDefinition& d) { d.min_depth_fraction = 0; },
         [](BrushDefinition& d) { d.min_depth_fraction = -0.25f; },
         {{231, -16383, true}}},
    };
    for (const Case& c : cases)
    {
        gTokens.clear();
        BrushDefinition before = FullVariant();
        c.before(before);
        BrushDefinition after = before;
        c.after(after);
        after.encode_modified_fields(before, nullptr);
        EXPECT_EQ(gTokens, c.tokens) << c.what;
    }
}

// Values beyond the 16.16 range, infinities and NaN are recorded saturated
// (NaN as 0) instead of through an undefined conversion.
TEST_F(BrushCompareTest, FixedConversionSaturates)
{
    struct Case
    {
        float v;
        int32_t fixed;
    };
    const Case cases[] = {{40000.0f, INT32_MAX},
                          {-40000.0f, INT32_MIN},
                          {std::numeric_limits<float>::infinity(), INT32_MAX},
                          {-std::numeric_limits<float>::infinity(), INT32_MIN},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {0.25f, 16384}};
    for (const Case& c : cases)
    {
        gTokens.clear();
        BrushDefinition before = FullVariant(), after = before;
        after.grain = c.v;
        after.encode_modified_fields(before, nullptr);
        ASSERT_EQ(gTokens.size(), 1u) << c.v;
        EXPECT_EQ(gTokens[0].value, c.fixed) << c.v;
    }
}

namespace
{
// A "v" row's field moved off its default; the value it then records.
template <typename T> int Bump(T& field)
{
    if constexpr (std::is_same_v<T, bool>)
        field = !field;
    else
        field = T(field + 2);
    return int(field);
}

struct RecordedRow
{
    short parameter;
    bool isLong;
    int (*change)(BrushDefinition&); // null: the dab marker 33 with 0
};

// Every recorded row in the order changes are written.
const RecordedRow kRecordedRows[] = {
    {105, true,
     [](BrushDefinition& d)
     {
         d.radius = 1.5f;
         return 98304;
     }},
    {106, true,
     [](BrushDefinition& d)
     {
         d.min_radius_fraction = 1.5f;
         return 98304;
     }},
    {28, true,
     [](BrushDefinition& d)
     {
         d.base_angle = 1.5f;
         return 98304;
     }},
    {31, true,
     [](BrushDefinition& d)
     {
         d.thinness = 1.5f;
         return 98304;
     }},
    {32, false, [](BrushDefinition& d) { return Bump(d.profile); }},
    {178, false, [](BrushDefinition& d) { return Bump(d.oil_profile); }},
    {29, true,
     [](BrushDefinition& d)
     {
         d.delta_angle = 1.5f;
         return 98304;
     }},
    {30, true,
     [](BrushDefinition& d)
     {
         d.min_angle = 1.5f;
         return 98304;
     }},
    {60, true,
     [](BrushDefinition& d)
     {
         d.rand_rad = 1.5f;
         return 98304;
     }},
    {59, true,
     [](BrushDefinition& d)
     {
         d.factor = 1.5f;
         return 98304;
     }},
    {61, true,
     [](BrushDefinition& d)
     {
         d.speckle_scale = 1.5f;
         return 98304;
     }},
    {62, true,
     [](BrushDefinition& d)
     {
         d.scale_size = 1.5f;
         return 98304;
     }},
    {33, false, nullptr},
    {95, true,
     [](BrushDefinition& d)
     {
         d.spread = 1.5f;
         return 98304;
     }},
    {97, true,
     [](BrushDefinition& d)
     {
         d.flow = 1.5f;
         return 98304;
     }},
    {98, true,
     [](BrushDefinition& d)
     {
         d.min_flow = 1.5f;
         return 98304;
     }},
    {99, true,
     [](BrushDefinition& d)
     {
         d.mouse_pressure = 1.5f;
         return 98304;
     }},
    {100, true,
     [](BrushDefinition& d)
     {
         d.mouse_tilt = 1.5f;
         return 98304;
     }},
    {101, true,
     [](BrushDefinition& d)
     {
         d.mouse_bearing = 1.5f;
         return 98304;
     }},
    {206, true,
     [](BrushDefinition& d)
     {
         d.mouse_rotation = 1.5f;
         return 98304;
     }},
    {102, true,
     [](BrushDefinition& d)
     {
         d.mouse_wheel = 1.5f;
         return 98304;
     }},
    {103, true,
     [](BrushDefinition& d)
     {
         d.feature_size = 1.5f;
         return 98304;
     }},
    {104, true,
     [](BrushDefinition& d)
     {
         d.damping = 1.5f;
         return 98304;
     }},
    {3, false,
     [](BrushDefinition& d)
     {
         d.pen_type = 2;
         return 2;
     }},
    {58, false, [](BrushDefinition& d) { return Bump(d.stroke_type); }},
    {57, false, [](BrushDefinition& d) { return Bump(d.dab_type); }},
    {107, false, [](BrushDefinition& d) { return Bump(d.brush_source); }},
    {108, false, [](BrushDefinition& d) { return Bump(d.color_variability_type); }},
    {78, false, [](BrushDefinition& d) { return Bump(d.clone_type); }},
    {79, false,
     [](BrushDefinition& d)
     {
         d.clone_flags |= 1 << 0;
         return 1;
     }},
    {80, false,
     [](BrushDefinition& d)
     {
         d.clone_flags |= 1 << 1;
         return 1;
     }},
    {81, false,
     [](BrushDefinition& d)
     {
         d.clone_flags |= 1 << 2;
         return 1;
     }},
    {46, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 4;
         return 1;
     }},
    {45, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 2;
         return 1;
     }},
    {39, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 5;
         return 1;
     }},
    {1, true,
     [](BrushDefinition& d)
     {
         d.grain = 1.5f;
         return 98304;
     }},
    {9, true,
     [](BrushDefinition& d)
     {
         d.advance = 1.5f;
         return 98304;
     }},
    {10, true,
     [](BrushDefinition& d)
     {
         d.min_advance = 1.5f;
         return 98304;
     }},
    {109, false, [](BrushDefinition& d) { return Bump(d.continuous_time_deposition); }},
    {8, true,
     [](BrushDefinition& d)
     {
         d.jitter = 1.5f;
         return 98304;
     }},
    {35, true,
     [](BrushDefinition& d)
     {
         d.h_jitter = 1.5f;
         return 98304;
     }},
    {36, true,
     [](BrushDefinition& d)
     {
         d.s_jitter = 1.5f;
         return 98304;
     }},
    {34, true,
     [](BrushDefinition& d)
     {
         d.v_jitter = 1.5f;
         return 98304;
     }},
    {18, false, [](BrushDefinition& d) { return Bump(d.clone_sample); }},
    {11, true,
     [](BrushDefinition& d)
     {
         d.njitter = 3;
         return 196608;
     }},
    {12, true,
     [](BrushDefinition& d)
     {
         d.resat = 1.5f;
         return 98304;
     }},
    {13, true,
     [](BrushDefinition& d)
     {
         d.bleed = 1.5f;
         return 98304;
     }},
    {44, true,
     [](BrushDefinition& d)
     {
         d.resat_taper_dist = 1.5f;
         return 98304;
     }},
    {166, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 21;
         return 1;
     }},
    {84, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 6;
         return 1;
     }},
    {2, true,
     [](BrushDefinition& d)
     {
         d.opacity = 1.5f;
         return 98304;
     }},
    {38, false, [](BrushDefinition& d) { return Bump(d.pressure_radius); }},
    {16, true,
     [](BrushDefinition& d)
     {
         d.wet_fringe = 1.5f;
         return 98304;
     }},
    {41, true,
     [](BrushDefinition& d)
     {
         d.contact_angle = 1.5f;
         return 98304;
     }},
    {42, true,
     [](BrushDefinition& d)
     {
         d.bristle_scale = 1.5f;
         return 98304;
     }},
    {43, true,
     [](BrushDefinition& d)
     {
         d.turn = 1.5f;
         return 98304;
     }},
    {49, true,
     [](BrushDefinition& d)
     {
         d.post_diffuse = 3;
         return 196608;
     }},
    {152, true,
     [](BrushDefinition& d)
     {
         d.direction_angle = 1.5f;
         return 98304;
     }},
    {153, true,
     [](BrushDefinition& d)
     {
         d.direction_bleed = 1.5f;
         return 98304;
     }},
    {154, true,
     [](BrushDefinition& d)
     {
         d.direction_color = 1.5f;
         return 98304;
     }},
    {155, true,
     [](BrushDefinition& d)
     {
         d.direction_depth = 1.5f;
         return 98304;
     }},
    {156, true,
     [](BrushDefinition& d)
     {
         d.direction_feature = 1.5f;
         return 98304;
     }},
    {157, true,
     [](BrushDefinition& d)
     {
         d.direction_flow = 1.5f;
         return 98304;
     }},
    {158, true,
     [](BrushDefinition& d)
     {
         d.direction_grain = 1.5f;
         return 98304;
     }},
    {159, true,
     [](BrushDefinition& d)
     {
         d.direction_jitter = 1.5f;
         return 98304;
     }},
    {160, true,
     [](BrushDefinition& d)
     {
         d.direction_opacity = 1.5f;
         return 98304;
     }},
    {161, true,
     [](BrushDefinition& d)
     {
         d.direction_rank = 1.5f;
         return 98304;
     }},
    {162, true,
     [](BrushDefinition& d)
     {
         d.direction_resaturation = 1.5f;
         return 98304;
     }},
    {163, true,
     [](BrushDefinition& d)
     {
         d.direction_size = 1.5f;
         return 98304;
     }},
    {164, true,
     [](BrushDefinition& d)
     {
         d.direction_volume = 1.5f;
         return 98304;
     }},
    {113, true,
     [](BrushDefinition& d)
     {
         d.smoothing = 1.5f;
         return 98304;
     }},
    {112, true,
     [](BrushDefinition& d)
     {
         d.depth = 1.5f;
         return 98304;
     }},
    {123, true,
     [](BrushDefinition& d)
     {
         d.plow = 1.5f;
         return 98304;
     }},
    {111, true,
     [](BrushDefinition& d)
     {
         d.ncubicintermediates = 3;
         return 196608;
     }},
    {120, false, [](BrushDefinition& d) { return Bump(d.z_drawing_type); }},
    {119, false, [](BrushDefinition& d) { return Bump(d.z_drawing_mask); }},
    {142, true,
     [](BrushDefinition& d)
     {
         d.wetness = 1.5f;
         return 98304;
     }},
    {143, true,
     [](BrushDefinition& d)
     {
         d.pickup = 1.5f;
         return 98304;
     }},
    {144, true,
     [](BrushDefinition& d)
     {
         d.dry_rate = 1.5f;
         return 98304;
     }},
    {145, true,
     [](BrushDefinition& d)
     {
         d.evaporation_threshold = 1.5f;
         return 98304;
     }},
    {146, true,
     [](BrushDefinition& d)
     {
         d.diffusion_amount = 1.5f;
         return 98304;
     }},
    {147, true,
     [](BrushDefinition& d)
     {
         d.capillary_factor = 1.5f;
         return 98304;
     }},
    {148, true,
     [](BrushDefinition& d)
     {
         d.grain_soak_in = 1.5f;
         return 98304;
     }},
    {149, true,
     [](BrushDefinition& d)
     {
         d.diffuse_direction_amount = 1.5f;
         return 98304;
     }},
    {150, false, [](BrushDefinition& d) { return Bump(d.diffuse_accurate); }},
    {167, false, [](BrushDefinition& d) { return Bump(d.delayed_diffuse); }},
    {175, true,
     [](BrushDefinition& d)
     {
         d.boost = 1.5f;
         return 98304;
     }},
    {168, true,
     [](BrushDefinition& d)
     {
         d.oil_load = 1.5f;
         return 98304;
     }},
    {169, true,
     [](BrushDefinition& d)
     {
         d.oil_viscosity = 1.5f;
         return 98304;
     }},
    {170, true,
     [](BrushDefinition& d)
     {
         d.oil_blend = 1.5f;
         return 98304;
     }},
    {171, true,
     [](BrushDefinition& d)
     {
         d.oil_bristling = 1.5f;
         return 98304;
     }},
    {172, true,
     [](BrushDefinition& d)
     {
         d.oil_clumpiness = 1.5f;
         return 98304;
     }},
    {173, true,
     [](BrushDefinition& d)
     {
         d.oil_trailoff = 1.5f;
         return 98304;
     }},
    {174, true,
     [](BrushDefinition& d)
     {
         d.oil_wetness = 1.5f;
         return 98304;
     }},
    {177, false,
     [](BrushDefinition& d)
     {
         d.oil_dirty_mode = true;
         return 1;
     }},
    {176, false,
     [](BrushDefinition& d)
     {
         d.oil_subtractive = true;
         return 1;
     }},
    {19, false, [](BrushDefinition& d) { return Bump(d.radius_animator); }},
    {85, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 3;
         return 1;
     }},
    {20, false, [](BrushDefinition& d) { return Bump(d.jitter_animator); }},
    {86, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 7;
         return 1;
     }},
    {14, true,
     [](BrushDefinition& d)
     {
         d.clone_jitter_amount = 3;
         return 196608;
     }},
    {15, true,
     [](BrushDefinition& d)
     {
         d.clone_jitter_time_threshold = 3;
         return 196608;
     }},
    {21, false, [](BrushDefinition& d) { return Bump(d.grain_animator); }},
    {88, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 9;
         return 1;
     }},
    {23, false, [](BrushDefinition& d) { return Bump(d.graduation_animator); }},
    {89, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 10;
         return 1;
     }},
    {22, false, [](BrushDefinition& d) { return Bump(d.opacity_animator); }},
    {87, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 8;
         return 1;
     }},
    {24, false, [](BrushDefinition& d) { return Bump(d.angle_animator); }},
    {90, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 11;
         return 1;
     }},
    {47, false, [](BrushDefinition& d) { return Bump(d.resat_animator); }},
    {91, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 12;
         return 1;
     }},
    {48, false, [](BrushDefinition& d) { return Bump(d.bleed_animator); }},
    {92, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 13;
         return 1;
     }},
    {82, false, [](BrushDefinition& d) { return Bump(d.feature_size_animator); }},
    {93, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 14;
         return 1;
     }},
    {83, false, [](BrushDefinition& d) { return Bump(d.flow_animator); }},
    {94, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 15;
         return 1;
     }},
    {114, false, [](BrushDefinition& d) { return Bump(d.depth_animator); }},
    {115, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 16;
         return 1;
     }},
    {218, true,
     [](BrushDefinition& d)
     {
         d.radius_jitter = 1.5f;
         return 98304;
     }},
    {219, true,
     [](BrushDefinition& d)
     {
         d.angle_jitter = 1.5f;
         return 98304;
     }},
    {220, true,
     [](BrushDefinition& d)
     {
         d.feature_size_jitter = 1.5f;
         return 98304;
     }},
    {221, true,
     [](BrushDefinition& d)
     {
         d.flow_jitter = 1.5f;
         return 98304;
     }},
    {222, true,
     [](BrushDefinition& d)
     {
         d.opacity_jitter = 1.5f;
         return 98304;
     }},
    {223, true,
     [](BrushDefinition& d)
     {
         d.grain_jitter = 1.5f;
         return 98304;
     }},
    {224, true,
     [](BrushDefinition& d)
     {
         d.graduation_jitter = 1.5f;
         return 98304;
     }},
    {225, true,
     [](BrushDefinition& d)
     {
         d.depth_jitter = 1.5f;
         return 98304;
     }},
    {226, true,
     [](BrushDefinition& d)
     {
         d.min_feature_size_fraction = 1.5f;
         return 98304;
     }},
    {227, true,
     [](BrushDefinition& d)
     {
         d.min_opacity_fraction = 1.5f;
         return 98304;
     }},
    {228, true,
     [](BrushDefinition& d)
     {
         d.min_grain_fraction = 1.5f;
         return 98304;
     }},
    {229, true,
     [](BrushDefinition& d)
     {
         d.min_bleed_fraction = 1.5f;
         return 98304;
     }},
    {230, true,
     [](BrushDefinition& d)
     {
         d.min_resat_fraction = 1.5f;
         return 98304;
     }},
    {231, true,
     [](BrushDefinition& d)
     {
         d.min_depth_fraction = 1.5f;
         return 98304;
     }},
    {52, false, [](BrushDefinition& d) { return Bump(d.rank1_animator); }},
    {116, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 17;
         return 1;
     }},
    {53, false, [](BrushDefinition& d) { return Bump(d.rank2_animator); }},
    {117, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 18;
         return 1;
     }},
    {54, false, [](BrushDefinition& d) { return Bump(d.rank3_animator); }},
    {118, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 19;
         return 1;
     }},
    {179, false,
     [](BrushDefinition& d)
     {
         d.behavior_flags |= 1 << 22;
         return 1;
     }},
    {180, true,
     [](BrushDefinition& d)
     {
         d.dm_fanness = 1.5f;
         return 98304;
     }},
    {181, true,
     [](BrushDefinition& d)
     {
         d.dm_roundness = 1.5f;
         return 98304;
     }},
    {182, true,
     [](BrushDefinition& d)
     {
         d.dm_profile = 1.5f;
         return 98304;
     }},
    {183, true,
     [](BrushDefinition& d)
     {
         d.dm_length = 1.5f;
         return 98304;
     }},
    {184, true,
     [](BrushDefinition& d)
     {
         d.dm_rigidity = 1.5f;
         return 98304;
     }},
    {185, true,
     [](BrushDefinition& d)
     {
         d.dm_friction = 1.5f;
         return 98304;
     }},
    {186, true,
     [](BrushDefinition& d)
     {
         d.dm_height_min = 1.5f;
         return 98304;
     }},
    {207, false,
     [](BrushDefinition& d)
     {
         d.use_stroke_attributes = true;
         return 1;
     }},
    {208, false, [](BrushDefinition& d) { return Bump(d.merge_mode); }},
    {209, true,
     [](BrushDefinition& d)
     {
         d.stroke_opacity = 1.5f;
         return 98304;
     }},
    {210, true,
     [](BrushDefinition& d)
     {
         d.dab_opacity = 1.5f;
         return 98304;
     }},
    {211, true,
     [](BrushDefinition& d)
     {
         d.hardness = 1.5f;
         return 98304;
     }},
    {194, true,
     [](BrushDefinition& d)
     {
         d.lbm_wetness = 1.5f;
         return 98304;
     }},
    {195, true,
     [](BrushDefinition& d)
     {
         d.paper_roughness = 1.5f;
         return 98304;
     }},
    {196, true,
     [](BrushDefinition& d)
     {
         d.paper_permeability = 1.5f;
         return 98304;
     }},
    {197, true,
     [](BrushDefinition& d)
     {
         d.evaporation = 1.5f;
         return 98304;
     }},
    {198, true,
     [](BrushDefinition& d)
     {
         d.paper_absorption = 1.5f;
         return 98304;
     }},
    {199, true,
     [](BrushDefinition& d)
     {
         d.viscosity = 1.5f;
         return 98304;
     }},
    {200, true,
     [](BrushDefinition& d)
     {
         d.granulation = 1.5f;
         return 98304;
     }},
    {201, true,
     [](BrushDefinition& d)
     {
         d.fixture_rate = 1.5f;
         return 98304;
     }},
    {202, true,
     [](BrushDefinition& d)
     {
         d.pigment_weight = 1.5f;
         return 98304;
     }},
    {203, true,
     [](BrushDefinition& d)
     {
         d.pickup_rate = 1.5f;
         return 98304;
     }},
    {204, true,
     [](BrushDefinition& d)
     {
         d.concentration = 1.5f;
         return 98304;
     }},
    {205, true,
     [](BrushDefinition& d)
     {
         d.blend_rate = 1.5f;
         return 98304;
     }},
    {212, false,
     [](BrushDefinition& d)
     {
         d.use_flowmap_as_source = true;
         return 1;
     }},
};
} // namespace

TEST_F(BrushCompareTest, EveryRowIsRecordedInOrderWithItsValue)
{
    const BrushDefinition before{};
    BrushDefinition after = before;
    std::vector<Token> expected;
    for (const RecordedRow& row : kRecordedRows)
        expected.push_back({row.parameter, row.change ? row.change(after) : 0, row.isLong});
    after.encode_modified_fields(before, nullptr);
    ASSERT_EQ(gTokens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(gTokens[i], expected[i]) << "token " << i << ": parameter " << expected[i].parameter;
}

// Each row alone records itself only, the dab rows followed by 33.
TEST_F(BrushCompareTest, EachRowAloneRecordsOnlyItself)
{
    bool dab = true;
    for (const RecordedRow& row : kRecordedRows)
    {
        if (!row.change)
        {
            dab = false;
            continue;
        }
        gTokens.clear();
        const BrushDefinition before{};
        BrushDefinition after = before;
        const int value = row.change(after);
        after.encode_modified_fields(before, nullptr);
        std::vector<Token> expected{{row.parameter, value, row.isLong}};
        // The radius pair is recorded together, the other one unchanged.
        if (row.parameter == 105)
            expected.push_back({106, int32_t(before.min_radius_fraction * 65536.0 + 0.5), true});
        if (row.parameter == 106)
            expected.insert(expected.begin(), {105, int32_t(before.radius * 65536.0 + 0.5), true});
        if (dab)
            expected.push_back({33, 0, false});
        EXPECT_EQ(gTokens, expected) << "parameter " << row.parameter;
    }
}

// Fields the table leaves out record nothing.
TEST_F(BrushCompareTest, UnrecordedFieldsRecordNothing)
{
    const BrushDefinition before{};
    BrushDefinition after = before;
    after.version_number = 9;
    after.variant_name[0] = 1;
    after.variant_name[1] = 'x';
    after.dab_flags = 3;
    after.liquid_ink_type = 2;
    after.pen_control_flags = 0x100;
    after.radius_log = 2;
    after.squeeze_log = 2;
    after.transition_start = 0.5f;
    after.min_feature_size = 2;
    after.use_feature_scaling = true;
    after.bristle_fraction = 0.5f;
    after.fixed_opacity = true;
    after.min_grain = 0.5f;
    after.wet = true;
    after.volume = 3;
    after.diffuse_direction = 1;
    after.direction = 1;
    after.jitter_strokes = true;
    after.foreground_color = 0xFF0000;
    after.tapering_resat = true;
    after.volume_animator = 5;
    after.velocity_bias = 2;
    after.brush_control_flags = 1;
    after.brush_control_flags2 = 1;
    after.substitution_index = 4;
    after.use_brush_tracking = 1;
    after.relaxation = 2;
    after.animation_step = 2;
    after.use_multicore = !before.use_multicore;
    after.behavior_flags = 1 | 2 | (1 << 20); // bits without a row
    after.encode_modified_fields(before, nullptr);
    EXPECT_TRUE(gTokens.empty()) << gTokens.size() << " tokens, first " << gTokens[0].parameter;
}

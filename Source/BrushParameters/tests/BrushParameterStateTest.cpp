#include "Source/BrushParameters/BrushParameterState.h"
#include "Source/BrushParameters/BrushSeed.h"

#include "BrushEngine/ObjectBrushes.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <memory>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

TEST(BrushParameterState, RadiusStatistics)
{
    struct Case
    {
        float radius, fraction;
        Fixed mean, variance;
    };
    // A zero radius or a negative fraction reaches the logarithms: the
    // results saturate (NaN as 0) instead of an undefined conversion.
    const Case cases[] = {{20, 0, 98164, 98164},
                          {20, 1, 196328, 0},
                          {0, 1, INT_MIN, 0},
                          {0, 0, INT_MIN, INT_MIN},
                          {20, -0.5f, 0, 0}};
    for (const Case& c : cases)
    {
        BrushDefinition d;
        d.radius = c.radius;
        d.min_radius_fraction = c.fraction;
        derive_brush_globals(d);
        EXPECT_EQ(mean_radius_log, c.mean) << c.radius << " " << c.fraction;
        EXPECT_EQ(radius_variance, c.variance) << c.radius << " " << c.fraction;
    }
}

TEST(BrushParameterState, FixedConversions)
{
    struct Case
    {
        float v;
        Fixed fixed;
    };
    const Case cases[] = {{0.25f, 16384},       {-0.25f, -16383},
                          {1.0f, 65536},        {40000.0f, INT_MAX},
                          {-40000.0f, INT_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
    {
        BrushDefinition d;
        d.grain = c.v;
        d.dm_fanness = c.v;
        derive_brush_globals(d);
        EXPECT_EQ(global_grain, c.fixed) << c.v;
        EXPECT_EQ(global_fanness, c.fixed) << c.v;
    }
    BrushDefinition d;
    d.njitter = -3;
    d.ncubicintermediates = 7;
    d.clone_jitter_amount = 5;
    derive_brush_globals(d);
    EXPECT_EQ(global_njitter, -3 * 65536);
    EXPECT_EQ(global_ncubicintermediates, 7 * 65536);
    EXPECT_EQ(global_cja, 5 * 65536);
    EXPECT_EQ(g_brush_inbetweens, 7);
}

TEST(BrushParameterState, Seed)
{
    set_new_brush_seed(0);
    EXPECT_EQ(get_new_brush_seed(), 19088743);
}

TEST(BrushParameterState, ProfileValues)
{
    BrushDefinition d;
    d.profile = 3;
    d.dab_type = 0;
    EXPECT_EQ(get_profile_value(d), 2);
    d.dab_type = 5;
    EXPECT_EQ(get_profile_value(d), 7);
    d.dab_type = 26;
    d.oil_profile = 10;
    EXPECT_EQ(get_oil_profile_value(d), 2);
    EXPECT_EQ(get_profile_value(d), 7);
    d.oil_profile = 3;
    EXPECT_EQ(get_profile_value(d), 2);
    d.dab_type = 0;
    d.profile = INT_MIN;
    EXPECT_EQ(get_profile_value(d), -1);
}

namespace
{
class CountingBrush : public CBrush
{
public:
    CountingBrush() : CBrush(CBrushType(0), nullptr) {}
    void SetUp() override { ++setUps; }
    void PaintVector(BrushTrackingState*, BrushTrackingState*, bool, bool, bool) override {}
    void SetUpStroke(picture*, canvas*, mask_entry*) override {}
    void EndStroke(CRect&) override {}
    uint32_t GetColor() override { return color; }
    void SetColor(uint32_t c) override { color = c; }
    uint32_t color = 0;
    int type = 0;
    int setUps = 0;
};
} // namespace

TEST(BrushParameterState, ObjectBrushesFollowTheDabType)
{
    constexpr int kSlots = 24, kTypes = 22;
    std::vector<std::unique_ptr<CountingBrush>> owned;
    for (int i = 0; i < kSlots * kTypes; ++i)
        owned.push_back(std::make_unique<CountingBrush>());
    std::vector<CountingBrush*> all;
    for (auto& b : owned)
        all.push_back(b.get());
    std::vector<CBrush**> rowsStore(kSlots);
    std::vector<CBrush*> rowBrushes(kSlots * kTypes);
    for (int i = 0; i < kSlots; ++i)
    {
        for (int t = 0; t < kTypes; ++t)
        {
            all[i * kTypes + t]->type = t;
            rowBrushes[i * kTypes + t] = all[i * kTypes + t];
        }
        rowsStore[i] = &rowBrushes[i * kTypes];
    }
    CBrush*** rows = rowsStore.data();
    CBrush* current[kSlots] = {};
    CBrushGlobals globals;
    globals.currentBrush = current;
    CBrushGlobals* globalsPtr = &globals;
    set_object_brush_cells(&globalsPtr, &rows);
    set_main_color_query([]() -> uint32_t { return 0x123456; });

    rendered_brush_update(6);
    for (int i = 0; i < kSlots; ++i)
        EXPECT_EQ(static_cast<CountingBrush*>(current[i])->type, 1);
    rendered_brush_update(24);
    for (int i = 0; i < kSlots; ++i)
    {
        auto* b = static_cast<CountingBrush*>(current[i]);
        EXPECT_EQ(b->type, 19);
        EXPECT_EQ(b->setUps, 1);
    }
    EXPECT_EQ(globals.color, 0x123456u);

    // Circular and ComputedElliptic choose nothing and set nothing up.
    int before = 0;
    for (const CountingBrush* b : all)
        before += b->setUps;
    rendered_brush_update(0);
    rendered_brush_update(27);
    int after = 0;
    for (const CountingBrush* b : all)
        after += b->setUps;
    EXPECT_EQ(after, before);
    EXPECT_EQ(static_cast<CountingBrush*>(current[3])->type, 19);

    // A type beyond the table keeps each slot's brush, or takes entry 0 for
    // an empty slot, and sets it up.
    current[5] = nullptr;
    rendered_brush_update(40);
    EXPECT_EQ(static_cast<CountingBrush*>(current[3])->type, 19);
    EXPECT_EQ(static_cast<CountingBrush*>(current[3])->setUps, 2);
    ASSERT_NE(current[5], nullptr);
    EXPECT_EQ(static_cast<CountingBrush*>(current[5])->type, 0);

    // Setting the brushes up again chooses nothing and skips an empty slot.
    const BrushDefinition saved = bdef;
    bdef.dab_type = 6;
    current[7] = nullptr;
    set_up_new_brushes();
    EXPECT_EQ(current[7], nullptr);
    EXPECT_EQ(static_cast<CountingBrush*>(current[3])->type, 19);
    EXPECT_EQ(static_cast<CountingBrush*>(current[3])->setUps, 3);
    bdef.dab_type = 0;
    set_up_new_brushes();
    EXPECT_EQ(static_cast<CountingBrush*>(current[3])->setUps, 3);
    bdef = saved;

    set_object_brush_cells(nullptr, nullptr);
    set_main_color_query(nullptr);
    globals.currentBrush = nullptr; // the test's own array
}

TEST(BrushParameterState, EveryMirrorComesFromItsOwnAttribute)
{
    struct Row
    {
        float BrushDefinition::*attribute;
        const Fixed* global;
    };
    const Row rows[] = {
        {&BrushDefinition::feature_size, &global_feature_size},
        {&BrushDefinition::min_feature_size, &global_min_feature_size},
        {&BrushDefinition::damping, &global_damping},
        {&BrushDefinition::min_radius_fraction, &global_min_radius_fraction},
        {&BrushDefinition::radius_log, &global_radius_log},
        {&BrushDefinition::base_angle, &global_base_angle},
        {&BrushDefinition::thinness, &global_thinness},
        {&BrushDefinition::delta_angle, &global_delta_angle},
        {&BrushDefinition::min_angle, &global_min_angle},
        {&BrushDefinition::factor, &global_factor},
        {&BrushDefinition::rand_rad, &global_rand_rad},
        {&BrushDefinition::speckle_scale, &global_speckle_scale},
        {&BrushDefinition::scale_size, &global_scale_size},
        {&BrushDefinition::direction_angle, &global_direction_angle},
        {&BrushDefinition::direction_bleed, &global_direction_bleed},
        {&BrushDefinition::direction_color, &global_direction_color},
        {&BrushDefinition::direction_depth, &global_direction_depth},
        {&BrushDefinition::direction_feature, &global_direction_feature},
        {&BrushDefinition::direction_flow, &global_direction_flow},
        {&BrushDefinition::direction_grain, &global_direction_grain},
        {&BrushDefinition::direction_opacity, &global_direction_opacity},
        {&BrushDefinition::direction_resaturation, &global_direction_resaturation},
        {&BrushDefinition::direction_volume, &global_direction_volume},
        {&BrushDefinition::direction_jitter, &global_direction_jitter},
        {&BrushDefinition::direction_rank, &global_direction_rank},
        {&BrushDefinition::direction_size, &global_direction_size},
        {&BrushDefinition::grain, &global_grain},
        {&BrushDefinition::advance, &global_advance},
        {&BrushDefinition::min_advance, &global_min_advance},
        {&BrushDefinition::jitter, &global_jitter},
        {&BrushDefinition::h_jitter, &global_h_jitter},
        {&BrushDefinition::s_jitter, &global_s_jitter},
        {&BrushDefinition::v_jitter, &global_v_jitter},
        {&BrushDefinition::opacity, &global_opacity},
        {&BrushDefinition::contact_angle, &global_contact_angle},
        {&BrushDefinition::bristle_scale, &global_bristle_scale},
        {&BrushDefinition::turn, &global_turn},
        {&BrushDefinition::boost, &global_boost},
        {&BrushDefinition::dm_fanness, &global_fanness},
        {&BrushDefinition::dm_roundness, &global_roundness},
        {&BrushDefinition::dm_profile, &global_profile},
        {&BrushDefinition::dm_length, &global_length},
        {&BrushDefinition::dm_rigidity, &global_rigidity},
        {&BrushDefinition::dm_friction, &global_friction},
        {&BrushDefinition::dm_height_min, &global_height_min},
    };
    // Each attribute a value of its own (k / 64 + 1), so a mirror read from
    // a neighbour's attribute shows.
    BrushDefinition d;
    int k = 0;
    for (const Row& r : rows)
        d.*r.attribute = float(++k) / 64.0f + 1.0f;
    derive_brush_globals(d);
    k = 0;
    for (const Row& r : rows)
    {
        ++k;
        EXPECT_EQ(*r.global, 65536 + k * 1024) << "row " << k;
    }
    d.clone_jitter_time_threshold = -2;
    derive_brush_globals(d);
    EXPECT_EQ(global_cjtt, -2 * 65536);
}

TEST(BrushParameterState, ObjectBrushOfEachDabType)
{
    // -1: painted without an object brush.
    const int expected[] = {-1, -1, -1, -1, -1, 0,  1,  6,  7,  2,  3,  8,  4,  5,
                            9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, -1};
    for (int t = 0; t < 28; ++t)
        EXPECT_EQ(object_brush_type(t), expected[t]) << "dab type " << t;
    EXPECT_EQ(object_brush_type(28), -1);
    EXPECT_EQ(object_brush_type(-1), -1);
}

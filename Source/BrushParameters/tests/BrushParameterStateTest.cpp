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

    set_object_brush_cells(nullptr, nullptr);
    set_main_color_query(nullptr);
    globals.currentBrush = nullptr; // the test's own array
}

// Colour and location variability: the HSV and RGB jitters, the
// graduation, the location jitter and the choice of procedures.
#include "CloneFixture.h"

#include "BrushEngine/BrushExpressions.h"
#include "BrushEngine/ColorVariability.h"
#include "Utility/Random.h"

namespace
{
class ColorVariabilityTest : public CloneTest
{
protected:
    void TearDown() override
    {
        // The host's colour slots outlive a test: leave them as found.
        TestBrushHost& h = Host();
        h.back_rgb = 0xFFFFFF;
        h.cur_radius = 0;
        h.colormodifyproc = h.standard_colormodifyproc = nullptr;
        locmodifyproc = nullptr;
        updateproc = nullptr;
        CloneTest::TearDown();
    }
};

TEST_F(ColorVariabilityTest, HueJitterAloneKeepsSaturationAndValue)
{
    Variant().h_jitter = 0.1f;
    int wrapped = 0, kept = 0;
    for (int i = 0; i < 40; ++i)
    {
        uint32_t w = 0xFFFFFF12;
        ASSERT_TRUE(jitter_hsvcolor(kCMPModify, nullptr, &w));
        EXPECT_EQ(w & 0x00FFFFFF, 0x00FFFF00u);
        const uint32_t hue = w >> 24;
        // 255 is a whole turn less one part in 255; 0.1 of a turn moves
        // it at most 26 steps either way, and past 256 it wraps to 0.
        EXPECT_TRUE(hue >= 229 || hue <= 26) << hue;
        (hue <= 26 ? wrapped : kept) += 1;
    }
    EXPECT_GT(wrapped, 0);
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(jitter_hsvcolor(kCMPWorksOnHSV, nullptr, nullptr));
}

TEST_F(ColorVariabilityTest, RgbJitterWithNothingToJitterIsInactive)
{
    uint32_t p = 0x00123456;
    EXPECT_FALSE(jitter_rgbcolor(kCMPIsActive, nullptr, nullptr));
    EXPECT_FALSE(jitter_rgbcolor(kCMPModify, nullptr, &p));
    EXPECT_EQ(p, 0x00123456u);
    EXPECT_FALSE(jitter_rgbcolor(kCMPWorksOnHSV, nullptr, nullptr));
    Variant().v_jitter = 0.5f;
    p = 0xAA123456;
    EXPECT_TRUE(jitter_rgbcolor(kCMPModify, nullptr, &p));
    EXPECT_EQ(p & 0xFFFFFF00, 0x00123400u); // red and green stay, the top byte clears
}

TEST_F(ColorVariabilityTest, GradationBetweenBackgroundAndCurrentColour)
{
    BrushSavePnt sample{};
    BrushTrackingState state{&sample, 0, 0, 0};
    uint32_t p = 0x00ABCDEF;
    EXPECT_FALSE(gradation_color(kCMPIsActive, &state, nullptr));
    EXPECT_FALSE(gradation_color(kCMPModify, &state, &p));
    Host().back_rgb = 0x00646464; // (100, 100, 100)
    Variant().graduation_animator = kAnimatorPressure;
    sample.pressure = 0x8000;
    p = 0x005AC864; // (90, 200, 100)
    EXPECT_TRUE(gradation_color(kCMPModify, &state, &p));
    EXPECT_EQ(p, 0x005F9664u); // (95, 150, 100)
    // Inverted, full pressure gives the background colour.
    Variant().behavior_flags = 0x400;
    sample.pressure = 0x10000;
    p = 0x005AC864;
    EXPECT_TRUE(gradation_color(kCMPModify, &state, &p));
    EXPECT_EQ(p, 0x00646464u);
}

TEST_F(ColorVariabilityTest, LocationJitter)
{
    int32_t xy[2] = {100 << 16, 50 << 16};
    const int32_t before = seed.load();
    jitter_location(xy, nullptr);
    EXPECT_EQ(xy[0], 100 << 16);
    EXPECT_EQ(seed.load(), before); // no random number drawn
    Variant().jitter = 2.0f;
    Host().cur_radius = 10 << 16;
    for (int i = 0; i < 20; ++i)
    {
        int32_t moved[2] = {100 << 16, 50 << 16};
        jitter_location(moved, nullptr);
        const double dx = (moved[0] - (100 << 16)) / 65536.0, dy = (moved[1] - (50 << 16)) / 65536.0;
        EXPECT_LE(dx * dx + dy * dy, 20.01 * 20.01); // up to two radii
    }
}

// A dab at the edge of the 16.16 range is moved no further than that edge
// (it used to wrap to the other end of the range).
TEST_F(ColorVariabilityTest, LocationJitterAtTheEdgeOfTheRangeStaysThere)
{
    Variant().jitter = 2.0f;
    Host().cur_radius = 100 << 16;
    for (int i = 0; i < 40; ++i)
    {
        int32_t xy[2] = {INT32_MAX, INT32_MIN};
        jitter_location(xy, nullptr);
        EXPECT_GT(xy[0], INT32_MAX - (201 << 16));
        EXPECT_LT(xy[1], INT32_MIN + (201 << 16));
    }
}

TEST_F(ColorVariabilityTest, StandardProceduresByVariability)
{
    Variant().color_variability_type = 0;
    Variant().graduation_animator = kAnimatorPressure;
    Host().ClearRecords();
    set_standard_store_level_procs();
    EXPECT_EQ(Host().colormodifyproc, &gradation_color);
    EXPECT_EQ(Host().standard_colormodifyproc, &jitter_hsvcolor);
    EXPECT_EQ(locmodifyproc, nullptr);
    EXPECT_NE(updateproc, nullptr);
    EXPECT_EQ(Host().colorVariabilityChanges, 1);
    Variant().graduation_animator = kAnimatorNone;
    set_standard_store_level_procs();
    EXPECT_EQ(Host().colormodifyproc, nullptr);
    Variant().s_jitter = 0.2f;
    Variant().jitter = 1.0f;
    Variant().color_variability_type = 1;
    set_standard_store_level_procs();
    EXPECT_EQ(Host().colormodifyproc, &jitter_rgbcolor);
    EXPECT_EQ(locmodifyproc, &jitter_location);
    // An unknown type keeps what was there.
    Variant().color_variability_type = 9;
    set_standard_store_level_procs();
    EXPECT_EQ(Host().colormodifyproc, &jitter_rgbcolor);
}

TEST_F(ColorVariabilityTest, GradientLookupReadsTheRamp)
{
    Host().sample_ramp = nullptr;
    EXPECT_EQ(GradientLookup(0.5f), 0u);
    std::vector<uint32_t> ramp(4097);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint32_t(i);
    Host().sample_ramp = ramp.data();
    EXPECT_EQ(GradientLookup(0.5f), 2048u);
    EXPECT_EQ(GradientLookup(1.0f), 4096u);
    EXPECT_EQ(GradientLookup(-3.0f), 0u);
    EXPECT_EQ(GradientLookup(1e12f), 4096u);
    uint32_t p = 0;
    EXPECT_TRUE(jitter_gradient(kCMPModify, nullptr, &p));
    EXPECT_LE(p, 4096u);
    Host().sample_ramp = nullptr;
}
} // namespace

namespace
{
bool NoColour(uint32_t*)
{
    return false;
}
bool Teal(uint32_t* pixel)
{
    *pixel = 0x00008080u;
    return true;
}

// The colour-set variability: an RGB procedure that is always active; it
// takes the set's random colour, and leaves the colour alone when the set
// yields none.
TEST_F(ColorVariabilityTest, ColourSetTakesItsRandomColourOrNone)
{
    EXPECT_FALSE(jitter_color_set(kCMPWorksOnHSV, nullptr, nullptr));
    EXPECT_TRUE(jitter_color_set(kCMPIsActive, nullptr, nullptr));
    const struct
    {
        const char* what;
        bool (*source)(uint32_t*);
        bool modified;
        uint32_t colour;
    } cases[] = {
        {"no colour set", nullptr, false, 0x00123456u},
        {"a set that yields no colour", NoColour, false, 0x00123456u},
        {"a colour from the set", Teal, true, 0x00008080u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        glbFunc.getRandomColor = c.source;
        uint32_t p = 0x00123456u;
        EXPECT_EQ(jitter_color_set(kCMPModify, nullptr, &p), c.modified);
        EXPECT_EQ(p, c.colour);
        EXPECT_FALSE(jitter_color_set(9, nullptr, &p)) << "any other message";
    }
    glbFunc.getRandomColor = nullptr;
}
} // namespace

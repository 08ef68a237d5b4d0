// The ramp of the gradient in edit: the two current colours and sampled
// colours, the orders, and the rebuild when the colours change.
#include "Source/Gradients/GradientRamp.h"

#include "Source/CurrentColor/CurrentColor.h"

#include <gtest/gtest.h>

namespace
{
using Halvane::Tavrin::CurrentColor;

class GradientRampTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFore = CurrentColor::fore_rgb, savedBack = CurrentColor::back_rgb;
        gradient_in_edit = GradientInEdit();
        ramp_changed = true;
    }
    void TearDown() override
    {
        CurrentColor::fore_rgb = savedFore, CurrentColor::back_rgb = savedBack;
        gradient_in_edit = GradientInEdit();
        ramp_changed = true;
    }
    static uint32_t At(int i) { return static_cast<const uint32_t*>(sample_ramp)[i]; }
    unsigned savedFore = 0, savedBack = 0;
};

TEST_F(GradientRampTest, TwoColoursRunFromTheAdditionalToTheMainAndFollowThem)
{
    CurrentColor::fore_rgb = 0xFF0000;
    CurrentColor::back_rgb = 0x0000FF;
    test_update_ramp();
    ASSERT_NE(sample_ramp, nullptr);
    EXPECT_EQ(At(0), 0x0000FFu);
    EXPECT_EQ(At(4096), 0xFF0000u);
    EXPECT_EQ(At(8191), 0xFF0000u);
    EXPECT_TRUE(ramp_redone);
    // A new main colour rebuilds without anyone saying the gradient changed.
    ramp_redone = false;
    CurrentColor::fore_rgb = 0x00FF00;
    EXPECT_FALSE(ramp_changed);
    test_update_ramp();
    EXPECT_TRUE(ramp_redone);
    EXPECT_EQ(At(4096), 0x00FF00u);
    // Unchanged colours: no rebuild.
    ramp_redone = false;
    test_update_ramp();
    EXPECT_FALSE(ramp_redone);
}

TEST_F(GradientRampTest, OrdersAndSampledColours)
{
    CurrentColor::fore_rgb = 0xFF0000;
    CurrentColor::back_rgb = 0x0000FF;
    struct Case
    {
        int16_t order;
        uint32_t first, last;
    };
    // Mirrored comes back to its start; reversed evaluates 1 at -1, the
    // additional colour.
    for (const Case& c :
         {Case{1, 0x0000FF, 0x0000FF}, Case{3, 0xFF0000, 0x0000FF}, Case{2, 0x0000FF, 0xFF0000}})
    {
        gradient_in_edit.order = c.order;
        test_update_ramp();
        EXPECT_EQ(At(0), c.first) << "order " << c.order;
        EXPECT_EQ(At(4096), c.last) << "order " << c.order;
    }
    gradient_in_edit = GradientInEdit{3, 0, {0xFF102030, 0x00405060, 0x00708090}};
    ramp_changed = true;
    test_update_ramp();
    EXPECT_EQ(At(0), 0x102030u);
    EXPECT_EQ(At(2048), 0x405060u);
    EXPECT_EQ(At(4096), 0x708090u);
    EXPECT_EQ(At(5000), 0x708090u);
}
} // namespace

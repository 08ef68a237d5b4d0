// The hard-media tilt weight: a straight line with the initial transition,
// a smooth step between the variant's angles, and the edges of the table.
#include "Source/Ghost/TiltMapper.h"

#include "Source/Variants/BrushModule.h"

#include <gtest/gtest.h>

namespace
{
class TiltMapper : public ::testing::Test
{
protected:
    void SetUp() override { saved[0] = bdef.transition_start, saved[1] = bdef.transition_finish; }
    void TearDown() override { bdef.transition_start = saved[0], bdef.transition_finish = saved[1]; }
    double Entry(int i) { return g_TiltMapper.GetMappedTilt(i / 90.0); }
    float saved[2] = {};
};

TEST_F(TiltMapper, TheInitialTransitionGivesTheTiltItself)
{
    bdef.transition_start = 0;
    bdef.transition_finish = float(102957 / 65536.0);
    for (int i = 0; i <= 90; i += 15)
        EXPECT_NEAR(Entry(i), i / 90.0, 3e-7) << "entry " << i;
}

TEST_F(TiltMapper, AStepBetweenTheTransitionAngles)
{
    struct Case
    {
        float start, finish;
        int entry;
        double weight;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 30, 0.0379}, {0.5f, 1.0f, 45, 0.6241}, {0.5f, 1.0f, 60, 0.9859},
        {0.5f, 1.0f, 90, 1.0},    {1.0f, 1.0f, 55, 0.0},    {1.0f, 1.0f, 56, 0.0013},
        {1.0f, 1.0f, 57, 0.7829}, {0.0f, 0.5f, 15, 0.508},  {0.0f, 0.5f, 30, 0.9803},
    };
    for (const Case& c : cases)
    {
        bdef.transition_start = c.start, bdef.transition_finish = c.finish;
        EXPECT_NEAR(Entry(c.entry), c.weight, 1e-3) << c.start << " to " << c.finish << ", entry " << c.entry;
    }
    // Outside the range: the end entries.
    EXPECT_DOUBLE_EQ(g_TiltMapper.GetMappedTilt(1.2), Entry(90));
    EXPECT_DOUBLE_EQ(g_TiltMapper.GetMappedTilt(-0.3), Entry(0));
    EXPECT_EQ(GetMappedTiltHelper(0.5), Entry(45));
}
} // namespace

#include "Ticks.h"

#include <gtest/gtest.h>

TEST(Ticks, VirtualClockMovesOnlyWhenTold)
{
    Platform::UseVirtualTicks(100);
    EXPECT_EQ(TickCount(), 100u);
    EXPECT_EQ(TickCount(), 100u);
    Platform::AdvanceVirtualTicks(30);
    EXPECT_EQ(TickCount(), 130u);
    Platform::UseVirtualTicks(0);
    EXPECT_EQ(TickCount(), 0u);
    Platform::UseRealTicks();
    EXPECT_FALSE(Platform::IsVirtualTicks());
}

TEST(Ticks, RealClockIsMonotonic)
{
    Platform::UseRealTicks();
    uint32_t a = TickCount();
    uint32_t b = TickCount();
    EXPECT_LE(a, b);
}

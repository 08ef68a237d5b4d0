#include "TZkPlatformUtilities.h"

#include "Platform/Events/Ticks.h"

#include <gtest/gtest.h>

TEST(TZkPlatformUtilities, TickCountFollowsThePlatformClock)
{
    Platform::UseVirtualTicks(4321);
    EXPECT_EQ(TZkPlatformUtilities::TickCount(), 4321u);
    EXPECT_EQ(TZkPlatformUtilities::GetPlatformTickCount(), 4321u);
    Platform::UseRealTicks();
}

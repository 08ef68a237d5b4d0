#include "Source/DataSources/MergeModeDataSource.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::DataSources;

TEST(MergeModeDataSource, SelectsByMethodNumberAndRefusesOthers)
{
    struct Case
    {
        int16_t method;
        bool accepted;
        const char* key; // the selection afterwards
    } cases[] = {
        {8, true, "alg_normal"},    {25, true, "alg_gelcover"}, {7, true, "alg_opacity"},
        {26, false, "alg_opacity"}, {-1, false, "alg_opacity"}, {0, true, "alg_opacity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(MergeModeDataSource::instance().setMergeMode(c.method), c.accepted);
        EXPECT_EQ(MergeModeDataSource::instance().selectedKey(), c.key);
    }
}

TEST(MergeModeDataSource, DepthModesZeroToThree)
{
    auto& depth = DepthMergeModeDataSource::instance();
    EXPECT_TRUE(depth.setDepthMode(2));
    EXPECT_EQ(depth.selectedKey(), "dalg_subtract");
    EXPECT_FALSE(depth.setDepthMode(4)) << "the depth list has four entries";
    EXPECT_EQ(depth.depthMode(), 2);
    EXPECT_TRUE(depth.setDepthMode(3));
    EXPECT_EQ(depth.selectedKey(), "dalg_replace");
    depth.setDepthMode(0);
}

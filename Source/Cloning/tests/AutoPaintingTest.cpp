#include "AutoPainting.h"

#include <gtest/gtest.h>

TEST(AutoPainting, EachDocumentGetsItsOwnSettings)
{
    AutoPaintingSettings* a = AutoPainting::instance()->CreateAutoPaintingSettings();
    AutoPaintingSettings* b = AutoPainting::instance()->CreateAutoPaintingSettings();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->style = 3;
    EXPECT_EQ(b->style, 0);
    delete a;
    delete b;
    AutoPainting::instance()->set_play_state();
    EXPECT_TRUE(AutoPainting::instance()->isAutopaintingOrUnderpaintingPlaying());
    AutoPainting::instance()->set_stop_state();
    EXPECT_FALSE(AutoPainting::instance()->isAutopaintingOrUnderpaintingPlaying());
}

#include "Source/Picture/DisplaySettings.h"
#include "Source/Picture/RasterizeTile.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Picture/TileReduction.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "Platform/MacTypes/MacTypes.h"

#include "PictureRasterFixture.h"

#include "TavrinRIPLib/ITileManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>

TEST(DisplaySettings, CacheLevelsSetTheSmallestCachedFactor)
{
    const struct
    {
        float levels;
        int16_t factor;
    } cases[] = {{5.0f, 1}, {3.0f, 4}, {4.5f, 1}, {4.0f, 2}, {1.0f, 16}};
    for (const auto& c : cases)
    {
        set_cache_levels(c.levels);
        EXPECT_EQ(sZoomFactorCached, c.factor) << c.levels;
    }
    set_cache_levels(4.0f);
}

TEST(DisplaySettings, AreaAveragingIsANamedPreferenceTheRasteriserFollows)
{
    using Halvane::Tavrin::DataBinding::DataSourceRegistry;
    using Halvane::Tavrin::DataBinding::TypedDataSource;
    auto* source = dynamic_cast<TypedDataSource<bool>*>(
        DataSourceRegistry::instance()->find(std::string("area-averaging")));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->getValue());
    EXPECT_TRUE(rasterize_settings.area_averaging);

    *source = false;
    EXPECT_FALSE(area_averaging());
    EXPECT_FALSE(rasterize_settings.area_averaging);
    Rect r = {5, 3, 9, 7};
    adjust_rect_for_areaav(r, 32768);
    EXPECT_EQ(r.left, 3) << "off: the rectangle stays";

    set_area_averaging(true);
    EXPECT_TRUE(rasterize_settings.area_averaging);
    adjust_rect_for_areaav(r, 32768);
    EXPECT_EQ(r.left, 2);
}

TEST(DisplaySettings, HighQualityDisplayRedrawsOnlyThroughTheEditArea)
{
    picture_display_host = PictureDisplayHost{};
    set_high_quality_display(!high_quality_display()); // nothing to redraw: nothing happens
    static int redraws = 0;
    redraws = 0;
    picture_display_host.redraw_whole_edit_area = [] { ++redraws; };
    set_high_quality_display(!high_quality_display());
    set_high_quality_display(high_quality_display()); // unchanged: no one is told
    EXPECT_EQ(redraws, 1);
    set_high_quality_display(true);
    picture_display_host = PictureDisplayHost{};
}

namespace
{
std::deque<std::pair<int16_t, uint32_t>> gQueue;
int gTool = -1, gKind = -1;

void InstallQueue()
{
    picture_display_host = PictureDisplayHost{};
    picture_display_host.peek_view_event = [](int16_t* what, uint32_t* message)
    {
        if (gQueue.empty())
            return false;
        *what = gQueue.front().first;
        *message = gQueue.front().second;
        return true;
    };
    picture_display_host.drop_view_event = [] { gQueue.pop_front(); };
    picture_display_host.active_tool = [] { return gTool; };
    picture_display_host.current_layer_kind = [] { return gKind; };
}
} // namespace

TEST(DisplaySettings, TestViewAbortPassesOverSpacesUnlessTyping)
{
    InstallQueue();
    EXPECT_FALSE(test_view_abort()) << "nothing pending";
    gQueue = {{3, ' '}, {3, ' '}};
    EXPECT_FALSE(test_view_abort());
    EXPECT_TRUE(gQueue.empty()) << "both spaces consumed";
    gQueue = {{1, 0}};
    EXPECT_TRUE(test_view_abort()) << "a mouse-down";
    gQueue = {{3, ' '}, {3, 'x'}};
    EXPECT_TRUE(test_view_abort()) << "a key after the space";
    gTool = 15, gKind = 6;
    gQueue = {{3, ' '}};
    EXPECT_TRUE(test_view_abort()) << "a space typed into a text layer";
    EXPECT_EQ(gQueue.size(), 1u);
    gTool = gKind = -1;
    gQueue.clear();
    picture_display_host = PictureDisplayHost{};
}

using DisplayCode = PictureRasterTest;

TEST_F(DisplayCode, DeinitializeWithNothingMadeAndAfterADocument)
{
    deinitializeDisplayCode(); // no document ever made the pools
    ASSERT_TRUE(make_per_thread_buffers());
    ASSERT_NE(get_buffer_guard(), nullptr);
    ITile* tile = ITileManager::instance()->grab_tile();
    ASSERT_NE(tile, nullptr);
    combine_tiles[0] = tile;
    deinitializeDisplayCode();
    EXPECT_EQ(get_buffer_guard(), nullptr);
    EXPECT_EQ(combine_tiles, nullptr);
    deinitializeDisplayCode(); // and again
}

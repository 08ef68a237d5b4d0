#include "Monitors.h"
#include "Source/Thumbnails/Cursor.h"
#include "Thumbnails.h"

#include "Platform/AppKit/NSScreen.h"

#include <gtest/gtest.h>

TEST(Cursor, BusyThenRestoreGoesBackOneLevel)
{
    CCursor::set_cursor(CCursor::kArrow);
    CCursor::set_cursor(7);
    CCursor::set_cursor(CCursor::kBusy);
    EXPECT_EQ(CCursor::current(), CCursor::kBusy);
    CCursor::set_cursor(CCursor::kRestore);
    EXPECT_EQ(CCursor::current(), 7);
    // Showing the busy cursor twice keeps what it replaced.
    CCursor::set_cursor(CCursor::kBusy);
    CCursor::set_cursor(CCursor::kBusy);
    CCursor::set_cursor(CCursor::kRestore);
    EXPECT_EQ(CCursor::current(), 7);
    const uint32_t before = CCursor::changes();
    CCursor::set_cursor(CCursor::kArrow);
    EXPECT_EQ(CCursor::changes(), before + 1);
}

TEST(Thumbnails, DirtyAndEmptyMakeThumbnailsStale)
{
    CThumbnails* cache = CreateThumbnailContainer();
    ASSERT_NE(cache, nullptr);
    const auto* a = reinterpret_cast<const base_cruiser*>(0x10);
    const auto* b = reinterpret_cast<const base_cruiser*>(0x20);
    cache->Fresh(a);
    cache->Fresh(b);
    cache->Dirty(a);
    EXPECT_FALSE(cache->IsFresh(a));
    EXPECT_TRUE(cache->IsFresh(b));
    cache->Empty();
    EXPECT_FALSE(cache->IsFresh(b));
    delete cache;
}

TEST(Monitors, RectanglesAreMovedOntoAScreen)
{
    // Primary 1000 x 800 with a 22-pixel menu bar; a second screen to its
    // right, 600 high, level with its top.
    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 1000, 800), NSMakeRect(0, 0, 1000, 778)),
                          NSScreen(NSMakeRect(1000, 200, 500, 600), NSMakeRect(1000, 200, 500, 600))});
    const struct
    {
        Rect in;
        Rect out;
    } cases[] = {
        {{100, 100, 300, 400}, {100, 100, 300, 400}},     // already visible
        {{0, 100, 200, 400}, {22, 100, 222, 400}},        // under the menu bar
        {{700, 900, 900, 1100}, {600, 800, 800, 1000}},   // off the bottom right of the primary
        {{100, 1300, 200, 1600}, {100, 1200, 200, 1500}}, // mostly on the second screen
        {{-500, -500, -400, -400}, {22, 0, 122, 100}},    // on no screen: the primary
        {{50, 50, 2000, 2000}, {22, 0, 1972, 1950}},      // too large: top-left on the screen
    };
    for (const auto& c : cases)
    {
        Rect r = c.in;
        Monitors::instance().ensureVisible(r, false);
        EXPECT_EQ(r.top, c.out.top) << c.in.top << "," << c.in.left;
        EXPECT_EQ(r.left, c.out.left) << c.in.top << "," << c.in.left;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.in.top << "," << c.in.left;
        EXPECT_EQ(r.right, c.out.right) << c.in.top << "," << c.in.left;
    }
    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 1920, 1080), NSMakeRect(0, 0, 1920, 1058))});
}

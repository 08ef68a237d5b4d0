#include "UXUtility/Geometry.h"

#include "Platform/AppKit/NSScreen.h"

#include "TestAppServices.h"

#include <gtest/gtest.h>

namespace U = Halvane::Tavrin::Utility;
namespace G = HalvaneTavrinGeometry;

TEST(Geometry, PointsSizesAndLegacyRectangles)
{
    U::Point p{3, 4};
    p += U::Size{10, 20};
    EXPECT_EQ(p, (U::Point{13, 24}));
    EXPECT_EQ(p - (U::Point{3, 4}), (U::Point{10, 20}));
    EXPECT_EQ(p + (U::Point{1, 1}), (U::Point{14, 25}));

    ::Rect mac = U::Rect{10, 20, 30, 40}.getMacRect();
    EXPECT_EQ(mac.left, 10);
    EXPECT_EQ(mac.top, 20);
    EXPECT_EQ(mac.right, 40);
    EXPECT_EQ(mac.bottom, 60);
    // Wider than 32,767: the right edge wraps to 16 bits.
    mac = U::Rect{100, 0, 40000, 10}.getMacRect();
    EXPECT_EQ(mac.right, int16_t(40100));
    EXPECT_EQ(U::Rect::fromMacRect(::Rect{5, 6, 25, 46}), (U::Rect{6, 5, 40, 20}));
}

TEST(Geometry, ScreenApplicationAndMainWindowRectangles)
{
    struct Case
    {
        ::Rect monitor; // top, left, bottom, right
        bool scrollBars;
        U::Rect screen;
        U::Rect window;
    };
    const Case cases[] = {
        {{22, 0, 1080, 1920}, false, {0, 22, 1920, 1058}, {0, 22, 1920, 1058}},
        {{22, 0, 1080, 1920}, true, {0, 22, 1920, 1058}, {0, 22, 1905, 1043}},
        {{-100, 1920, 980, 3840}, true, {1920, -100, 1920, 1080}, {1920, -100, 1905, 1065}},
    };
    for (const Case& c : cases)
    {
        TestAppServices& services = TestAppServices::Install();
        services.monitor = c.monitor;
        services.showScrollBars = c.scrollBars;
        EXPECT_EQ(U::Rect::getScreenRect(), c.screen);
        EXPECT_EQ(U::Rect::getApplicationRect(), c.screen);
        EXPECT_EQ(U::Rect::getMainWindowRect(), c.window) << "scroll bars " << c.scrollBars;
    }
}

TEST(Geometry, FlipsAgainstAReference)
{
    NSRect reference = NSMakeRect(0, 0, 800, 600);
    NSPoint top = HalvaneMakeNSPoint(0, 0, reference);
    EXPECT_EQ(top.x, 0);
    EXPECT_EQ(top.y, 600);
    EXPECT_EQ(HalvanePointFromNSPoint(NSMakePoint(10.7f, 599.5f), reference), (U::Point{10, 0}));
    // A rectangle at the bottom of R.
    EXPECT_EQ(HalvaneRectFromNSRect(NSMakeRect(5, 0, 100, 50), reference), (U::Rect{5, 550, 100, 50}));
    NSRect r = HalvaneMakeNSRect(5, 550, 100, 50, reference);
    EXPECT_EQ(r.origin.y, 0);
    EXPECT_EQ(r.size.height, 50);
}

TEST(Geometry, ScreensViewsAndWindows)
{
    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 1000, 800), NSMakeRect(0, 40, 1000, 738)),
                          NSScreen(NSMakeRect(1000, -200, 600, 400), NSMakeRect(1000, -200, 600, 400))});
    const NSScreen& primary = *NSScreen::screens()[0];
    const NSScreen& second = *NSScreen::screens()[1];
    NSView view(NSMakeRect(0, 0, 300, 200));
    NSWindow nowhere;
    NSWindow onSecond(NSScreen::screens()[1]);

    EXPECT_EQ(G::translatedPointWithXY(view, 0, 0).y, 200);
    EXPECT_EQ(G::translatedPointWithXY(primary, 0, 0).y, 738);
    EXPECT_EQ(G::translatedPointWithXY(nowhere, 0, 0).y, 738);
    EXPECT_EQ(G::translatedPointWithXY(onSecond, 0, 0).y, 400);
    EXPECT_EQ(&G::_screen_safe(nowhere), &primary);
    EXPECT_EQ(G::translatedRect(view, NSMakeRect(0, 0, 10, 10)), (U::Rect{0, 190, 10, 10}));
    EXPECT_EQ(G::translatedRectFromHalvaneRect(view, {0, 190, 10, 10}).origin.y, 0);
    // Targets: a view answers itself, anything else is the primary screen.
    EXPECT_EQ(HalvaneMakeNSPoint(0, 0, &view).y, 200);
    EXPECT_EQ(HalvaneMakeNSPoint(0, 0, static_cast<const NSObject*>(nullptr)).y, 738);
    EXPECT_EQ(NSRectFromHalvaneRect({0, 0, 10, 10}, &onSecond).origin.y, 390);

    // A point on the second screen, against the top of its visible area.
    EXPECT_EQ(HalvanePointFromNSPoint(NSMakePoint(1100, -100)), (U::Point{1100, 300}));
    EXPECT_EQ(HalvanePointFromNSPoint(NSMakePoint(10, 700)), (U::Point{10, 78}));
    EXPECT_EQ(G::translatedPointRelativeToFrame(primary, NSMakePoint(10, 700)), (U::Point{10, 78}));
    // (x, Hs - ((y mod Hp + Hs) mod Hs) + Ys) with Hp 738, Hs 400, Ys -200.
    NSPoint placed = G::translatedPointRelativeToPrimaryScreenWithXY(second, 5, 750);
    EXPECT_EQ(placed.x, 5);
    EXPECT_EQ(placed.y, 400 - ((750 % 738 + 400) % 400) - 200);
    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 1920, 1080), NSMakeRect(0, 0, 1920, 1058))});
}

#include "Windows.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <gtest/gtest.h>

TEST(HeadlessWindow, StructureIsTheTitleBarAboveTheContent)
{
    WindowRef w = NewHeadlessWindow(Rect{100, 50, 400, 350}, "Doc");
    ASSERT_NE(w, nullptr);
    Rect r;
    ASSERT_EQ(GetWindowBounds(w, kWindowStructureRgn, &r), noErr);
    EXPECT_EQ(r.top, 78);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.bottom, 400);
    Rect widths;
    GetWindowStructureWidths(w, &widths);
    EXPECT_EQ(widths.top, 22);

    // Setting the structure puts the content below the title bar.
    Rect frame{10, 20, 210, 320};
    SetWindowBounds(w, kWindowStructureRgn, &frame);
    GetWindowBounds(w, kWindowContentRgn, &r);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.left, 20);

    Point p{5, 7};
    LocalToGlobal(w, &p);
    EXPECT_EQ(p.v, 37);
    EXPECT_EQ(p.h, 27);

    SetWindowTitle(w, "Untitled-1");
    EXPECT_EQ(GetWindowTitle(w), "Untitled-1");

    Rect a{1, 2, 3, 4};
    InvalWindowRect(w, &a);
    InvalWindowRect(w, &a);
    EXPECT_EQ(GetInvalidatedRects(w).size(), 2u);
    ClearInvalidatedRects(w);
    EXPECT_TRUE(GetInvalidatedRects(w).empty());
    DisposeWindow(w);
}

TEST(HeadlessWindow, NullWindowIsRefused)
{
    Rect r;
    EXPECT_EQ(GetWindowBounds(nullptr, kWindowContentRgn, &r), paramErr);
    EXPECT_EQ(InvalWindowRect(nullptr, &r), paramErr);
    EXPECT_TRUE(GetInvalidatedRects(nullptr).empty());
    Platform::SetWindowTitleBarHeight(30);
    WindowRef w = NewHeadlessWindow(Rect{100, 0, 200, 100}, nullptr);
    Rect widths;
    GetWindowStructureWidths(w, &widths);
    EXPECT_EQ(widths.top, 30);
    Platform::SetWindowTitleBarHeight(22);
    DisposeWindow(w);
}

TEST(WindowUpdateTest, TheUpdateAreaIsTheVisibleRegionWhileDrawing)
{
    const Rect bounds = {100, 100, 400, 500};
    WindowRef window = NewHeadlessWindow(bounds, "Update");
    ASSERT_NE(window, nullptr);
    const Rect first = {0, 0, 50, 50}, second = {200, 300, 250, 400};
    InvalWindowRect(window, &first);
    InvalWindowRect(window, &second);
    BeginUpdate(window);
    ASSERT_NE(pVisRgn, nullptr);
    const Rect inFirst = {10, 10, 20, 20}, inSecond = {210, 350, 220, 360}, between = {100, 100, 150, 150};
    EXPECT_TRUE(RectInRgn(&inFirst, pVisRgn));
    EXPECT_TRUE(RectInRgn(&inSecond, pVisRgn));
    EXPECT_FALSE(RectInRgn(&between, pVisRgn)) << "not invalidated, not drawn";
    EndUpdate(window);
    EXPECT_EQ(pVisRgn, nullptr) << "drawing is unclipped again";
    EXPECT_TRUE(GetInvalidatedRects(window).empty());
    BeginUpdate(window);
    DisposeWindow(window);
    EXPECT_EQ(pVisRgn, nullptr) << "a disposed window leaves no visible region behind";
}

TEST(WindowList, FindWindowNamesThePartUnderThePoint)
{
    Platform::SetWindowTitleBarHeight(22);
    // Content 100..300 x 50..250, title bar 78..100; a second window in
    // front at 200..260 x 200..260 content.
    WindowRef back = NewHeadlessWindow(Rect{100, 50, 300, 250}, "back");
    WindowRef front = NewHeadlessWindow(Rect{200, 200, 260, 260}, "front");
    struct Case
    {
        Point where; // v, h
        int16_t part;
        WindowRef which;
    };
    const Case cases[] = {
        {{150, 100}, inContent, back},     {{90, 80}, inDrag, back},          {{90, 55}, inGoAway, back},
        {{290, 240}, inGrow, back},        {{285, 235}, inGrow, back},        {{284, 235}, inContent, back},
        {{230, 230}, inContent, front},    {{190, 230}, inDrag, front},       {{10, 400}, inMenuBar, nullptr},
        {{400, 400}, inNoWindow, nullptr}, {{300, 150}, inNoWindow, nullptr}, {{77, 60}, inNoWindow, nullptr},
    };
    for (const Case& c : cases)
    {
        WindowRef which = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(c.where, &which), c.part) << c.where.v << "," << c.where.h;
        EXPECT_EQ(which, c.which) << c.where.v << "," << c.where.h;
    }
    // Hidden, the front window lets the one behind answer.
    HideWindow(front);
    WindowRef which = nullptr;
    EXPECT_EQ(FindWindow(Point{230, 230}, &which), inContent);
    EXPECT_EQ(which, back);
    EXPECT_EQ(FindWindow(Point{230, 230}, nullptr), inContent);
    DisposeWindow(front);
    DisposeWindow(back);
}

TEST(WindowList, NewWindowsGoInFrontAndSelectingBringsForward)
{
    WindowRef a = NewHeadlessWindow(Rect{0, 0, 10, 10}, "a");
    WindowRef b = NewHeadlessWindow(Rect{0, 0, 10, 10}, "b");
    WindowRef c = NewHeadlessWindow(Rect{0, 0, 10, 10}, "c");
    EXPECT_EQ(FrontWindow(), c);
    EXPECT_EQ(GetNextWindow(c), b);
    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(GetNextWindow(a), c);
    EXPECT_EQ(GetNextWindow(b), nullptr);
    HideWindow(a);
    EXPECT_EQ(FrontWindow(), c) << "the front window is the first visible one";

    uint32_t number = GetWindowNumber(b);
    EXPECT_NE(number, 0u);
    EXPECT_EQ(WindowFromNumber(number), b);
    DisposeWindow(b);
    EXPECT_EQ(WindowFromNumber(number), nullptr) << "a stale number finds nothing";
    EXPECT_EQ(GetNextWindow(a), c);
    SelectWindow(b); // no longer listed: nothing happens
    EXPECT_EQ(GetWindowNumber(nullptr), 0u);
    DisposeWindow(a);
    DisposeWindow(c);
}

TEST(WindowList, PixelSurfaceFollowsTheContentSize)
{
    WindowRef w = NewHeadlessWindow(Rect{10, 20, 13, 24}, "w");
    int32_t width = 0, height = 0;
    uint32_t* pixels = GetWindowPixels(w, &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(pixels[11], 0xFFFFFFFFu) << "white to start";
    pixels[0] = 0xFF102030u;
    EXPECT_EQ(GetWindowPixels(w, nullptr, nullptr)[0], 0xFF102030u) << "kept while the size holds";
    Rect bigger{10, 20, 15, 30};
    SetWindowBounds(w, kWindowContentRgn, &bigger);
    pixels = GetWindowPixels(w, &width, &height);
    EXPECT_EQ(width * height, 50);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    Rect inverted{10, 20, 5, 10};
    SetWindowBounds(w, kWindowContentRgn, &inverted);
    EXPECT_EQ(GetWindowPixels(w, &width, &height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(GetWindowPixels(nullptr, &width, &height), nullptr);
    DisposeWindow(w);
}

// A window sees its content less the windows in front of it and what lies
// off the desktop, in its own coordinates.
TEST(WindowList, TheVisibleRegionLeavesOutWindowsInFrontAndTheOffDesktop)
{
    Platform::SetWindowTitleBarHeight(20);
    WindowRef back = NewHeadlessWindow(Rect{100, 100, 300, 400}, "back"); // top, left, bottom, right
    WindowRef front = NewHeadlessWindow(Rect{150, 350, 250, 500}, "front");
    RgnHandle visible = NewRgn();
    ASSERT_EQ(GetPortVisibleRegion(back, visible), visible);
    // The front window's structure starts 20 pixels above its content:
    // global (130..250, 350..500), local to back (30..150, 250..400).
    EXPECT_TRUE(PtInRgn(Point{0, 0}, visible));
    EXPECT_TRUE(PtInRgn(Point{29, 299}, visible)) << "above the front window's title bar";
    EXPECT_FALSE(PtInRgn(Point{30, 250}, visible)) << "under the front window's title bar";
    EXPECT_FALSE(PtInRgn(Point{149, 299}, visible));
    EXPECT_TRUE(PtInRgn(Point{150, 299}, visible)) << "below the front window";
    EXPECT_FALSE(PtInRgn(Point{0, 300}, visible)) << "past the content";

    GetPortVisibleRegion(front, visible);
    EXPECT_TRUE(PtInRgn(Point{0, 0}, visible)) << "nothing is in front of the front window";
    EXPECT_TRUE(PtInRgn(Point{99, 149}, visible));

    HideWindow(front);
    GetPortVisibleRegion(back, visible);
    EXPECT_TRUE(PtInRgn(Point{30, 250}, visible)) << "a hidden window hides nothing";
    GetPortVisibleRegion(front, visible);
    EXPECT_TRUE(EmptyRgn(visible)) << "a hidden window sees nothing";

    // Off the desktop's edge nothing is seen.
    Platform::SetDesktopRects({Rect{0, 0, 200, 1000}});
    GetPortVisibleRegion(back, visible);
    EXPECT_TRUE(PtInRgn(Point{99, 0}, visible));
    EXPECT_FALSE(PtInRgn(Point{100, 0}, visible));
    Platform::SetDesktopRects({Rect{0, 0, 1080, 1920}});

    EXPECT_TRUE(EmptyRgn(GetPortVisibleRegion(nullptr, visible)));
    EXPECT_EQ(GetPortVisibleRegion(back, nullptr), nullptr);
    GetWindowRegion(back, kWindowStructureRgn, visible);
    EXPECT_TRUE(PtInRgn(Point{80, 100}, visible));
    EXPECT_FALSE(PtInRgn(Point{79, 100}, visible));
    DisposeRgn(visible);
    DisposeWindow(front);
    DisposeWindow(back);
    Platform::SetWindowTitleBarHeight(22);
}

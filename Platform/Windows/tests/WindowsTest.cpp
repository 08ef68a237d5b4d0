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

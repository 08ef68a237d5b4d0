#include "ZkCore/TZkRect.h"

#include <gtest/gtest.h>

namespace
{
::testing::AssertionResult Is(const TZkRect& r, int32_t l, int32_t t, int32_t rr, int32_t b)
{
    if (r == TZkRect(l, t, rr, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace

TEST(TZkRect, EmptinessAreaAndInsideTests)
{
    EXPECT_TRUE(TZkRect(5, 0, 5, 10).Empty());
    EXPECT_TRUE(TZkRect(0, 3, 10, 2).Empty());
    EXPECT_FALSE(TZkRect(0, 0, 1, 1).Empty());
    EXPECT_EQ(TZkRect(0, 0, 10, 5).GetArea(), 50);
    EXPECT_TRUE(TZkRect::kZero.Empty());

    TZkRect r(0, 0, 10, 5);
    EXPECT_TRUE(r.PtInside({0, 0}));
    EXPECT_TRUE(r.PtInside({9, 4}));
    EXPECT_FALSE(r.PtInside({10, 4}));
    EXPECT_FALSE(r.PtInside({9, 5}));
    TZkPoint pinned;
    r.PinPoint({1000, -7}, pinned);
    EXPECT_EQ(pinned, TZkPoint(9, 0));
    r.PinPoint({3, 3}, pinned);
    EXPECT_EQ(pinned, TZkPoint(3, 3));

    EXPECT_TRUE(r.RectInside(TZkRect(0, 0, 10, 5)));
    EXPECT_FALSE(r.RectInside(TZkRect(0, 0, 11, 5)));
    EXPECT_FALSE(r.RectInside(TZkRect(2, 2, 2, 3))); // empty
    EXPECT_TRUE(r.RectInRect(TZkRect(9, 4, 20, 20)));
    EXPECT_FALSE(r.RectOverRect(TZkRect(10, 0, 20, 5))); // touching edges share no point
    EXPECT_TRUE(r.EqualDimensions(TZkRect(100, 100, 110, 105)));
}

TEST(TZkRect, CombiningRectangles)
{
    TZkRect a(0, 0, 10, 10);
    EXPECT_TRUE(a.Intersect(TZkRect(5, -5, 20, 5), false));
    EXPECT_TRUE(Is(a, 5, 0, 10, 5));

    TZkRect disjoint(0, 0, 10, 10);
    EXPECT_FALSE(disjoint.Intersect(TZkRect(20, 20, 30, 30), false));
    EXPECT_TRUE(Is(disjoint, 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF));
    disjoint = TZkRect(0, 0, 10, 10);
    EXPECT_FALSE(disjoint.Intersect(TZkRect(20, 20, 30, 30), true));
    EXPECT_TRUE(Is(disjoint, 0, 0, 0, 0));

    TZkRect empty;
    empty.SafeUnion(TZkRect(1, 2, 3, 4));
    EXPECT_TRUE(Is(empty, 1, 2, 3, 4));
    TZkRect keep(1, 2, 3, 4);
    keep.SafeUnion(TZkRect(50, 50, 50, 60));
    EXPECT_TRUE(Is(keep, 1, 2, 3, 4));
    TZkRect invalid;
    invalid.SetInvalid();
    invalid.Union(TZkRect(1, 2, 3, 4));
    EXPECT_TRUE(Is(invalid, 1, 2, 3, 4));
    invalid.UnionPt({-5, 9});
    EXPECT_TRUE(Is(invalid, -5, 2, 3, 9));

    TZkRect corners;
    corners.PtToRect({7, 1}, {2, 8});
    EXPECT_TRUE(Is(corners, 2, 1, 7, 8));
}

TEST(TZkRect, MovingAndSizing)
{
    TZkRect r(1, 1, 3, 3);
    r.Scale(0.5f);
    EXPECT_TRUE(Is(r, 1, 1, 2, 2));

    r = TZkRect(0, 0, 10, 10);
    r.Offset(5, -5);
    EXPECT_TRUE(Is(r, 5, -5, 15, 5));
    r -= TZkPoint(5, -5);
    EXPECT_TRUE(Is(r, 0, 0, 10, 10));
    r += TZkPoint(1, 2);
    EXPECT_TRUE(Is(r, 1, 2, 11, 12));
    r.Inset(2, -1);
    EXPECT_TRUE(Is(r, 3, 1, 9, 13));

    // Offsetting the invalid rectangle wraps instead of overflowing.
    TZkRect invalid;
    invalid.SetInvalid();
    invalid.Offset(1, 1);
    EXPECT_EQ(invalid.left, INT32_MIN);

    TZkRect centred(0, 0, 4, 2);
    centred.CenterInside(TZkRect(10, 10, 20, 20));
    EXPECT_TRUE(Is(centred, 13, 14, 17, 16));
    TZkRect odd(0, 0, 3, 3);
    odd.CenterInside(TZkRect(0, 0, 10, 10));
    EXPECT_TRUE(Is(odd, 3, 3, 6, 6)); // left = trunc(5 - 1.5), bottom = trunc(5 + 1.5)

    TZkRect box(0, 0, 100, 50);
    EXPECT_TRUE(box.Proportion(TZkRect(0, 0, 20, 10)));
    EXPECT_TRUE(Is(box, 0, 0, 100, 50));
    // The scale comes from the larger sides, so a square overflows a wide box.
    EXPECT_TRUE(box.Proportion(TZkRect(0, 0, 10, 10)));
    EXPECT_TRUE(Is(box, 0, -25, 100, 75));
    TZkRect square(0, 0, 100, 100);
    EXPECT_TRUE(square.Proportion(TZkRect(0, 0, 10, 20)));
    EXPECT_TRUE(Is(square, 25, 0, 75, 100));
    EXPECT_FALSE(square.Proportion(TZkRect(5, 5, 5, 5)));
    EXPECT_TRUE(Is(square, 25, 0, 75, 100));
}

TEST(TZkRect, Centres)
{
    TZkRect r(-3, 0, 0, 0);
    EXPECT_EQ(r.GetCenter().x, -2);
    EXPECT_EQ(r.TopCenter().x, -1);
    TZkRect s(0, -3, 10, 0);
    EXPECT_EQ(s.GetCenter(), TZkPoint(5, -2));
    EXPECT_EQ(s.LeftCenter(), TZkPoint(0, -1));
    EXPECT_EQ(s.RightCenter(), TZkPoint(10, -1));
    EXPECT_EQ(s.BottomCenter(), TZkPoint(5, 0));
}

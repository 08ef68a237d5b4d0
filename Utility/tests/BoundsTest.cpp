#include "Utility/Bounds.h"

#include <gtest/gtest.h>

TEST(BoundsTest, RectSentinelAndAdd)
{
    CRect r;
    r.Nullify();
    EXPECT_TRUE(r.IsEmpty());
    r.Add(CRect(2, 1, 4, 3)); // QuickDraw order: top 2, left 1, bottom 4, right 3
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);

    CRect q(1, 2, 3, 4);
    EXPECT_EQ(q.top, 1);
    EXPECT_EQ(q.left, 2);
    EXPECT_EQ(q.bottom, 3);
    EXPECT_EQ(q.right, 4);

    CRect p;
    p.Nullify();
    p.AddPoint(CPoint{5, 7});
    EXPECT_EQ(p.left, 5);
    EXPECT_EQ(p.top, 7);
    EXPECT_EQ(p.right, 6);
    EXPECT_EQ(p.bottom, 8);
}

TEST(BoundsTest, EmptyRectIgnoresMoves)
{
    CRect a(0, 0, 10, 10), b(0, 20, 10, 30);
    a.Intersect(b);
    EXPECT_TRUE(a.IsEmpty());
    CRect before = a;
    a.Translate(CVector{5, 5});
    a.Inset(1, 1);
    a += CVector{3, 3};
    a -= CVector{3, 3};
    EXPECT_EQ(a.left, before.left);
    EXPECT_EQ(a.right, before.right);
    EXPECT_EQ(a.top, before.top);

    // right == left is not empty for moves, but no point is inside.
    CRect line(0, 5, 10, 5);
    line.Translate(CVector{1, 2});
    EXPECT_EQ(line.left, 6);
    EXPECT_EQ(line.top, 2);
    for (int x = 0; x < 10; ++x)
        EXPECT_FALSE(line.PtInside(CPoint{x, 5}));
}

TEST(BoundsTest, RectTests)
{
    CRect a(0, 0, 10, 10), b(0, 10, 10, 20);
    EXPECT_TRUE(a.Outside(b)); // touching only
    Rect qa{0, 0, 10, 10}, qb{0, 10, 10, 20}, qc{5, 5, 15, 15};
    EXPECT_TRUE(RectOutsideRect(&qa, &qb));
    EXPECT_FALSE(RectOutsideRect(&qa, &qc));
    EXPECT_FALSE(a.Outside(CRect(5, 5, 15, 15)));
    EXPECT_TRUE(CRect(2, 2, 4, 4).Inside(a));
    EXPECT_FALSE(b.Inside(a));
    EXPECT_TRUE(a.PtInside(CPoint{9, 0}));
    EXPECT_FALSE(a.PtInside(CPoint{10, 0}));

    TRect t;
    CRect(1, 2, 70000, 4).TGet(t);
    EXPECT_EQ(t.top, 1);
    EXPECT_EQ(t.left, 2);
    EXPECT_EQ(t.bottom, int16_t(70000 - 65536));
    EXPECT_EQ(t.right, 4);
    CRect back;
    back.TPut(Rect{1, 2, 3, 4});
    EXPECT_EQ(back.bottom, 3);
    EXPECT_EQ(back.right, 4);

    CPoint c;
    CRect(0, -3, 0, 0).Center(c);
    EXPECT_EQ(c.x, -1); // towards zero
}

TEST(BoundsTest, FixedBoundsConversions)
{
    CBounds b;
    b.left = 0x18000, b.top = -0x8000, b.right = 0x28000, b.bottom = 0x10000;
    CRect r;
    b.ConvertToRect(r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.bottom, 1);

    CBounds c;
    c.left = 0, c.top = 0, c.right = 0xA0000, c.bottom = 0xA0000;
    c.ScaleAboutCenter(0x20000);
    EXPECT_EQ(c.left, -0x50000);
    EXPECT_EQ(c.top, -0x50000);
    EXPECT_EQ(c.right, 0xF0000);
    EXPECT_EQ(c.bottom, 0xF0000);

    CBounds s;
    s.left = 3, s.top = -5, s.right = 0x10001, s.bottom = 7;
    s.Scale(0xC0000);
    EXPECT_EQ(s.left, 36);
    EXPECT_EQ(s.top, -60);
    EXPECT_EQ(s.right, 0xC000C);
    EXPECT_EQ(s.bottom, 84);

    CBounds from;
    from.ConvertFromRect(CRect(1, 2, 3, 4));
    EXPECT_EQ(from.left, 0x20000);
    EXPECT_EQ(from.bottom, 0x30000);
    CRect inverted(5, 5, 0, 0);
    from.ConvertFromRect(inverted);
    EXPECT_TRUE(from.IsEmpty());
    EXPECT_EQ(from.Width(), 0);

    CBounds empty;
    empty.Nullify();
    CBounds one;
    one.left = 1, one.top = 2, one.right = 3, one.bottom = 4;
    empty.Add(one);
    EXPECT_EQ(empty.left, 1);
    EXPECT_EQ(empty.bottom, 4);
    EXPECT_EQ(empty.Width(), 2);
}

TEST(BoundsTest, FloatBounds)
{
    CBounds2D b;
    b.Nullify();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.left, 1.0e37f);
    CBounds2D one;
    one.left = -0.5f, one.top = 1.25f, one.right = 2.5f, one.bottom = 3.0f;
    b.Add(one);
    CRect r;
    b.ConvertToRect(r);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 3);
    b.Translate(CFixedVector2(0x8000, -0x10000));
    EXPECT_FLOAT_EQ(b.left, 0.0f);
    EXPECT_FLOAT_EQ(b.top, 0.25f);
    b.ScaleAboutCenter(2.0f);
    EXPECT_FLOAT_EQ(b.left, -1.5f);
    EXPECT_FLOAT_EQ(b.right, 4.5f);
    CPoint2D c;
    b.Center(c);
    EXPECT_FLOAT_EQ(c.x, 1.5f);
}

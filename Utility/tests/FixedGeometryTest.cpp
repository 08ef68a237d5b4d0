#include "Utility/Bounds.h"
#include "Utility/FixedGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
CAffine2D Make(int32_t m00, int32_t m10, int32_t m01, int32_t m11, int32_t dx, int32_t dy)
{
    CAffine2D t;
    t.Init(m00, m10, m01, m11, dx, dy);
    return t;
}
} // namespace

TEST(FixedGeometryTest, VectorOperators)
{
    CFixedVector2 a(0x30000, -0x10000), b(0x10000, 0x20000);
    EXPECT_EQ(a - b, CFixedVector2(0x20000, -0x30000));
    EXPECT_EQ(-a, CFixedVector2(-0x30000, 0x10000));
    EXPECT_EQ(a * 0x8000, CFixedVector2(0x18000, -0x8000));
    EXPECT_EQ(CFixedVector2(-1, 1) * 0x8000, CFixedVector2(0, 0)); // truncation towards zero
    EXPECT_EQ(a / 0, a);
    EXPECT_EQ(a / 0x20000, CFixedVector2(0x18000, -0x8000));
    EXPECT_EQ(a & b, 0x70000); // 3*2 - (-1)*1
    EXPECT_EQ(a | b, 0x10000); // 3*1 + (-1)*2
    EXPECT_EQ(CFixedVector2(0x30000, 0x40000).Length(), 0x50000);
    EXPECT_EQ(CFixedVector2(0x30000, 0x40000).LengthSquared(), 25 * 0x10000);

    CFixedPoint2 p(CPoint{3, -2});
    EXPECT_EQ(p, CFixedPoint2(0x30000, -0x20000));
    EXPECT_EQ(p + b, CFixedPoint2(0x40000, 0));
    EXPECT_EQ(b + p, CFixedPoint2(0x40000, 0));
    EXPECT_EQ(p - b, CFixedPoint2(0x20000, -0x40000));
    p += b;
    EXPECT_EQ(p, CFixedPoint2(0x40000, 0));
}

TEST(FixedGeometryTest, Normalize)
{
    CFixedVector2 v(3, 4);
    v.Normalize();
    EXPECT_NEAR(v.x, int(0.6 * 65536), 2);
    EXPECT_NEAR(v.y, int(0.8 * 65536), 2);
    CFixedVector2 axis(0, -5);
    axis.Normalize();
    EXPECT_EQ(axis, CFixedVector2(0, -0x10000));
    CFixedVector2 zero(0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, CFixedVector2(0, 0));
    CFixedVector2 out(9, 9);
    EXPECT_EQ(zero.Normalize(out), 0);
    EXPECT_EQ(out, CFixedVector2(0, 0));
    CFixedVector2(0x30000, 0x40000).Normalize(out);
    EXPECT_NEAR(out.x, 39322, 2);
    EXPECT_NEAR(out.y, 52429, 2);
}

TEST(FixedGeometryTest, FloatConversions)
{
    Vector2D f;
    FixedVector2toVector2D(CFixedVector2(0x18000, -0x4000), f);
    EXPECT_FLOAT_EQ(f.x, 1.5f);
    EXPECT_FLOAT_EQ(f.y, -0.25f);
    CFixedPoint2 p;
    Vector2DtoFixedPoint2(Vector2D{40000.0f, -40000.0f}, p);
    EXPECT_EQ(p.x, 0x7FFFFFFF);
    EXPECT_EQ(p.y, std::numeric_limits<int32_t>::min());
    Vector2DtoFixedPoint2(Vector2D{1.5f, -0.00001f}, p);
    EXPECT_EQ(p, CFixedPoint2(0x18000, 0));
}

TEST(FixedGeometryTest, TransformTable)
{
    struct Case
    {
        const char* name;
        CAffine2D t;
        CFixedPoint2 in, expected;
    };
    CAffine2D identity;
    identity.SetIdentity();
    const Case cases[] = {
        {"identity", identity, CFixedPoint2(12345, -678), CFixedPoint2(12345, -678)},
        {"scale x by 2", Make(0x20000, 0, 0, 0x10000, 0, 0), CFixedPoint2(0x38000, 0x10000),
         CFixedPoint2(0x70000, 0x10000)},
        {"truncates towards zero", Make(0x8000, 0, 0, 0x8000, 0, 0), CFixedPoint2(-1, 1), CFixedPoint2(0, 0)},
        {"translate only", Make(0x10000, 0, 0, 0x10000, 5, -7), CFixedPoint2(1, 1), CFixedPoint2(6, -6)},
        {"rotate quarter turn", Make(0, 0x10000, -0x10000, 0, 0x10000, 0), CFixedPoint2(0x20000, 0x30000),
         CFixedPoint2(-0x20000, 0x20000)},
    };
    for (const Case& c : cases)
    {
        CFixedPoint2 out;
        c.t.Transform(c.in, out);
        EXPECT_EQ(out, c.expected) << c.name;
        CFixedPoint2 inPlace = c.in;
        c.t.Transform(inPlace);
        EXPECT_EQ(inPlace, c.expected) << c.name;
    }
    CFixedVector2 v(-1, 0);
    Make(0x8000, 0, 0, 0x10000, 99, 99).VecTransform(v);
    EXPECT_EQ(v, CFixedVector2(0, 0));
}

TEST(FixedGeometryTest, InverseUndoesTransform)
{
    CAffine2D t = Make(0x18000, 0x4000, -0x2000, 0x12000, 0x50000, -0x30000);
    CFixedPoint2 p(0x123456, -0x54321);
    CFixedPoint2 q;
    t.Transform(p, q);
    t.InverseTransform(q);
    EXPECT_NEAR(q.x, p.x, 2);
    EXPECT_NEAR(q.y, p.y, 2);

    CAffine2D twice = t;
    twice.Inverse();
    twice.Inverse();
    EXPECT_NEAR(twice.m00, t.m00, 2);
    EXPECT_NEAR(twice.m10, t.m10, 2);
    EXPECT_NEAR(twice.m01, t.m01, 2);
    EXPECT_NEAR(twice.m11, t.m11, 2);
    EXPECT_NEAR(twice.dx, t.dx, 4);
    EXPECT_NEAR(twice.dy, t.dy, 4);

    CAffine2D singular = Make(0x10000, 0x10000, 0x10000, 0x10000, 5, 5);
    CFixedPoint2 s(0x10000, 0x20000);
    singular.InverseTransform(s);
    EXPECT_EQ(s, CFixedPoint2(0, 0));
    singular.Inverse();
    EXPECT_EQ(singular.m00 | singular.m10 | singular.m01 | singular.m11 | singular.dx | singular.dy, 0);
}

TEST(FixedGeometryTest, ScaleAndComposition)
{
    CAffine2D t;
    t.SetIdentity();
    EXPECT_EQ(t.GetScale(), 0x10000);
    EXPECT_FLOAT_EQ(t.GetScaleSquared(), 1.0f);
    t.SetScaling(0x20000, CFixedPoint2(0, 0));
    EXPECT_EQ(t.GetScale(), 0x20000);
    EXPECT_FLOAT_EQ(t.GetScaleSquared(), 4.0f);

    // Scaling about a centre keeps the centre fixed.
    CAffine2D about;
    about.SetIdentity();
    about.SetScaling(0x20000, CFixedPoint2(0x100000, 0x80000));
    CFixedPoint2 centre(0x100000, 0x80000);
    about.Transform(centre);
    EXPECT_EQ(centre, CFixedPoint2(0x100000, 0x80000));

    CAffine2D first = Make(0x20000, 0, 0, 0x20000, 0x10000, 0);
    CAffine2D then = Make(0x10000, 0, 0, 0x10000, 0, 0x30000);
    then.ComposeBefore(&first);
    CFixedPoint2 p(0x10000, 0x10000);
    then.Transform(p);
    EXPECT_EQ(p, CFixedPoint2(0x30000, 0x50000)); // (1,1) -> (3,2) -> (3,5)
}

TEST(FixedGeometryTest, TransformBounds)
{
    CAffine2D t = Make(0, 0x10000, -0x10000, 0, 0, 0); // quarter turn
    CBounds b;
    b.left = 0x10000, b.top = 0x20000, b.right = 0x30000, b.bottom = 0x50000;
    t.TransformBounds(&b);
    EXPECT_EQ(b.left, -0x50000);
    EXPECT_EQ(b.top, 0x10000);
    EXPECT_EQ(b.right, -0x20000);
    EXPECT_EQ(b.bottom, 0x30000);
    t.InverseTransformBounds(&b);
    EXPECT_EQ(b.left, 0x10000);
    EXPECT_EQ(b.bottom, 0x50000);
    CBounds empty;
    empty.Nullify();
    t.TransformBounds(&empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.left, 0x7FFFFFFF);
}

TEST(FixedGeometryTest, MasterRoundTrip)
{
    CMasterAffine2D master;
    const double offset[2] = {10.5, -3.25};
    master.Init(false, false, 1.0, 1.0, 0.0, 2.0, 0.5, offset);
    EXPECT_TRUE(master.Orthonormal());
    EXPECT_FALSE(master.JustOffset());
    CAffine2D t;
    t.Master(&master);
    CMasterAffine2D back;
    t.ComputeMaster(back);
    EXPECT_NEAR(back.scale, 2.0, 1e-4);
    EXPECT_NEAR(back.angle, 0.5, 1e-4);
    EXPECT_NEAR(back.scaleY, 1.0, 1e-4);
    EXPECT_EQ(back.shear, 0.0);
    EXPECT_FALSE(back.flipX);
    EXPECT_FALSE(back.flipY);
    EXPECT_DOUBLE_EQ(back.offsetX, 10.5);
    EXPECT_DOUBLE_EQ(back.offsetY, -3.25);

    // The float transform and the fixed one agree.
    double point[2] = {3.0, 4.0};
    master.Transform(point);
    CFixedPoint2 p(0x30000, 0x40000);
    t.Transform(p);
    EXPECT_NEAR(p.x / 65536.0, point[0], 1e-3);
    EXPECT_NEAR(p.y / 65536.0, point[1], 1e-3);

    CMasterAffine2D sheared;
    sheared.Init(false, true, 1.0, 1.5, 0.25, 1.0, 0.0, offset);
    t.Master(&sheared);
    t.ComputeMaster(back);
    EXPECT_TRUE(back.flipY);
    EXPECT_NEAR(back.scaleY, 1.5, 1e-4);
    EXPECT_NEAR(back.shear, 0.25, 1e-4);

    CAffine2D zeroColumn = Make(0, 0, 0x10000, 0x10000, 0, 0);
    zeroColumn.ComputeMaster(back);
    EXPECT_EQ(back.angle, 1.0);
    EXPECT_EQ(back.shear, 1.0);
    EXPECT_EQ(back.scaleY, 1.0);

    CMasterAffine2D id;
    id.SetIdentity();
    EXPECT_TRUE(id.JustOffset());
}

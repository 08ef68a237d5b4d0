#include "Utility/Bounds.h"
#include "Utility/Mask8.h"
#include "Utility/Picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
CRect Area(int left, int top, int right, int bottom)
{
    return CRect(top, left, bottom, right);
}
} // namespace

TEST(Mask8Test, BoundedReads)
{
    CRect r = Area(0, 0, 3, 2);
    CMask8 m(&r);
    const uint8_t values[2][3] = {{10, 20, 200}, {50, 60, 100}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            m.Row(y)[x] = values[y][x];
    EXPECT_EQ(m.GetMPixelDirect(3, 0), 0);
    EXPECT_EQ(m.GetMPixelDirect(0, 2), 0);
    EXPECT_EQ(m.GetMPixelDirect(-1, 0), 0);
    EXPECT_EQ(m.GetMPixelDirect(2, 1), 100);
    EXPECT_EQ(m.GetMPixel(-0.5f, 0), 0);
    EXPECT_EQ(m.GetMPixel(2.9f, 1.9f), 100);
    EXPECT_EQ(m.GetMPixel(3.0f, 0), 0);

    // Last row repeats that row; last column repeats that column.
    EXPECT_EQ(m.GetMPixelInterpolated(0.5f, 1.5f), 55);
    EXPECT_EQ(m.GetMPixelInterpolated(2.0f, 0.5f), 150);
    EXPECT_EQ(m.GetMPixelInterpolated(2.5f, 0.5f), 150);
    EXPECT_EQ(m.GetMPixelInterpolated(1.5f, 0.0f), 110);
    // Falling values come out right through the unsigned arithmetic.
    EXPECT_EQ(m.GetMPixelInterpolated(1.25f, 0.0f), 65);
    EXPECT_EQ(m.GetMPixelInterpolated(3.0f, 0.0f), 0);
}

TEST(Mask8Test, UnionAndAlpha)
{
    CRect r = Area(0, 0, 4, 1);
    CMask8 d(&r), s(&r);
    const uint8_t dv[4] = {128, 77, 40, 255}, sv[4] = {128, 0, 255, 30};
    for (int i = 0; i < 4; ++i)
    {
        d.Row(0)[i] = dv[i];
        s.Row(0)[i] = sv[i];
    }
    d.UnionProc(&s);
    EXPECT_EQ(d.Row(0)[0], 191);
    EXPECT_EQ(d.Row(0)[1], 77);
    EXPECT_EQ(d.Row(0)[2], 255);
    EXPECT_EQ(d.Row(0)[3], 255);

    CPicture p(&r);
    p.Fill(MakePixel(0x99, 1, 2, 3));
    CMask8 full(&r);
    full.Fill(255);
    full.InsertAlpha(&p);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(3, 0)), uint32_t(MakePixel(0, 1, 2, 3)));
    full.Fill(10);
    full.InsertAlpha(&p);
    EXPECT_EQ(p.GetPixelDirect(3, 0).Mask(), 245u);
}

TEST(Mask8Test, CopyPatternAndComposite)
{
    CRect r = Area(0, 0, 5, 2);
    CMask8 m(&r);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            m.Row(y)[x] = uint8_t(y * 10 + x);
    uint8_t out[7];
    m.PatternFetch(-1, -2, 7, out);
    const uint8_t expected[7] = {13, 14, 10, 11, 12, 13, 14};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], expected[i]);

    CMask8 copy(&r);
    m.Copy(&copy);
    EXPECT_EQ(copy.Row(1)[4], 14);
    EXPECT_EQ(m.Overlap(&copy), 0);

    CPicture p(&r);
    p.Fill(MakePixel(0x10, 0, 0, 0));
    m.Fill(255);
    m.Composite(&p, MakePixel(0x77, 100, 150, 200), 0, 0x10000);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(0, 0)), uint32_t(MakePixel(0x10, 100, 150, 200)));
    p.Fill(MakePixel(255, 0, 0, 0));
    m.FrontToBackComposite(&p, MakePixel(0, 100, 150, 200), 0, 0x10000);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(4, 1)), uint32_t(MakePixel(0, 100, 150, 200)));
}

TEST(Mask8Test, DefocusLowersCoverageAtTheBorder)
{
    CRect r = Area(0, 0, 9, 9);
    CMask8 m(&r);
    m.Fill(255);
    ASSERT_TRUE(m.Defocus(0x10000)); // one pixel: only a pass of fraction 0, nothing changes
    EXPECT_EQ(m.Row(0)[0], 255);
    ASSERT_TRUE(m.Defocus(0x20000)); // one pass at step 1, fraction 0 at step 2
    EXPECT_EQ(m.Row(4)[4], 255);
    EXPECT_EQ(m.Row(0)[4], (2 * 255 + 255) >> 2); // outside counts as 0
    EXPECT_EQ(m.Row(0)[0], (((2 * 255 + 255) >> 2) * 3) >> 2);
    EXPECT_EQ(CMask8::DefocusSidebearing(0x10000), 2);

    CMask8 work(&r);
    m.Fill(0);
    m.Row(4)[4] = 255;
    m.DefocusConvolution(&work, 2);
    EXPECT_EQ(m.Row(4)[4], ((2 * 255) >> 2) * 2 >> 2);
    EXPECT_EQ(m.Row(2)[4], (255 >> 2) * 2 >> 2);
    EXPECT_EQ(m.Row(2)[2], (255 >> 2) >> 2);
    EXPECT_EQ(m.Row(4)[3], 0);
}

TEST(Mask8Test, SymmetricSumAndMotionBlur)
{
    CRect r = Area(0, 0, 6, 4);
    CMask8 m(&r);
    m.Fill(100);
    // Both samples inside: the sum of two samples, not their average.
    EXPECT_EQ(m.GetSymmetricSumInterpolated(2, 1, 0x10000, 0), 200);
    // Both samples outside the mask: 0.
    EXPECT_EQ(m.GetSymmetricSumInterpolated(2, 1, 0x100000, 0x100000), 0);
    // One sample outside contributes nothing; the fractions are kept.
    EXPECT_EQ(m.GetSymmetricSumInterpolated(5, 1, 0x10000, 0), 100);

    std::vector<uint8_t> memory(6 * 4, 0);
    TZkPixelBucket b = m;
    b.baseAddress = reinterpret_cast<char*>(memory.data());
    CMask8 view(&b);
    view.Fill(0);
    view.Row(2)[3] = 255;
    m.Fill(0);
    m.Row(2)[3] = 255;
    ASSERT_TRUE(view.MotionBlur(0x20000, 0));
    ASSERT_TRUE(m.MotionBlur(0x20000, 0));
    EXPECT_EQ(view.baseAddress, reinterpret_cast<char*>(memory.data()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(view.Row(y)[x], m.Row(y)[x]);
    EXPECT_LT(m.Row(2)[3], 255); // spread along the row
    EXPECT_GT(m.Row(2)[2], 0);
    EXPECT_EQ(m.Row(0)[3], 0); // not across it
}

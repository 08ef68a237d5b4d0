#include "Utility/Bounds.h"
#include "Utility/Mask8.h"
#include "Utility/Picture16.h"

#include <gtest/gtest.h>

namespace
{
CRect Area(int left, int top, int right, int bottom)
{
    return CRect(top, left, bottom, right);
}
Pixel16 P16(int covered, int r, int g, int b)
{
    return Pixel16((covered << 15) | (r << 10) | (g << 5) | b);
}
} // namespace

TEST(Picture16Test, ConstructionAndViews)
{
    CRect r = Area(0, 0, 6, 3);
    CPicture16 p(&r);
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.rowBytes, 12);
    EXPECT_EQ(p.bytesPerPixel, 2);
    EXPECT_EQ(p.bitsPerPixel, 16);
    CRect frame = Area(0, 0, 6, 3), area = Area(3, 1, 5, 3);
    CPicture16 view;
    p.SubSlice(&frame, &area, &view);
    EXPECT_EQ(view.baseAddress, p.baseAddress + 12 + 6); // column 3 is 6 bytes in
    EXPECT_EQ(view.width, 2);
    CRect inverted = Area(5, 0, 0, 3);
    CPicture16 none(&inverted);
    EXPECT_FALSE(none.valid);
}

TEST(Picture16Test, PixelOperations)
{
    CRect r = Area(0, 0, 3, 2);
    CPicture16 p(&r);
    p.Fill(P16(1, 0, 0, 0));
    p.Overlay(P16(1, 31, 16, 8), 0x10000);
    EXPECT_EQ(p.GetPixelDirect(2, 1), P16(0, 31, 16, 8)); // channels written, coverage cleared
    p.FillMask(3);
    EXPECT_EQ(p.GetPixelDirect(0, 0), P16(1, 31, 16, 8));
    p.FillMask(2);
    EXPECT_EQ(p.GetPixelDirect(0, 0), P16(0, 31, 16, 8));
    EXPECT_EQ(mix_colors16(P16(1, 0, 0, 0), P16(1, 31, 31, 31), 0xFFFF), P16(0, 31, 31, 31));
    EXPECT_EQ(mix_colors16(P16(1, 0, 10, 20), P16(0, 10, 10, 0), 0x8000), P16(0, 5, 10, 10));

    CMask8 m(&r);
    p.Row(0)[0] = 0x8000;
    p.Row(0)[1] = 0x7FFF;
    p.ExtractMask(&m);
    EXPECT_EQ(m.Row(0)[0], 255);
    EXPECT_EQ(m.Row(0)[1], 0);
}

TEST(Picture16Test, CollapseCoverageBit)
{
    CRect r = Area(0, 0, 3, 1);
    CPicture16 d(&r), s(&r);
    CMask8 m(&r);
    d.Fill(P16(0, 0, 0, 0));
    d.Row(0)[2] = P16(1, 0, 0, 0);
    s.Fill(P16(0, 31, 20, 10));
    m.Row(0)[0] = 128;
    m.Row(0)[1] = 127;
    m.Row(0)[2] = 128;
    d.CollapseProc(&s, &m, 0x10000);
    EXPECT_EQ(d.GetPixelDirect(0, 0), P16(1, 31, 20, 10));
    EXPECT_EQ(d.GetPixelDirect(1, 0), P16(0, 31, 20, 10));
    // Onto a covered pixel: d + (((s - d) t 257 + 0x8000) >> 16), bit kept.
    EXPECT_EQ(d.GetPixelDirect(2, 0), P16(1, (31 * 128 * 257 + 0x8000) >> 16, (20 * 128 * 257 + 0x8000) >> 16,
                                          (10 * 128 * 257 + 0x8000) >> 16));
}

TEST(Picture16Test, SamplingAndBlurs)
{
    CRect r = Area(0, 0, 4, 4);
    CPicture16 p(&r);
    p.Fill(P16(1, 0, 0, 0));
    p.Row(0)[3] = P16(1, 30, 0, 0);
    // Half way past the last column blends with column 0.
    EXPECT_EQ(p.GetPixelInterpolated(3.5f, 0.0f), P16(1, 15, 0, 0));

    // A uniform covered picture keeps its colour inside and loses coverage at the border.
    p.Fill(P16(1, 20, 20, 20));
    ASSERT_TRUE(p.Defocus(0x20000));
    EXPECT_EQ(p.GetPixelDirect(1, 1) & 0x7FFF, P16(0, 20, 20, 20));
    EXPECT_TRUE(p.GetPixelDirect(1, 1) & 0x8000);
    EXPECT_FALSE(p.GetPixelDirect(0, 0) & 0x8000);
    EXPECT_EQ((p.GetPixelDirect(0, 1) >> 10) & 31, (2 * 20 + 20) >> 2); // missing left tap is black

    p.Fill(P16(1, 8, 8, 8));
    ASSERT_TRUE(p.MotionBlur(0x20000, 0));
    EXPECT_EQ(p.GetPixelDirect(2, 1) & 0x7FFF, P16(0, 8, 8, 8));
    EXPECT_TRUE(p.MotionBlur(0, 0));

    p.Fill(P16(0, 0, 0, 0));
    p.OverlayGradation(P16(0, 31, 31, 31), 2, 0.0, 1.0, 0);
    EXPECT_EQ(p.GetPixelDirect(0, 3), P16(0, 31, 31, 31)); // level 1, parameter 1
    EXPECT_EQ(p.GetPixelDirect(0, 0), P16(0, 1, 1, 1));    // (256 x 31) >> 12
}

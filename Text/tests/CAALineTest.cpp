#include "Text/CAALine.h"

#include "Utility/Bounds.h"
#include "Utility/Picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kOnePixel = 65536.0f;

struct Canvas
{
    CRect area;
    CPicture picture;
    explicit Canvas(int32_t size) : area{0, 0, size, size}, picture(&area)
    {
        picture.Fill(CPixel(0x80000000));
    }
    uint32_t at(int x, int y) const { return picture.Row(y)[x].value; }
};
} // namespace

TEST(CAALine, AOnePixelLineOnPixelCentresCoversOneRow)
{
    Canvas c(8);
    CAALine line(&c.picture, 0, 0, 8, 8);
    line.LineTo(1.0f, 3.5f, 6.0f, 3.5f, kOnePixel, 0x00FF0000);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(c.at(x, 3), 0x80FF0000u) << "fully covered, the mask byte kept: x " << x;
    EXPECT_EQ(c.at(3, 2), 0x80000000u);
    EXPECT_EQ(c.at(3, 4), 0x80000000u);
    // The ends are round: half a pixel beyond, pixel 0 is half covered.
    EXPECT_EQ(c.at(0, 3), 0x80800000u);
}

TEST(CAALine, ALineOnAPixelEdgeSharesTwoRows)
{
    Canvas c(6);
    CAALine(&c.picture, 0, 0, 6, 6).LineTo(0.0f, 3.0f, 6.0f, 3.0f, kOnePixel, 0x000000FF);
    EXPECT_EQ(c.at(2, 2), 0x80000080u);
    EXPECT_EQ(c.at(2, 3), 0x80000080u);
    EXPECT_EQ(c.at(2, 1), 0x80000000u);
}

TEST(CAALine, WiderLinesAndTheClip)
{
    Canvas c(10);
    CAALine(&c.picture, 0, 0, 10, 5).LineTo(4.5f, 0.0f, 4.5f, 10.0f, 3.0f * kOnePixel, 0x0000FF00);
    for (int x : {3, 4, 5})
        EXPECT_EQ(c.at(x, 2), 0x8000FF00u) << x;
    EXPECT_EQ(c.at(2, 2), 0x80000000u);
    EXPECT_EQ(c.at(4, 5), 0x80000000u) << "below the clip";
}

TEST(CAALine, NothingWithoutWidthOrPicture)
{
    Canvas c(4);
    CAALine line(&c.picture, 0, 0, 4, 4);
    line.LineTo(0, 1.5f, 4, 1.5f, 0.0f, 0x00FFFFFF);
    line.LineTo(0, 1.5f, 4, 1.5f, -1.0f, 0x00FFFFFF);
    line.LineTo(0, NAN, 4, 1.5f, kOnePixel, 0x00FFFFFF);
    CAALine().LineTo(0, 1.5f, 4, 1.5f, kOnePixel, 0x00FFFFFF);
    CAALine(&c.picture, -5, -5, 40, 40).LineTo(-100, 1.5f, 100, 1.5f, kOnePixel, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.at(x, y), 0x80000000u);
}

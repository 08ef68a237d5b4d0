#include "Utility/Bounds.h"
#include "Utility/FixedGeometry.h"
#include "Utility/Picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
CRect Frame(int width, int height)
{
    return CRect(0, 0, height, width);
}

void Randomize(CPicture& p, uint32_t seed)
{
    std::mt19937 g(seed);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.Row(y)[x] = CPixel(g());
}

std::vector<uint32_t> Pixels(const CPicture& p)
{
    std::vector<uint32_t> v;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            v.push_back(p.Row(y)[x]);
    return v;
}

// One [1 2 1] pass stated per byte: missing taps are 0, or 255 for the mask byte.
std::vector<uint32_t> ReferencePass(const std::vector<uint32_t>& in, int w, int h, int k, bool vertical)
{
    std::vector<uint32_t> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                int missing = shift == 24 ? 255 : 0;
                auto at = [&](int xx, int yy)
                {
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                        return missing;
                    return int((in[size_t(yy * w + xx)] >> shift) & 255);
                };
                int a = vertical ? at(x, y - k) : at(x - k, y);
                int c = vertical ? at(x, y + k) : at(x + k, y);
                int v = (a + 2 * at(x, y) + c) >> 2;
                result |= uint32_t(v) << shift;
            }
            out[size_t(y * w + x)] = result;
        }
    return out;
}
} // namespace

TEST(PictureFiltersTest, FloatSamplingWrapsFixedSamplingRepeats)
{
    CRect r = Frame(3, 2);
    CPicture p(&r);
    p.Fill(MakePixel(0, 0, 0, 0));
    p.Row(0)[0] = MakePixel(0, 200, 0, 0);
    p.Row(0)[2] = MakePixel(0, 100, 0, 0);
    // Half way past the last column meets column 0 of the same row.
    CPixel wrapped = p.GetPixelInterpolated(2.5f, 0.0f);
    EXPECT_EQ(wrapped.Red(), 150u);
    // The fixed forms repeat the edge pixel instead.
    CFixedPoint2 edge(2 * 65536 + 0x8000, 0);
    EXPECT_EQ(p.GetPixelInterpolated(edge).Red(), 100u);
    EXPECT_EQ(p.QuickGetPixelInterpolated(edge).Red(), 100u);

    // A uniform neighbourhood comes back unchanged from both fixed forms.
    p.Fill(MakePixel(0x81, 0x7F, 0x33, 0xFE));
    CFixedPoint2 inside(0x8123, 0x4567);
    EXPECT_EQ(uint32_t(p.GetPixelInterpolated(inside)), uint32_t(MakePixel(0x81, 0x7F, 0x33, 0xFE)));
    EXPECT_EQ(uint32_t(p.QuickGetPixelInterpolated(inside)), uint32_t(MakePixel(0x81, 0x7F, 0x33, 0xFE)));

    // Two channels at a time: half way between 0 and 0xFF in every byte.
    p.Row(0)[0] = CPixel(0);
    p.Row(0)[1] = CPixel(0xFFFFFFFF);
    EXPECT_EQ(uint32_t(p.GetPixelInterpolated(CFixedPoint2(0x8000, 0))) & 0x00FF00FF, 0x007F007Fu);
    // Quarter steps lose the low two bits of each byte twice over.
    EXPECT_EQ(uint32_t(p.QuickGetPixelInterpolated(CFixedPoint2(0x8000, 0))), 0x7C7C7C7Cu);
}

TEST(PictureFiltersTest, Gradations)
{
    EXPECT_DOUBLE_EQ(CPicture::InterpolationFunction(1, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(CPicture::InterpolationFunction(2, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(CPicture::InterpolationFunction(3, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(CPicture::InterpolationFunction(9, 0.3), 0.3);

    CRect r = Frame(2, 4);
    CPicture p(&r);
    // Direction 2: levels 1/4 .. 1 with parameters 1/4 .. 1, so w = 4096 * level * parameter.
    p.Fill(MakePixel(0x42, 0, 0, 0));
    p.OverlayGradation(MakePixel(0, 255, 255, 255), 2, 0.0, 1.0, 0);
    const uint32_t down[4] = {(256 * 255) >> 12, (1024 * 255) >> 12, (2304 * 255) >> 12, 255};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(uint32_t(p.GetPixelDirect(1, int16_t(y))),
                  uint32_t(MakePixel(0x42, down[y], down[y], down[y])))
            << y;
    // Direction 0 gives the same rows in reverse order.
    p.Fill(MakePixel(0x42, 0, 0, 0));
    p.OverlayGradation(MakePixel(0, 255, 255, 255), 0, 0.0, 1.0, 0);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(p.GetPixelDirect(0, int16_t(y)).Red(), down[3 - y]) << y;

    // The area form paints only its part of the whole.
    CRect whole(0, 0, 4, 2), area(2, 0, 4, 2);
    CRect half = Frame(2, 2);
    CPicture part(&half);
    part.Fill(MakePixel(0, 0, 0, 0));
    part.OverlayGradation(MakePixel(0, 255, 255, 255), 2, 0.0, 1.0, 0, area, whole);
    EXPECT_EQ(part.GetPixelDirect(0, 0).Red(), down[2]);
    EXPECT_EQ(part.GetPixelDirect(0, 1).Red(), down[3]);

    // Unknown directions and an empty whole do nothing.
    part.OverlayGradation(MakePixel(0, 9, 9, 9), 4, 0.0, 1.0, 0);
    CRect nothing(0, 0, 0, 0);
    part.OverlayGradation(MakePixel(0, 9, 9, 9), 2, 0.0, 1.0, 0, area, nothing);
    EXPECT_EQ(part.GetPixelDirect(0, 1).Red(), down[3]);
}

TEST(PictureFiltersTest, DefocusPassesMatchReference)
{
    for (int k : {1, 2, 3, 7, 40})
    {
        CRect r = Frame(37, 23);
        CPicture p(&r), work(&r);
        Randomize(p, uint32_t(k));
        std::vector<uint32_t> expected = ReferencePass(Pixels(p), 37, 23, k, true);
        expected = ReferencePass(expected, 37, 23, k, false);
        p.DefocusConvolution(&work, int16_t(k));
        EXPECT_EQ(Pixels(p), expected) << "step " << k;
    }
}

TEST(PictureFiltersTest, InterpolatedPassBlendsByFraction)
{
    CRect r = Frame(20, 9);
    CPicture p(&r), work(&r);
    Randomize(p, 5);
    std::vector<uint32_t> before = Pixels(p);
    std::vector<uint32_t> filtered = ReferencePass(ReferencePass(before, 20, 9, 2, true), 20, 9, 2, false);
    p.InterpolatedDefocusConvolution(&work, 2, 0x4000);
    std::vector<uint32_t> got = Pixels(p);
    for (size_t i = 0; i < got.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
        {
            int b = int((before[i] >> shift) & 255), g = int((filtered[i] >> shift) & 255);
            int expected = (b + (((g - b) * 0x4000) >> 16)) & 255;
            ASSERT_EQ(int((got[i] >> shift) & 255), expected) << i;
        }
}

TEST(PictureFiltersTest, DefocusRadii)
{
    CRect r = Frame(16, 12);
    CPicture p(&r);
    Randomize(p, 9);
    std::vector<uint32_t> before = Pixels(p);
    EXPECT_TRUE(p.Defocus(0));
    EXPECT_EQ(Pixels(p), before);
    EXPECT_TRUE(p.Defocus(0x8000)); // half a pixel: step 0
    EXPECT_EQ(Pixels(p), before);

    // Radius 2: one full pass at step 1, then step 2 with fraction 0.
    EXPECT_TRUE(p.Defocus(0x20000));
    std::vector<uint32_t> expected = ReferencePass(ReferencePass(before, 16, 12, 1, true), 16, 12, 1, false);
    EXPECT_EQ(Pixels(p), expected);

    EXPECT_EQ(CPicture::DefocusSidebearing(0), 0);
    EXPECT_EQ(CPicture::DefocusSidebearing(0x20000), 3);
    EXPECT_EQ(CPicture::DefocusSidebearing(0x8000), 1);

    // Steps larger than the picture read nothing outside it.
    CRect tiny = Frame(3, 2);
    CPicture small(&tiny);
    Randomize(small, 2);
    EXPECT_TRUE(small.Defocus(0x200000));
}

TEST(PictureFiltersTest, MotionBlurMargins)
{
    int16_t mx = 7, my = 7;
    CPicture::MotionBlurSidebearing(0, 123, &mx, &my);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(my, 0);
    CPicture::MotionBlurSidebearing(0x40000, 0, &mx, &my);
    EXPECT_EQ(mx, 6); // 5 whole pixels of offset, plus one
    EXPECT_EQ(my, 1);
}

TEST(PictureFiltersTest, SymmetricSum)
{
    CRect r = Frame(5, 3);
    CPicture p(&r);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            p.Row(y)[x] = MakePixel(0, uint32_t(x * 50), uint32_t(y * 100), 7);
    // Whole-pixel offsets: the average of the two pixels (x +- 1).
    CPixel v = p.GetSymmetricSumInterpolated(2, 1, 0x10000, 0);
    EXPECT_EQ(v.Red(), 100u);
    EXPECT_EQ(v.Green(), 100u);
    EXPECT_EQ(v.Mask(), 0u);
    // Sample 1 clamped at the right edge: outside, its pixels count transparent.
    CPixel edge = p.GetSymmetricSumInterpolated(4, 1, 0x10000, 0);
    EXPECT_EQ(edge.Mask(), 127u);
    // Zero offset gives the pixel back inside the picture.
    EXPECT_EQ(uint32_t(p.GetSymmetricSumInterpolated(2, 1, 0, 0)), uint32_t(p.GetPixelDirect(2, 1)));
}

TEST(PictureFiltersTest, MotionBlurOnViewsWorksThroughCopies)
{
    CRect r = Frame(24, 10);
    CPicture owner(&r);
    Randomize(owner, 4);
    std::vector<uint32_t> memory(24 * 10);
    TZkPixelBucket b = owner;
    b.baseAddress = reinterpret_cast<char*>(memory.data());
    CPicture view(&b);
    owner.Copy(&view);

    ASSERT_TRUE(owner.MotionBlur(0x38000, 0x8000));
    ASSERT_TRUE(view.MotionBlur(0x38000, 0x8000));
    EXPECT_EQ(view.baseAddress, reinterpret_cast<char*>(memory.data())); // still the caller's memory
    EXPECT_EQ(Pixels(view), Pixels(owner));
    EXPECT_TRUE(owner.ownsPixels);

    // A uniform opaque picture stays uniform away from its edges.
    CPicture flat(&r);
    flat.Fill(MakePixel(0, 90, 90, 90));
    ASSERT_TRUE(flat.MotionBlur(0x20000, 0));
    EXPECT_EQ(uint32_t(flat.GetPixelDirect(12, 5)), uint32_t(MakePixel(0, 90, 90, 90)));
    EXPECT_TRUE(flat.MotionBlur(0, 0));
}

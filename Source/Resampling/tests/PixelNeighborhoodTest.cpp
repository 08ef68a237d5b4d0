// The engine's centred neighbourhood and its interpolation on a small
// picture built in code: centres sample exactly, halves blend, edges clamp
// and patterns wrap by their tiling.
#include "Source/Resampling/PixelNeighborhood.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
uint32_t Pixel(int row, int column)
{
    return uint32_t(row * 16) << 8 | uint32_t(column * 8);
}

class PixelNeighborhoodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "resample-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        IRIP* core = RIP_instance();
        core->SetSystemPreferences("");
        core->SetTileServerToMemorySwap(true);
        ASSERT_TRUE(core->init());
        source = new picture;
        source->height = 8;
        source->width = 10;
        IPictureDatabase* d = core->CreatePictureDatabase(10, 8, 0, tile_data_type(0), 0, 0);
        ASSERT_TRUE(source->pd.adopt(d, source));
        d->valid = 1;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 10; ++c)
            {
                uint32_t p = Pixel(r, c);
                d->pb_put(int16_t(r), int16_t(c), 1, &p);
            }
    }
    void TearDown() override
    {
        delete source;
        RIP_terminate();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    uint32_t Sample(double x, double y)
    {
        uint32_t upper[2], lower[2];
        int16_t fh = -1, fv = -1;
        pb_get_tmap_neighborhood_centered(source, 0, int32_t(x * 65536), int32_t(y * 65536), upper, lower,
                                          &fh, &fv, nullptr, 0);
        return interpolate_neighborhood(upper, lower, fh, fv);
    }
    picture* source = nullptr;
    std::string folder;
};

TEST_F(PixelNeighborhoodTest, CentresSampleThePixelAndHalvesBlend)
{
    EXPECT_EQ(Sample(3.5, 2.5), Pixel(2, 3));
    // Half way between columns 3 and 4: blue (24 + 32) / 2.
    EXPECT_EQ(Sample(4.0, 2.5), uint32_t(2 * 16) << 8 | 28u);
    // Outside a plain picture the edge pixels repeat.
    EXPECT_EQ(Sample(-5.5, 2.5), Pixel(2, 0));
    EXPECT_EQ(Sample(3.5, 20.5), Pixel(7, 3));
}

TEST_F(PixelNeighborhoodTest, PatternsWrapByTheirTiling)
{
    source->pattern_on = 1;
    source->pattern_type = 1;
    EXPECT_EQ(Sample(13.5, -0.5), Pixel(7, 3));
    // Kind 2: a tile row k rows of tiles down reads k times the offset
    // further right, so the row above reads 4 columns to the left.
    source->pattern_type = 2;
    source->pattern_offset = 4;
    EXPECT_EQ(Sample(1.5, -0.5), Pixel(7, 7));
    EXPECT_EQ(Sample(1.5, 8.5), Pixel(0, 5));
    // Kind 3: the tile column to the left is shifted by 4 rows.
    source->pattern_type = 3;
    EXPECT_EQ(Sample(-0.5, 1.5), Pixel(5, 9));
}

// A plain picture clamps the window's base position, not each cell: the
// fractions are those of the clamped base (0 on the left, 0x7FFF on the right
// where the window ends at the last column).
TEST_F(PixelNeighborhoodTest, PlainPictureClampsTheBaseWithItsFraction)
{
    struct Case
    {
        double x;
        int16_t fraction;
        uint32_t left, right;
    } cases[] = {
        {-5.25, 0, Pixel(2, 0), Pixel(2, 1)},
        {3.75, 0x2000, Pixel(2, 3), Pixel(2, 4)},
        {20.25, 0x7FFF, Pixel(2, 8), Pixel(2, 9)},
    };
    for (const Case& c : cases)
    {
        uint32_t upper[2], lower[2];
        int16_t fh = -1, fv = -1;
        pb_get_tmap_neighborhood_centered(source, 0, int32_t(c.x * 65536), int32_t(2.5 * 65536), upper, lower,
                                          &fh, &fv, nullptr, 0);
        SCOPED_TRACE(c.x);
        EXPECT_EQ(fh, c.fraction);
        EXPECT_EQ(fv, 0);
        EXPECT_EQ(upper[0], c.left);
        EXPECT_EQ(upper[1], c.right);
    }
}

TEST(PixelNeighborhood, MissingPictureGivesTransparentWhite)
{
    uint32_t upper[2], lower[2];
    int16_t fh, fv;
    pb_get_tmap_neighborhood_centered(nullptr, 0, 0, 0, upper, lower, &fh, &fv, nullptr, 0);
    EXPECT_EQ(interpolate_neighborhood(upper, lower, fh, fv), 0xFFFFFFFFu);
}
} // namespace

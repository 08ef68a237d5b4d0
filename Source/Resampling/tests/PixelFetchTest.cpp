// Fractional and integer reads of a small picture built in code: centres
// read the pixel, edges clamp so the window stays inside, patterns wrap by
// their tiling, and each plane's cells blend by their type.
#include "Source/Resampling/PixelFetch.h"
#include "Source/Resampling/PixelReads.h"
#include "Source/Resampling/CompositedPixels.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"

#include "Source/Picture/Picture.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <cstring>
#include <functional>

namespace
{
constexpr int32_t Fix(double v)
{
    return int32_t(v * 65536.0);
}

class PixelFetchTest : public PictureRasterTest
{
protected:
    void TearDown() override
    {
        delete source;
        PictureRasterTest::TearDown();
    }
    // A picture of width x height whose plane holds cell(column, row).
    void Make(int width, int height, const std::function<uint32_t(int, int)>& cell,
              tile_data_type type = tile_data_pixels, picture_database picture::*plane = &picture::pd)
    {
        if (!source)
        {
            source = new picture;
            source->width = int16_t(width);
            source->height = int16_t(height);
        }
        IPictureDatabase* d =
            RIP_instance()->CreatePictureDatabase(int16_t(width), int16_t(height), 0, type, -1000.0, 1000.0);
        ASSERT_TRUE((source->*plane).adopt(d, source));
        d->valid = 1;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                uint32_t v = cell(c, r);
                d->pb_put(int16_t(r), int16_t(c), 1, &v);
            }
    }
    static uint32_t Distinct(int c, int r) { return 0x80000000u | uint32_t(r * 16) << 8 | uint32_t(c * 8); }
    picture* source = nullptr;
};

TEST_F(PixelFetchTest, CentresReadThePixelTheAlphaFormKeepsTheMask)
{
    Make(10, 8, Distinct);
    EXPECT_EQ(pb_get_tmap(source, Fix(3.5), Fix(2.5)), Distinct(3, 2) & 0xFFFFFF);
    EXPECT_EQ(pb_get_tmap_alpha(source, Fix(3.5), Fix(2.5)), Distinct(3, 2));
    // Left of and above the first centre: the first column and row.
    EXPECT_EQ(pb_get_tmap_alpha(source, Fix(-7), Fix(-3)), Distinct(0, 0));
}

TEST_F(PixelFetchTest, RightEdgeBlendsTheLastTwoColumnsAtTheLargestFraction)
{
    Make(10, 4, [](int c, int) { return c == 9 ? 255u : 0u; });
    // At or right of the last centre the window is columns 8 and 9 with
    // fraction 32767: 0 + floor(255 * 32767 / 32768) = 254.
    EXPECT_EQ(pb_get_tmap(source, Fix(9.5), Fix(1.5)), 254u);
    EXPECT_EQ(pb_get_tmap(source, Fix(40), Fix(1.5)), 254u);
    // Half way between columns 8 and 9.
    EXPECT_EQ(pb_get_tmap(source, Fix(9.0), Fix(1.5)), 127u);
}

TEST_F(PixelFetchTest, RectangularPatternBlendsTheLastColumnWithTheFirst)
{
    Make(10, 4, [](int c, int) { return c == 9 ? 200u : c == 0 ? 100u : 0u; });
    source->pattern_on = 1;
    source->pattern_type = 1;
    // x = 0 wraps the base position to 9.5 pixels: columns 9 and 0 equally.
    EXPECT_EQ(pb_get_tmap(source, 0, Fix(1.5)), 150u);
}

TEST_F(PixelFetchTest, ShiftedPatternReadsTheNextRepeatShiftedByTheOffset)
{
    Make(10, 10, Distinct);
    source->pattern_on = 1;
    source->pattern_type = 2;
    source->pattern_offset = 3;
    EXPECT_EQ(pb_get_tmap_alpha(source, Fix(2.5), Fix(10.5)), pb_get_tmap_alpha(source, Fix(5.5), Fix(0.5)));
    EXPECT_EQ(load_pixel(source, 0, 10), Distinct(3, 0));
    EXPECT_EQ(load_pixel(source, 0, -1), Distinct(7, 9));
}

TEST_F(PixelFetchTest, CubicReadsKeepTheirWindowInside)
{
    Make(10, 8, Distinct);
    // Left of 1.5 pixels the window starts at column 0 with weights 0, 1,
    // 0, 0: pixel 1 exactly, all four bytes.
    EXPECT_EQ(pb_get_cubic_tmap_alpha(source, Fix(0.2), Fix(3.5)), Distinct(1, 3));
    EXPECT_EQ(pb_get_cubic_tmap_alpha(source, Fix(4.5), Fix(3.5)), Distinct(4, 3));
}

TEST_F(PixelFetchTest, CellsBlendByTheirPlaneType)
{
    // Integers 0 | 1 in both rows at fx = 0.5: 0.5 + 0.5 truncated is 1;
    // -1 | 0 gives 0.
    Make(
        2, 2, [](int c, int) { return uint32_t(c); }, tile_data_integers);
    EXPECT_EQ(pb_get_tmap(source, Fix(1.0), Fix(0.5)), 1u);
    Make(
        2, 2, [](int c, int) { return uint32_t(c - 1); }, tile_data_integers);
    EXPECT_EQ(pb_get_tmap(source, Fix(1.0), Fix(0.5)), 0u);
    // Dye triples blend per 10-bit field.
    Make(
        2, 2, [](int c, int) { return c ? (1000u << 20 | 500u << 10 | 2u) : 0u; }, tile_data_dye);
    EXPECT_EQ(pb_get_tmap(source, Fix(1.0), Fix(0.5)), 500u << 20 | 250u << 10 | 1u);
    // A depth plane of floats is read by the cubic kernel, clamped to its
    // range.
    Make(
        6, 6,
        [](int, int)
        {
            float f = 2.5f;
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return bits;
        },
        tile_data_floats, &picture::dd);
    const uint32_t bits = pb_get_tmap_dd(source, Fix(3.2), Fix(2.7));
    float f;
    std::memcpy(&f, &bits, 4);
    EXPECT_FLOAT_EQ(f, 2.5f);
}

TEST_F(PixelFetchTest, IntegerReadsFollowTheEdgeRule)
{
    Make(10, 8, Distinct);
    EXPECT_EQ(load_pixel(source, -1, 5), Distinct(0, 5));
    source->pattern_on = 1;
    source->pattern_type = 1;
    EXPECT_EQ(load_pixel(source, -1, 5), Distinct(9, 5));
    // A plane that is missing reads 0; an empty wet-paint cell the empty
    // wet value.
    EXPECT_EQ(load_pixel_layer(source, kPlaneDepth, 2, 2), 0u);
    EXPECT_EQ(load_pixel_layer(source, 2, 2, 2), 0u);
    Make(
        10, 8, [](int, int) { return 0u; }, tile_data_pixels, &picture::fd);
    EXPECT_EQ(load_pixel_layer(source, kPlaneWetPaint, 2, 2), 0xFFFFFFFFu);
    save_pixel_layer(source, kPlaneImage, 12, 3, 0x01020304u);
    EXPECT_EQ(load_pixel(source, 2, 3), 0x01020304u);
}

TEST_F(PixelFetchTest, AveragedReadsTakeACrossOfFive)
{
    Make(10, 10, [](int c, int r) { return c == 7 && r == 5 ? 0xFF000002u : 0xFF000000u; });
    // Below 1.5 pixels: the cell itself, mask byte included.
    EXPECT_EQ(load_averaged_pixel(source, 7, 5, Fix(1.0)), 0xFF000002u);
    // Radius 4: the centre and the cells 2 away: (0 + 0 + 0 + 0 + 2 + 3) / 5.
    EXPECT_EQ(load_averaged_pixel(source, 5, 5, Fix(4)), 1u);
    EXPECT_EQ(load_averaged_pixel(source, 4, 5, Fix(4)), 0u);
}

TEST(PixelFetch, MissingPicturesReadZero)
{
    EXPECT_EQ(pb_get_tmap(nullptr, 0, 0), 0u);
    EXPECT_EQ(pb_get_tmap_alpha(nullptr, 0, 0), 0u);
    EXPECT_EQ(pb_get_cubic_tmap_alpha(nullptr, 0, 0), 0u);
    EXPECT_EQ(pb_get_tmap_dd(nullptr, 0, 0), 0u);
    EXPECT_EQ(load_pixel(nullptr, 0, 0), 0u);
    EXPECT_EQ(load_averaged_pixel_depth(nullptr, 0, 0, 0x40000), 0u);
    picture empty;
    empty.width = 4;
    empty.height = 4;
    EXPECT_EQ(pb_get_tmap_alpha(&empty, 0, 0), 0u);
    save_pixel_layer(&empty, kPlaneImage, 0, 0, 1u); // nothing to write into
}
} // namespace

namespace
{
// Tables under which dye space is channel value turned around: absorbance
// 255 - c, and back.
int16_t gAbsorption[256];
uint8_t gDensity[256];
DyeSampleTarget gTarget;

class MeanDyeTest : public PixelFetchTest
{
protected:
    void SetUp() override
    {
        PixelFetchTest::SetUp();
        for (int i = 0; i < 256; ++i)
            gAbsorption[i] = int16_t(255 - i), gDensity[i] = uint8_t(255 - i);
        gTarget = DyeSampleTarget();
        gTarget.absorption = gAbsorption;
        gTarget.density = gDensity;
        dye_sample_target = [] { return gTarget; };
    }
    void TearDown() override
    {
        dye_sample_target = nullptr;
        if (buffer)
            dispose_picture(buffer);
        PixelFetchTest::TearDown();
    }
    canvas* buffer = nullptr;
};

TEST_F(MeanDyeTest, FiveSamplesAreAveragedInDyeSpace)
{
    Make(10, 10, [](int c, int r) { return c == 7 && r == 5 ? 0xFF0000FAu : 0xFF000000u; });
    // A single sample: the cell's colour, mask byte 0.
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 7, 5, Fix(1)), 0xFAu);
    // Blue absorbances 255 x 4 and 5: mean (1025 + 3) / 5 = 205, blue 50.
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 5, 5, Fix(4)), 50u);
    // Without the tables there is no dye space to read in.
    gTarget.density = nullptr;
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 5, 5, Fix(4)), 0u);
}

TEST_F(MeanDyeTest, TheDrawingPictureLightensByTransparencyAndHonoursTheBuffersMask)
{
    Make(10, 10, [](int c, int) { return c == 5 ? 0x00000000u : 0xFF000000u; });
    gTarget.drawing_picture = source;
    gTarget.lighten = true;
    // A sample whose mask byte is 255 is white; one of 0 keeps its colour.
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 4, 5, Fix(1)), 0xFFFFFFu);
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 5, 5, Fix(1)), 0u);

    // The buffer's mask lets only the centre through: its colour alone.
    buffer = make_picture(10, 10, "/tmp/dye.riff", 0, false, false);
    ASSERT_NE(buffer, nullptr);
    for (int16_t r = 0; r < 10; ++r)
        for (int16_t c = 0; c < 10; ++c)
        {
            uint32_t v = c == 5 && r == 5 ? 0xFF000000u : 0u;
            buffer->pd.database()->pb_put(r, c, 1, &v);
        }
    buffer->mask_used = 1;
    gTarget.drawing_buffer = buffer;
    gTarget.lighten = false;
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 5, 5, Fix(4)), 0u);
    // No sample passes: the centre still counts, and its lone absorbance
    // reads the density table inside (the rounding once went one past).
    EXPECT_EQ(load_median_dye_pixel(source, kPlaneImage, 2, 2, Fix(4)), 0u);
}
} // namespace

namespace
{
// The composited reads of a document without layers see the canvas: the
// point read keeps its mask byte, the fractional read blends like the
// canvas's own and clears it.
TEST_F(PixelFetchTest, CompositedReadsOfADocumentWithoutLayersSeeTheCanvas)
{
    canvas* document = make_picture(8, 10, "/tmp/composited.riff", 0, false, false);
    ASSERT_NE(document, nullptr);
    for (int16_t r = 0; r < 8; ++r)
        for (int16_t c = 0; c < 10; ++c)
        {
            uint32_t v = Distinct(c, r);
            document->pd.database()->pb_put(r, c, 1, &v);
        }
    EXPECT_EQ(load_pixel_composited(document, 3, 2) & 0xFFFFFFu, Distinct(3, 2) & 0xFFFFFFu);
    EXPECT_EQ(load_pixel_composited(document, 3, 2) >> 24, Distinct(3, 2) >> 24);
    EXPECT_EQ(load_pixel_composited(document, -4, 2) & 0xFFFFFFu, Distinct(0, 2) & 0xFFFFFFu);
    EXPECT_EQ(pb_get_tmap_composited(document, Fix(4.0), Fix(2.5)),
              pb_get_tmap(document, Fix(4.0), Fix(2.5)));
    EXPECT_EQ(load_averaged_pixel_composited(document, 5, 4, Fix(4)),
              load_averaged_pixel(document, 5, 4, Fix(4)) & 0xFFFFFFu);
    EXPECT_EQ(load_pixel_composited(nullptr, 0, 0), 0u);
    dispose_picture(document);
}
} // namespace

namespace
{
// One pixel laid over another by a layer's combine: a full-opacity layer
// covers, one at half opacity blends half way.
TEST_F(PixelFetchTest, OnePixelCombinesByTheLayersMethod)
{
    layer over;
    over.opacity = 0xFFFF;
    over.composite_method = 0;
    uint32_t below = 0x00FFFFFFu, source = 0x00FF0000u;
    pixel_combine(&over, &below, &source, false);
    EXPECT_EQ(below & 0xFFFFFFu, 0xFF0000u);
    over.opacity = 0x8000;
    below = 0x00FFFFFFu, source = 0x00FF0000u;
    pixel_combine(&over, &below, &source, false);
    EXPECT_EQ(below >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(double(below >> 8 & 0xFF), 127.5, 1.0);
    EXPECT_NEAR(double(below & 0xFF), 127.5, 1.0);
}
} // namespace

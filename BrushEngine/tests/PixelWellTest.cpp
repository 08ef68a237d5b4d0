// The pixel colour and depth wells: when they are used, loading with edge
// pixels, resaturation by resat squared and bleed by bleed, symmetric
// loading of 2n wells, and the depth well's resaturation, smoothing and
// plow.
#include "CloneFixture.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CloneStores.h"
#include "BrushEngine/PixelWells.h"
#include "Source/Canvas/Canvas.h"
#include "Utility/ColorOps.h"

#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t kSentinel = 0xDEADBEEF;

class PixelWellTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        layerPicture = MakeSource(20, 20);
        Host().main_drawing_picture = layerPicture;
        Host().clone_buf_width = 16;
        Host().clone_buf_height = 16;
        Host().wellbuf_rect = {-5, -5, 6, 6};
        ASSERT_TRUE(allocate_brush_buffers());
    }
    void TearDown() override
    {
        deallocate_brush_buffers();
        Host().main_drawing_buffer = nullptr;
        delete document;
        CloneTest::TearDown();
    }
    static constexpr int W = 11;
    uint32_t& Cell(int copy, int dv, int dh) { return wellbuf[copy][(dv + 5) * W + (dh + 5)]; }
    void FillLayer(uint32_t value)
    {
        std::vector<uint32_t> row(20, value);
        for (int r = 0; r < 20; ++r)
            layerPicture->pd.database()->pb_put(int16_t(r), 0, 20, row.data());
    }
    picture* layerPicture = nullptr;
    canvas* document = nullptr;
};

TEST_F(PixelWellTest, WhenThePixelWellIsUsed)
{
    struct Case
    {
        int16_t category;
        int32_t flags;
        float resat;
        bool used;
    };
    const Case cases[] = {
        {kCloningMethodsCategory, 0, 0.5f, true},
        {kCloningMethodsCategory, 0, 1.0f, false},
        {0, kTwoDimensionalWell, 0.0f, true},
        {0, kTwoDimensionalWell, 1.0f, false},
        {0, 0, 0.5f, false},
    };
    for (const Case& c : cases)
    {
        Host().methodsCategory = c.category;
        Variant().behavior_flags = c.flags;
        Variant().resat = c.resat;
        EXPECT_EQ(use_pixel_well(), c.used) << c.category << " " << c.flags << " " << c.resat;
    }
    Variant().behavior_flags = kMultiColorBrush;
    EXPECT_TRUE(use_multi_color_loading());
    Variant().behavior_flags = kDeformableBrush;
    EXPECT_TRUE(use_deformable_brush());
}

TEST_F(PixelWellTest, LoadTakesTheNearestEdgePixelOutsideTheLayer)
{
    for (Point p : {Point{2, 2}, Point{18, 17}, Point{10, 10}})
    {
        pixel_well_init(0, p);
        for (int dv = -5; dv <= 5; ++dv)
            for (int dh = -5; dh <= 5; ++dh)
                ASSERT_EQ(Cell(0, dv, dh),
                          SourcePixel(std::clamp(p.v + dv, 0, 19), std::clamp(p.h + dh, 0, 19)))
                    << p.v << "," << p.h << " " << dv << "," << dh;
        EXPECT_EQ(last_wellbuf_rect[0].top, -5);
        EXPECT_EQ(last_wellbuf_rect[0].right, 6);
    }
}

TEST_F(PixelWellTest, LayerAlphaPicksUpTransparentPixelsAsWhite)
{
    FillLayer(0xFF123456); // fully transparent
    pBSR->layer_alpha = 1;
    pixel_well_init(0, Point{10, 10});
    EXPECT_EQ(Cell(0, 0, 0), 0xFFFFFFFFu);
    FillLayer(0x80000000); // half transparent black
    pixel_well_init(0, Point{10, 10});
    // 255 - ((255 x 127 x 257 + 32768) >> 16) = 128.
    EXPECT_EQ(Cell(0, 1, 1), 0x80808080u);
}

// resat 0.5 mixes by 0.25: black toward white gives 64; bleed 0.5 then
// mixes by 0.5 itself.
TEST_F(PixelWellTest, ResaturationUsesResatSquaredAndBleedItself)
{
    FillLayer(0x00FFFFFF);
    pixel_well_init(0, Point{10, 10});
    pBSR->cur_color = 0x00000000;
    Variant().behavior_flags = kTwoDimensionalWell;
    Variant().resat = 0.5f;
    Variant().bleed = 0.5f;
    PenPtr p = MakeTestPen(5, 5, false);
    pixel_well_preproc(0, Point{10, 10}, p.get());
    ASSERT_TRUE(clone_buf_org_valid);
    EXPECT_EQ(clone_buf_org_width, W);
    // 255 + (((0 - 255) x 8192 + 16383) >> 15) = 191.
    for (int dv = -2; dv <= 2; ++dv)
        for (int dh = -2; dh <= 2; ++dh)
            EXPECT_EQ(Cell(0, dv, dh), 0x00BFBFBFu);
    EXPECT_EQ(Cell(0, 3, 0), 0x00FFFFFFu);
    // The hand-over addresses the well at the pen's own offsets.
    EXPECT_EQ(&clone_buf_org[0], &Cell(0, -2, -2));
    EXPECT_EQ(&clone_buf_org[4 * W + 4], &Cell(0, 2, 2));
    EXPECT_EQ(clone_rect.top, 8);
    EXPECT_EQ(clone_rect.left, 8);
    // The canvas under the dab was picked up (white): 191 + ((64 x 16384 + 16383) >> 15) = 223.
    pixel_well_postproc(0, Point{10, 10}, p.get());
    EXPECT_EQ(Cell(0, 0, 0), 0x00DFDFDFu);
    EXPECT_EQ(last_wellbuf_rect[0].top, -2);
    EXPECT_EQ(last_wellbuf_rect[0].bottom, 3);
    // resat 0 never pulls toward the brush colour.
    Variant().resat = 0.0f;
    Variant().bleed = 0.0f;
    pixel_well_init(0, Point{10, 10});
    pixel_well_preproc(0, Point{10, 10}, p.get());
    EXPECT_EQ(Cell(0, 0, 0), 0x00FFFFFFu);
}

// A negative "bleed" mixes each channel as the float mix does, kept to its
// byte (it spilled into the neighbouring channels); one far below 0 (-1e30,
// -inf) or not a number mixes without a signed overflow.
TEST_F(PixelWellTest, BleedOutOfRangeMixesLikeTheFloatMix)
{
    PenPtr p = MakeTestPen(5, 5, false);
    Variant().behavior_flags = kTwoDimensionalWell;
    Variant().resat = 0.0f;
    for (float bleed : {-0.5f, -3.0f, -1e30f, -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), 0.5f})
    {
        SCOPED_TRACE(bleed);
        FillLayer(0x00102030);
        pixel_well_init(0, Point{10, 10});
        Variant().bleed = bleed;
        pixel_well_preproc(0, Point{10, 10}, p.get());
        const uint32_t before = Cell(0, 0, 0);
        // What the dab picked up differs from the well.
        uint32_t& picked = wellbuf2[0][size_t(&Cell(0, 0, 0) - wellbuf[0])];
        picked = 0x00405060;
        pixel_well_postproc(0, Point{10, 10}, p.get());
        EXPECT_EQ(Cell(0, 0, 0) & 0xFFFFFF, mix_colors_float(before, 0x00405060, bleed) & 0xFFFFFF);
    }
    Variant().bleed = 0;
}

TEST_F(PixelWellTest, GrowingPenExtendsTheValidRegionWithEdgeCells)
{
    pixel_well_init(0, Point{10, 10});
    PenPtr small = MakeTestPen(3, 3, false), big = MakeTestPen(7, 7, false);
    pixel_well_postproc(0, Point{10, 10}, small.get()); // valid: the 3 x 3 pen
    multicol_source_valid = true;
    Cell(0, -3, -3) = kSentinel;
    EXPECT_TRUE(check_expand_2d_well(big.get(), wellbuf[0], &Host().wellbuf_rect, &last_wellbuf_rect[0]));
    // The corner takes the valid region's corner cell.
    EXPECT_EQ(Cell(0, -3, -3), Cell(0, -1, -1));
    EXPECT_EQ(Cell(0, 3, 0), Cell(0, 1, 0));
    pixel_well_postproc(0, Point{10, 10}, small.get());
    pixel_well_preproc(0, Point{10, 10}, big.get());
    EXPECT_FALSE(multicol_source_valid);
}

// The colour picker's point loads every copy of the next stroke; the first
// dab that grows past the loaded region lets it go.
TEST_F(PixelWellTest, MultiColourPointLoadsEveryCopyUntilADabOutgrowsIt)
{
    Variant().behavior_flags = kMultiColorBrush;
    multi_color_loading_setup(Point{3, 4});
    pixel_well_init(0, Point{15, 15});
    pixel_well_init(1, Point{12, 6});
    EXPECT_EQ(Cell(0, 0, 0), SourcePixel(3, 4));
    EXPECT_EQ(Cell(1, 0, 0), SourcePixel(3, 4));
    PenPtr p = MakeTestPen(5, 5, false);
    pixel_well_postproc(0, Point{15, 15}, p.get());
    pixel_well_preproc(0, Point{15, 15}, p.get()); // the same size: still loaded
    EXPECT_TRUE(multicol_source_valid);
    PenPtr bigger = MakeTestPen(7, 7, false);
    pixel_well_preproc(0, Point{15, 15}, bigger.get());
    EXPECT_FALSE(multicol_source_valid);
    pixel_well_init(0, Point{15, 15});
    EXPECT_EQ(Cell(0, 0, 0), SourcePixel(15, 15));
}

TEST_F(PixelWellTest, GeometricMirrorPoint)
{
    const double centre[2] = {10, 20};
    double x = 4, y = 7;
    mirror_point(x, y, 0, 0, 0, centre);
    EXPECT_DOUBLE_EQ(x, 16);
    EXPECT_DOUBLE_EQ(y, 7);
    x = 4, y = 7;
    mirror_point(x, y, 0, 0, M_PI / 2, centre);
    EXPECT_NEAR(x, 4, 1e-12);
    EXPECT_NEAR(y, 33, 1e-12);
    // Offsets are added before and taken off after.
    x = 4, y = 7;
    mirror_point(x, y, 1, 0, 0, centre);
    EXPECT_DOUBLE_EQ(x, 14);
}

TEST_F(PixelWellTest, SymmetryPlanesFillTwiceAsManyWells)
{
    document = new canvas(false);
    Host().main_drawing_buffer = document;
    for (int planes : {0, 1, 3})
    {
        SCOPED_TRACE(planes);
        document->symmetry.planeCount = planes;
        for (int k = 0; k < planes; ++k)
            document->symmetry.planeAngles[k] = k * M_PI / 3;
        document->symmetry.centerX = 10;
        document->symmetry.centerY = 10;
        for (int copy = 0; copy < kWellCopies; ++copy)
            std::fill(wellbuf[copy], wellbuf[copy] + W * W, kSentinel);
        pixel_well_init(Point{8, 12}, 0, 0);
        const int filled = planes == 0 ? 1 : 2 * planes;
        for (int copy = 0; copy < kWellCopies; ++copy)
            EXPECT_EQ(Cell(copy, 0, 0) != kSentinel, copy < filled) << copy;
    }
    // One plane at angle 0 reflects h about the centre: copy 1 sits at h 8.
    document->symmetry.planeCount = 1;
    document->symmetry.planeAngles[0] = 0;
    pixel_well_init(Point{8, 12}, 0, 0);
    EXPECT_EQ(Cell(1, 0, 0), SourcePixel(8, 8));
}

// A document whose symmetry settings are not numbers, or lie far off,
// still loads copy 0; a reflected point far outside the layer is held to the
// range of a point (it used to be converted out of range, which wrapped it
// onto column 0) and, lying outside the layer, loads nothing.
TEST_F(PixelWellTest, SymmetrySettingsOutOfRangeLoadNothingFarOff)
{
    document = new canvas(false);
    Host().main_drawing_buffer = document;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double angle, centre;
        bool farOff;
    } cases[] = {{nan, 10, false}, {0.5, nan, false}, {1e300, 10, false}, {0, -1e300, true}, {0, 1e12, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.centre);
        document->symmetry.planeCount = 2;
        document->symmetry.planeAngles[0] = document->symmetry.planeAngles[1] = c.angle;
        document->symmetry.centerX = document->symmetry.centerY = c.centre;
        for (int copy = 0; copy < kWellCopies; ++copy)
            std::fill(wellbuf[copy], wellbuf[copy] + W * W, kSentinel);
        pixel_well_init(Point{8, 12}, 0, 0);
        EXPECT_EQ(Cell(0, 0, 0), SourcePixel(8, 12));
        if (c.farOff)
            EXPECT_EQ(Cell(1, 0, 0), kSentinel);
    }
}

// ---- Depth wells.

class DepthWellTest : public PixelWellTest
{
protected:
    void SetUp() override
    {
        PixelWellTest::SetUp();
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(20, 20, 0, tile_data_type(0), 0, 0);
        ASSERT_TRUE(layerPicture->dd.adopt(d, layerPicture));
        d->valid = 1;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c)
            {
                uint32_t depth = uint32_t(1000 + r * 20 + c);
                d->pb_put(int16_t(r), int16_t(c), 1, &depth);
            }
        Variant().plow = 0.5f;
        Variant().z_drawing_mask = kDrawDepth;
    }
    uint32_t& Depth(int copy, int dv, int dh) { return wellbuf_depth[copy][(dv + 5) * W + (dh + 5)]; }
};

TEST_F(DepthWellTest, WhenTheDepthWellIsUsed)
{
    EXPECT_TRUE(use_pixel_well_depth());
    Variant().plow = 0;
    EXPECT_FALSE(use_pixel_well_depth());
    Variant().plow = 0.5f;
    Variant().z_drawing_mask = 1;
    EXPECT_FALSE(use_pixel_well_depth());
    Variant().z_drawing_mask = kDrawDepth;
    layerPicture->kind = 4;
    EXPECT_FALSE(use_pixel_well_depth());
}

TEST_F(DepthWellTest, ResaturationMovesDepthByTheDabDepth)
{
    struct Case
    {
        int16_t type, mask;
        int32_t depth;
        uint32_t before, after;
    };
    const Case cases[] = {
        {kPenLimit, 0, 5 << 12, 0x8003, 0x8000},
        {kPenLimit, 0, 5 << 12, 0x8000, 0x8000},
        {kPenLimit, 0, 5 << 12, 0x7FFE, 0x8000},
        {kPenLimit, 0, 2 << 12, 0x9000, 0x8FFE},
        {1, 0, 5 << 12, 100, 105},
        {1, kSubtract, 5 << 12, 100, 95},
        {1, 0, 5 << 12, 65534, 65535},
        {1, kSubtract, 5 << 12, 3, 0},
        {1, 0, 4095, 0xABCD0123, 0x0123},
        {1, 0, 0, 0xABCD0123, 0xABCD0123},
    };
    for (const Case& c : cases)
    {
        Variant().z_drawing_type = c.type;
        Variant().z_drawing_mask = int16_t(kDrawDepth | c.mask);
        pBSR->depth = c.depth;
        uint32_t cell = c.before;
        process_depth_well_resat(&cell, 0, 0, 1);
        EXPECT_EQ(cell, c.after) << std::hex << c.before;
    }
}

TEST_F(DepthWellTest, SmoothingAveragesAlongTheMovement)
{
    Variant().smoothing = 2.0f; // full weight, 65535
    uint32_t* row = wellbuf_depth[0];
    const uint32_t values[5] = {100, 200, 300, 400, 500};
    std::copy(values, values + 5, row);
    row[0] |= 0x00070000; // the upper bits are carried along
    process_depth_well_smoothing(0, row, 1, 5, 0, 3);
    const uint32_t expected[5] = {0x00070000 | 300, 400, 466, 500, 500};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row[i], expected[i]) << i;
    // No movement, or smoothing below 0.001: nothing.
    std::copy(values, values + 5, row);
    process_depth_well_smoothing(0, row, 1, 5, 0, 0);
    Variant().smoothing = 0.0005f;
    process_depth_well_smoothing(0, row, 1, 5, 2, 2);
    EXPECT_EQ(row[0], 100u);
    // Vertically: each cell averages the two below it (clamped at the bottom).
    Variant().smoothing = 2.0f;
    for (int r = 0; r < 3; ++r)
        row[r * W] = uint32_t(100 * (r + 1));
    process_depth_well_smoothing(0, row, 3, 1, 2, 0);
    EXPECT_EQ(row[0], 250u);
    EXPECT_EQ(row[W], 300u);
    EXPECT_EQ(row[2 * W], 300u);
}

TEST_F(DepthWellTest, FirstDabAfterALoadDoesNotSmoothAndPlowWeighsThePickUp)
{
    Variant().smoothing = 2.0f;
    Variant().z_drawing_type = 1;
    pBSR->depth = 0;
    PenPtr p = MakeTestPen(3, 3, false);
    pixel_well_depth_init(0, Point{10, 10});
    EXPECT_TRUE(pixel_well_depth_new[0]);
    EXPECT_EQ(Depth(0, 0, 0), 1000u + 10 * 20 + 10);
    EXPECT_EQ(Depth(0, -5, -5), 1000u + 5 * 20 + 5);
    pixel_well_depth_preproc(0, Point{10, 10}, p.get());
    EXPECT_FALSE(pixel_well_depth_new[0]);
    EXPECT_EQ(Depth(0, 0, 0), 1000u + 10 * 20 + 10); // not smoothed
    EXPECT_EQ(clone_buf_depth_org, &Depth(0, -1, -1));
    // A dab at the same place does not smooth either.
    pixel_well_depth_preproc(0, Point{10, 10}, p.get());
    EXPECT_EQ(Depth(0, 0, 0), 1000u + 10 * 20 + 10);
    // Moved one to the right: each cell takes the cell to its right.
    pixel_well_depth_preproc(0, Point{10, 11}, p.get());
    EXPECT_EQ(Depth(0, 0, -1), 1000u + 10 * 20 + 10);
    // plow 1.0 weighs 65535: the well becomes what was picked up (the layer
    // under the last dab, at (10, 11)).
    Variant().plow = 1.0f;
    pixel_well_depth_postproc(0, Point{10, 11}, p.get());
    EXPECT_EQ(Depth(0, 0, 0), 1000u + 10 * 20 + 11);
    EXPECT_EQ(last_wellbuf_rect[0].left, -1);
}
} // namespace

#include "Source/Picture/RasterizeTile.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Picture/TileReduction.h"

#include "PictureRasterFixture.h"

#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/RIPViewTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<uint32_t> NumberedTile()
{
    std::vector<uint32_t> tile(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            tile[size_t(y * 240 + x)] = uint32_t(y) << 8 | uint32_t(x);
    return tile;
}

// A window of w x h pixels showing the tile at (0, 0) with the given
// window-to-picture matrix; start is the picture position of window (0, 0).
struct Window
{
    int w, h;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> scratch;
    Window(int width, int height)
        : w(width), h(height), pixels(size_t(width * height), 0xDEADBEEF), scratch(size_t(width) * 2)
    {
    }
    uint32_t& At(int x, int y) { return pixels[size_t(y * w + x)]; }

    void Draw(int16_t mode, int32_t a, int32_t b, int32_t c, int32_t d, int32_t sx, int32_t sy,
              uint32_t* tile, bool smooth = false, Rect valid = {0, 0, 240, 240}, int32_t zoom = 0x10000,
              uint8_t* mask = nullptr, ITileControl* control = nullptr, void* extra = nullptr)
    {
        COffsetAffine2D transform;
        transform.Init(a, b, c, d, 0, 0, 0, 0);
        const Rect area = {0, 0, int16_t(h), int16_t(w)};
        const int32_t start[2] = {sx, sy};
        RasterizeTile(mode, transform, area, start, tile, nullptr, nullptr, nullptr, Rect{0, 0, 240, 240},
                      240, valid, pixels.data(), area, scratch.data(), extra, mask, nullptr, nullptr, nullptr,
                      zoom, smooth, control, nullptr, nullptr, nullptr);
    }
};
} // namespace

class RasterizeTileTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        ASSERT_TRUE(make_per_thread_buffers());
        IRIP::InitializeFloatCombine();
        rasterize_settings = RasterizeSettings{};
    }
    void TearDown() override
    {
        IRIP::FinalizeFloatCombine();
        PictureRasterTest::TearDown();
    }
};

TEST_F(RasterizeTileTest, ModesAtTwoZoomsAndARotation)
{
    std::vector<uint32_t> tile = NumberedTile();
    const struct
    {
        const char* name;
        int32_t a, b, c, d, sx, sy;
        // The source pixel (x, y) that window pixel (wx, wy) shows.
        int wx, wy, x, y;
    } cases[] = {
        {"100 %", 0x10000, 0, 0, 0x10000, 3 << 16, 5 << 16, 7, 2, 10, 7},
        {"200 %", 0x8000, 0, 0, 0x8000, 0, 0, 7, 9, 3, 4},
        {"rotated 90 degrees", 0, 0x10000, -0x10000, 0, 100 << 16, 0, 7, 2, 98, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool smooth : {false, true})
        {
            Window window(16, 16);
            window.Draw(kRasterCopy, c.a, c.b, c.c, c.d, c.sx, c.sy, tile.data(), smooth);
            EXPECT_EQ(window.At(c.wx, c.wy), uint32_t(c.y) << 8 | uint32_t(c.x)) << "smooth " << smooth;
        }
        Window transfer(16, 16);
        _transfer_table_red[0] = 0x80; // red of 0 shows as 0x80
        transfer.Draw(kRasterTransfer, c.a, c.b, c.c, c.d, c.sx, c.sy, tile.data());
        RIP_setup_transfer_tables();
        EXPECT_EQ(transfer.At(c.wx, c.wy), 0x800000u | uint32_t(c.y) << 8 | uint32_t(c.x));
    }
}

TEST_F(RasterizeTileTest, FullZoomCopiesOneToOne)
{
    std::vector<uint32_t> tile = NumberedTile();
    Window window(240, 240);
    window.Draw(kRasterCopy, 0x10000, 0, 0, 0x10000, 0, 0, tile.data());
    EXPECT_EQ(window.pixels, tile);
}

TEST_F(RasterizeTileTest, RowsMissingTheValidPartAndMaskModesDrawNothing)
{
    std::vector<uint32_t> tile = NumberedTile();
    Window window(8, 8);
    window.Draw(kRasterCopy, 0x10000, 0, 0, 0x10000, 0, 0, tile.data(), false, Rect{4, 0, 240, 240});
    EXPECT_EQ(window.At(3, 1), 0xDEADBEEFu) << "row 1 lies above the valid part (4 - 2)";
    EXPECT_EQ(window.At(3, 2), 0x0203u);
    for (int16_t mode = kRasterMaskGrey; mode <= kRasterMaskTintInside; ++mode)
    {
        Window untouched(8, 8);
        untouched.Draw(mode, 0x10000, 0, 0, 0x10000, 0, 0, tile.data());
        EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(64, 0xDEADBEEF)) << mode;
    }
}

TEST_F(RasterizeTileTest, CheckerboardInWindowCoordinates)
{
    Window window(24, 16);
    window.Draw(kRasterCheckerboard, 0x10000, 0, 0, 0x10000, 0, 0, nullptr);
    EXPECT_EQ(window.At(0, 0), 0x00CCCCCCu);
    EXPECT_EQ(window.At(8, 0), 0x00FFFFFFu);
    EXPECT_EQ(window.At(8, 8), 0x00CCCCCCu);
    EXPECT_EQ(window.At(23, 15), 0x00FFFFFFu); // (15 >> 3) + (23 >> 3) is odd
}

TEST_F(RasterizeTileTest, BilinearAtTheRightEdgeRepeatsTheEdgePixel)
{
    std::vector<uint32_t> tile(240 * 240, 0x00000000);
    for (int y = 0; y < 240; ++y)
        tile[size_t(y * 240 + 239)] = 0x00FFFFFF;
    Window window(1, 1);
    window.Draw(kRasterCopy, 0x10000, 0, 0, 0x10000, (239 << 16) | 0x8000, 10 << 16, tile.data(), true);
    EXPECT_EQ(window.At(0, 0), 0x00FFFFFFu);
}

TEST_F(RasterizeTileTest, BilinearAlphaWeighsOnlyVisibleSamples)
{
    EXPECT_EQ(bilinear_alpha(128, 128, 0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC), 0xFF112233u);
    const uint32_t one = bilinear_alpha(128, 128, 0xFF000000, 0x00FF8040, 0xFF000000, 0xFF000000);
    EXPECT_EQ(one & 0x00FFFFFF, 0x00FF8040u) << "the only visible sample's colour";
    const uint32_t t = one >> 24;
    EXPECT_GT(t, 0u);
    EXPECT_LT(t, 255u);
}

TEST_F(RasterizeTileTest, CompositeModeScalesOpacityByTheMaskOver256)
{
    std::vector<uint32_t> tile(240 * 240, 0x00000000); // opaque black
    std::vector<uint8_t> mask(960 * 240, 255);
    mask[960 * 1 + 2] = 0;
    // Row 2: each masked opaque pixel (even column) must show as the pixel of
    // transparency 255 - ((m 255) >> 8) beside it under a full mask.
    const uint8_t partial[] = {128, 64, 1};
    for (int i = 0; i < 3; ++i)
    {
        mask[960 * 2 + 2 * i] = partial[i];
        tile[240 * 2 + 2 * i + 1] = (255 - ((partial[i] * 255u) >> 8)) << 24;
    }
    IRIP::float_combine_setup(0xFFFF, false, 8, true, false, false, false, false, false);
    Window window(6, 4);
    std::fill(window.pixels.begin(), window.pixels.end(), 0x00FFFFFF);
    window.Draw(kRasterComposite, 0x10000, 0, 0, 0x10000, 0, 0, tile.data(), false, Rect{0, 0, 240, 240},
                0x10000, mask.data());
    EXPECT_EQ(window.At(0, 0), 0x00000000u) << "a full mask covers fully";
    EXPECT_EQ(window.At(2, 1), 0x00FFFFFFu) << "mask 0 hides the layer";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.At(2 * i, 2), window.At(2 * i + 1, 2)) << "mask " << int(partial[i]);
    EXPECT_NE(window.At(0, 2), 0x00000000u);
}

TEST_F(RasterizeTileTest, OneToOneCompositeEqualsTheKernelOverTheSourceRow)
{
    std::vector<uint32_t> tile(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            tile[size_t(y * 240 + x)] =
                uint32_t((x * 37 + y * 11) & 255) << 24 | uint32_t(x) << 8 | uint32_t(y);
    IRIP::float_combine_setup(0xC000, false, 8, true, false, false, false, false, false);
    Window window(50, 4);
    std::fill(window.pixels.begin(), window.pixels.end(), 0x00336699);
    window.Draw(kRasterComposite, 0x10000, 0, 0, 0x10000, 7 << 16, 3 << 16, tile.data());
    for (int row = 0; row < 4; ++row)
    {
        std::vector<uint32_t> expected(50, 0x00336699);
        std::vector<uint32_t> source(tile.begin() + (3 + row) * 240 + 7, tile.begin() + (3 + row) * 240 + 57);
        IRIP::GetFloatCombineProc()(expected.data(), source.data(), 50);
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(window.At(x, row), expected[size_t(x)]) << x << ", " << row;
    }
}

TEST_F(RasterizeTileTest, ADissolveLayerShowsTheSamePatternOnEveryRedraw)
{
    std::vector<uint32_t> tile(240 * 240, 0x00000000); // opaque black
    IRIP::float_combine_setup(0x8000, false, 9, false, false, false, false, false, false);
    auto draw = [&](int width, int height, int sx, int sy)
    {
        Window window(width, height);
        std::fill(window.pixels.begin(), window.pixels.end(), 0x00FFFFFF);
        window.Draw(kRasterComposite, 0x10000, 0, 0, 0x10000, sx << 16, sy << 16, tile.data());
        return window;
    };
    Window first = draw(60, 20, 10, 5);
    Window again = draw(60, 20, 10, 5);
    EXPECT_EQ(first.pixels, again.pixels) << "a redraw keeps the pattern";
    const auto black = std::count(first.pixels.begin(), first.pixels.end(), 0x00000000u);
    EXPECT_GT(black, 0);
    EXPECT_LT(size_t(black), first.pixels.size()) << "half the pixels dissolve";
    // A part redrawn alone (the damaged rectangle of a stroke) matches.
    Window part = draw(20, 5, 30, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(part.At(x, y), first.At(x + 20, y + 3)) << x << ", " << y;
    // Each row is the kernel keyed on the layer position of its first pixel.
    for (int row = 0; row < 20; ++row)
    {
        std::vector<uint32_t> expected(60, 0x00FFFFFF);
        std::vector<uint32_t> source(60, 0x00000000);
        IRIP::SetCombineCoordinates(10, 5 + row);
        IRIP::GetFloatCombineProc()(expected.data(), source.data(), 60);
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(first.At(x, row), expected[size_t(x)]) << x << ", " << row;
    }
}

TEST_F(RasterizeTileTest, HalfZoomSamplesTheAveragedTile)
{
    std::vector<uint32_t> tile(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            tile[size_t(y * 240 + x)] = ((x + y) & 1) ? 0x00FFFFFF : 0x00000000;
    Window window(120, 120);
    window.Draw(kRasterCopy, 0x20000, 0, 0, 0x20000, 0, 0, tile.data(), false, Rect{0, 0, 240, 240}, 0x8000);
    EXPECT_EQ(window.At(5, 5), 0x007F7F7Fu) << "2 x 2 average of black and white";
    rasterize_settings.area_averaging = false;
    Window plain(120, 120);
    plain.Draw(kRasterCopy, 0x20000, 0, 0, 0x20000, 0, 0, tile.data(), false, Rect{0, 0, 240, 240}, 0x8000);
    EXPECT_EQ(plain.At(5, 5), 0x00000000u) << "every second pixel";
}

TEST_F(RasterizeTileTest, AValidPartBeyondAReducedTileStaysInItsBuffer)
{
    // The reduced copy is 60 x 60 pixels; a valid part larger than the tile
    // must not lead the sampler past it (the old guard counted 57,600).
    std::vector<uint32_t> tile = NumberedTile();
    ITileControl control;
    Window window(80, 80);
    window.Draw(kRasterCopy, 0x40000, 0, 0, 0x40000, 0, 0, tile.data(), false, Rect{0, 0, 260, 260}, 0x4000,
                nullptr, &control);
    EXPECT_NE(window.At(59, 59), 0xDEADBEEFu);
    EXPECT_EQ(window.At(60, 10), 0xDEADBEEFu) << "past the reduced copy nothing is drawn";
    control.DisposeCache();
}

TEST_F(RasterizeTileTest, ExtentsOfRotatedRuns)
{
    uint32_t row[10];
    const struct
    {
        int32_t x0, y0, dx, dy;
        int first, count, variant;
    } cases[] = {
        {0, 0, 0x10000, 0, 0, 10, 1},        // inside all along
        {-3 << 16, 0, 0x10000, 0, 3, 7, 1},  // enters at pixel 3
        {5 << 16, 0, 0x10000, 0, 0, 5, 1},   // leaves after 5 (max 10)
        {0, -2 << 16, 0, 0x10000, 2, 8, 2},  // a column entering from above
        {12 << 16, 0, -0x10000, 0, 3, 7, 1}, // walking left from beyond max
        {0, 12 << 16, 0x10000, 0, 0, 0, 1},  // row below the bounds
        {-1 << 16, -1 << 16, 0x10000, 0x10000, 1, 9, 0},
    };
    for (const auto& c : cases)
    {
        PixelExtents e =
            DetermineRotatedPixelExtents(row, row + 10, c.x0, c.y0, c.dx, c.dy, 0, 0, 10 << 16, 10 << 16);
        EXPECT_EQ(e.count, c.count) << c.x0 << " " << c.y0;
        if (c.count)
        {
            EXPECT_EQ(e.first - row, c.first);
        }
        EXPECT_EQ(e.variant, c.variant);
    }
}

TEST_F(RasterizeTileTest, MaskTileModes)
{
    std::vector<uint8_t> mask(960 * 240, 0);
    mask[0] = 0x40;
    mask[1] = 255;
    COffsetAffine2D transform;
    transform.Init(0x10000, 0, 0, 0x10000, 0, 0, 0, 0);
    const Rect area = {0, 0, 1, 2};
    const int32_t start[2] = {0, 0};
    uint32_t out[2] = {0, 0}, scratch[2];
    RasterizeMaskTile(kRasterMaskGrey, transform, area, start, mask.data(), Rect{0, 0, 240, 240}, 960,
                      Rect{0, 0, 240, 240}, out, area, scratch, 0xFF0000, 0x8000);
    EXPECT_EQ(out[0], 0x404040u);
    EXPECT_EQ(out[1], 0xFFFFFFu);
    uint32_t tinted[2] = {0x000000FF, 0x000000FF};
    RasterizeMaskTile(kRasterMaskTintOutside, transform, area, start, mask.data(), Rect{0, 0, 240, 240}, 960,
                      Rect{0, 0, 240, 240}, tinted, area, scratch, 0xFF0000, 0x8000);
    EXPECT_NE(tinted[0], 0x000000FFu) << "mask below 255: tinted";
    EXPECT_EQ(tinted[1], 0x000000FFu) << "full mask: left";
}

TEST_F(RasterizeTileTest, BilinearOneToOneOnWholePixelsEqualsItsFirstSample)
{
    // Colours and transparencies that differ from every neighbour, so any
    // mixing shows.
    std::vector<uint32_t> tile(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            tile[size_t(y * 240 + x)] = uint32_t((x * 53 + y * 29) & 255) << 24 |
                                        uint32_t((x * 7) & 255) << 16 | uint32_t((y * 67) & 255) << 8 |
                                        uint32_t((x * 13 + y * 101) & 255);
    struct Case
    {
        const char* what;
        int32_t sx, sy;
        bool mixes; // the fractions' eighth bits are not zero
    };
    const Case cases[] = {
        {"whole pixels", 7 << 16, 3 << 16, false},
        {"below an eighth bit of a pixel", (7 << 16) | 0xC0, (3 << 16) | 0x7F, false},
        {"half a pixel across", (7 << 16) | 0x8000, 3 << 16, true},
        {"a quarter pixel down", 7 << 16, (3 << 16) | 0x4000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int fx = (c.sx >> 8) & 255, fy = (c.sy >> 8) & 255;
        for (int16_t mode : {kRasterCopy, kRasterComposite})
        {
            SCOPED_TRACE(mode == kRasterCopy ? "copy" : "composite");
            IRIP::float_combine_setup(0xC000, false, 8, true, false, false, false, false, false);
            Window window(50, 4);
            std::fill(window.pixels.begin(), window.pixels.end(), 0x00336699);
            window.Draw(mode, 0x10000, 0, 0, 0x10000, c.sx, c.sy, tile.data(), true);
            bool anyMixed = false, anyDiffers = false;
            for (int row = 0; row < 4; ++row)
            {
                const int sy = (c.sy >> 16) + row, sx = c.sx >> 16;
                std::vector<uint32_t> samples(50), expected(50, 0x00336699);
                for (int i = 0; i < 50; ++i)
                {
                    const uint32_t* p = &tile[size_t(sy * 240 + sx + i)];
                    samples[size_t(i)] =
                        bilinear_alpha(uint32_t(fx), uint32_t(fy), p[0], p[1], p[240], p[241]);
                    anyMixed |= samples[size_t(i)] != p[0];
                    anyDiffers |= window.At(i, row) != p[0];
                }
                if (mode == kRasterComposite)
                    IRIP::GetFloatCombineProc()(expected.data(), samples.data(), 50);
                else
                    expected = std::vector<uint32_t>(tile.begin() + sy * 240 + sx,
                                                     tile.begin() + sy * 240 + sx + 50);
                // The opaque copy's mix has no formula outside its file: only
                // its whole-pixel rows are compared here.
                if (mode == kRasterCopy && c.mixes)
                    continue;
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(window.At(x, row), expected[size_t(x)]) << x << ", " << row;
            }
            if (mode == kRasterCopy)
            {
                EXPECT_EQ(anyDiffers, c.mixes) << "a copy mixes only off whole pixels";
            }
            EXPECT_EQ(anyMixed, c.mixes) << "the mixes return the first sample exactly at zero fractions";
        }
    }
}

// Unrotated views find a tile's run once and reuse it on every row: each
// window pixel is still drawn exactly when its source position (16.16) lies
// in the valid part (two pixels to the left and above allowed) and the tile.
TEST_F(RasterizeTileTest, UnrotatedRowsDrawExactlyThePixelsWhoseSourceLiesInside)
{
    rasterize_settings.area_averaging = false;
    struct Case
    {
        const char* what;
        int32_t a, d, sx, sy;
        Rect valid;
    } cases[] = {
        {"1:1 from (7, 3)", 0x10000, 0x10000, 7 << 16, 3 << 16, {0, 0, 240, 240}},
        {"1:1 starting left of and above the tile", 0x10000, 0x10000, -5 << 16, -3 << 16, {0, 0, 240, 240}},
        {"400 % across the tile's bottom",
         0x4000,
         0x4000,
         (100 << 16) + 0x4000,
         (230 << 16) + 0x8000,
         {0, 0, 240, 240}},
        {"an odd valid part", 0x10000, 0x10000, 0, 0, {10, 20, 50, 61}},
        {"a step of 1.5 from a fraction",
         0x18000,
         0x18000,
         (3 << 16) + 0x8000,
         (1 << 16) + 0x4000,
         {3, 5, 77, 131}},
        {"mirrored columns", -0x10000, 0x10000, 100 << 16, 0, {0, 30, 240, 240}},
        {"rows upwards", 0x10000, -0x10000, 0, 20 << 16, {6, 0, 240, 240}},
    };
    std::vector<uint32_t> tile = NumberedTile();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Window window(120, 60);
        window.Draw(kRasterCopy, c.a, 0, 0, c.d, c.sx, c.sy, tile.data(), false, c.valid);
        const int64_t minX = int64_t(std::max(0, c.valid.left - 2)) << 16,
                      minY = int64_t(std::max(0, c.valid.top - 2)) << 16;
        const int64_t maxX = int64_t(std::min<int>(c.valid.right, 240)) << 16,
                      maxY = int64_t(std::min<int>(c.valid.bottom, 240)) << 16;
        int drawn = 0;
        for (int j = 0; j < window.h; ++j)
            for (int i = 0; i < window.w; ++i)
            {
                const int64_t x = int64_t(c.sx) + int64_t(i) * c.a, y = int64_t(c.sy) + int64_t(j) * c.d;
                const bool inside = x >= minX && x < maxX && y >= minY && y < maxY;
                const uint32_t expected = inside ? tile[size_t((y >> 16) * 240 + (x >> 16))] : 0xDEADBEEFu;
                drawn += inside;
                ASSERT_EQ(window.At(i, j), expected) << "window " << i << ", " << j;
            }
        EXPECT_GT(drawn, 0);
    }
}

// An unrotated 1:1 copy (a reduced copy at 25 %, or smooth sampling from whole
// source pixels) draws each row as one copy: the pixels must be those of the
// sampled buffer wherever the source lies inside, nothing elsewhere.
TEST_F(RasterizeTileTest, OneToOneRowCopiesMatchTheSampledBuffer)
{
    struct Case
    {
        const char* what;
        int32_t a, d, sx, sy, zoom;
        bool smooth;
        Rect valid;
    } cases[] = {
        {"25 % from the reduced copy", 0x40000, 0x40000, 8 << 16, 4 << 16, 0x4000, false, {0, 0, 240, 240}},
        {"25 % with a valid part", 0x40000, 0x40000, 0, 0, 0x4000, false, {16, 40, 200, 180}},
        {"25 % smooth, rows upwards", 0x40000, -0x40000, 4 << 16, 200 << 16, 0x4000, true, {0, 0, 240, 240}},
        {"100 % smooth from whole pixels",
         0x10000,
         0x10000,
         (5 << 16) | 0xFF,
         (2 << 16) | 0x80,
         0x10000,
         true,
         {0, 0, 240, 240}},
        {"100 % smooth, left of and above the tile",
         0x10000,
         0x10000,
         -7 << 16,
         -2 << 16,
         0x10000,
         true,
         {0, 0, 240, 240}},
    };
    const std::vector<uint32_t> tile = NumberedTile();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int f = 0x10000 / c.zoom;
        const int side = 240 / f;
        std::vector<uint32_t> sampled(tile);
        if (f > 1)
        {
            sampled.assign(size_t(side) * side, 0);
            reduce_tile(tile.data(), 240, f, true, sampled.data());
        }
        std::vector<uint32_t> copy(tile);
        Window window(100, 70);
        window.Draw(kRasterCopy, c.a, 0, 0, c.d, c.sx, c.sy, copy.data(), c.smooth, c.valid, c.zoom);
        // The sampled buffer's step, start and limits are the window's over f.
        const int64_t a = c.a / f, d = c.d / f, sx = c.sx / f, sy = c.sy / f;
        const int64_t minX = (int64_t(std::max(0, c.valid.left - 2)) << 16) / f,
                      minY = (int64_t(std::max(0, c.valid.top - 2)) << 16) / f;
        const int64_t maxX = std::min<int64_t>((int64_t(c.valid.right) << 16) / f, int64_t(side) << 16),
                      maxY = std::min<int64_t>((int64_t(c.valid.bottom) << 16) / f, int64_t(side) << 16);
        int drawn = 0;
        for (int j = 0; j < window.h; ++j)
            for (int i = 0; i < window.w; ++i)
            {
                const int64_t x = sx + i * a, y = sy + j * d;
                const bool inside = x >= minX && x < maxX && y >= minY && y < maxY;
                const uint32_t expected =
                    inside ? sampled[size_t((y >> 16) * side + (x >> 16))] : 0xDEADBEEFu;
                drawn += inside;
                ASSERT_EQ(window.At(i, j), expected) << "window " << i << ", " << j;
            }
        EXPECT_GT(drawn, 0);
    }
}

// Smooth sampling between source pixels still mixes: the row copy is taken
// only from whole pixels.
TEST_F(RasterizeTileTest, OneToOneFromAFractionStillMixes)
{
    rasterize_settings.area_averaging = false;
    // Odd columns blue 255, even ones 0.
    std::vector<uint32_t> tile(240 * 240);
    for (size_t k = 0; k < tile.size(); ++k)
        tile[k] = (k & 1) ? 0xFFu : 0u;
    Window window(20, 4);
    window.Draw(kRasterCopy, 0x10000, 0, 0, 0x10000, (3 << 16) | 0x8000, 1 << 16, tile.data(), true);
    // Half way from column 3 (255) to column 4 (0): 255 x 127 / 255.
    EXPECT_EQ(window.At(0, 0), 127u);
    EXPECT_EQ(window.At(1, 2), 128u) << "from column 4 (0) to column 5 (255): 255 x 128 / 255";
}

// An unrotated 1:1 composite without a mask draws each row as one kernel call
// on the sampled buffer's row in place: each window row must equal the
// kernel over exactly the source pixels that lie inside, keyed (dissolve) on
// the layer pixel the row's run starts at, and nothing else may change,
// also for an area inside a larger destination.
TEST_F(RasterizeTileTest, OneToOneCompositeRowsEqualTheKernelOverTheSourceInside)
{
    struct Case
    {
        const char* what;
        int16_t method;
        uint16_t opacity;
        bool sourceMask;
        int32_t step, sx, sy; // window-to-picture step (rows may run upwards: sy from the bottom)
        bool upwards;
        Rect valid;
        int32_t zoom;
        bool smooth;
    } cases[] = {
        {"normal, opaque layer, from (7, 3)",
         8,
         0xFFFF,
         true,
         0x10000,
         7 << 16,
         3 << 16,
         false,
         {0, 0, 240, 240},
         0x10000,
         false},
        {"normal at three quarters, left of and above the tile",
         8,
         0xC000,
         true,
         0x10000,
         -9 << 16,
         -4 << 16,
         false,
         {0, 0, 240, 240},
         0x10000,
         false},
        {"normal, transparency ignored, near the tile's right and bottom",
         8,
         0x4000,
         false,
         0x10000,
         150 << 16,
         200 << 16,
         false,
         {0, 0, 240, 240},
         0x10000,
         false},
        {"multiply, an odd valid part",
         4,
         0xFFFF,
         true,
         0x10000,
         0,
         0,
         false,
         {10, 21, 50, 61},
         0x10000,
         false},
        {"screen, rows upwards",
         12,
         0x9000,
         true,
         0x10000,
         30 << 16,
         100 << 16,
         true,
         {6, 0, 240, 240},
         0x10000,
         false},
        {"darken, smooth from whole pixels",
         17,
         0xFFFF,
         true,
         0x10000,
         5 << 16,
         2 << 16,
         false,
         {0, 0, 240, 240},
         0x10000,
         true},
        {"dissolve keyed on each row's first pixel",
         9,
         0x8000,
         false,
         0x10000,
         11 << 16,
         6 << 16,
         false,
         {0, 0, 240, 240},
         0x10000,
         false},
        {"dissolve at 50 % from the reduced copy",
         9,
         0x8000,
         false,
         0x20000,
         14 << 16,
         10 << 16,
         false,
         {0, 0, 240, 240},
         0x8000,
         false},
        {"normal at 50 % from the reduced copy, a valid part",
         8,
         0xE000,
         true,
         0x20000,
         0,
         0,
         false,
         {16, 40, 200, 180},
         0x8000,
         false},
    };
    std::vector<uint32_t> tile(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            tile[size_t(y * 240 + x)] = uint32_t((x * 37 + y * 11) & 255) << 24 |
                                        uint32_t(x * 5 & 255) << 16 | uint32_t(x) << 8 | uint32_t(y);
    // The area drawn lies inside a larger destination, at odd edges.
    constexpr int kDestinationWidth = 131, kDestinationHeight = 70;
    const Rect destinationRect = {0, 0, kDestinationHeight, kDestinationWidth};
    const Rect area = {5, 7, 65, 124};
    std::vector<uint32_t> background(size_t(kDestinationWidth) * kDestinationHeight);
    for (size_t k = 0; k < background.size(); ++k)
        background[k] = uint32_t(k * 2654435761u) ^ 0x3C00A5u;
    std::vector<uint32_t> scratch(kDestinationWidth * 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IRIP::float_combine_setup(c.opacity, false, c.method, c.sourceMask, false, false, false, false,
                                  false);
        const int f = 0x10000 / c.zoom, side = 240 / f;
        std::vector<uint32_t> sampled(tile);
        if (f > 1)
        {
            sampled.assign(size_t(side) * side, 0);
            reduce_tile(tile.data(), 240, f, false, sampled.data());
        }
        const int32_t d = c.upwards ? -c.step : c.step;
        COffsetAffine2D transform;
        transform.Init(c.step, 0, 0, d, 0, 0, 0, 0);
        const int32_t start[2] = {c.sx, c.sy};
        std::vector<uint32_t> pixels(background), copy(tile);
        ITileControl control;
        RasterizeTile(kRasterComposite, transform, area, start, copy.data(), nullptr, nullptr, nullptr,
                      Rect{0, 0, 240, 240}, 240, c.valid, pixels.data(), destinationRect, scratch.data(),
                      nullptr, nullptr, nullptr, nullptr, nullptr, c.zoom, c.smooth, &control, nullptr,
                      nullptr, nullptr);
        // The sampled buffer's step, start and limits are the window's over f.
        const int64_t sx = c.sx / f, sy = c.sy / f, a = c.step / f, dy = d / f;
        const int64_t minX = (int64_t(std::max(0, c.valid.left - 2)) << 16) / f,
                      minY = (int64_t(std::max(0, c.valid.top - 2)) << 16) / f;
        const int64_t maxX = std::min<int64_t>((int64_t(c.valid.right) << 16) / f, int64_t(side) << 16),
                      maxY = std::min<int64_t>((int64_t(c.valid.bottom) << 16) / f, int64_t(side) << 16);
        int drawnRows = 0;
        for (int j = 0; j < kDestinationHeight; ++j)
        {
            std::vector<uint32_t> expected(background.begin() + j * kDestinationWidth,
                                           background.begin() + (j + 1) * kDestinationWidth);
            const int64_t y = sy + int64_t(j - area.top) * dy;
            if (j >= area.top && j < area.bottom && y >= minY && y < maxY)
            {
                int first = -1, end = -1;
                for (int i = area.left; i < area.right; ++i)
                {
                    const int64_t x = sx + int64_t(i - area.left) * a;
                    if (x >= minX && x < maxX)
                        end = i + 1, first = first < 0 ? i : first;
                }
                if (first >= 0)
                {
                    const int64_t x0 = sx + int64_t(first - area.left) * a;
                    std::vector<uint32_t> source(sampled.begin() + (y >> 16) * side + (x0 >> 16),
                                                 sampled.begin() + (y >> 16) * side + (x0 >> 16) +
                                                     (end - first));
                    IRIP::SetCombineCoordinates(int((x0 >> 16) * f), int((y >> 16) * f));
                    IRIP::GetFloatCombineProc()(expected.data() + first, source.data(), int16_t(end - first));
                    ++drawnRows;
                }
            }
            for (int i = 0; i < kDestinationWidth; ++i)
                ASSERT_EQ(pixels[size_t(j * kDestinationWidth + i)], expected[size_t(i)])
                    << "destination " << i << ", " << j;
        }
        EXPECT_GT(drawnRows, 0);
        control.DisposeCache();
    }
}

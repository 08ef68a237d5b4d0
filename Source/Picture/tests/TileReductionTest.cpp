#include "Source/Picture/DisplaySettings.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Picture/TileReduction.h"

#include "PictureRasterFixture.h"

#include "TavrinRIPLib/ITile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int32_t kZoom25 = 0x4000, kZoom12 = 0x2000, kZoom50 = 0x8000, kZoom60 = 0x9999;

std::vector<uint32_t> Pattern()
{
    std::vector<uint32_t> tile(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            tile[size_t(y * 240 + x)] = uint32_t((x * 3 + y) & 255) | uint32_t((x + 5 * y) & 255) << 8 |
                                        uint32_t((x ^ y) & 255) << 16;
    return tile;
}

// The plain average of an f x f block, opaque.
uint32_t BlockAverage(const std::vector<uint32_t>& tile, int stride, int f, int bx, int by)
{
    uint32_t sums[3] = {0, 0, 0};
    for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i)
            for (int c = 0; c < 3; ++c)
                sums[c] += tile[size_t((by * f + j) * stride + bx * f + i)] >> (8 * c) & 255;
    return sums[0] / uint32_t(f * f) | (sums[1] / uint32_t(f * f)) << 8 | (sums[2] / uint32_t(f * f)) << 16;
}
// The reduction written plainly: 64-bit sums and divisions.
std::vector<uint32_t> ReferenceReduction(const std::vector<uint32_t>& tile, int stride, int f, bool opaque)
{
    const int side = stride / f;
    std::vector<uint32_t> out(size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            uint64_t sum[3] = {0, 0, 0}, weight = 0, transparency = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i)
                {
                    const uint32_t p = tile[size_t((y * f + j) * stride + x * f + i)];
                    const uint64_t t = p >> 24, w = opaque ? 1 : 255 - t;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (p >> (8 * c) & 255) * w;
                    weight += w, transparency += t;
                }
            const uint64_t area = uint64_t(f * f);
            uint32_t r = 0;
            if (opaque)
                r = uint32_t(sum[0] / area | (sum[1] / area) << 8 | (sum[2] / area) << 16);
            else if (weight == 0)
                r = 0xFFFFFFFFu;
            else
                r = uint32_t(sum[0] / weight | (sum[1] / weight) << 8 | (sum[2] / weight) << 16 |
                             (transparency / area) << 24);
            out[size_t(y * side + x)] = r;
        }
    return out;
}
} // namespace

// The reduction divides by multiplying with reciprocals; it matches plain
// division on every factor, on random cells and on the extremes (all
// opaque white, nearly transparent, one opaque cell in a clear block).
TEST(TileReductionArithmetic, MatchesPlainDivision)
{
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int fill = 0; fill < 4; ++fill)
    {
        std::vector<uint32_t> tile(240 * 240);
        for (size_t k = 0; k < tile.size(); ++k)
            tile[k] = fill == 0   ? next()
                      : fill == 1 ? 0x00FFFFFFu
                      : fill == 2 ? 0xFEFFFFFFu - (next() & 0x010101u)
                                  : (k % 7 == 0 ? 0x00FFFFFFu : 0xFF000000u | (next() & 0xFFFFFFu));
        for (int f : {2, 4, 8, 16})
            for (bool opaque : {true, false})
            {
                SCOPED_TRACE(::testing::Message()
                             << "fill " << fill << ", factor " << f << ", opaque " << opaque);
                std::vector<uint32_t> out(size_t((240 / f) * (240 / f)));
                reduce_tile(tile.data(), 240, f, opaque, out.data());
                EXPECT_EQ(out, ReferenceReduction(tile, 240, f, opaque));
            }
    }
}

class TileReduction : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        ASSERT_TRUE(make_per_thread_buffers());
        set_cache_levels(4.0f);
    }
    void TearDown() override
    {
        control.DisposeCache();
        set_cache_levels(4.0f);
        PictureRasterTest::TearDown();
    }
    ITileControl control;
};

TEST_F(TileReduction, QuarterZoomSamplesACachedSixtySquareCopy)
{
    std::vector<uint32_t> tile = Pattern();
    uint8_t* mask = nullptr;
    uint32_t* reduced = adjust_tb(tile.data(), mask, kZoom25, 240, true, 0, &control);
    ASSERT_NE(reduced, tile.data());
    EXPECT_EQ(reduced, control.caches[1]) << "the 4x level";
    for (int by : {0, 17, 59})
        for (int bx : {0, 31, 59})
            EXPECT_EQ(reduced[by * 60 + bx], BlockAverage(tile, 240, 4, bx, by)) << bx << ", " << by;
    const uint32_t before = reduced[0];
    tile[0] = 0x00FFFFFF; // not seen: the cached copy is reused
    EXPECT_EQ(adjust_tb(tile.data(), mask, kZoom25, 240, true, 0, &control), reduced);
    EXPECT_EQ(reduced[0], before);

    int32_t zoom = kZoom25, a = 0x40000, b = 0, c = 0, d = 0x40000, x0 = 8 << 16, y0 = 4 << 16;
    int32_t minX = 0, minY = 0, maxX = 240 << 16, maxY = 240 << 16;
    int16_t stride = 240;
    adjust_tb_params(zoom, stride, a, b, c, d, x0, y0, minX, minY, maxX, maxY);
    EXPECT_EQ(zoom, 4 << 16);
    EXPECT_EQ(stride, 60);
    EXPECT_EQ(a, 0x10000);
    EXPECT_EQ(x0, 2 << 16);
    EXPECT_EQ(maxY, 60 << 16);
}

TEST_F(TileReduction, EighthZoomIsBuiltFromAValidQuarterCopy)
{
    std::vector<uint32_t> tile = Pattern();
    void* buffer = nullptr;
    ASSERT_TRUE(control.GetCacheTile(ITileControl::cache_type(1), buffer));
    auto* quarter = static_cast<uint32_t*>(buffer);
    std::vector<uint32_t> known(60 * 60);
    for (size_t i = 0; i < known.size(); ++i)
        known[i] = quarter[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    control.ValidateCache(ITileControl::cache_type(1));
    uint8_t* mask = nullptr;
    uint32_t* reduced = adjust_tb(tile.data(), mask, kZoom12, 240, true, 0, &control);
    ASSERT_EQ(reduced, control.caches[2]);
    EXPECT_EQ(reduced[0], BlockAverage(known, 60, 2, 0, 0));
    EXPECT_EQ(reduced[29 * 30 + 29], BlockAverage(known, 60, 2, 29, 29));
}

TEST_F(TileReduction, TransparencyWeightsColours)
{
    std::vector<uint32_t> tile(240 * 240, 0xFFFFFFFF);
    tile[0] = 0x000000FF; // opaque blue
    tile[1] = 0x80FF0000; // half red
    uint8_t* mask = nullptr;
    uint32_t* reduced = adjust_tb(tile.data(), mask, kZoom50, 240, false, 0, nullptr);
    ASSERT_NE(reduced, tile.data());
    EXPECT_EQ(reduced[1], 0xFFFFFFFFu) << "a fully transparent block";
    // Weights 255 and 127: red 255 * 127 / 382, blue 255 * 255 / 382;
    // transparency (0 + 128 + 255 + 255) / 4.
    EXPECT_EQ(reduced[0],
              (uint32_t(638 / 4) << 24) | (uint32_t(255 * 127 / 382) << 16) | uint32_t(255 * 255 / 382));
}

TEST_F(TileReduction, AboveHalfZoomNothingChanges)
{
    std::vector<uint32_t> tile = Pattern();
    std::vector<uint8_t> maskBytes(960 * 240, 7);
    uint8_t* mask = maskBytes.data();
    EXPECT_EQ(adjust_tb(tile.data(), mask, kZoom60, 240, true, 0, &control), tile.data());
    EXPECT_EQ(mask, maskBytes.data());
    int32_t zoom = kZoom60, a = 0x1AAAA, b = 3, c = 5, d = 0x1AAAA, x0 = 77, y0 = 99, minX = 1, minY = 2,
            maxX = 3, maxY = 4;
    int16_t stride = 240;
    adjust_tb_params(zoom, stride, a, b, c, d, x0, y0, minX, minY, maxX, maxY);
    EXPECT_EQ(stride, 240);
    EXPECT_EQ(a, 0x1AAAA);
    EXPECT_EQ(x0, 77);
}

TEST_F(TileReduction, ThreeCacheLevelsLeaveHalvesUncached)
{
    set_cache_levels(3.0f);
    std::vector<uint32_t> tile = Pattern();
    std::vector<uint8_t> maskBytes(960 * 240, 200);
    uint8_t* mask = maskBytes.data();
    uint32_t* half = adjust_tb(tile.data(), mask, kZoom50, 240, true, 0, &control);
    EXPECT_EQ(control.caches[0], nullptr) << "2x is below the cached factor 4";
    EXPECT_EQ(half, get_buffer_guard()->pixels[0]);
    EXPECT_EQ(half[0], BlockAverage(tile, 240, 2, 0, 0));
    EXPECT_NE(mask, maskBytes.data());
    EXPECT_EQ(mask[0], 200);
    uint8_t* none = nullptr;
    EXPECT_EQ(adjust_tb(tile.data(), none, kZoom25, 240, true, 0, &control), control.caches[1]);
}

// The soften layers on small float and pixel layers built in code: worked
// cells of one pass, the blended last pass, radii that change nothing, a
// last-pass weight held to 1 on small layers, and the pass loops against
// the per-cell rule.
#include "BrushEngine/SoftenLayers.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A layer over vectors of its own: data and scratch side by side.
template <class Layer, class Cell> struct Owned
{
    Owned(int rows, int columns, std::vector<Cell> cells) : data(std::move(cells)), scratch(data.size())
    {
        layer.rows = int16_t(rows);
        layer.columns = int16_t(columns);
        layer.data = data.data();
        layer.scratch = scratch.data();
    }
    ~Owned() { layer.data = nullptr; }
    Layer layer;
    std::vector<Cell> data, scratch;
};
using FloatOwned = Owned<CFloatLayer, float>;
using PixelOwned = Owned<CPixelLayer, CPixel>;

TEST(SoftenLayers, TrueFloorAndSidebearing)
{
    const struct
    {
        float x;
        int16_t floor;
    } floors[] = {{0.0f, 0},
                  {1.5f, 1},
                  {2.0f, 2},
                  {-1.5f, -2},
                  {-2.0f, -2},
                  {-0.25f, -1},
                  {32767.0f, 32767},
                  {1e9f, 32767},
                  {-1e9f, -32768},
                  {std::nanf(""), 0},
                  {-std::numeric_limits<float>::infinity(), -32768}};
    for (const auto& c : floors)
        EXPECT_EQ(TrueFloor(c.x), c.floor) << c.x;
    const struct
    {
        float radius;
        int16_t margin;
    } margins[] = {{0.0f, 0}, {1.0f, 2}, {2.5f, 4}, {4.0f, 6}, {-1.0f, -1}};
    for (const auto& c : margins)
    {
        EXPECT_EQ(CFloatLayer::SoftenSidebearing(c.radius), c.margin) << c.radius;
        EXPECT_EQ(CPixelLayer::SoftenSidebearing(c.radius), c.margin) << c.radius;
    }
}

std::vector<float> Spike(int rows, int columns, int r, int c)
{
    std::vector<float> cells(size_t(rows * columns), 0.0f);
    cells[size_t(r * columns + c)] = 1.0f;
    return cells;
}

TEST(SoftenLayers, OnePassSpreadsASingleCellIntoAQuarterEighthsAndSixteenths)
{
    FloatOwned f(5, 5, Spike(5, 5, 2, 2));
    CFloatLayer temp;
    temp.rows = 5, temp.columns = 5, temp.data = f.scratch.data();
    f.layer.SoftenConvolution(&temp, 1);
    temp.data = nullptr;
    const float expected[5][5] = {{0, 0, 0, 0, 0},
                                  {0, 0.0625f, 0.125f, 0.0625f, 0},
                                  {0, 0.125f, 0.25f, 0.125f, 0},
                                  {0, 0.0625f, 0.125f, 0.0625f, 0},
                                  {0, 0, 0, 0, 0}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(f.data[size_t(r * 5 + c)], expected[r][c]) << r << "," << c;
}

TEST(SoftenLayers, BetweenRowsTheEdgeRowStandsInForRowsOutside)
{
    // Rows 0, 0, 4, 0 with spacing 2: 1, 0, 2, 0 between rows.
    std::vector<float> cells(16, 0.0f);
    for (int c = 0; c < 4; ++c)
        cells[size_t(8 + c)] = 4.0f;
    FloatOwned f(4, 4, cells);
    CFloatLayer temp;
    temp.rows = 4, temp.columns = 4, temp.data = f.scratch.data();
    f.layer.SoftenConvolution(&temp, 2);
    temp.data = nullptr;
    const float rows[4] = {1.0f, 0.0f, 2.0f, 0.0f};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(f.scratch[size_t(r * 4 + c)], rows[r]) << r;
            EXPECT_EQ(f.data[size_t(r * 4 + c)], rows[r]) << r; // rows are uniform along
        }
}

TEST(SoftenLayers, PixelBytesAreQuarterSumsRoundedAndBlendedByTheWeight)
{
    // One row of three pixels: each byte position filtered by itself.
    const struct
    {
        const char* what;
        uint8_t left, centre, right;
        bool full; // a full pass, else blended by weight
        float weight;
        uint8_t expected;
    } cases[] = {
        {"10 11 11", 10, 11, 11, true, 0, 11},
        {"0 0 1", 0, 0, 1, true, 0, 0},
        {"half toward 100 from 200", 0, 200, 0, false, 0.5f, 150},
        {"half toward 155 from 55", 255, 55, 255, false, 0.5f, 105},
        {"weight 0 keeps", 0, 200, 0, false, 0.0f, 200},
        {"weight 1 is the pass", 0, 200, 0, false, 1.0f, 100},
        {"weight beyond 1 stops at the pass", 255, 0, 255, false, 5.6f, 128},
        {"a negative weight keeps", 255, 0, 255, false, -0.5f, 0},
        {"a weight that is not a number keeps", 255, 0, 255, false, std::nanf(""), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int shifts[4] = {0, 8, 16, 24};
        std::vector<CPixel> cells(3);
        for (int k = 0; k < 3; ++k)
        {
            const uint8_t b = k == 0 ? c.left : k == 1 ? c.centre : c.right;
            uint32_t v = 0;
            for (int s : shifts)
                v |= uint32_t(b) << s;
            cells[size_t(k)] = CPixel(v);
        }
        PixelOwned p(1, 3, cells);
        CPixelLayer temp;
        temp.rows = 1, temp.columns = 3, temp.data = p.scratch.data();
        if (c.full)
            p.layer.SoftenConvolution(&temp, 1);
        else
            p.layer.InterpolatedSoftenConvolution(&temp, 1, c.weight);
        temp.data = nullptr;
        for (int s : shifts)
            EXPECT_EQ((uint32_t(p.data[1]) >> s) & 0xFF, c.expected) << s;
    }
}

std::vector<CPixel> Noise(int n, uint32_t seed)
{
    std::vector<CPixel> cells(static_cast<size_t>(n));
    for (CPixel& c : cells)
    {
        seed = seed * 1664525u + 1013904223u;
        c = CPixel(seed);
    }
    return cells;
}

std::vector<float> FloatNoise(int n, uint32_t seed)
{
    std::vector<float> cells(static_cast<size_t>(n));
    for (float& c : cells)
    {
        seed = seed * 1664525u + 1013904223u;
        c = float(seed >> 8) / 4096.0f - 1000.0f;
    }
    return cells;
}

TEST(SoftenLayers, RadiiThatChangeNothing)
{
    const float radii[] = {1.9f, 1.0f, 0.0f, -3.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
    for (float radius : radii)
    {
        SCOPED_TRACE(radius);
        PixelOwned p(6, 7, Noise(42, 7));
        const std::vector<CPixel> before = p.data;
        p.layer.Soften(radius);
        EXPECT_TRUE(std::memcmp(p.data.data(), before.data(), before.size() * 4) == 0);
        FloatOwned f(6, 7, FloatNoise(42, 9));
        const std::vector<float> fb = f.data;
        f.layer.Soften(radius);
        EXPECT_EQ(f.data, fb);
    }
    // Layers under 2 x 2 cells stay as they are at any radius.
    const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {0, 0}, {0, 5}};
    for (const auto& s : sizes)
    {
        SCOPED_TRACE(s[0] * 100 + s[1]);
        const int n = std::max(s[0] * s[1], 1);
        PixelOwned p(s[0], s[1], Noise(n, 3));
        const std::vector<CPixel> before = p.data;
        p.layer.Soften(100.0f);
        EXPECT_TRUE(std::memcmp(p.data.data(), before.data(), before.size() * 4) == 0);
        FloatOwned f(s[0], s[1], FloatNoise(n, 5));
        const std::vector<float> fb = f.data;
        f.layer.Soften(100.0f);
        EXPECT_EQ(f.data, fb);
    }
}

// Soften(radius) against explicit passes: full ones of the given spacings,
// then the last blended by weight.
struct CascadeCase
{
    int rows, columns;
    float radius;
    std::vector<int> full;
    int last;
    float weight;
};

TEST(SoftenLayers, TheCascadeIsItsPasses)
{
    // log2 of the radius as the cascade forms it.
    auto lambda = [](float r) { return float(std::log(r) / std::log(2.0)); };
    const CascadeCase cases[] = {
        {8, 8, 2.0f, {1}, 2, 0.0f},             // one pass of 1; the pass of 2 at weight 0
        {8, 8, 3.0f, {1}, 2, lambda(3.0f) - 1}, // weight log2 3 - 1
        {8, 8, 4.0f, {1, 2}, 4, 0.0f},          // a power of two: weight exactly 0
        {9, 16, 7.0f, {1, 2}, 4, lambda(7.0f) - 2},
        // Small layers: the spacing stops at half the shorter side and the
        // last weight (5.64 and 6.64 by the logarithms) is held to 1.
        {4, 4, 100.0f, {1}, 2, 1.0f},
        {8, 8, 16.0f, {1, 2}, 4, 1.0f}, // 2^g = 4: spacings 1, 2 and 4, the last weight 2 held to 1
        {2, 30, 100.0f, {}, 1, 1.0f},
    };
    for (const CascadeCase& c : cases)
    {
        SCOPED_TRACE(c.radius);
        const int n = c.rows * c.columns;
        PixelOwned got(c.rows, c.columns, Noise(n, 11));
        std::vector<CPixel> want = got.data, scratch(static_cast<size_t>(n));
        got.layer.Soften(c.radius);
        const std::vector<int>& full = c.full;
        const int last = c.last;
        const float weight = c.weight;
        for (int a : full)
            SoftenReference::Convolution(want.data(), scratch.data(), c.rows, c.columns, a, 1.0f);
        SoftenReference::Convolution(want.data(), scratch.data(), c.rows, c.columns, last, weight);
        EXPECT_TRUE(std::memcmp(got.data.data(), want.data(), want.size() * 4) == 0);

        FloatOwned fgot(c.rows, c.columns, FloatNoise(n, 13));
        std::vector<float> fwant = fgot.data, fscratch(static_cast<size_t>(n));
        fgot.layer.Soften(c.radius);
        for (int a : full)
            SoftenReference::Convolution(fwant.data(), fscratch.data(), c.rows, c.columns, a, 1.0f);
        SoftenReference::Convolution(fwant.data(), fscratch.data(), c.rows, c.columns, last, weight);
        EXPECT_EQ(fgot.data, fwant);
    }
}

TEST(SoftenLayers, SmallLayerBytesStayBetweenTheirNeighbours)
{
    // A checkerboard of 0 and 255 softened far beyond its size: every byte
    // lies between the darkest and lightest (a weight above 1 would carry
    // bytes past 255 and wrap them).
    std::vector<CPixel> cells(16);
    for (int i = 0; i < 16; ++i)
        cells[size_t(i)] = CPixel(((i / 4 + i % 4) % 2) ? 0xFFFFFFFFu : 0u);
    PixelOwned p(4, 4, cells);
    p.layer.Soften(100.0f);
    for (const CPixel& c : p.data)
        for (int s = 0; s < 32; s += 8)
        {
            const uint32_t b = (uint32_t(c) >> s) & 0xFF;
            EXPECT_GE(b, 64u);
            EXPECT_LE(b, 191u);
        }
}

TEST(SoftenLayers, UniformLayersStayUniform)
{
    PixelOwned p(13, 11, std::vector<CPixel>(143, CPixel(0x80FF0701u)));
    p.layer.Soften(37.0f);
    for (const CPixel& c : p.data)
        EXPECT_EQ(uint32_t(c), 0x80FF0701u);
    FloatOwned f(13, 11, std::vector<float>(143, 0.375f));
    f.layer.Soften(37.0f);
    for (float c : f.data)
        EXPECT_EQ(c, 0.375f);
}

TEST(SoftenLayers, PassLoopsMatchThePerCellRule)
{
    const int sizes[][2] = {{2, 2}, {3, 17}, {16, 5}, {33, 40}, {7, 64}};
    const float weights[] = {1.0f, 0.0f, 0.3f, 0.5f, 0.999f};
    uint32_t seed = 1;
    for (const auto& s : sizes)
        for (int a : {1, 2, 3, 8, 40})
            for (float w : weights)
            {
                SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " a " << a << " w " << w);
                const int n = s[0] * s[1];
                PixelOwned got(s[0], s[1], Noise(n, ++seed));
                std::vector<CPixel> want = got.data, scratch(static_cast<size_t>(n));
                CPixelLayer temp;
                temp.rows = int16_t(s[0]), temp.columns = int16_t(s[1]), temp.data = got.scratch.data();
                if (w == 1.0f)
                    got.layer.SoftenConvolution(&temp, a);
                else
                    got.layer.InterpolatedSoftenConvolution(&temp, a, w);
                temp.data = nullptr;
                SoftenReference::Convolution(want.data(), scratch.data(), s[0], s[1], a, w);
                ASSERT_TRUE(std::memcmp(got.data.data(), want.data(), want.size() * 4) == 0);

                FloatOwned fgot(s[0], s[1], FloatNoise(n, ++seed));
                std::vector<float> fwant = fgot.data, fscratch(static_cast<size_t>(n));
                CFloatLayer ftemp;
                ftemp.rows = int16_t(s[0]), ftemp.columns = int16_t(s[1]), ftemp.data = fgot.scratch.data();
                if (w == 1.0f)
                    fgot.layer.SoftenConvolution(&ftemp, a);
                else
                    fgot.layer.InterpolatedSoftenConvolution(&ftemp, a, w);
                ftemp.data = nullptr;
                SoftenReference::Convolution(fwant.data(), fscratch.data(), s[0], s[1], a, w);
                ASSERT_EQ(fgot.data, fwant);
            }
}

TEST(SoftenLayers, MismatchedTemporaryLayersAreRefused)
{
    PixelOwned p(4, 4, Noise(16, 5));
    const std::vector<CPixel> before = p.data;
    std::vector<CPixel> other(20);
    CPixelLayer temp;
    temp.rows = 5, temp.columns = 4, temp.data = other.data();
    p.layer.SoftenConvolution(&temp, 1);
    p.layer.SoftenConvolution(nullptr, 1);
    temp.data = nullptr;
    EXPECT_TRUE(std::memcmp(p.data.data(), before.data(), before.size() * 4) == 0);
}

TEST(SoftenLayers, AnOwningLayerReleasesItsCells)
{
    // Under the address sanitizer a leak or a double release fails here.
    CFloatLayer f;
    f.ownsData = true;
    f.rows = 2, f.columns = 2;
    f.data = reinterpret_cast<float*>(NewPtrClear(4 * sizeof(float)));
    ASSERT_NE(f.data, nullptr);
    CPixelLayer p;
    p.ownsData = true;
    p.data = reinterpret_cast<CPixel*>(NewPtrClear(4 * sizeof(CPixel)));
    ASSERT_NE(p.data, nullptr);
    CPixelLayer borrowed; // owns nothing: frees nothing
    CPixel cell{};
    borrowed.data = &cell;
}
} // namespace

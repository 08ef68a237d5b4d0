// The brush previews on small buffers: the dab itself dark on white, the
// footprint's discs and rims, the squeeze picture's ellipses, and the
// clipping of a dab larger than its buffer.
#include "TestBrushHost.h"

#include "BrushEngine/DabPreview.h"
#include "BrushEngine/DabShapes.h"
#include "BrushEngine/PointOutput.h"

#include "Platform/Memory/tests/AllocationProbe.h"

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Buffer
{
    int16_t height, width;
    std::vector<uint32_t> pixels;
    Buffer(int h, int w) : height(int16_t(h)), width(int16_t(w)), pixels(size_t(h * w), kWhite) {}
    uint32_t* data() { return pixels.data(); }
    int16_t rowBytes() const { return int16_t(width * 4); }
    uint32_t at(int r, int c) const { return pixels[size_t(r * width + c)]; }
};

class DabPreviewTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        for (int i = 0; i < 4; ++i)
            pdef_forwards[i] = (i == 0 || i == 3) ? 0x10000 : 0;
        Variant().radius = 5.0f;
        Variant().thinness = 1.0f;
    }
    // Every pixel by its distance from the centre (halves of the sides
    // rounded toward zero when !exact): black inside, unchanged outside,
    // a grey of equal channels between.
    void ExpectDisc(const Buffer& b, bool exact, double inside, double outside, uint32_t between = 0)
    {
        const double ch = exact ? b.width / 2.0 : b.width / 2, cv = exact ? b.height / 2.0 : b.height / 2;
        for (int r = 0; r < b.height; ++r)
            for (int c = 0; c < b.width; ++c)
            {
                const double d = std::hypot(c - ch, r - cv);
                const uint32_t p = b.at(r, c);
                if (d <= inside)
                    EXPECT_EQ(p, between ? between : 0u) << r << "," << c;
                else if (d > outside)
                    EXPECT_EQ(p, kWhite) << r << "," << c;
                else
                    EXPECT_TRUE(p >> 24 == 0 && (p & 0xFF) == (p >> 8 & 0xFF) &&
                                (p & 0xFF) == (p >> 16 & 0xFF))
                        << r << "," << c << ": " << std::hex << p;
            }
    }
};

TEST_F(DabPreviewTest, ASinglePixelDabIsOneBlackPixelAtTheCentre)
{
    Variant().dab_type = kDabSinglePixel;
    Buffer b(9, 8);
    display_brush_dab(nullptr, 5 << 16, 0, b.data(), b.height, b.width, b.rowBytes());
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(b.at(r, c), r == 4 && c == 4 ? 0u : kWhite) << r << "," << c;
}

TEST_F(DabPreviewTest, ARenderedDabIsABlackBar)
{
    Variant().dab_type = kDabRendered;
    // The largest radius: twice it is held to 32 bits, not converted past them.
    for (Fixed radius : {Fixed(3 << 16), Fixed(INT32_MAX)})
    {
        SCOPED_TRACE(radius);
        Buffer b(16, 16);
        display_brush_dab(nullptr, radius, 0, b.data(), b.height, b.width, b.rowBytes());
        int black = 0, rows = 0;
        for (int r = 0; r < 16; ++r)
        {
            int inRow = 0;
            for (int c = 0; c < 16; ++c)
            {
                EXPECT_TRUE(b.at(r, c) == 0 || b.at(r, c) == kWhite);
                inRow += b.at(r, c) == 0;
            }
            black += inRow;
            rows += inRow > 0;
        }
        EXPECT_EQ(rows, 1);
        EXPECT_GT(black, 1);
    }
}

TEST_F(DabPreviewTest, NoRadiusOrThinnessDrawsNothing)
{
    for (auto [radius, thinness] : {std::pair{0.0f, 1.0f}, std::pair{5.0f, 0.0f}})
    {
        Variant().radius = radius;
        Variant().thinness = thinness;
        Buffer b(8, 8);
        display_brush_dab(nullptr, 5 << 16, 0, b.data(), b.height, b.width, b.rowBytes());
        EXPECT_EQ(b.pixels, Buffer(8, 8).pixels);
    }
}

TEST_F(DabPreviewTest, ADabLargerThanTheBufferIsClippedAroundItsAnchor)
{
    Variant().dab_type = kDabCircular;
    Variant().radius = 20.0f;
    Buffer large(64, 64), small(8, 8);
    display_brush_dab(nullptr, 20 << 16, 0, large.data(), large.height, large.width, large.rowBytes());
    display_brush_dab(nullptr, 20 << 16, 0, small.data(), small.height, small.width, small.rowBytes());
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(small.at(r, c), large.at(28 + r, 28 + c)) << r << "," << c;
    EXPECT_NE(large.at(32, 32), kWhite);
    EXPECT_EQ(large.at(0, 0), kWhite);
    // A buffer whose rows are shorter than its width is not drawn into.
    Buffer bad(8, 8);
    display_brush_dab(nullptr, 20 << 16, 0, bad.data(), bad.height, bad.width, 16);
    EXPECT_EQ(bad.pixels, Buffer(8, 8).pixels);
}

// Each mask shape clipped to a small buffer is the same part of it that a
// large buffer shows.
TEST_F(DabPreviewTest, EveryShapeClipsToTheSamePixelsAsALargerBufferShows)
{
    Variant().speckle_scale = float(4.0 / s_scale);
    for (int32_t type : {int32_t(kDabCircular), int32_t(kDabComputedElliptic), int32_t(kDabStaticBristle)})
    {
        SCOPED_TRACE(type);
        Variant().dab_type = type;
        Variant().radius = 20.0f;
        Buffer large(64, 64), small(9, 7);
        display_brush_dab(nullptr, 20 << 16, 0, large.data(), large.height, large.width, large.rowBytes());
        display_brush_dab(nullptr, 20 << 16, 0, small.data(), small.height, small.width, small.rowBytes());
        int dark = 0;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 7; ++c)
            {
                EXPECT_EQ(small.at(r, c), large.at(28 + r, 29 + c)) << r << "," << c;
                dark += small.at(r, c) != kWhite;
            }
        EXPECT_GT(dark, 0);
    }
}

// A dab far wider than the buffer (here over 6,000 pixels across) covers
// the whole buffer, as it covers the paper under the cursor; only the part
// shown is computed and held.
TEST_F(DabPreviewTest, ADabFarLargerThanTheBufferCoversItWithinTheBuffersMemory)
{
    constexpr uint32_t kUnwritten = 0x12345678;
    constexpr float kRadius = 3000.0f;
    Variant().speckle_scale = float(100.0 / s_scale); // specks 100 pixels apart
    Variant().hardness = 1.0f;
    for (int32_t type : {int32_t(kDabCircular), int32_t(kDabComputedElliptic), int32_t(kDabStaticBristle)})
    {
        SCOPED_TRACE(type);
        Variant().dab_type = type;
        Variant().radius = kRadius;
        Buffer b(40, 30);
        std::fill(b.pixels.begin(), b.pixels.end(), kUnwritten);
        AllocationProbe probe;
        display_brush_dab(nullptr, Fixed(kRadius * 65536), 0, b.data(), b.height, b.width, b.rowBytes());
        if (AllocationProbe::Available())
            EXPECT_LT(probe.LargestBlock(), size_t(64) << 10) << "a mask of the buffer's size, not the dab's";
        for (int r = 0; r < b.height; ++r)
            for (int c = 0; c < b.width; ++c)
            {
                const uint32_t p = b.at(r, c);
                ASSERT_NE(p, kUnwritten) << r << "," << c;
                ASSERT_TRUE(p == (p & 0xFF) * 0x01010101u) << r << "," << c << ": " << std::hex << p;
            }
        if (type != kDabStaticBristle)
            EXPECT_LT(b.at(20, 15) & 0xFF, 8u) << "the middle of a hard dab is (nearly) black";
    }
}

TEST_F(DabPreviewTest, FootprintDiscs)
{
    // Radius 5 at scale 1: D is half a pixel along each pixel's direction.
    Variant().min_radius_fraction = 1.0f;
    Buffer one(16, 16);
    brush_fpu(one.data(), one.height, one.width, one.rowBytes(), 0x10000, 100.0f);
    ExpectDisc(one, false, 4.5, 5.5); // one black disc with a soft rim
    EXPECT_EQ(one.at(8, 8), 0u);      // the centre of an even buffer

    Variant().min_radius_fraction = 0.5f;
    Buffer two(16, 16);
    brush_fpu(two.data(), two.height, two.width, two.rowBytes(), 0x10000, 100.0f);
    ExpectDisc(two, false, 2.0, 5.5, 0);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
        {
            const double d = std::hypot(c - 8, r - 8);
            if (d > 3.0 && d <= 4.5)
            {
                EXPECT_EQ(two.at(r, c), 0x808080u) << r << "," << c; // the grey ring
            }
        }
    // The size limit caps the radius.
    Buffer capped(16, 16);
    brush_fpu(capped.data(), capped.height, capped.width, capped.rowBytes(), 0x10000, 3.0f);
    ExpectDisc(capped, false, 1.0, 3.5, 0);
}

// The preview squeeze as a matrix, and the squeezes raised so that a dab
// of the radius stays a pixel across (for a radius of 1/65536 the raise
// needs more than 32 bits and is held to them).
TEST_F(DabPreviewTest, SqueezeTransform)
{
    const auto savedTilt = glbFunc.GetMappedTiltHelper;
    glbFunc.GetMappedTiltHelper = nullptr; // no tilt: the maximum squeezes
    Variant().min_x_squeeze = 0.25f;
    Variant().max_x_squeeze = 0.5f;
    Variant().min_y_squeeze = Variant().max_y_squeeze = 1.0f;
    Variant().base_angle = 0.0f;
    const struct
    {
        double radius, sx, sy;
    } cases[] = {{10.0, 0.5, 1.0},
                 {0.75, 1.0 / 0.75 + 1.0 / 65536, 1.0 / 0.75 + 1.0 / 65536},
                 {1.0 / 65536, 32768, 32768}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        double m[4], sx = 0, sy = 0;
        GetCurrentSqueezeAffineTransform(&m[0], &m[1], &m[2], &m[3], &sx, &sy, c.radius);
        EXPECT_DOUBLE_EQ(m[0], 2.0);
        EXPECT_DOUBLE_EQ(m[1], 0.0);
        EXPECT_DOUBLE_EQ(m[2], 0.0);
        EXPECT_DOUBLE_EQ(m[3], 1.0);
        EXPECT_NEAR(sx, c.sx, 1e-4);
        EXPECT_NEAR(sy, c.sy, 1e-4);
    }
    glbFunc.GetMappedTiltHelper = savedTilt;
}

TEST_F(DabPreviewTest, SqueezePictures)
{
    Variant().radius = 8.0f;
    // No squeeze below 1: one black circle of the current thinness.
    Buffer plain(20, 20);
    display_brush_squeeze(plain.data(), plain.height, plain.width, plain.rowBytes(), 0x10000, 100.0f);
    ExpectDisc(plain, true, 7.5, 8.5);

    // Equal minimum and maximum squeezes of 0.5: one black ellipse, here a
    // circle of twice the distance per pixel.
    Variant().min_x_squeeze = Variant().max_x_squeeze = 0.5f;
    Variant().min_y_squeeze = Variant().max_y_squeeze = 0.5f;
    Buffer equal(20, 20);
    display_brush_squeeze(equal.data(), equal.height, equal.width, equal.rowBytes(), 0x10000, 100.0f);
    ExpectDisc(equal, true, 3.5, 4.5);

    // Minimum 0.5 within maximum 1.0: the band between black, the minimum
    // ellipse mid grey.
    Variant().max_x_squeeze = Variant().max_y_squeeze = 1.0f;
    Buffer band(20, 20);
    display_brush_squeeze(band.data(), band.height, band.width, band.rowBytes(), 0x10000, 100.0f);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
        {
            const double d = std::hypot(c - 10, r - 10);
            if (d > 0 && d < 3.4)
            {
                EXPECT_EQ(band.at(r, c), 0x808080u) << r << "," << c;
            }
            else if (d > 4.6 && d < 7.5)
            {
                EXPECT_EQ(band.at(r, c), 0u) << r << "," << c;
            }
            else if (d > 8.5)
            {
                EXPECT_EQ(band.at(r, c), kWhite) << r << "," << c;
            }
        }
}

TEST_F(DabPreviewTest, FootprintSize)
{
    // (int)(radius x scale / 65536 + 1), held to 16 bits.
    const struct
    {
        float radius;
        Fixed scale;
        int16_t side;
    } cases[] = {
        {5.5f, 0x20000, 12},    {5.5f, 0x10000, 6},          {0.0f, 0x10000, 1},
        {1e9f, 0x10000, 32767}, {std::nanf(""), 0x10000, 0},
    };
    for (const auto& c : cases)
    {
        Variant().radius = c.radius;
        int16_t h = -7, w = -7;
        get_brush_fpu_size(&h, &w, c.scale);
        EXPECT_EQ(h, c.side) << c.radius;
        EXPECT_EQ(w, c.side) << c.radius;
    }
}
} // namespace

// The anti-aliased line: segment tables with exact pixels on a document of
// two tiles, joints of consecutive segments, tile borders, wrap-around,
// sampling, the selection, and preloaded painting from several threads.
#include "TestBrushHost.h"

#include "BrushEngine/AntiAliasedLine.h"
#include "BrushEngine/BrushClasses.h"
#include "BrushEngine/BrushState.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "Utility/Picture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <type_traits>
#include <vector>

namespace
{
// A bristle moving from (x0, y0) to (x1, y1) in one step.
TBristlePoint Bristle(float x0, float y0, float x1, float y1)
{
    TBristlePoint b{};
    b.prevX = x0;
    b.prevY = y0;
    b.x = x1;
    b.y = y1;
    return b;
}

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int kWidth = 480, kHeight = 240; // two tiles side by side

canvas* gDocument = nullptr;

// The host's pixel reads of the document's own pixels (its top byte the
// selection), as the program's host gives them.
uint32_t DocumentPixel(picture* target, int32_t x, int32_t y)
{
    uint32_t pixel = 0;
    if (target && target->pd.database() && x >= 0 && y >= 0 && x < target->width && y < target->height)
        target->pd.database()->pb_get(int16_t(y), int16_t(x), 1, &pixel);
    return pixel;
}
void DocumentRow(picture* target, int16_t, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = DocumentPixel(target, column + i, row);
}

class AntiAliasedLineTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        saved = glbFunc;
        glbFunc.load_pixel = DocumentPixel;
        glbFunc.fdkGetPictureRow = DocumentRow;
        document = MakePicture<canvas>(kWidth, kHeight);
        gDocument = document;
        Host().main_drawing_picture = document;
        Host().main_drawing_buffer = document;
        pBSR->mask_mode = 1;
        pBSR->layer_alpha = 0;
        Attach(line, document);
    }
    void TearDown() override
    {
        glbFunc = saved;
        Host().main_drawing_buffer = nullptr;
        Host().main_drawing_picture = nullptr;
        Host().gMulticoreEnabled = 1;
        pBSR->mask_mode = 1;
        delete layerPicture;
        delete document;
        BrushEngineTest::TearDown();
    }
    template <typename T> T* MakePicture(int width, int height)
    {
        T* p;
        if constexpr (std::is_same_v<T, canvas>)
            p = new canvas(false);
        else
            p = new T;
        p->width = int16_t(width);
        p->height = int16_t(height);
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(int16_t(width), int16_t(height), kWhite,
                                                                    tile_data_type(0), 0, 0);
        EXPECT_TRUE(p->pd.adopt(d, p));
        d->valid = 1;
        return p;
    }
    void Attach(CAntiAliasedLine& l, picture* target)
    {
        l.bounds = CRect(0, 0, target->height, target->width);
        l.targetPicture = target;
        l.targetCanvas = document;
        l.targetMask = nullptr;
    }
    uint32_t Pixel(picture* p, int x, int y) { return DocumentPixel(p, x, y); }
    void Fill(picture* p, uint32_t value)
    {
        std::vector<uint32_t> row(size_t(p->width), value);
        for (int r = 0; r < p->height; ++r)
            p->pd.database()->pb_put(int16_t(r), 0, p->width, row.data());
    }
    std::vector<uint32_t> All(picture* p)
    {
        std::vector<uint32_t> out(size_t(p->width) * size_t(p->height));
        for (int r = 0; r < p->height; ++r)
            p->pd.database()->pb_get(int16_t(r), 0, p->width, out.data() + size_t(r) * size_t(p->width));
        return out;
    }
    // Pixels that differ from white.
    int Painted(picture* p)
    {
        int n = 0;
        for (uint32_t v : All(p))
            n += v != kWhite;
        return n;
    }

    TavrinGlobalFunctions saved{};
    canvas* document = nullptr;
    layer* layerPicture = nullptr;
    CAntiAliasedLine line;
};

// 255 + floor((p - 255) w + 32768) / 65536) for black paint over white.
uint8_t BlackOverWhite(int32_t weight)
{
    return uint8_t(255 + ((int64_t(-255) * weight + 32768) >> 16));
}
} // namespace

TEST_F(AntiAliasedLineTest, ZeroLengthSegmentDrawsNothing)
{
    CRect changed(1, 1, 5, 5);
    EXPECT_TRUE(line.PictureLineTo(20, 20, 1, 0, 20, 20, 1, 0, changed, false, false, false));
    EXPECT_TRUE(changed.IsEmpty());
    EXPECT_EQ(Painted(document), 0);
    // Wholly outside the picture: an empty rectangle and no tile.
    EXPECT_TRUE(line.PictureLineTo(-10, -10, 1, 0, -5, -5, 1, 0, changed, false, false, false));
    EXPECT_TRUE(changed.IsEmpty());
    EXPECT_EQ(Painted(document), 0);
}

TEST_F(AntiAliasedLineTest, SegmentTableWithExactPixels)
{
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        struct
        {
            int x, y;
            uint32_t value;
        } pixels[4];
        CRect changed; // top, left, bottom, right
    } cases[] = {
        // x = 10 is 10.5 after the centre offset: pixel 10 of every row,
        // coverage 256, weight 255 x 257 = 65535.
        {"vertical at x = 10",
         10,
         2,
         10,
         8,
         {{10, 2, 0x00FF0000}, {10, 7, 0x00FF0000}, {9, 5, kWhite}, {10, 8, kWhite}},
         CRect(2, 10, 8, 11)},
        {"horizontal at y = 30 across the tile border",
         230,
         30,
         250,
         30,
         {{230, 30, 0x00FF0000}, {239, 30, 0x00FF0000}, {240, 30, 0x00FF0000}, {249, 30, 0x00FF0000}},
         CRect(30, 230, 31, 250)},
        {"vertical at x = 239 leaves the next tile alone",
         239,
         50,
         239,
         60,
         {{239, 50, 0x00FF0000}, {239, 59, 0x00FF0000}, {240, 55, kWhite}, {238, 55, kWhite}},
         CRect(50, 239, 60, 240)},
    };
    for (const Case& c : cases)
    {
        Fill(document, kWhite);
        CRect changed;
        EXPECT_TRUE(line.PictureLineTo(c.x0, c.y0, 1, 0x00FF0000, c.x1, c.y1, 1, 0x00FF0000, changed, false,
                                       false, false));
        for (const auto& p : c.pixels)
            EXPECT_EQ(Pixel(document, p.x, p.y), p.value) << c.what << " at " << p.x << "," << p.y;
        EXPECT_EQ(changed.top, c.changed.top) << c.what;
        EXPECT_EQ(changed.left, c.changed.left) << c.what;
        EXPECT_EQ(changed.bottom, c.changed.bottom) << c.what;
        EXPECT_EQ(changed.right, c.changed.right) << c.what;
    }
}

TEST_F(AntiAliasedLineTest, ConsecutiveSegmentsGiveTheRowOfTheirJointOneLine)
{
    // Row 5 gets 64/256 from the first segment's linear end and the
    // complementary 255/256 from the second: laid one over the other, one
    // line's coverage up to rounding.
    CRect changed;
    line.PictureLineTo(10, 0, 1, 0, 10, 5.25f, 1, 0, changed, false, false, false);
    EXPECT_EQ(Pixel(document, 10, 5) & 0xFF, BlackOverWhite(64 * 257));
    line.PictureLineTo(10, 5.25f, 1, 0, 10, 10, 1, 0, changed, false, false, false);
    const uint32_t joint = Pixel(document, 10, 5) & 0xFF;
    const uint32_t body = Pixel(document, 10, 7) & 0xFF;
    EXPECT_EQ(body, 0u);
    EXPECT_LE(joint, 1u);

    int32_t f = 256;
    calc_fractions_1_pixel_case(f, 0, 5 * 65536 + 16384, 65536, false, false, true, true);
    EXPECT_EQ(f, 64);
    f = 256;
    calc_fractions_1_pixel_case(f, 5 * 65536 + 16384, 10 * 65536, 65536, false, true, false, true);
    EXPECT_EQ(f, 255);
}

TEST_F(AntiAliasedLineTest, TileBorderSegmentsMatchOneUntiledDrawing)
{
    // Each tile clips the segment with a 2-pixel margin and writes only its
    // own area: the tiles together equal the segment drawn in one buffer.
    const float segments[][4] = {{230, 100, 250, 105},    {250, 10, 228, 14}, {237.25f, 20, 243.75f, 60},
                                 {200, 200.5f, 300, 190}, {240, 30, 240, 70}, {236, 80, 244, 80}};
    CRect all(0, 0, kHeight, kWidth);
    CPicture reference(&all);
    ASSERT_TRUE(reference.valid);
    for (const auto& s : segments)
    {
        Fill(document, kWhite);
        reference.Fill(CPixel(kWhite));
        CRect changed;
        line.PictureLineTo(s[0], s[1], 1, 0x00204060, s[2], s[3], 0.5f, 0x00A0C0E0, changed, false, false,
                           false);
        CAntiAliasedLine untiled;
        untiled.tile = &reference;
        untiled.clip = all;
        CRect drawn;
        untiled.LineTo(s[0], s[1], 1, 0x00204060, s[2], s[3], 0.5f, 0x00A0C0E0, drawn, false, 0, 0, nullptr,
                       false);
        const std::vector<uint32_t> tiled = All(document);
        int differences = 0, painted = 0, maxDiff = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const uint32_t a = tiled[size_t(y) * kWidth + size_t(x)], b = reference.Row(y)[x].value;
                differences += a != b;
                for (int sh = 0; sh < 32; sh += 8)
                {
                    const int d = std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF));
                    maxDiff = d > maxDiff ? d : maxDiff;
                }
                painted += a != kWhite;
            }
        EXPECT_EQ(differences, 0) << maxDiff << " " << s[0] << "," << s[1] << " to " << s[2] << "," << s[3];
        EXPECT_GT(painted, 5);
    }
}

TEST_F(AntiAliasedLineTest, WrapAroundModeOnePaintsTheAliases)
{
    document->pattern_on = 1;
    document->pattern_type = 1;
    CRect changed;
    line.PictureLineTo(470, 10, 1, 0, 490, 10, 1, 0, changed, false, false, false);
    EXPECT_EQ(Pixel(document, 475, 10), 0u);
    EXPECT_EQ(Pixel(document, 5, 10), 0u) << "the alias one width to the left";
    EXPECT_EQ(Pixel(document, 20, 10), kWhite);
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.right, kWidth);
    document->pattern_on = 0;
}

TEST_F(AntiAliasedLineTest, SamplingAUniformAreaReturnsItsColour)
{
    Fill(document, 0x00336699);
    uint32_t result = 0xDEADBEEF;
    line.result = &result;
    CRect changed;
    EXPECT_TRUE(line.PictureLineTo(100, 100, 1, 0, 130, 117, 1, 0, changed, true, false, false));
    EXPECT_EQ(result, 0x00336699u);
    EXPECT_EQ(Pixel(document, 110, 106), 0x00336699u) << "sampling paints nothing";
    // Outside the picture nothing is met: false, result unchanged.
    result = 7;
    EXPECT_FALSE(line.PictureLineTo(-50, -50, 1, 0, -40, -45, 1, 0, changed, true, false, false));
    EXPECT_EQ(result, 7u);

    // Rows of opacity 0 are skipped when painting but still sampled.
    line.result = nullptr;
    EXPECT_TRUE(line.PictureLineTo(100, 100, 0, 0, 130, 117, 0, 0, changed, false, false, false));
    const std::vector<uint32_t> all = All(document);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0x00336699u), kWidth * kHeight) << "nothing painted";
    line.result = &result;
    result = 7;
    EXPECT_TRUE(line.PictureLineTo(100, 100, 0, 0, 130, 117, 0, 0, changed, true, false, false));
    EXPECT_EQ(result, 0x00336699u);
}

TEST_F(AntiAliasedLineTest, InvertedMaskOverAFullySelectedPixelPaintsNothing)
{
    int32_t weight = 65535;
    pBSR->mask_mode = 3;
    Fill(document, 0xFF000000 | kWhite);
    selection_multiply(document, 3, 3, weight);
    EXPECT_EQ(weight, 0);
    weight = 65535;
    selection_multiply(nullptr, 3, 3, weight);
    EXPECT_EQ(weight, 65535);

    // A layer over a document whose selection is 255 left of x = 50.
    layerPicture = MakePicture<layer>(200, 100);
    Fill(document, kWhite);
    std::vector<uint32_t> selected(50, 0xFF000000 | kWhite);
    for (int r = 0; r < kHeight; ++r)
        document->pd.database()->pb_put(int16_t(r), 0, 50, selected.data());
    Host().main_drawing_picture = layerPicture;
    CAntiAliasedLine onLayer;
    Attach(onLayer, layerPicture);
    CRect changed;
    onLayer.PictureLineTo(20, 40, 1, 0, 80, 40, 1, 0, changed, false, false, false);
    EXPECT_EQ(Pixel(layerPicture, 30, 40), kWhite) << "selected: the inverted mask shields it";
    EXPECT_EQ(Pixel(layerPicture, 60, 40), 0u);
    // Without a mask mode the selection is not read.
    pBSR->mask_mode = 1;
    Fill(layerPicture, kWhite);
    onLayer.PictureLineTo(20, 40, 1, 0, 80, 40, 1, 0, changed, false, false, false);
    EXPECT_EQ(Pixel(layerPicture, 30, 40), 0u);
    EXPECT_EQ(Pixel(layerPicture, 60, 40), 0u);
}

TEST_F(AntiAliasedLineTest, ClipMovesEndsOntoTheWidenedTile)
{
    line.clip = CRect(0, 0, 240, 240);
    float x0 = -20, y0 = 10, o0 = 1, t0 = 0, x1 = 20, y1 = 10, o1 = 0, t1 = 1;
    uint32_t c0 = 0x00000000, c1 = 0x00FFFFFF;
    ASSERT_TRUE(line.Clip(x0, y0, o0, t0, c0, x1, y1, o1, t1, c1, false));
    EXPECT_EQ(x0, -2);
    EXPECT_FLOAT_EQ(t0, 0.45f);
    EXPECT_FLOAT_EQ(o0, 0.55f);
    EXPECT_EQ(x1, 20);
    // u = 0.45: k = (29491 >> 8) = 115; 0 + ((255 x 115 x 257 + 32768) >> 16)
    // = 115 in each channel, and the moved end's mask byte is 0.
    EXPECT_EQ(c0, 0x00737373u);
    x0 = -20;
    x1 = -10;
    EXPECT_FALSE(line.Clip(x0, y0, o0, t0, c0, x1, y1, o1, t1, c1, false));

    // Depth: v + ((((k x 257) >> 2) (other - v) + 8192) >> 14) with k = 115:
    // 1000 + ((7388 x 4000 + 8192) >> 14) = 2804.
    x0 = -20, y0 = 10, o0 = 1, t0 = 0, x1 = 20, y1 = 10, o1 = 0, t1 = 1;
    c0 = 1000;
    c1 = 5000;
    ASSERT_TRUE(line.Clip(x0, y0, o0, t0, c0, x1, y1, o1, t1, c1, true));
    EXPECT_EQ(c0, 2804u);
    EXPECT_EQ(c1, 5000u);

    // An end moved from an opaque colour toward one with a mask byte keeps
    // mask byte 0.
    x0 = -20, y0 = 10, x1 = 20, y1 = 10;
    c0 = 0x00000000;
    c1 = 0xFFFFFFFF;
    ASSERT_TRUE(line.Clip(x0, y0, o0, t0, c0, x1, y1, o1, t1, c1, false));
    EXPECT_EQ(c0, 0x00737373u);
}

TEST_F(AntiAliasedLineTest, RectangleOfAOnePixelLine)
{
    // Columns (or rows) from the floor of the start to the ceiling of the
    // end along the major axis; across it the centre-offset line at the
    // first pixel edge and at the end, widened by the half thickness
    // 0.5 sqrt(dx^2 + dy^2) / |dx| (at least 0.5); cut to the picture.
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        CRect expected; // top, left, bottom, right; (0, 0, 0, 0): none
    } cases[] = {
        {"shallow: w = 0.515, rows 19.98 to 26.02", 10, 20, 30, 25, CRect(19, 10, 27, 30)},
        {"the same drawn backwards", 30, 25, 10, 20, CRect(19, 10, 27, 30)},
        {"start inside a pixel: the line at its left edge", 10.75f, 20, 30.75f, 25, CRect(19, 10, 27, 31)},
        {"vertical at x = 10", 10, 2, 10, 8, CRect(2, 10, 8, 11)},
        {"diagonal: vertical major, w = 0.707, cut at the left edge", 0, 0, 10, 10, CRect(0, 0, 10, 12)},
        {"horizontal, cut to the picture", -5, 3, 5, 3, CRect(3, 0, 4, 5)},
        {"wholly outside", -10, -10, -5, -5, CRect(0, 0, 0, 0)},
        {"zero length", 20, 20, 20, 20, CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        CRect r(1, 2, 3, 4);
        line.LineToRect(c.x0, c.y0, c.x1, c.y1, r);
        if (c.expected.right == 0)
        {
            EXPECT_TRUE(r.right <= r.left || r.bottom <= r.top) << c.what;
            continue;
        }
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
    }
}

TEST_F(AntiAliasedLineTest, SamplingALayerWithItsOwnTransparencyFlattensOntoWhite)
{
    // 255 - (((255 - k) (255 - m) 257 + 32768) >> 16): black at mask 128
    // reads as 128; an opaque pixel reads as it is.
    pBSR->layer_alpha = 1;
    CAntiAliasedLine sampler;
    sampler.SumColor(0x80000000, 65536, 0, 0, false);
    EXPECT_FLOAT_EQ(sampler.sumRed, 128);
    EXPECT_FLOAT_EQ(sampler.sumGreen, 128);
    EXPECT_FLOAT_EQ(sampler.sumBlue, 128);
    sampler.SumColor(0x00102030, 32768, 0, 0, false);
    EXPECT_FLOAT_EQ(sampler.sumRed, 128 + 8);
    EXPECT_FLOAT_EQ(sampler.sumGreen, 128 + 16);
    EXPECT_FLOAT_EQ(sampler.sumBlue, 128 + 24);
    EXPECT_FLOAT_EQ(sampler.sumWeight, 1.5f);
    // Without the flag the colour bytes are summed as they are.
    pBSR->layer_alpha = 0;
    CAntiAliasedLine plain;
    plain.SumColor(0x80000000, 65536, 0, 0, false);
    EXPECT_FLOAT_EQ(plain.sumRed, 0);
    // Depth sums the value as a signed number.
    plain.SumColor(uint32_t(-100), 32768, 0, 0, true);
    EXPECT_FLOAT_EQ(plain.sumDepth, -50);
}

TEST_F(AntiAliasedLineTest, PreloadedPaintingOnFourThreadsEqualsSerial)
{
    // 200 bristle segments of length 10 that share no pixel, some across
    // the tile border.
    std::vector<TBristlePoint> records;
    for (int i = 0; i < 200; ++i)
    {
        const float x = 5.0f + float(i % 40) * 11.0f + 0.3f, y = 5.0f + float(i / 40) * 40.0f + 0.6f;
        records.push_back(Bristle(x, y, x + 2.5f, y + 9.7f));
    }
    TSpeckleDef step;
    step.bristles = records.data();
    step.bristleCount = 200;
    CBristleBrush* brush = static_cast<CBristleBrush*>(Host().fBrushes[0][kBrushCamelHair]);
    auto paint = [&](bool multicore)
    {
        Fill(document, kWhite);
        Host().gMulticoreEnabled = multicore ? 1 : 0;
        brush->SetUpStroke(document, document, nullptr);
        CRect changed;
        brush->PaintNextPoint_Parallel(step, 0x00102030, 0.8f, false, changed);
        EXPECT_EQ(changed.left, 5);
        EXPECT_EQ(changed.top, 5);
        return All(document);
    };
    const int saved = omp_get_max_threads();
    omp_set_num_threads(4);
    const std::vector<uint32_t> parallel = paint(true);
    omp_set_num_threads(saved);
    const std::vector<uint32_t> serial = paint(false);
    EXPECT_EQ(parallel, serial);
    int painted = 0;
    for (uint32_t v : serial)
        painted += v != kWhite;
    EXPECT_GT(painted, 200 * 10);
    CRect stroke;
    brush->EndStroke(stroke);
    EXPECT_FALSE(stroke.IsEmpty());
}

TEST_F(AntiAliasedLineTest, OverlappingBristlesOnFourThreadsEqualSerial)
{
    // Bristles cross each other: the threads share the step's rows out, so
    // no pixel is mixed by two threads at once and every pixel gets its
    // segments in order.
    std::vector<TBristlePoint> records;
    for (int i = 0; i < 200; ++i)
    {
        const float a = float(i) * 0.7f;
        const float x = 230.0f + 20.0f * std::cos(a), y = 100.0f + 20.0f * std::sin(a);
        records.push_back(Bristle(x, y, x + 8.0f * std::sin(a * 3.0f), y + 6.0f * std::cos(a * 2.0f)));
    }
    TSpeckleDef step;
    step.bristles = records.data();
    step.bristleCount = 200;
    CBristleBrush* brush = static_cast<CBristleBrush*>(Host().fBrushes[1][kBrushFlat]);
    auto paint = [&](bool multicore, int threads)
    {
        Fill(document, kWhite);
        Host().gMulticoreEnabled = multicore ? 1 : 0;
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        brush->SetUpStroke(document, document, nullptr);
        CRect changed;
        brush->PaintNextPoint_Parallel(step, 0x00306090, 0.6f, false, changed);
        omp_set_num_threads(saved);
        return All(document);
    };
    const std::vector<uint32_t> serial = paint(false, 1);
    EXPECT_EQ(paint(true, 4), serial);
    EXPECT_EQ(paint(true, 3), serial);
}

TEST_F(AntiAliasedLineTest, DirectionChangeMovesTheStartOnePixelAlongTheNewAxis)
{
    // Heading right and up: horizontal-major, then vertical-major.
    const float previous[4] = {0, 10, 10, 8};
    CRect changed;
    line.PictureLineTo(10, 8, 1, 0, 12, 0, 1, 0, changed, false, false, false);
    EXPECT_EQ(changed.bottom, 8);
    line.previousSegment = previous;
    line.PictureLineTo(10, 8, 1, 0, 12, 0, 1, 0, changed, false, false, false);
    EXPECT_EQ(changed.bottom, 9) << "starts one pixel lower, on the segment extended backwards";
    // Heading right and down: no change.
    const float down[4] = {0, 6, 10, 8};
    line.previousSegment = down;
    line.PictureLineTo(10, 8, 1, 0, 12, 16, 1, 0, changed, false, false, false);
    EXPECT_EQ(changed.top, 8);
    line.previousSegment = nullptr;
}

TEST_F(AntiAliasedLineTest, MaskTargetOnPixelTilesChangesOnlyTheMaskByte)
{
    mask_entry selection;
    selection.mask_type = 1;
    mask_entry* current = &selection;
    Host().main_drawing_mask = current;
    CRect changed;
    line.PictureLineTo(10, 2, 1, 200, 10, 8, 1, 200, changed, false, false, false);
    EXPECT_EQ(Pixel(document, 10, 4), (200u << 24) | kWhite);
    EXPECT_EQ(Pixel(document, 11, 4), kWhite);
    Host().main_drawing_mask = nullptr;
}

TEST_F(AntiAliasedLineTest, WatercolourDepositsStayWithinTenBits)
{
    std::vector<int16_t> absorbance(256, 900);
    pBSR->absorbance_table = absorbance.data();
    EXPECT_EQ(WCDyeAdd(0x00FFFFFF, (1000u << 20) | (10u << 10) | 1023u, 65536),
              (1023u << 20) | (910u << 10) | 1023u);
    EXPECT_EQ(WCDyeAdd(0x00FFFFFF, 0, 32768), (450u << 20) | (450u << 10) | 450u);
    pBSR->absorbance_table = nullptr;
    Variant().lbm_wetness = 0.5f;
    EXPECT_FLOAT_EQ(WCWaterAdd(1.0f, 65536), 1.5f);
    Variant().lbm_wetness = 0;
}

namespace
{
// Sampling a half-transparent layer that picks up the underlying colour
// lays each layer pixel over the composite below it.
TEST_F(AntiAliasedLineTest, SamplingALayerThatPicksUpTheUnderlyingColourBlendsItOverTheComposite)
{
    layerPicture = MakePicture<layer>(kWidth, kHeight);
    Fill(layerPicture, 0x80FF0000);
    Attach(line, layerPicture);
    glbFunc.load_pixel_composited_below_floater = [](canvas*, layer*, int32_t, int32_t)
    { return 0x000000FFu; };
    pBSR->pick_up_underlying = 1;
    uint32_t result = 0;
    line.result = &result;
    CRect changed;
    EXPECT_TRUE(line.PictureLineTo(100, 100, 1, 0, 130, 117, 1, 0, changed, true, false, false));
    pBSR->pick_up_underlying = 0;
    // red (255 x 127 + 127) / 255 = 127, blue (255 x 128 + 127) / 255 = 128.
    EXPECT_EQ(result, 0x007F0080u);
}
} // namespace

// Segments that are not numbers, or that reach far beyond any picture (from
// a hostile script or a broken tablet), draw nothing or only their part
// near the picture; the 16.16 walk never overflows.
TEST_F(AntiAliasedLineTest, FarAndInvalidSegmentsDrawOnlyWhatLiesOnThePicture)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float x0, y0, x1, y1;
    } nothing[] = {
        {"not a number", nan, 0, 10, 10},
        {"an infinite end", 5, 5, inf, 5},
        {"far off to the right", 32767, 0, 32767.5f, 240},
        {"far off below", 0, 40000, 10, 40010},
        {"beyond the 16.16 range", 1e30f, 3, 2e30f, 4},
    };
    for (const auto& c : nothing)
    {
        SCOPED_TRACE(c.what);
        CRect changed(1, 1, 5, 5);
        EXPECT_TRUE(line.PictureLineTo(c.x0, c.y0, 1, 0, c.x1, c.y1, 1, 0, changed, false, false, false));
        EXPECT_TRUE(changed.IsEmpty());
        EXPECT_FALSE(line.PictureLineTo(c.x0, c.y0, 1, 0, c.x1, c.y1, 1, 0, changed, true, false, false))
            << "nothing sampled";
    }
    EXPECT_EQ(Painted(document), 0);

    // From far off to inside: the same pixels as the part within 64 pixels
    // of the picture.
    const struct
    {
        const char* what;
        float x0, y0, x1, y1;
        float nearX0, nearY0;
    } cut[] = {
        {"from far left", -1e9f, 100, 100, 100, -64, 100},
        {"from far above", 50.25f, -40000, 50.25f, 120, 50.25f, -64},
        {"across the whole range", -1e30f, 30.5f, 1e30f, 30.5f, -64, 30.5f},
    };
    for (const auto& c : cut)
    {
        SCOPED_TRACE(c.what);
        Fill(document, kWhite);
        CRect changed;
        line.PictureLineTo(c.x0, c.y0, 1, 0, c.x1, c.y1, 1, 0, changed, false, false, false);
        const std::vector<uint32_t> far = All(document);
        EXPECT_GT(Painted(document), 0);
        Fill(document, kWhite);
        const float x1 = std::clamp(c.x1, -64.0f, float(kWidth) + 64), y1 = std::clamp(c.y1, -64.0f, 304.0f);
        line.PictureLineTo(c.nearX0, c.nearY0, 1, 0, x1, y1, 1, 0, changed, false, false, false);
        EXPECT_TRUE(far == All(document));
    }
}

TEST_F(AntiAliasedLineTest, SliversAndSteepRampsStayWithinTheirPixels)
{
    // A segment a sliver long has colour, opacity and parameter slopes past
    // 32 bits per row; they are held, and the rows after stay in range.
    struct Case
    {
        const char* what;
        float x0, y0, opacity0;
        uint32_t colour0;
        float x1, y1, opacity1;
        uint32_t colour1;
        bool depth;
        struct
        {
            int x, y;
            uint32_t value;
        } pixels[3];
    } cases[] = {
        // Linear end b = 0 on the only row: nothing.
        {"a thousandth of a pixel, black to white", 10, 10, 1, 0x00000000, 10, 10.001f, 1, 0x00FFFFFF, false,
         {{10, 10, kWhite}, {10, 9, kWhite}, {10, 11, kWhite}}},
        // The first row's complementary end with a = 0 keeps it whole, in
        // colour0; the second row's linear end with b = 0 takes nothing.
        {"across a row edge, black to white", 10, 9.9999f, 1, 0x00000000, 10, 10.0001f, 1, 0x00FFFFFF, false,
         {{10, 9, 0x00000000}, {10, 10, kWhite}, {10, 11, kWhite}}},
        {"across a column edge, white to black", 19.9999f, 40, 1, 0x00FFFFFF, 20.0001f, 40, 1, 0x00000000, false,
         {{19, 40, kWhite}, {20, 40, kWhite}, {21, 40, kWhite}}},
        // Rows 30 and 31 have no opacity; row 32, above full, keeps its
        // coverage, cut to half by the linear end at y = 32.5.
        {"opacity from -30000 to 30000 over two and a half rows", 10, 30, -30000, 0, 10, 32.5f, 30000, 0, false,
         {{10, 30, kWhite}, {10, 31, kWhite}, {10, 32, 0x007F7F7F}}},
        {"depth, a two-thousandth of a pixel", 10, 50, 1, 0, 10.0002f, 50.0005f, 1, 65535, true,
         {{10, 50, kWhite}, {10, 51, kWhite}, {11, 50, kWhite}}},
    };
    CRect all(0, 0, 64, 64);
    CPicture buffer(&all);
    ASSERT_TRUE(buffer.valid);
    for (const Case& c : cases)
    {
        buffer.Fill(CPixel(kWhite));
        CAntiAliasedLine untiled;
        untiled.tile = &buffer;
        untiled.clip = all;
        CRect drawn;
        untiled.LineTo(c.x0, c.y0, c.opacity0, c.colour0, c.x1, c.y1, c.opacity1, c.colour1, drawn, false, 0, 0,
                       nullptr, c.depth);
        for (const auto& p : c.pixels)
            EXPECT_EQ(buffer.Row(p.y)[p.x].value, p.value) << c.what << " at " << p.x << "," << p.y;
    }
}

#include "DisplayFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Canvas/Display/DisplayWalk_p.h"
#include "Source/Layers/Cruiser.h"
#include "Text/COffsetAffine2D.h"
#include "Source/Effects/PreviewTransfer.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "TavrinRIPLib/RIPViewTransfer.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/ThreadBuffers.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>

namespace
{
constexpr uint32_t kPaper = 0x00F0E0D0;
constexpr uint32_t kRed = 0x00C00000;
constexpr uint32_t kBlue = 0x000000C0;
constexpr uint32_t kBackground = 0x606060;

TEST_F(DisplayTest, UncoveredPixelsKeepTheWindowBackground)
{
    ASSERT_TRUE(MakeDocument(100, 150, kPaper));
    bool result = true;
    const auto pixels = Draw(0, 0, 200, 120, false, &result);
    EXPECT_FALSE(result) << "drawn: Image hands back skipFill";
    EXPECT_EQ(Rgb(pixels[0]), kPaper);
    EXPECT_EQ(Rgb(pixels[99 * 200 + 149]), kPaper) << "last document pixel";
    EXPECT_EQ(pixels[10 * 200 + 150], kBackground) << "right of the document";
    EXPECT_EQ(pixels[100 * 200 + 10], kBackground) << "below the document";
    EXPECT_EQ(pixels[119 * 200 + 199], kBackground);
}

TEST_F(DisplayTest, SkipFillLeavesTheBufferAndIsReturned)
{
    ASSERT_TRUE(MakeDocument(50, 50, kPaper));
    std::vector<uint32_t> pixels(80 * 60, 0x123456);
    const Rect rect = {0, 0, 60, 80};
    EXPECT_TRUE(doc->Image(pixels.data(), rect, view, true, doc, false));
    EXPECT_EQ(pixels[70], 0x123456u) << "no background fill";
    EXPECT_EQ(Rgb(pixels[10]), kPaper);
}

// A document of 600 x 500 (three tile columns, three tile rows) with a red
// layer over (100, 100)-(400, 300) and a blue one over (250, 200)-(350, 550).
class TwoLayerDisplayTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_TRUE(MakeDocument(500, 600, kPaper));
        ASSERT_TRUE(red = AddLayer(Rect{100, 100, 300, 400}, kRed));
        ASSERT_TRUE(blue = AddLayer(Rect{200, 250, 350, 550}, kBlue));
    }
    // What the document shows at picture pixel (x, y).
    static uint32_t Expected(int x, int y)
    {
        if (x >= 250 && x < 550 && y >= 200 && y < 350)
            return kBlue;
        if (x >= 100 && x < 400 && y >= 100 && y < 300)
            return kRed;
        return kPaper;
    }
    layer* red = nullptr;
    layer* blue = nullptr;
};

TEST_F(TwoLayerDisplayTest, ZoomsAndRotationShowTheLayersInPlace)
{
    struct Case
    {
        const char* what;
        int32_t zoom;
        int turns;
        int32_t anchorX, anchorY;
        // A window pixel and the picture pixel it shows.
        int wx, wy, px, py;
    } cases[] = {
        {"100 %", 0x10000, 0, 0, 0, 120, 120, 120, 120},
        {"100 %, blue over red", 0x10000, 0, 0, 0, 260, 210, 260, 210},
        {"100 %, across a tile seam", 0x10000, 0, 0, 0, 241, 239, 241, 239},
        {"100 %, paper", 0x10000, 0, 0, 0, 50, 450, 50, 450},
        {"200 %", 0x20000, 0, 0, 0, 250, 250, 125, 125},
        {"200 %, blue", 0x20000, 0, 0, 0, 600, 500, 300, 250},
        {"200 %, scrolled", 0x20000, 0, 200, 100, 150, 250, 275, 225},
        {"50 %", 0x8000, 0, 0, 0, 80, 80, 160, 160},
        {"50 %, blue", 0x8000, 0, 0, 0, 200, 140, 400, 280},
        {"50 %, paper", 0x8000, 0, 0, 0, 290, 240, 580, 480},
        {"quarter turn", 0x10000, 1, 0, 500, 150, 100, 100, 350},
        {"quarter turn, blue", 0x10000, 1, 0, 500, 280, 200, 200, 220},
    };
    for (const Case& c : cases)
    {
        SetView(c.zoom, c.turns, c.anchorX, c.anchorY);
        const int w = 700, h = 620;
        const auto pixels = Draw(0, 0, w, h);
        EXPECT_EQ(Rgb(pixels[size_t(c.wy * w + c.wx)]), Expected(c.px, c.py)) << c.what;
    }
}

TEST_F(TwoLayerDisplayTest, BandsTogetherDrawWhatOneCallDraws)
{
    SetView(0x18000); // 150 %
    const auto whole = Draw(0, 0, 640, 480);
    std::vector<uint32_t> banded(whole.size());
    for (int top = 0; top < 480; top += 64)
    {
        const int h = std::min(64, 480 - top);
        const auto band = Draw(0, top, 640, h);
        std::copy(band.begin(), band.end(), banded.begin() + top * 640);
    }
    EXPECT_EQ(banded, whole);
}

TEST_F(TwoLayerDisplayTest, HiddenCanvasShowsTheCheckerboardUnderTheLayers)
{
    doc->flags |= kCruiserHidden;
    const auto pixels = Draw(0, 0, 600, 500);
    EXPECT_EQ(Rgb(pixels[0]), 0xCCCCCCu) << "even square";
    EXPECT_EQ(Rgb(pixels[8]), 0xFFFFFFu) << "next square to the right";
    EXPECT_EQ(Rgb(pixels[8 * 600]), 0xFFFFFFu) << "next square below";
    EXPECT_EQ(Rgb(pixels[8 * 600 + 8]), 0xCCCCCCu);
    EXPECT_EQ(Rgb(pixels[120 * 600 + 120]), kRed) << "layers still draw";
}

TEST_F(TwoLayerDisplayTest, HiddenLayerIsNotDrawn)
{
    blue->flags |= kCruiserHidden;
    const auto pixels = Draw(0, 0, 600, 500);
    EXPECT_EQ(Rgb(pixels[210 * 600 + 260]), kRed);
    EXPECT_EQ(Rgb(pixels[210 * 600 + 450]), kPaper);
}

TEST_F(TwoLayerDisplayTest, DraggedLayerIsDrawnAtItsOriginPlusTheDelta)
{
    blue->dragged = 1;
    drag_delta_x = -200;
    drag_delta_y = 100;
    const auto pixels = Draw(0, 0, 600, 500);
    EXPECT_EQ(Rgb(pixels[310 * 600 + 60]), kBlue) << "(250, 200) moved by (-200, 100)";
    EXPECT_EQ(Rgb(pixels[210 * 600 + 450]), kPaper) << "no longer at its origin";
    EXPECT_EQ(Rgb(pixels[120 * 600 + 120]), kRed) << "the other layer stays";
}

TEST_F(DisplayTest, MembersOfADraggedGroupMoveWithIt)
{
    ASSERT_TRUE(MakeDocument(300, 300, kPaper));
    cruiser_group* group = make_empty_cruiser_group();
    ASSERT_TRUE(group);
    group->open = 1;
    insqueue(doc->members.prev, static_cast<queue*>(group));
    ASSERT_TRUE(AddLayer(Rect{0, 0, 50, 50}, kRed, group));
    group->dragged = 1;
    drag_delta_x = 100, drag_delta_y = 10;
    const auto pixels = Draw(0, 0, 300, 300);
    EXPECT_EQ(Rgb(pixels[20 * 300 + 120]), kRed);
    EXPECT_EQ(Rgb(pixels[5 * 300 + 5]), kPaper);
}

TEST_F(TwoLayerDisplayTest, OnlyTheVisibleRegionIsDrawn)
{
    RgnHandle region = NewRgn();
    const Rect left = {0, 0, 500, 200};
    RectRgn(region, &left);
    pVisRgn = region;
    const auto pixels = Draw(0, 0, 600, 500);
    EXPECT_EQ(Rgb(pixels[120 * 600 + 120]), kRed) << "inside the region";
    // Whole tiles right of the region are not loaded, drawing nothing.
    EXPECT_EQ(pixels[210 * 600 + 500], kBackground) << "a tile that misses the region";
    pVisRgn = nullptr;
    DisposeRgn(region);
}

TEST_F(TwoLayerDisplayTest, HighQualityMatchesAcrossTileSeamsAndTheLastColumn)
{
    const auto plain = Draw(0, 0, 600, 500, false);
    const auto smooth = Draw(0, 0, 600, 500, true);
    // At 100 % smoothing samples whole pixels: the same picture.
    for (int y : {0, 120, 239, 240, 499})
        for (int x : {0, 239, 240, 479, 480, 599})
            EXPECT_EQ(Rgb(smooth[size_t(y * 600 + x)]), Rgb(plain[size_t(y * 600 + x)])) << x << "," << y;
}

// The scan buffers hold one tile's run, which above 200 % spans up to the
// band's width; buffers of a fixed 480 pixels were overrun.
TEST_F(TwoLayerDisplayTest, ScanBuffersAreSizedToTheBandAtHighZoom)
{
    SetView(0x100000, 0, 100, 100); // 1600 %: one tile pixel is 16 window pixels
    const int width = 3840;
    const auto pixels = Draw(0, 0, width, 32);
    EXPECT_GE(get_ppof_pixel_cnt(), width);
    EXPECT_EQ(Rgb(pixels[0]), kRed) << "picture (100, 100)";
    EXPECT_EQ(Rgb(pixels[width - 1]), kRed) << "picture (339, 100)";
}

// A canvas that no edit area has shown has no view scale yet.
TEST_F(TwoLayerDisplayTest, NonPositiveViewScaleCountsAsHundredPercent)
{
    struct Case
    {
        int32_t scale;
        int16_t reach;
    } cases[] = {{0, 239}, {-0x10000, 239}, {0x10000, 239}, {0x8000, 238}, {0x40000, 240}, {0x1000, 224}};
    for (const Case& c : cases)
        EXPECT_EQ(display_reach(c.scale), c.reach) << c.scale;
    const auto reference = Draw(0, 0, 600, 500, true);
    doc->view_scale = 0;
    const auto unscaled = Draw(0, 0, 600, 500, true);
    EXPECT_EQ(unscaled, reference);
}

TEST_F(DisplayTest, LayersWholeOutsideTheBandLeaveItAlone)
{
    ASSERT_TRUE(MakeDocument(1000, 1000, kPaper));
    ASSERT_TRUE(AddLayer(Rect{700, 700, 900, 900}, kRed));
    const auto pixels = Draw(0, 0, 500, 500);
    for (uint32_t p : {pixels[0], pixels[499 * 500 + 499]})
        EXPECT_EQ(Rgb(p), kPaper);
}

// Layer tiles that are constant and fully transparent are given up before
// any load, unless something may be laid over them (a stroke in progress).
TEST_F(DisplayTest, FullyTransparentConstantLayerTilesAreNotLoaded)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    layer* clear = AddLayer(Rect{0, 0, 240, 480}, 0xFF000000u);
    layer* opaque = AddLayer(Rect{0, 0, 240, 480}, kRed);
    ASSERT_TRUE(clear && opaque);
    Paint(clear, Rect{0, 0, 10, 10}, kBlue); // tile column 0 is painted
    const Rect full = {0, 0, 240, 240};
    struct Case
    {
        const char* what;
        layer* l;
        int16_t column;
        bool skipTransparent, ownsBuddy, loads;
    } cases[] = {
        {"transparent constant tile", clear, 1, true, false, false},
        {"the canvas walk keeps it", clear, 1, false, false, true},
        {"a stroke may cover it", clear, 1, true, true, true},
        {"painted tile", clear, 0, true, false, true},
        {"opaque constant tile", opaque, 1, true, false, true},
    };
    for (const Case& c : cases)
    {
        c.l->flags =
            c.ownsBuddy ? c.l->flags | kCruiserOwnsTemporalBuddy : c.l->flags & ~kCruiserOwnsTemporalBuddy;
        display::TileQuad quad;
        EXPECT_EQ(display::loadTiles(quad, c.l, 0, c.column, 239, full, false, c.skipTransparent), c.loads)
            << c.what;
        quad.Release();
    }
    clear->flags &= ~kCruiserOwnsTemporalBuddy;
}

// Without scan buffers nothing is drawn, not even the background, and the
// walks say so. Buffers cannot be made inside a parallel region.
TEST_F(DisplayTest, ScanBuffersThatCannotBeHadDrawNothing)
{
    ASSERT_TRUE(MakeDocument(100, 100, kPaper));
    const int width = std::max(960, int(get_ppof_pixel_cnt())) + 240;
    const Rect rect = {0, 0, 4, int16_t(width)};
    std::vector<uint32_t> pixels(size_t(width) * 4, 0x123456), depth(size_t(width) * 4, 0x123456);
    bool inParallel = false, image = false, imageDepth = false;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        {
            inParallel = omp_in_parallel();
            if (inParallel)
            {
                image = doc->Image(pixels.data(), rect, view, false, doc, false);
                imageDepth = doc->ImageDepth(depth.data(), rect, view, false, doc, false);
            }
        }
    }
    if (!inParallel)
        GTEST_SKIP() << "no second thread to open a parallel region";
    EXPECT_TRUE(image);
    EXPECT_TRUE(imageDepth);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0x123456; }));
    EXPECT_TRUE(std::all_of(depth.begin(), depth.end(), [](uint32_t p) { return p == 0x123456; }));
}

// Shapes and text are drawn by their own renderers, through the
// picture-to-window affine moved to the buffer's origin.
struct RenderCall
{
    bool text, stroke;
    COffsetAffine2D affine;
    int16_t height, width;
    Rect clip;
};
std::vector<RenderCall> gRenderCalls;

class ShapeTextDisplayTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        gRenderCalls.clear();
        display_host.screen_render_shape = [](shape*, const COffsetAffine2D& a, uint32_t*, int16_t h,
                                              int16_t w, const Rect& clip, bool stroke) {
            gRenderCalls.push_back({false, stroke, a, h, w, clip});
        };
        display_host.render_text = [](CText*, const COffsetAffine2D& a, uint32_t*, int16_t h, int16_t w,
                                      const Rect& clip, bool flag) {
            gRenderCalls.push_back({true, flag, a, h, w, clip});
        };
        ASSERT_TRUE(MakeDocument(300, 300, kPaper));
        s = new shape();
        s->kind = kCruiserShape;
        s->flags = kCruiserHasFill | kCruiserHasStroke;
        s->bounds = Rect{50, 50, 100, 100};
        insqueue(doc->members.prev, static_cast<queue*>(s));
        t = new text_cruiser();
        t->kind = kCruiserText;
        t->bounds = Rect{20, 30, 60, 90};
        t->text = reinterpret_cast<CText*>(&gRenderCalls); // only passed on
        insqueue(doc->members.prev, static_cast<queue*>(t));
    }
    void TearDown() override
    {
        remqueue(static_cast<queue*>(s));
        remqueue(static_cast<queue*>(t));
        t->text = nullptr;
        delete s;
        delete t;
        DisplayTest::TearDown();
    }
    shape* s = nullptr;
    text_cruiser* t = nullptr;
};

TEST_F(ShapeTextDisplayTest, ShapeFillThenStrokeThenText)
{
    Draw(20, 10, 200, 100);
    ASSERT_EQ(gRenderCalls.size(), 3u);
    const bool order[3][2] = {{false, false}, {false, true}, {true, false}}; // text, stroke
    for (int i = 0; i < 3; ++i)
    {
        const RenderCall& c = gRenderCalls[size_t(i)];
        EXPECT_EQ(c.text, order[i][0]) << i;
        EXPECT_EQ(c.stroke, order[i][1]) << i << (c.text ? ": the display passes false" : "");
        EXPECT_EQ(c.affine.dx, view.picture_to_window.dx - 20 * 65536) << i;
        EXPECT_EQ(c.affine.dy, view.picture_to_window.dy - 10 * 65536) << i;
        EXPECT_EQ(c.affine.sx, view.picture_to_window.sx) << i;
        EXPECT_EQ(c.affine.sy, view.picture_to_window.sy) << i;
        EXPECT_EQ(c.height, 100) << i;
        EXPECT_EQ(c.width, 200) << i;
        EXPECT_TRUE(c.clip.top == 0 && c.clip.left == 0 && c.clip.bottom == 100 && c.clip.right == 200) << i;
    }
}

TEST_F(ShapeTextDisplayTest, DraggedShapeHiddenShapeAndShapesOutsideTheBand)
{
    s->flags = kCruiserHasStroke;
    s->dragged = 1;
    drag_delta_x = 30, drag_delta_y = 5;
    Draw(0, 0, 300, 300);
    ASSERT_EQ(gRenderCalls.size(), 2u);
    EXPECT_TRUE(gRenderCalls[0].stroke) << "stroke only";
    EXPECT_EQ(gRenderCalls[0].affine.sx, view.picture_to_window.sx - 30 * 65536);
    EXPECT_EQ(gRenderCalls[0].affine.sy, view.picture_to_window.sy - 5 * 65536);
    EXPECT_EQ(gRenderCalls[1].affine.sx, view.picture_to_window.sx) << "the text is not dragged";

    gRenderCalls.clear();
    s->flags |= kCruiserHidden;
    t->flags |= kCruiserHidden;
    Draw(0, 0, 300, 300);
    EXPECT_TRUE(gRenderCalls.empty()) << "hidden";

    gRenderCalls.clear();
    s->flags = t->flags = kCruiserHasFill;
    Draw(0, 200, 300, 100);
    EXPECT_TRUE(gRenderCalls.empty()) << "both above the band";
}

TEST_F(ShapeTextDisplayTest, DepthPassDrawsShapesButNoText)
{
    const auto depth = DrawDepth(0, 0, 300, 300);
    ASSERT_EQ(gRenderCalls.size(), 2u);
    EXPECT_FALSE(gRenderCalls[0].text || gRenderCalls[0].stroke);
    EXPECT_FALSE(gRenderCalls[1].text);
    EXPECT_TRUE(gRenderCalls[1].stroke);
    EXPECT_EQ(depth[0], kDepthBackground);
}

TEST_F(DisplayTest, TransparentLayerShowsWhatIsBelow)
{
    ASSERT_TRUE(MakeDocument(300, 300, kPaper));
    layer* l = AddLayer(Rect{0, 0, 300, 300}, 0xFF000000u);
    ASSERT_TRUE(l);
    Paint(l, Rect{10, 10, 20, 20}, kBlue);
    const auto pixels = Draw(0, 0, 300, 300);
    EXPECT_EQ(Rgb(pixels[15 * 300 + 15]), kBlue);
    EXPECT_EQ(Rgb(pixels[250 * 300 + 250]), kPaper) << "a constant transparent tile draws nothing";
}
} // namespace

namespace
{
// While a colour-correction preview runs, the document (or, with a layer
// selected, that layer alone) goes through the view transfer tables.
TEST_F(TwoLayerDisplayTest, PreviewTransferReachesTheCanvasOrTheSelectedLayer)
{
    std::vector<uint8_t> saved(_transfer_table_red, _transfer_table_red + 256);
    std::fill_n(_transfer_table_red, 256, uint8_t(0)); // the preview drops red
    unity_transfer = false;
    auto pixels = Draw(0, 0, 600, 500);
    EXPECT_EQ(Rgb(pixels[50 * 600 + 50]), kPaper & 0x00FFFF) << "the canvas is previewed";
    EXPECT_EQ(Rgb(pixels[120 * 600 + 120]), kRed) << "layers are not, none being selected";
    doc->selected_cruiser = red;
    pixels = Draw(0, 0, 600, 500);
    EXPECT_EQ(Rgb(pixels[50 * 600 + 50]), kPaper) << "with a layer selected the canvas is not";
    EXPECT_EQ(Rgb(pixels[120 * 600 + 120]), 0u) << "the selected layer is";
    EXPECT_EQ(Rgb(pixels[210 * 600 + 450]), kBlue) << "other layers are not";
    doc->selected_cruiser = nullptr;
    // Another picture shown in this canvas's window (tracing paper, a
    // reference image) is never previewed.
    picture* other = make_picture_scrap(500, 600, kPaper, false);
    ASSERT_TRUE(other);
    const Rect rect = {0, 0, 500, 600};
    EXPECT_FALSE(doc->Image(pixels.data(), rect, view, false, other, false));
    dispose_picture_scrap(other);
    EXPECT_EQ(Rgb(pixels[50 * 600 + 50]), kPaper) << "another picture";
    unity_transfer = true;
    std::copy(saved.begin(), saved.end(), _transfer_table_red);
}
} // namespace

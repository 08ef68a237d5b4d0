#include "CompositeFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/ColorConversion.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Renderer/Impasto.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <vector>

using CompositedReads = CompositeTest;

namespace
{
std::vector<uint32_t> Repeat(uint32_t value, int count)
{
    return std::vector<uint32_t>(size_t(count), value);
}

void ExpectChannelsNear(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int(actual >> shift & 255), int(expected >> shift & 255), tolerance)
            << std::hex << actual << " vs " << expected;
}

CEmap gLighting;
CEmap* LightingOn(canvas*)
{
    return &gLighting;
}

// Gives the document a depth plane of zero thickness.
void GiveDepth(canvas* doc)
{
    doc->dd.release();
    IPictureDatabase* depth =
        RIP_instance()->CreatePictureDatabase(doc->width, doc->height, 0, tile_data_pixels, 0, 0);
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(doc->dd.adopt(depth, doc));
}
} // namespace

TEST_F(CompositedReads, NoLayersGiveTheCanvasRow)
{
    ASSERT_NE(MakeDocument(3, 300, 0x20ABCDEF), nullptr);
    EXPECT_EQ(Row(1, 230, 20), Repeat(0x20ABCDEF, 20)) << "the canvas's mask byte stays";
    EXPECT_EQ(Row(1, 0, 5, false, true), Repeat(0xFFABCDEF, 5)) << "opaque reads set the top byte";
}

TEST_F(CompositedReads, HiddenCanvasWithoutLayersIsWhiteAndTransparent)
{
    ASSERT_NE(MakeDocument(3, 50, 0x00123456), nullptr);
    doc->flags |= kCruiserHidden;
    EXPECT_EQ(Row(0, 0, 50), Repeat(0xFFFFFFFF, 50));
}

TEST_F(CompositedReads, HiddenCanvasKeepingAlphaCopiesTheLowestLayerFirst)
{
    ASSERT_NE(MakeDocument(3, 50, 0x00123456), nullptr);
    doc->flags |= kCruiserHidden;
    AddLayer(Rect{0, 10, 3, 20}, 0x00112233);
    std::vector<uint32_t> out = Row(1, 0, 30, true);
    for (int i = 0; i < 30; ++i)
    {
        SCOPED_TRACE(i);
        if (i >= 10 && i < 20)
            EXPECT_EQ(out[size_t(i)] & 0x00FFFFFF, 0x112233u);
        else
            EXPECT_EQ(out[size_t(i)], 0xFFFFFFFFu) << "nothing there: transparent";
    }
}

TEST_F(CompositedReads, SpanHalfOutsideALayerCompositesTheInsideAtItsOffset)
{
    ASSERT_NE(MakeDocument(3, 500, 0x00FFFFFF), nullptr);
    layer* l = AddLayer(Rect{1, 235, 2, 250}, 0xFF000000); // transparent, crosses a tile edge
    Put(l, 1, 238, {0x00010203, 0x00040506, 0x00070809});
    std::vector<uint32_t> out = Row(1, 230, 30);
    std::vector<uint32_t> expected = Repeat(0x00FFFFFF, 30);
    expected[8] = 0x00010203, expected[9] = 0x00040506, expected[10] = 0x00070809;
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Row(0, 230, 30), Repeat(0x00FFFFFF, 30)) << "rows outside the layer's bounds";
}

TEST_F(CompositedReads, MethodsTable)
{
    // Canvas grey 0x80 under an opaque layer of grey 0x40, worked values.
    const struct
    {
        int16_t method;
        uint16_t opacity;
        uint32_t expected;
    } cases[] = {
        {8, 0xFFFF, 0x404040},  {0, 0xFFFF, 0x404040},  {8, 0, 0x808080},
        {8, 0x8000, 0x606060},  {11, 0xFFFF, 0x202020}, {17, 0xFFFF, 0x404040},
        {18, 0xFFFF, 0x808080}, {19, 0xFFFF, 0x404040}, {12, 0xFFFF, 0x9F9F9F},
    };
    ASSERT_NE(MakeDocument(2, 40, 0x00808080), nullptr);
    layer* l = AddLayer(Rect{0, 0, 2, 40}, 0x00404040);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " opacity " << c.opacity);
        l->composite_method = c.method;
        l->opacity = c.opacity;
        const std::vector<uint32_t> out = Row(1, 3, 4);
        for (uint32_t p : out)
            ExpectChannelsNear(p, c.expected, 1);
    }
}

TEST_F(CompositedReads, HiddenLayersAreSkippedAndGroupsPassTheirMembersThrough)
{
    ASSERT_NE(MakeDocument(2, 40, 0x00FFFFFF), nullptr);
    layer* hidden = AddLayer(Rect{0, 0, 2, 10}, 0x00000000);
    hidden->flags |= kCruiserHidden;
    cruiser_group* group = make_empty_cruiser_group();
    ASSERT_NE(group, nullptr);
    group->flags |= kCruiserHidden; // the members' own bits count
    group->bounds = Rect{0, 0, 2, 40};
    insqueue(doc->members.prev, static_cast<queue*>(group));
    AddLayer(Rect{0, 20, 2, 30}, 0x00102030, group);
    std::vector<uint32_t> out = Row(0, 0, 40);
    EXPECT_EQ(out[5], 0x00FFFFFFu);
    EXPECT_EQ(out[25], 0x00102030u);
}

TEST_F(CompositedReads, LayerMaskScalesCoverageByMaskOver256)
{
    ASSERT_NE(MakeDocument(2, 40, 0x00FFFFFF), nullptr);
    layer* l = AddLayer(Rect{0, 0, 2, 40}, 0x00000000);
    l->layer_mask = make_layer_mask(Rect{0, 0, 2, 40}, 255);
    ASSERT_NE(l->layer_mask, nullptr);
    // A full mask over an opaque pixel covers fully (the shifted product
    // alone gives transparency 1 and leaves a trace of the canvas).
    EXPECT_EQ(Row(0, 0, 4), Repeat(0x00000000, 4));

    // Each masked pixel (even column) must read as the unmasked pixel of
    // the expected transparency beside it: t' = 255 - ((m (255 - t)) >> 8).
    const struct
    {
        uint8_t mask;
        uint32_t t;
        uint32_t expected;
    } cases[] = {
        {128, 0, 128}, {64, 0, 192}, {128, 100, 178}, {200, 0, 56}, {254, 0, 2},
        {255, 100, 100}, {1, 0, 255}, {0, 0, 255},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const int column = int(2 * i);
        const uint8_t mask = cases[i].mask;
        Put(l, 1, column, {cases[i].t << 24 | 0x00102030, cases[i].expected << 24 | 0x00102030});
        ASSERT_TRUE(l->layer_mask->pd.database()->pb_put_mask_packed(1, column, 1, &mask));
    }
    const std::vector<uint32_t> out = Row(1, 0, int(2 * std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "mask " << int(cases[i].mask) << " over " << cases[i].t;

    l->layer_mask->enabled = 0;
    EXPECT_EQ(Row(0, 0, 4), Repeat(0x00000000, 4)) << "a disabled mask has no effect";
    const std::vector<uint32_t> unmasked = Row(1, 0, 2);
    EXPECT_NE(unmasked[0], unmasked[1]) << "a disabled mask has no effect";
}

TEST_F(CompositedReads, LiquidInkMakesOpaqueOnlyWhereItHasPixels)
{
    ASSERT_NE(MakeDocument(2, 40, 0x80FFFFFF), nullptr);
    layer* ink = AddLayer(Rect{0, 10, 2, 20}, 0xFF000000);
    ink->kind = kCruiserLiquidInk;
    Put(ink, 1, 12, {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000});
    std::vector<uint32_t> out = Row(1, 0, 40);
    for (int i = 0; i < 40; ++i)
    {
        SCOPED_TRACE(i);
        if (i >= 12 && i < 16)
            EXPECT_EQ(out[size_t(i)], 0x00FF0000u);
        else
            EXPECT_EQ(out[size_t(i)], 0x80FFFFFFu) << "the rest of the row keeps its top byte";
    }
}

TEST_F(CompositedReads, ExtendedReadsPadWithTheWindowBackground)
{
    ASSERT_NE(MakeDocument(3, 50, 0x00ABCDEF), nullptr);
    std::vector<uint32_t> out(70);
    pb_get_composited_extended(doc, 1, -10, 70, out.data());
    std::vector<uint32_t> expected = Repeat(window_background_color, 70);
    std::fill(expected.begin() + 10, expected.begin() + 60, 0x00ABCDEFu);
    EXPECT_EQ(out, expected);
    pb_get_composited_extended(doc, 3, 0, 70, out.data());
    EXPECT_EQ(out, Repeat(window_background_color, 70)) << "a row below the canvas";
    pb_get_composited_extended(doc, 0, -70, 70, out.data());
    EXPECT_EQ(out, Repeat(window_background_color, 70)) << "a span ending at column 0";
}

TEST_F(CompositedReads, BelowAFloaterStopsAtIt)
{
    ASSERT_NE(MakeDocument(2, 30, 0x00FFFFFF), nullptr);
    AddLayer(Rect{0, 0, 2, 10}, 0x00111111);
    layer* middle = AddLayer(Rect{0, 0, 2, 20}, 0x00222222);
    AddLayer(Rect{0, 0, 2, 30}, 0x00333333);
    std::vector<uint32_t> out(30);
    pb_get_composited_below_floater(doc, middle, 1, 0, 30, out.data());
    EXPECT_EQ(out[5], 0x00111111u);
    EXPECT_EQ(out[15], 0x00FFFFFFu);
    EXPECT_EQ(out[25], 0x00FFFFFFu);
    pb_get_composited(doc, 1, 0, 30, out.data(), false, false, false);
    EXPECT_EQ(out[5], 0x00333333u);
}

TEST_F(CompositedReads, ColumnsAndRectanglesAgreeWithRows)
{
    ASSERT_NE(MakeDocument(260, 250, 0x00808080), nullptr);
    layer* a = AddLayer(Rect{5, 5, 250, 245}, 0xFF000000);
    layer* b = AddLayer(Rect{100, 0, 260, 120}, 0x00336699);
    b->composite_method = 11;
    b->opacity = 0x9000;
    uint32_t seed = 7;
    for (int r = 5; r < 250; r += 3)
    {
        std::vector<uint32_t> pixels(240);
        for (uint32_t& p : pixels)
            p = (seed = seed * 1103515245u + 12345u) & 0x80FFFFFFu;
        Put(a, r, 5, pixels);
    }
    std::vector<uint32_t> rows(size_t(260) * 250);
    for (int r = 0; r < 260; ++r)
        pb_get_composited(doc, int16_t(r), 0, 250, rows.data() + size_t(r) * 250, false, false, false);
    for (int column : {0, 4, 5, 119, 120, 239, 240, 249})
    {
        SCOPED_TRACE(column);
        std::vector<uint32_t> col(260);
        pb_get_column_composited(doc, 0, int16_t(column), 260, col.data(), false);
        for (int r = 0; r < 260; ++r)
            ASSERT_EQ(col[size_t(r)], rows[size_t(r) * 250 + size_t(column)]) << "row " << r;
    }
    const short rect[4] = {90, 100, 130, 245};
    std::vector<uint32_t> bitmap(size_t(40) * 160, 0);
    pb_get_composited_bitmap(doc, bitmap.data(), 40, 160, rect);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 145; ++c)
            ASSERT_EQ(bitmap[size_t(r) * 160 + size_t(c)], rows[size_t(r + 90) * 250 + size_t(c + 100)])
                << r << ", " << c;
}

TEST_F(CompositedReads, ThreadsOfATeamReadTheSameRows)
{
    ASSERT_NE(MakeDocument(64, 300, 0x00808080), nullptr);
    layer* a = AddLayer(Rect{0, 0, 64, 300}, 0x00204060);
    a->opacity = 0x8000;
    layer* b = AddLayer(Rect{10, 50, 60, 280}, 0x00C08040);
    b->composite_method = 12;
    layer* c = AddLayer(Rect{0, 100, 64, 200}, 0x40102030);
    c->composite_method = 9; // dissolve: position-dependent
    std::vector<uint32_t> serial(size_t(64) * 300), parallel(size_t(64) * 300);
    for (int r = 0; r < 64; ++r)
        pb_get_composited(doc, int16_t(r), 0, 300, serial.data() + size_t(r) * 300, false, false, false);
#pragma omp parallel for num_threads(4) schedule(dynamic, 1)
    for (int r = 0; r < 64; ++r)
        pb_get_composited(doc, int16_t(r), 0, 300, parallel.data() + size_t(r) * 300, false, false, false);
    EXPECT_EQ(serial, parallel);
}

TEST_F(CompositedReads, DepthRowsCountCoverageAndLayerDepth)
{
    ASSERT_NE(MakeDocument(2, 40, 0x00FFFFFF), nullptr);
    GiveDepth(doc);
    layer* plain = AddLayer(Rect{0, 0, 2, 10}, 0x00000000); // no depth: hides the lighting
    (void)plain;
    // Transparent around its paint: outside its grid the planes read their fill.
    layer* thick = AddLayer(Rect{0, 20, 2, 30}, 0xFF000000);
    Put(thick, 1, 20, Repeat(0x00000000, 10));
    IPictureDatabase* depth = RIP_instance()->CreatePictureDatabase(10, 2, 0x20000, tile_data_pixels, 0, 0);
    ASSERT_TRUE(thick->dd.adopt(depth, thick));
    thick->depth_method = Renderer::kDepthAdd;
    std::vector<uint32_t> out(40);
    pb_get_depth_composited(doc, nullptr, 1, 0, 40, out.data());
    EXPECT_EQ(out[5], 0x00080000u) << "an opaque layer without depth: no lighting";
    EXPECT_EQ(out[15], Renderer::kFlatDepth);
    EXPECT_EQ(out[25], 0xFF0A0000u) << "thickness 2.0 added";
    pb_get_depth_composited(doc, thick, 1, 0, 40, out.data());
    EXPECT_EQ(out[25], Renderer::kFlatDepth) << "only the layers below the stop count";
}

TEST_F(CompositedReads, TheDepthRowCacheServesTheNextRowUntilANewPass)
{
    ASSERT_NE(MakeDocument(3, 20, 0x00808080), nullptr);
    GiveDepth(doc);
    composite_host.impasto_lighting = LightingOn;
    gLighting.relief = 1.0f;
    composite_start();
    EXPECT_EQ(Row(0, 0, 20), Repeat(0x00808080, 20)) << "a flat surface shows its colours";
    // Raise row 0 after it was cached.
    std::vector<uint32_t> bump = Repeat(0x40000, 20);
    doc->dd.database()->pb_put(0, 0, 20, bump.data());
    EXPECT_EQ(Row(1, 0, 20), Repeat(0x00808080, 20)) << "the cached (flat) row above was used";
    composite_start();
    const std::vector<uint32_t> lit = Row(1, 0, 20);
    EXPECT_NE(lit, Repeat(0x00808080, 20)) << "recomputed: the step up to row 0 shades row 1";
}

TEST_F(CompositedReads, AFullLengthRowWithImpastoStaysInItsBuffers)
{
    // The longest row, from column 1: the depth rows carry one more entry.
    ASSERT_NE(MakeDocument(2, 100, 0x00808080), nullptr);
    GiveDepth(doc);
    composite_host.impasto_lighting = LightingOn;
    composite_start();
    std::vector<uint32_t> out(kCompositeMaxRow);
    pb_get_composited(doc, 0, 1, int16_t(kCompositeMaxRow), out.data(), false, false, false);
    pb_get_composited(doc, 1, 1, int16_t(kCompositeMaxRow), out.data(), false, false, false);
    EXPECT_EQ(out[0], 0x00808080u);
    std::vector<uint32_t> depth(kCompositeRowWords);
    pb_get_depth_composited(doc, nullptr, 1, 0, int16_t(kCompositeRowWords), depth.data());
    EXPECT_EQ(depth.back(), Renderer::kFlatDepth);
}

TEST_F(CompositedReads, SetBufferAlphaReplacesTopBytes)
{
    std::vector<uint32_t> row = {0x00123456, 0xAB654321};
    set_buffer_alpha(row.data(), 0xFF, 2);
    EXPECT_EQ(row, (std::vector<uint32_t>{0xFF123456, 0xFF654321}));
    set_buffer_alpha(row.data(), 0x00, 0);
    EXPECT_EQ(row[0], 0xFF123456u);
}

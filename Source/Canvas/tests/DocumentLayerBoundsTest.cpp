#include "Canvas.h"
#include "DocumentLayerBounds.h"
#include "MakePicture.h"

#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/MacTypes/tests/ExpectRect.h"

#include <gtest/gtest.h>

namespace
{
class DocumentLayerBounds : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(100, 100, "/tmp/Bounds.riff", 0x00FFFFFFu, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        dispose_picture(doc); // forgets itself as the current document
        PictureRasterTest::TearDown();
    }

    // An empty floating pixel layer of tiles x tiles at (h, v).
    layer* Layer(int tiles, int h, int v)
    {
        const Rect area{0, 0, int16_t(tiles * 240), int16_t(tiles * 240)};
        auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF000000u, true, 0, 0, false));
        EXPECT_NE(l, nullptr);
        l->origin_h = int16_t(h);
        l->origin_v = int16_t(v);
        l->bounds = Rect{-1, -1, -1, -1};
        l->stroke_dirty = 1;
        return l;
    }

    canvas* doc = nullptr;
};

void Put(const picture_database& handle, int row, int column, uint32_t v)
{
    EXPECT_TRUE(handle.database()->pb_put(short(row), short(column), 1, &v));
}
} // namespace

TEST_F(DocumentLayerBounds, EmptyLayerTakesTheDocumentWithinIt)
{
    const struct
    {
        int h, v;
        Rect expected;
    } cases[] = {
        {-50, -50, {0, 0, 100, 100}},
        {20, 30, {30, 20, 100, 100}}, // the layer starts inside the document
        {-200, -200, {0, 0, 40, 40}}, // and ends inside it
    };
    for (const auto& c : cases)
    {
        layer* l = Layer(1, c.h, c.v);
        EXPECT_EQ(recompute_mask_bounds(l, false), 1);
        ExpectRect(l->bounds, c.expected.top, c.expected.left, c.expected.bottom, c.expected.right);
        EXPECT_EQ(l->stroke_dirty, 0);
        dispose_picture(l);
    }
}

TEST_F(DocumentLayerBounds, ContentDecides)
{
    layer* l = Layer(2, -50, -60);
    Put(l->pd, 250, 10, 0x00000000u);
    EXPECT_EQ(recompute_mask_bounds(l, true), 1);
    ExpectRect(l->bounds, 190, -40, 191, -39);

    // Depth joins the pixels' bounds.
    l->dd.adopt(RIP_instance()->CreatePictureDatabase(480, 480, 0, tile_data_pixels, 0, 0), l);
    Put(l->dd, 400, 300, 5);
    recompute_mask_bounds(l, false);
    ExpectRect(l->bounds, 190, -40, 341, 251);
    dispose_picture(l);

    // Without pixel content, depth alone.
    l = Layer(2, 0, 0);
    l->dd.adopt(RIP_instance()->CreatePictureDatabase(480, 480, 0, tile_data_pixels, 0, 0), l);
    Put(l->dd, 3, 4, 5);
    recompute_mask_bounds(l, false);
    ExpectRect(l->bounds, 3, 4, 4, 5);
    dispose_picture(l);
}

TEST_F(DocumentLayerBounds, OnlyPixelAndWetLayersOfTheCurrentDocument)
{
    layer* l = Layer(1, 0, 0);
    for (int16_t kind : {kCruiserShape, kCruiserGroup, kCruiserText, kCruiserPlugin})
    {
        l->kind = kind;
        EXPECT_EQ(recompute_mask_bounds(l, false), 0);
        ExpectRect(l->bounds, -1, -1, -1, -1);
    }
    l->kind = kCruiserPixels;
    l->ref_kind = 1; // a reference layer keeps its bounds
    EXPECT_EQ(recompute_mask_bounds(l, false), 0);
    ExpectRect(l->bounds, -1, -1, -1, -1);
    l->ref_kind = 0;
    l->kind = kCruiserWaterColor;
    EXPECT_EQ(recompute_mask_bounds(l, false), 1);
    ExpectRect(l->bounds, 0, 0, 100, 100);
    l->kind = kCruiserPixels;
    l->is_canvas = 1;
    EXPECT_EQ(recompute_mask_bounds(l, false), 0);
    ExpectRect(l->bounds, 0, 0, 100, 100);
    l->is_canvas = 0;
    canvas_main_buffer = nullptr;
    l->bounds = Rect{-1, -1, -1, -1};
    EXPECT_EQ(recompute_mask_bounds(l, false), 0);
    ExpectRect(l->bounds, -1, -1, -1, -1);
    normalize_layer_border(l); // nothing without a document
    EXPECT_EQ(l->origin_h, 0);
    canvas_main_buffer = doc;
    dispose_picture(l);
}

TEST_F(DocumentLayerBounds, NormalisingUsesTheCurrentDocument)
{
    layer* l = Layer(1, -10, -10);
    recompute_mask_bounds(l, false);
    normalize_layer_border(l);
    EXPECT_EQ(l->origin_h, -250);
    EXPECT_EQ(l->origin_v, -250);
    EXPECT_EQ(l->height, 480);
    ExpectRect(l->bounds, 0, 0, 100, 100);
    EXPECT_EQ(l->h_margin, 250);
    dispose_picture(l);
}

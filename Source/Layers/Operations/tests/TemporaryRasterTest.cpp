#include "LayerOperationsFixture.h"

#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Operations/TemporaryRaster.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;

class TemporaryRasterTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        composite_host.rasterize_shape_into_floaters = [](shape* s, layer** fill, layer** stroke)
        {
            *fill = static_cast<layer*>(make_picture_scrap(4, 4, 0xFF000000u, false));
            *stroke = nullptr;
            (void)s;
            return *fill != nullptr;
        };
    }
    void TearDown() override
    {
        composite_host.rasterize_shape_into_floaters = nullptr;
        LayerOperationsTest::TearDown();
    }
    // An opaque, filled shape over the rectangle.
    shape* Shape(int left, int top, int width, int height)
    {
        shape* s = new shape();
        s->kind = kCruiserShape;
        s->flags = kCruiserHasFill;
        s->fill_opacity = 0xFFFF;
        s->stroke_opacity = 0xFFFF;
        s->last_point = 4;
        s->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        return s;
    }
    static bool Marked(const cruiser* c) { return (c->flags & kCruiserNeedsRaster) != 0; }
};
} // namespace

TEST_F(TemporaryRasterTest, AnOpaqueShapeWithNothingAboveStaysAVector)
{
    shape* s = Shape(0, 0, 10, 10);
    Append(doc, s);
    mark_cruisers_needing_rasterization(doc, false);
    EXPECT_FALSE(Marked(s));
}

TEST_F(TemporaryRasterTest, APixelLayerAboveThatOverlapsMarksTheShape)
{
    shape* s = Shape(0, 0, 10, 10);
    shape* apart = Shape(30, 20, 5, 5);
    Append(doc, s);
    Append(doc, apart);
    Append(doc, Pixels(5, 5, 10, 10, kRed));
    mark_cruisers_needing_rasterization(doc, false);
    EXPECT_TRUE(Marked(s));
    EXPECT_FALSE(Marked(apart));
}

TEST_F(TemporaryRasterTest, AnOverlapInsideTheEnclosingGroupCounts)
{
    // The pixel layer lies below the shape in the same group: the search
    // walks the enclosing group again from its bottom member.
    shape* s = Shape(0, 0, 10, 10);
    cruiser_group* g = Group("g", {Pixels(5, 5, 10, 10, kRed), s});
    Append(doc, g);
    mark_cruisers_needing_rasterization(doc, false);
    EXPECT_TRUE(Marked(s));
}

TEST_F(TemporaryRasterTest, TransparencyAndHiddenText)
{
    shape* s = Shape(0, 0, 10, 10);
    s->fill_opacity = 0xFFFE;
    Append(doc, s);
    text_cruiser* text = new text_cruiser();
    text->kind = kCruiserText;
    text->flags = kCruiserHidden;
    text->bounds = Rect{0, 0, 10, 10};
    Append(doc, text);
    mark_cruisers_needing_rasterization(doc, false);
    EXPECT_TRUE(Marked(s));
    EXPECT_FALSE(Marked(text)) << "a hidden text is never marked";
    EXPECT_TRUE(cruiser_has_transparency(text));
    s->fill_opacity = 0xFFFF;
    s->flags |= (9u << 20);
    EXPECT_TRUE(cruiser_has_transparency(s)) << "a fill method other than 0 and 8";
}

TEST_F(TemporaryRasterTest, RasterisingAllSkipsHiddenShapesAndReleaseClearsThem)
{
    shape* shown = Shape(0, 0, 10, 10);
    shape* hidden = Shape(0, 0, 10, 10);
    hidden->flags |= kCruiserHidden;
    Append(doc, shown);
    Append(doc, hidden);
    EXPECT_EQ(rasterize_all_shapes_temporary(doc, false), 1);
    EXPECT_NE(shown->fill_layer, nullptr);
    EXPECT_TRUE(Marked(shown));
    EXPECT_EQ(hidden->fill_layer, nullptr);
    release_all_shapes_temporary(doc);
    EXPECT_EQ(shown->fill_layer, nullptr);
}

TEST_F(TemporaryRasterTest, OnlyMarkedShapesAreRasterisedWhenNeeded)
{
    shape* covered = Shape(0, 0, 10, 10);
    shape* clear = Shape(30, 20, 5, 5);
    Append(doc, covered);
    Append(doc, clear);
    Append(doc, Pixels(0, 0, 10, 10, kRed));
    mark_cruisers_needing_rasterization(doc, true);
    EXPECT_EQ(rasterize_needed_shapes_temporary(doc), 1);
    EXPECT_NE(covered->fill_layer, nullptr);
    EXPECT_EQ(clear->fill_layer, nullptr);
    release_all_shapes_temporary(doc);
    EXPECT_EQ(covered->fill_layer, nullptr);
}

// A layer that is not a shape, text or group covers what lies below it only
// when nothing of its own lets it through.
TEST_F(TemporaryRasterTest, PixelLayerTransparencyTable)
{
    const struct
    {
        const char* what;
        void (*change)(layer*);
        bool transparent;
    } cases[] = {
        {"plain and opaque", [](layer*) {}, false},
        {"hidden", [](layer* l) { l->flags |= kCruiserHidden; }, true},
        {"image mask on", [](layer* l) { l->transparency_masked = 1; }, true},
        {"protection mask used", [](layer* l) { l->mask_used = 1; }, true},
        {"opacity 0xFFFE", [](layer* l) { l->opacity = 0xFFFE; }, true},
        {"composite method 8", [](layer* l) { l->composite_method = 8; }, true},
        {"view mask", [](layer* l) { l->view_mask = 1; }, true},
    };
    for (const auto& c : cases)
    {
        layer* l = Pixels(0, 0, 4, 4, kRed);
        ASSERT_NE(l, nullptr);
        l->transparency_masked = 0;
        l->mask_used = 0;
        l->opacity = 0xFFFF;
        l->composite_method = 0;
        l->view_mask = 0;
        c.change(l);
        EXPECT_EQ(cruiser_has_transparency(l), c.transparent) << c.what;
        dispose_cruiser(l);
    }
    cruiser_group* g = Group("g", {});
    EXPECT_FALSE(cruiser_has_transparency(g)) << "a group";
    g->flags |= kCruiserHidden;
    EXPECT_TRUE(cruiser_has_transparency(g)) << "a hidden group";
    dispose_cruiser(g);
}

// A pixel layer is marked unless it is opaque, normal, without an image word
// and one of its paths lets it stay; groups and other kinds never are.
TEST_F(TemporaryRasterTest, PixelLayersAreMarkedUnlessTheirPathsKeepThem)
{
    static bool keep = false;
    temporary_raster_host.paths_keep_layer_unmarked = [](picture*) { return keep; };
    layer* plain = Pixels(0, 0, 4, 4, kRed);
    layer* faint = Pixels(0, 0, 4, 4, kRed);
    faint->opacity = 0x8000;
    layer* worded = Pixels(0, 0, 4, 4, kRed);
    worded->image_word = 1;
    layer* ink = Pixels(0, 0, 4, 4, kRed);
    ink->kind = kCruiserLiquidInk;
    for (layer* l : {plain, faint, worded, ink})
    {
        l->opacity = l == faint ? 0x8000 : 0xFFFF;
        l->composite_method = 0;
        Append(doc, l);
    }
    keep = false;
    EXPECT_EQ(mark_cruisers_needing_rasterization(doc, false), 1) << "only the liquid-ink layer is left";
    EXPECT_TRUE(Marked(plain));
    EXPECT_FALSE(Marked(ink));
    keep = true;
    EXPECT_EQ(mark_cruisers_needing_rasterization(doc, false), 2);
    EXPECT_FALSE(Marked(plain));
    EXPECT_TRUE(Marked(faint));
    EXPECT_TRUE(Marked(worded));
    temporary_raster_host.paths_keep_layer_unmarked = nullptr;
}

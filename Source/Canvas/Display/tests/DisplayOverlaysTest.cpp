#include "DisplayFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Canvas/Display/DisplayWalk_p.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/Operations/Collapse.h"
#include "Source/Movies/MultiframeFile.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/ThreadBuffers.h"
#include "BrushEngine/DigitalWet.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kPaper = 0x00F0E0D0;
constexpr uint32_t kRed = 0x00C00000;
constexpr uint32_t kBlue = 0x000000C0;
constexpr uint32_t kClear = 0xFF000000u;

// Within 2 in every colour channel (the tint rounds its full opacity).
bool Near(uint32_t p, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = int((p >> shift) & 255), b = int((expected >> shift) & 255);
        if (a - b > 2 || b - a > 2)
            return false;
    }
    return true;
}

IPictureDatabase* NewPlane(int16_t width, int16_t height, uint32_t fill)
{
    return RIP_instance()->CreatePictureDatabase(width, height, fill, tile_data_pixels, 0.0, 0.0);
}

void PutRect(IPictureDatabase* db, const Rect& r, uint32_t value)
{
    std::vector<uint32_t> row(size_t(r.right - r.left), value);
    for (int y = r.top; y < r.bottom; ++y)
        db->pb_put(int16_t(y), r.left, int16_t(row.size()), row.data());
}

// A stroke in progress: the buddy follows its owner in the list, covers
// the same area and holds the stroke over transparency.
class BuddyDisplayTest : public DisplayTest
{
protected:
    layer* MakeBuddy(const Rect& area, cruiser_group* owner)
    {
        layer* buddy = AddLayer(area, kClear);
        if (!buddy)
            return nullptr;
        buddy->flags |= kCruiserTemporalBuddy;
        owner->flags |= kCruiserOwnsTemporalBuddy;
        return buddy;
    }
};

TEST_F(BuddyDisplayTest, StrokeOnALayerShowsWithTheBuddysOpacityAndOnlyWherePainted)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    layer* owner = AddLayer(Rect{0, 0, 240, 480}, kRed);
    ASSERT_TRUE(owner);
    layer* buddy = MakeBuddy(Rect{0, 0, 240, 480}, owner);
    ASSERT_TRUE(buddy);
    buddy->opacity = 0x8000;
    Paint(buddy, Rect{10, 10, 50, 50}, kBlue);
    const auto pixels = Draw(0, 0, 480, 240);
    const uint32_t stroke = Rgb(pixels[20 * 480 + 20]);
    EXPECT_NE(stroke, kRed) << "the stroke shows";
    EXPECT_NE(stroke, kBlue) << "at half opacity, not by itself";
    EXPECT_GT(stroke & 0xFF, 0x40u);
    EXPECT_GT(stroke >> 16, 0x40u);
    EXPECT_EQ(Rgb(pixels[100 * 480 + 100]), kRed) << "unpainted part of a painted tile";
    EXPECT_EQ(Rgb(pixels[100 * 480 + 300]), kRed) << "a constant buddy tile leaves the owner as it is";
}

TEST_F(BuddyDisplayTest, BuddyIsNeverDrawnByItself)
{
    ASSERT_TRUE(MakeDocument(240, 240, kPaper));
    layer* owner = AddLayer(Rect{0, 0, 240, 240}, kRed);
    ASSERT_TRUE(owner);
    layer* buddy = MakeBuddy(Rect{0, 0, 240, 240}, owner);
    ASSERT_TRUE(buddy);
    Paint(buddy, Rect{10, 10, 50, 50}, kBlue);
    owner->flags |= kCruiserHidden;
    const auto pixels = Draw(0, 0, 240, 240);
    EXPECT_EQ(Rgb(pixels[20 * 240 + 20]), kPaper) << "the owner is hidden, so is its stroke";
}

TEST_F(BuddyDisplayTest, StrokeOnTheCanvasCombinesIntoTheCanvasLayer)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    layer* buddy = MakeBuddy(Rect{0, 0, 240, 480}, doc);
    ASSERT_TRUE(buddy);
    Paint(buddy, Rect{10, 250, 50, 300}, kBlue);
    const auto pixels = Draw(0, 0, 480, 240);
    EXPECT_EQ(Rgb(pixels[20 * 480 + 260]), kBlue);
    EXPECT_EQ(Rgb(pixels[20 * 480 + 20]), kPaper);
    EXPECT_EQ(Rgb(pixels[100 * 480 + 400]), kPaper);
}

class WetDisplayTest : public DisplayTest
{
protected:
    void TearDown() override
    {
        if (doc)
        {
            delete doc->digital_wet;
            doc->digital_wet = nullptr;
        }
        DisplayTest::TearDown();
    }
    void MakeWet(bool wet, bool marker)
    {
        doc->digital_wet = make_digital_wet();
        ASSERT_TRUE(doc->digital_wet);
        if (wet)
        {
            ASSERT_TRUE(doc->fd.adopt(NewPlane(doc->width, doc->height, 0), doc)); // 0: no wet paint
        }
        if (marker)
        {
            ASSERT_TRUE(doc->td.adopt(NewPlane(doc->width, doc->height, 0), doc));
        }
    }
    // A pixel under a wet pixel (transmittance in the colour, control byte on top).
    static uint32_t Under(uint32_t pixel, uint32_t wet, int32_t fringe)
    {
        unsigned out = pixel;
        const unsigned paint = wet;
        DigitalWet::ApplyWetPaint(&out, &paint, 1, fringe);
        return Rgb(out);
    }
    static constexpr uint32_t kWetGreen = 0xFF40FF40u, kMarkerBlue = 0xFF4040FFu;
};

TEST_F(WetDisplayTest, MarkerLiesOverWetPaintWhichLiesOverTheStroke)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    layer* buddy = AddLayer(Rect{0, 0, 240, 480}, kClear);
    ASSERT_TRUE(buddy);
    buddy->flags |= kCruiserTemporalBuddy;
    doc->flags |= kCruiserOwnsTemporalBuddy;
    Paint(buddy, Rect{0, 0, 100, 100}, kRed);
    MakeWet(true, true);
    PutRect(doc->fd.database(), Rect{0, 20, 100, 100}, kWetGreen);
    PutRect(doc->td.database(), Rect{0, 60, 100, 100}, kMarkerBlue);
    // Marker only, in a tile whose wet paint is constant.
    PutRect(doc->td.database(), Rect{0, 300, 50, 350}, kMarkerBlue);
    const auto pixels = Draw(0, 0, 480, 240);
    const uint32_t wetOverStroke = Under(kRed, kWetGreen, global_wet_fringe);
    EXPECT_EQ(Rgb(pixels[10 * 480 + 10]), kRed) << "the stroke";
    EXPECT_EQ(Rgb(pixels[10 * 480 + 40]), wetOverStroke) << "wet paint over the stroke";
    EXPECT_NE(wetOverStroke, kRed);
    EXPECT_EQ(Rgb(pixels[10 * 480 + 80]), Under(wetOverStroke, kMarkerBlue, 0))
        << "marker over the wet paint";
    EXPECT_EQ(Rgb(pixels[10 * 480 + 320]), Under(kPaper, kMarkerBlue, 0))
        << "marker where the wet tile is constant";
    EXPECT_EQ(Rgb(pixels[150 * 480 + 150]), kPaper);
}

TEST_F(WetDisplayTest, WetPaintWithoutAMarkerDatabase)
{
    ASSERT_TRUE(MakeDocument(240, 240, kPaper));
    MakeWet(true, false);
    PutRect(doc->fd.database(), Rect{0, 0, 30, 30}, kWetGreen);
    const auto pixels = Draw(0, 0, 240, 240);
    EXPECT_EQ(Rgb(pixels[10 * 240 + 10]), Under(kPaper, kWetGreen, global_wet_fringe));
    EXPECT_EQ(Rgb(pixels[100 * 240 + 100]), kPaper);
}

TEST_F(DisplayTest, OnionSkinBlendsTheCurrentFrameWithASheet)
{
    ASSERT_TRUE(MakeDocument(240, 240, 0x00FFFFFF));
    picture* sheet = make_picture_scrap(240, 240, 0x00000000, false);
    ASSERT_TRUE(sheet);
    multiframe_file movie;
    movie.onion_layers = 2;
    movie.sheets[0] = sheet;
    doc->frame_stack = &movie;
    const auto plain = Draw(0, 0, 240, 240);
    set_movie_onion_skinning_enabled(true);
    const auto blended = Draw(0, 0, 240, 240);
    set_movie_onion_skinning_enabled(false);
    doc->frame_stack = nullptr;
    dispose_picture_scrap(sheet);
    EXPECT_EQ(Rgb(plain[100]), 0xFFFFFFu);
    EXPECT_NE(Rgb(blended[100]), 0xFFFFFFu) << "the earlier black frame shows through";
}

// Onion skinning has a blend for two to five frames only; with any other
// count the current frame shows alone rather than not at all.
TEST_F(DisplayTest, OnionSkinWithoutABlendShowsTheCurrentFrame)
{
    ASSERT_TRUE(MakeDocument(240, 240, 0x00FFFFFF));
    picture* sheet = make_picture_scrap(240, 240, 0x00000000, false);
    ASSERT_TRUE(sheet);
    multiframe_file movie;
    movie.sheets[0] = sheet;
    doc->frame_stack = &movie;
    set_movie_onion_skinning_enabled(true);
    for (int16_t layers : {0, 1, 6})
    {
        movie.onion_layers = layers;
        const auto pixels = Draw(0, 0, 240, 240);
        EXPECT_EQ(Rgb(pixels[100 * 240 + 100]), 0xFFFFFFu) << layers << " onion-skin layers";
    }
    // A hidden canvas shows no onion skin: the checkerboard, unblended.
    movie.onion_layers = 2;
    doc->flags |= kCruiserHidden;
    const auto hidden = Draw(0, 0, 240, 240);
    doc->flags &= ~kCruiserHidden;
    EXPECT_EQ(Rgb(hidden[0]), 0xCCCCCCu);
    EXPECT_EQ(Rgb(hidden[8]), 0xFFFFFFu);
    set_movie_onion_skinning_enabled(false);
    doc->frame_stack = nullptr;
    dispose_picture_scrap(sheet);
}

// A masked layer that is not plain pixels is drawn from its cache, which
// borrows the layer's mask; once drawn the mask names the layer again, so
// remaking or freeing the cache leaves no dangling pointer.
TEST_F(DisplayTest, MaskLentToTheCacheIsGivenBack)
{
    ASSERT_TRUE(MakeDocument(240, 240, kPaper));
    layer* ink = AddLayer(Rect{0, 0, 100, 100}, kRed);
    ASSERT_TRUE(ink);
    ink->kind = kCruiserLiquidInk;
    ink->layer_mask = make_layer_mask(Rect{0, 0, 100, 100}, 255);
    ASSERT_TRUE(ink->layer_mask);
    ink->layer_mask->owner = ink;
    // The display asks the layer for its cache (cruiser::CreateLMCache),
    // which builds it with the installed builder.
    LMCacheBuilder::build = [](cruiser* item) -> picture*
    {
        auto* cache = static_cast<layer*>(make_picture_scrap(100, 100, kBlue, false));
        if (cache)
        {
            cache->bounds = item->bounds;
            cache->opacity = 0xFFFF;
            cache->composite_method = 8;
            cache->transparency_masked = 1;
        }
        return cache;
    };
    const auto pixels = Draw(0, 0, 240, 240);
    EXPECT_EQ(Rgb(pixels[50 * 240 + 50]), kBlue) << "drawn from the cache";
    ASSERT_TRUE(ink->lm_cache);
    EXPECT_EQ(ink->layer_mask->owner, ink);
    EXPECT_EQ(ink->lm_cache->layer_mask, nullptr) << "the cache holds no mask of its own after drawing";
    ink->DestroyLMCache();
    ASSERT_TRUE(ink->layer_mask) << "freeing the cache keeps the layer's mask";
    EXPECT_TRUE(ink->layer_mask->pd.present());
    EXPECT_EQ(Rgb(Draw(0, 0, 240, 240)[50 * 240 + 50]), kBlue) << "the cache is remade";
}

// With the layer operations' builder installed, as start-up installs it,
// the display makes the cache of a masked layer that is not plain pixels
// and draws the layer's pixels from it.
TEST_F(DisplayTest, TheDisplayBuildsTheLayerMaskCache)
{
    ASSERT_TRUE(MakeDocument(240, 240, kPaper));
    canvas_main_buffer = doc;
    layer* lens = AddLayer(Rect{0, 0, 100, 100}, kRed);
    ASSERT_TRUE(lens);
    lens->kind = kCruiserPlugin;
    lens->layer_mask = make_layer_mask(Rect{0, 0, 100, 100}, 255);
    ASSERT_TRUE(lens->layer_mask);
    lens->layer_mask->owner = lens;
    LMCacheBuilder::build = build_lm_cache;
    const auto pixels = Draw(0, 0, 240, 240);
    canvas_main_buffer = nullptr;
    ASSERT_NE(lens->lm_cache, nullptr) << "the display built the cache";
    EXPECT_EQ(lens->lm_cache_dirty, 0);
    EXPECT_NE(lens->lm_cache, static_cast<picture*>(lens));
    EXPECT_EQ(Rgb(pixels[50 * 240 + 50]), kRed) << "the layer's pixels, through its cache";
    EXPECT_EQ(Rgb(pixels[150 * 240 + 150]), kPaper);
    EXPECT_EQ(lens->layer_mask->owner, lens);
}

// A masked reference layer is a pixel layer: its cache is the layer itself,
// so it is drawn as it is and never kept as its own cache (freeing that
// cache would free the layer).
TEST_F(DisplayTest, MaskedReferenceLayerIsItsOwnCache)
{
    ASSERT_TRUE(MakeDocument(240, 240, kPaper));
    layer* ref = AddLayer(Rect{0, 0, 100, 100}, kRed);
    ASSERT_TRUE(ref);
    ref->floating = 1;
    ref->ref_kind = 1;
    ref->layer_mask = make_layer_mask(Rect{0, 0, 100, 100}, 255);
    ASSERT_TRUE(ref->layer_mask);
    ref->layer_mask->owner = ref;
    static int builds;
    builds = 0;
    LMCacheBuilder::build = [](cruiser* item) -> picture*
    {
        ++builds;
        return item->kind == kCruiserPixels ? dynamic_cast<picture*>(item) : nullptr;
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto pixels = Draw(0, 0, 240, 240);
        EXPECT_EQ(Rgb(pixels[50 * 240 + 50]), kRed) << "pass " << pass;
        EXPECT_EQ(ref->lm_cache, nullptr) << "pass " << pass;
        EXPECT_EQ(ref->layer_mask->owner, ref);
    }
    EXPECT_EQ(builds, 2) << "asked on every draw, since nothing is kept";
}

class ChannelDisplayTest : public DisplayTest
{
protected:
    void TearDown() override
    {
        while (doc && !emptyqueue(&doc->masks))
        {
            queue* q = doc->masks.next;
            remqueue(q);
            auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q));
            delete entry->mask;
            delete entry;
        }
        DisplayTest::TearDown();
    }
    // A visible document channel filled with value.
    user_mask* AddChannel(uint8_t value, uint32_t color = 0xFF0000, uint16_t opacity = 0xFFFF)
    {
        mask_entry* entry = new_mask(doc, doc, 2, "Alpha", nullptr);
        if (!entry)
            return nullptr;
        layer_mask* m = make_layer_mask(Rect{0, 0, doc->height, doc->width}, value);
        entry->mask = m;
        if (m)
            m->visible = 1, m->color = color, m->opacity = opacity;
        return m;
    }
    static void PutChannel(user_mask* m, const Rect& r, uint8_t value)
    {
        std::vector<uint8_t> row(size_t(r.right - r.left), value);
        for (int y = r.top; y < r.bottom; ++y)
            m->pd.database()->pb_put_mask_packed(int16_t(y), r.left, int16_t(row.size()), row.data());
    }
};

TEST_F(ChannelDisplayTest, OneChannelShownInsteadOfTheImage)
{
    ASSERT_TRUE(MakeDocument(240, 1440, kPaper));
    ASSERT_TRUE(AddLayer(Rect{0, 0, 240, 1440}, kRed));
    user_mask* channel = AddChannel(0x20);
    ASSERT_TRUE(channel);
    // Tile column 5 is the second quarter of packed tile column 1.
    PutChannel(channel, Rect{0, 1200, 240, 1440}, 0x80);
    doc->view_mask = 1, doc->composite_hidden = 1, doc->mask_overlay = 0;
    const auto pixels = Draw(0, 0, 1440, 240);
    EXPECT_EQ(Rgb(pixels[100 * 1440 + 100]), 0x202020u) << "the channel, no layer";
    EXPECT_EQ(Rgb(pixels[100 * 1440 + 1300]), 0x808080u) << "tile column 5";
    EXPECT_EQ(Rgb(pixels[100 * 1440 + 1000]), 0x202020u) << "tile column 4";
}

TEST_F(ChannelDisplayTest, HiddenCanvasShowsNoChannel)
{
    ASSERT_TRUE(MakeDocument(240, 240, kPaper));
    ASSERT_TRUE(AddChannel(0x20));
    doc->view_mask = 1, doc->composite_hidden = 1;
    doc->flags |= kCruiserHidden;
    const auto pixels = Draw(0, 0, 240, 240);
    EXPECT_EQ(Rgb(pixels[0]), 0xCCCCCCu) << "the checkerboard";
}

TEST_F(ChannelDisplayTest, ChannelsOverTheImageInListOrder)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    ASSERT_TRUE(AddChannel(0, 0xFF0000)); // red everywhere
    user_mask* second = AddChannel(255, 0x0000FF);
    ASSERT_TRUE(second);
    PutChannel(second, Rect{0, 0, 240, 100}, 0); // blue on the left
    doc->view_mask = 1, doc->composite_hidden = 0, doc->mask_overlay = 1;
    const auto pixels = Draw(0, 0, 480, 240);
    EXPECT_TRUE(Near(pixels[100 * 480 + 50], 0x0000FF))
        << std::hex << pixels[100 * 480 + 50] << ": the later channel on top";
    EXPECT_TRUE(Near(pixels[100 * 480 + 300], 0xFF0000))
        << std::hex << pixels[100 * 480 + 300] << ": the earlier where the later is clear";
}

// Over the image, each channel is read from its packed tile: tile column 5
// is the second quarter of packed column 1.
TEST_F(ChannelDisplayTest, ChannelOverlayInTileColumnFive)
{
    ASSERT_TRUE(MakeDocument(240, 1440, kPaper));
    user_mask* channel = AddChannel(255, 0x0000FF);
    ASSERT_TRUE(channel);
    PutChannel(channel, Rect{0, 1200, 240, 1440}, 0);
    doc->view_mask = 1, doc->composite_hidden = 0, doc->mask_overlay = 1;
    const auto pixels = Draw(0, 0, 1440, 240);
    EXPECT_TRUE(Near(pixels[100 * 1440 + 1300], 0x0000FF)) << std::hex << pixels[100 * 1440 + 1300];
    EXPECT_EQ(Rgb(pixels[100 * 1440 + 1000]), kPaper) << "tile column 4 is clear";
    EXPECT_EQ(Rgb(pixels[100 * 1440 + 100]), kPaper) << "packed column 0 is clear";
}

TEST_F(ChannelDisplayTest, ShownLayerMaskDrawsOnlyTheSelectedLayer)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    layer* below = AddLayer(Rect{0, 0, 240, 480}, kBlue);
    layer* selected = AddLayer(Rect{0, 0, 240, 240}, kRed);
    ASSERT_TRUE(below && selected);
    selected->layer_mask = make_layer_mask(Rect{0, 0, 240, 240}, 0);
    ASSERT_TRUE(selected->layer_mask);
    selected->layer_mask->visible = 1;
    doc->selected_cruiser = selected;
    const auto pixels = Draw(0, 0, 480, 240);
    EXPECT_EQ(Rgb(pixels[100 * 480 + 300]), kPaper) << "the other layer is not drawn";
    EXPECT_NE(Rgb(pixels[100 * 480 + 100]), kRed) << "the selected layer is drawn as its mask";
    doc->selected_cruiser = nullptr;
}

// Drawn or not, a layer's mask is grown to the canvas, unless its bounds
// still wait to be recomputed.
TEST_F(DisplayTest, LayerMasksGrowToTheCanvasUnlessTheirBoundsArePending)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    layer* l = AddLayer(Rect{0, 0, 240, 480}, kRed);
    ASSERT_TRUE(l);
    struct Case
    {
        const char* what;
        bool compositeHidden, pending, grows;
    } cases[] = {
        {"drawn", false, false, true},
        {"not drawn", true, false, true},
        {"drawn, bounds pending", false, true, false},
        {"not drawn, bounds pending", true, true, false},
    };
    for (const Case& c : cases)
    {
        dispose_layer_mask(l);
        l->layer_mask = make_layer_mask(Rect{0, 0, 100, 100}, 0);
        ASSERT_TRUE(l->layer_mask) << c.what;
        l->layer_mask->owner = l;
        l->mask_bounds_pending = c.pending;
        doc->composite_hidden = c.compositeHidden;
        Draw(0, 0, 480, 240);
        const Rect r = l->layer_mask->full_rect;
        EXPECT_EQ(r.right == 480 && r.bottom == 240, c.grows)
            << c.what << ": " << r.top << "," << r.left << "," << r.bottom << "," << r.right;
    }
    doc->composite_hidden = 0;
    l->mask_bounds_pending = 0;
    dispose_layer_mask(l);
}

TEST(DisplayLoadTilesTest, QuadRectanglesOfTheNeighbours)
{
    display::TileQuad quad;
    ITile* fake = reinterpret_cast<ITile*>(&quad); // only tested for presence
    quad.t[0] = quad.t[1] = quad.t[2] = quad.t[3] = fake;
    const Rect local = {10, 20, 240, 240};
    Rect r;
    ASSERT_TRUE(display::QuadRect(0, quad, local, 239, true, r));
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.left, 19);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_EQ(r.right, 240);
    ASSERT_TRUE(display::QuadRect(1, quad, local, 239, true, r));
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.top, 9);
    ASSERT_TRUE(display::QuadRect(2, quad, local, 239, true, r));
    EXPECT_EQ(r.bottom, 1);
    EXPECT_EQ(r.left, 19);
    ASSERT_TRUE(display::QuadRect(3, quad, local, 239, true, r));
    EXPECT_FALSE(display::QuadRect(1, quad, Rect{0, 0, 100, 100}, 239, true, r)) << "short of the right edge";
    EXPECT_FALSE(display::QuadRect(1, quad, local, 239, false, r)) << "without neighbours";
}

TEST_F(DisplayTest, NeighboursLoadOnlyInHighQualityAndInsideTheGrid)
{
    ASSERT_TRUE(MakeDocument(480, 480, kPaper));
    const Rect full = {0, 0, 240, 240};
    struct Case
    {
        int16_t row, column;
        bool withNeighbours;
        bool right, below, diagonal;
        const char* what;
    } cases[] = {
        {0, 0, true, true, true, true, "inside: all three"},
        {0, 1, true, false, true, false, "last column: no right neighbour"},
        {1, 0, true, true, false, false, "last row: none below"},
        {1, 1, true, false, false, false, "last tile"},
        {0, 0, false, false, false, false, "not high quality"},
    };
    for (const Case& c : cases)
    {
        display::TileQuad quad;
        ASSERT_TRUE(display::loadTiles(quad, doc, c.row, c.column, 239, full, c.withNeighbours, false))
            << c.what;
        EXPECT_TRUE(quad.t[0]) << c.what;
        EXPECT_EQ(quad.t[1] != nullptr, c.right) << c.what;
        EXPECT_EQ(quad.t[2] != nullptr, c.below) << c.what;
        EXPECT_EQ(quad.t[3] != nullptr, c.diagonal) << c.what;
        quad.Release();
    }
    display::TileQuad quad;
    EXPECT_FALSE(display::loadTiles(quad, doc, 2, 0, 239, full, false, false)) << "past the last row";
}
} // namespace

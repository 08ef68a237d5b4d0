#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Channels/SelectionLoad.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SelectionLoadValues, EachOperationCombinesAsItsFormula)
{
    struct Case
    {
        short op;
        uint8_t m, a, expected;
    } cases[] = {
        {mask_replace, 40, 200, 40},
        {mask_add, 0, 255, 0},      // full incoming coverage selects
        {mask_add, 200, 100, 45},   // 100 + 200 - 255
        {mask_add, 100, 100, 0},    // never below 0
        {mask_subtract, 0, 0, 255}, // full incoming coverage takes it out
        {mask_subtract, 200, 100, 155},
        {mask_subtract, 255, 30, 30}, // nothing incoming leaves it
        {mask_intersect, 0, 0, 0},
        {mask_intersect, 0, 255, 255},
        {mask_intersect, 127, 127, 191}, // 255 - (128 * 128 + 127) / 255
        {4, 10, 77, 77},                 // unknown operation: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(load_mask_value(c.op, c.m, c.a), c.expected) << "op " << c.op << " m " << int(c.m);
}

namespace
{
class SelectionLoadTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        // Every pixel of the document starts unselected (top byte 255).
        doc = make_picture(20, 30, "/tmp/SelectionLoad.riff", 0xFF808080u, false, false);
        ASSERT_NE(doc, nullptr);
        selection_load_hooks::save_selection_undo = [](canvas*, Rect* r, int16_t op)
        {
            ++saves;
            saved_rect = *r;
            saved_op = op;
        };
        saves = 0;
    }
    void TearDown() override
    {
        selection_load_hooks::save_selection_undo = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    // A pixel layer over the document rectangle bounds, opaque inside
    // (top byte 0) where inside(x, y) holds.
    layer* Layer(Rect bounds)
    {
        auto* l = new layer();
        l->height = int16_t(bounds.bottom - bounds.top);
        l->width = int16_t(bounds.right - bounds.left);
        l->bounds = bounds;
        l->origin_h = bounds.left;
        l->origin_v = bounds.top;
        IPictureDatabase* db =
            RIP_instance()->CreatePictureDatabase(l->width, l->height, 0x00112233u, tile_data_pixels, 0, 0);
        EXPECT_TRUE(l->pd.adopt(db, l));
        return l;
    }
    uint8_t Selection(int x, int y)
    {
        uint32_t p = 0;
        doc->pd.database()->pb_get(int16_t(y), int16_t(x), 1, &p);
        return uint8_t(p >> 24);
    }
    uint32_t Colour(int x, int y)
    {
        uint32_t p = 0;
        doc->pd.database()->pb_get(int16_t(y), int16_t(x), 1, &p);
        return p & 0xFFFFFF;
    }

    canvas* doc = nullptr;
    static inline int saves = 0;
    static inline Rect saved_rect = {0, 0, 0, 0};
    static inline int16_t saved_op = 0;
};
} // namespace

TEST_F(SelectionLoadTest, ALayersTransparencyReplacesThenCombinesWithTheSelection)
{
    layer* l = Layer(Rect{5, 10, 15, 20});
    ASSERT_TRUE(select_layer_transparency(doc, l, mask_replace));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saved_op, kLoadSelectionOperation);
    EXPECT_EQ(saved_rect.bottom, 20);
    EXPECT_EQ(saved_rect.right, 30);
    EXPECT_EQ(Selection(12, 7), 0) << "inside the layer: selected";
    EXPECT_EQ(Selection(9, 7), 255) << "left of the layer";
    EXPECT_EQ(Selection(12, 15), 255) << "below the layer";
    EXPECT_EQ(Colour(12, 7), 0x808080u) << "colours stay";
    EXPECT_TRUE(doc->selection_active);

    // Subtracting a layer over the right half takes those pixels out.
    layer* right = Layer(Rect{0, 15, 20, 30});
    ASSERT_TRUE(select_layer_transparency(doc, right, mask_subtract));
    EXPECT_EQ(Selection(12, 7), 0);
    EXPECT_EQ(Selection(16, 7), 255);
    // Adding it back selects the whole right half.
    ASSERT_TRUE(select_layer_transparency(doc, right, mask_add));
    EXPECT_EQ(Selection(16, 2), 0);
    EXPECT_EQ(Selection(3, 2), 255);
    l->Dispose();
    right->Dispose();
}

TEST_F(SelectionLoadTest, AnOutsideLayerOrAnUnknownOperationChangesNothing)
{
    struct Case
    {
        const char* name;
        Rect bounds;
        short op;
    } cases[] = {
        {"right of the document", Rect{0, 30, 10, 40}, mask_replace},
        {"above the document", Rect{-10, 0, 0, 10}, mask_replace},
        {"operation 4", Rect{0, 0, 10, 10}, 4},
        {"operation -1", Rect{0, 0, 10, 10}, -1},
    };
    for (const Case& c : cases)
    {
        layer* l = Layer(c.bounds);
        EXPECT_FALSE(select_layer_transparency(doc, l, c.op)) << c.name;
        EXPECT_EQ(saves, 0) << c.name;
        EXPECT_EQ(Selection(0, 0), 255) << c.name;
        EXPECT_FALSE(doc->selection_active) << c.name;
        l->Dispose();
    }
    EXPECT_FALSE(select_layer_transparency(nullptr, nullptr, mask_replace));
}

TEST_F(SelectionLoadTest, ALayerMaskEntryLoadsItsValues)
{
    auto* item = new layer();
    layer_mask* mask = make_layer_mask(Rect{0, 0, 20, 30}, 255);
    ASSERT_NE(mask, nullptr);
    item->layer_mask = mask;
    // Columns 4 to 7 of row 3 shown: selected once loaded.
    const uint8_t shown[4] = {0, 0, 0, 0};
    ASSERT_TRUE(mask->pd.database()->pb_put_mask_packed(3, 4, 4, shown));
    mask_entry entry;
    entry.mask_type = 4;
    entry.mask = mask;
    EXPECT_FALSE(IsLayerMaskSelected(item, doc)) << "an entry not in the document's list is not current";
    ASSERT_TRUE(load_mask_to_selection(doc, &entry, mask_replace));
    EXPECT_EQ(Selection(5, 3), 0);
    EXPECT_EQ(Selection(8, 3), 255);
    entry.mask_type = 3;
    EXPECT_FALSE(load_mask_to_selection(doc, &entry, mask_replace)) << "a floating layer's channel";

    mask_entry* listed = new_mask(doc, doc, 4, "Layer Mask", nullptr);
    ASSERT_NE(listed, nullptr);
    listed->mask = mask;
    select_mask(doc, listed, false);
    EXPECT_TRUE(IsLayerMaskSelected(item, doc));
    EXPECT_FALSE(IsLayerMaskSelected(item, nullptr));
    select_mask(doc, nullptr, false);
    EXPECT_FALSE(IsLayerMaskSelected(item, doc));
    item->Dispose();
}

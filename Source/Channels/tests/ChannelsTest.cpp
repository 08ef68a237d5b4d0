#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

using Channels = PictureRasterTest;

TEST_F(Channels, NumberedInOrderWithOneCurrent)
{
    canvas* doc = make_picture(10, 10, "/tmp/Channels.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(new_mask(nullptr, doc, 0, "None", nullptr), nullptr);
    const int16_t next = doc->next_mask_number;
    mask_entry* a = new_mask(doc, doc, 0, "Alpha", nullptr);
    mask_entry* b = new_mask(doc, doc, 1, "Beta", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->number, next);
    EXPECT_EQ(b->number, next + 1);
    EXPECT_STREQ(b->name.GetUTF8(), "Beta");
    EXPECT_EQ(doc->masks.prev, b);
    select_mask(doc, a, false);
    EXPECT_EQ(current_mask(doc), a);
    select_mask(doc, b, true);
    EXPECT_EQ(current_mask(doc), b);
    EXPECT_FALSE(a->selected);
    select_mask(doc, nullptr, false);
    EXPECT_EQ(current_mask(doc), nullptr);
    // The document frees its entries with it (LeakSanitizer).
    dispose_picture(doc);
}

TEST_F(Channels, TheShownChannelOfAPicture)
{
    canvas* doc = make_picture(10, 10, "/tmp/Channels.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    mask_entry* entry = new_mask(doc, doc, 2, "Alpha", nullptr);
    ASSERT_NE(entry, nullptr);
    layer_mask* channel = make_layer_mask(Rect{0, 0, 10, 10}, 0);
    ASSERT_NE(channel, nullptr);
    entry->mask = channel;
    EXPECT_EQ(get_visible_user_mask(doc), nullptr) << "no channel shown";
    channel->visible = 1;
    EXPECT_EQ(get_visible_user_mask(doc), channel) << "the first visible channel";
    EXPECT_FALSE(is_layer_mask_visible(doc));
    cruiser selected;
    selected.layer_mask = make_layer_mask(Rect{0, 0, 10, 10}, 255);
    ASSERT_NE(selected.layer_mask, nullptr);
    doc->selected_cruiser = &selected;
    EXPECT_EQ(get_visible_user_mask(doc), channel) << "a hidden layer mask is not shown";
    selected.layer_mask->visible = 1;
    EXPECT_EQ(get_visible_user_mask(doc), selected.layer_mask) << "the selected layer's mask comes first";
    EXPECT_TRUE(is_layer_mask_visible(doc));
    doc->selected_cruiser = nullptr;
    entry->mask = nullptr;
    delete channel;
    dispose_picture(doc);
}

// One channel value for the brushes that paint through a channel: the
// value sits in the top byte; a channel follows its picture's pattern or
// clamps to it, a layer mask clamps to its own extent.
TEST_F(Channels, OneMaskPixelFollowsTheEdgeRuleOfItsKind)
{
    canvas* doc = make_picture(10, 10, "/tmp/Channels.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    layer_mask* channel = make_layer_mask(Rect{0, 0, 10, 10}, 0);
    ASSERT_NE(channel, nullptr);
    uint8_t row[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    ASSERT_TRUE(channel->pd.database()->pb_put_mask_packed(3, 0, 10, row));
    EXPECT_EQ(load_pixel_mask(doc, channel, 2, 4, 3), 50u << 24);
    EXPECT_EQ(load_pixel_mask(doc, channel, 2, -5, 3), 10u << 24) << "clamped to the picture";
    EXPECT_EQ(load_pixel_mask(doc, channel, 2, 40, 3), 100u << 24);
    doc->pattern_on = 1;
    doc->pattern_type = 1;
    EXPECT_EQ(load_pixel_mask(doc, channel, 2, -1, 13), 100u << 24) << "wrapped by the pattern";
    EXPECT_EQ(load_pixel_mask(doc, channel, 4, -1, 3), 10u << 24) << "a layer mask clamps to itself";
    EXPECT_EQ(load_pixel_mask(doc, nullptr, 2, 1, 1), 0u);
    delete channel;
    dispose_picture(doc);
}

#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <vector>

namespace
{
class UndoCanvasSavesTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        install_undo_hooks();
        doc = make_picture(300, 500, "/tmp/UndoCanvasSaves.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    uint32_t Pixel(int row, int column)
    {
        uint32_t v = 0;
        doc->pd.database()->pb_get(int16_t(row), int16_t(column), 1, &v);
        return v;
    }
    void Put(int row, int column, uint32_t v)
    {
        doc->pd.database()->pb_put(int16_t(row), int16_t(column), 1, &v);
    }
    canvas* doc = nullptr;
};

TEST_F(UndoCanvasSavesTest, ChannelsGoOnWithACopyAndTheEntryKeepsTheirDatabase)
{
    layer_mask* channel = make_layer_mask(Rect{0, 0, 300, 500}, 40);
    ASSERT_NE(channel, nullptr);
    insqueue(&doc->channels, channel);
    IPictureDatabase* before = channel->pd.database();
    ASSERT_TRUE(init_other_undo(doc, undo_canvas_flip, 46, false));
    undo_stack_entry* entry = open_undo_entry(doc);
    save_user_masks_for_undo(doc);
    save_user_masks_for_undo(doc); // the same channel is kept once
    ASSERT_EQ(countqueue(&entry->data_swaps), 1);
    EXPECT_NE(channel->pd.database(), before);
    uint8_t value = 0;
    ASSERT_TRUE(channel->read_row(5, 7, 1, &value));
    EXPECT_EQ(value, 40) << "the copy holds the same values";
    // The operation changes the channel; the exchange brings it back and
    // forth.
    const uint8_t changed = 200;
    channel->pd.database()->pb_put_mask_packed(5, 7, 1, &changed);
    exchange_picture_data_swaps(entry);
    channel->read_row(5, 7, 1, &value);
    EXPECT_EQ(value, 40);
    EXPECT_EQ(channel->pd.database(), before);
    exchange_picture_data_swaps(entry);
    channel->read_row(5, 7, 1, &value);
    EXPECT_EQ(value, 200);
    done_with_undo(doc);
}

TEST_F(UndoCanvasSavesTest, WithoutAnOpenEntryTheChannelsStayAsTheyAre)
{
    layer_mask* channel = make_layer_mask(Rect{0, 0, 300, 500}, 40);
    ASSERT_NE(channel, nullptr);
    insqueue(&doc->channels, channel);
    IPictureDatabase* before = channel->pd.database();
    ASSERT_TRUE(init_other_undo(doc, undo_canvas_flip, 46, false));
    undo_stack_entry* earlier = open_undo_entry(doc);
    done_with_undo(doc);
    undo_errors_in_operation = 0;
    save_user_masks_for_undo(doc);
    EXPECT_EQ(undo_errors_in_operation, 1);
    EXPECT_EQ(channel->pd.database(), before);
    EXPECT_TRUE(emptyqueue(&earlier->data_swaps));
}

TEST_F(UndoCanvasSavesTest, WholeCanvasRecordExchangesDatabasesAndGeometry)
{
    Put(10, 10, 0xFF112233u);
    doc->bounds = Rect{1, 2, 3, 4};
    ASSERT_TRUE(init_other_undo(doc, undo_canvas_flip, 46, false));
    undo_stack_entry* entry = open_undo_entry(doc);
    IPictureDatabase* before = doc->pd.database();
    save_flip_undo(doc);
    EXPECT_NE(doc->pd.database(), before);
    EXPECT_EQ(Pixel(10, 10), 0xFF112233u) << "the document goes on with a copy";
    EXPECT_EQ(doc->bounds.bottom, 300);
    Put(10, 10, 0xFF445566u);
    exchange_picture_data_swaps(entry);
    EXPECT_EQ(doc->pd.database(), before);
    EXPECT_EQ(Pixel(10, 10), 0xFF112233u);
    EXPECT_EQ(doc->bounds.bottom, 3);
    exchange_picture_data_swaps(entry);
    EXPECT_EQ(Pixel(10, 10), 0xFF445566u);
    done_with_undo(doc);
}

TEST_F(UndoCanvasSavesTest, AFlipsLayerRecordsReplayBackwardBothWays)
{
    auto* item = new layer();
    insqueue(&doc->members, item);
    item->ref_transform[0] = 1;
    ASSERT_TRUE(init_undo(doc, false, 46, nullptr));
    undo_stack_entry* entry = open_undo_entry(doc);
    add_ref_trans_swap(item);
    item->ref_transform[0] = 2;
    add_undo_group_bounds(doc);
    done_with_undo(doc);
    auto first = [&] { return static_cast<layer_change_record*>(entry->layer_changes.next)->type; };
    EXPECT_EQ(first(), kChangeReferenceTransform);
    undo(false);
    EXPECT_EQ(item->ref_transform[0], 1);
    EXPECT_EQ(first(), kChangeGroupBounds) << "the next replay visits them the other way";
    redo();
    EXPECT_EQ(item->ref_transform[0], 2);
    EXPECT_EQ(first(), kChangeReferenceTransform);
}

TEST_F(UndoCanvasSavesTest, TransformUndoIsOneGroupOfTheLayersAndTheDocument)
{
    struct Case
    {
        int cancel_at; // 0: never
        int members;
    } cases[] = {{0, 3}, {1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cancel_at);
        Rect area{10, 10, 60, 60};
        auto* a = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
        auto* b = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF0000FFu, true, 0, 0, true));
        auto* s = new shape();
        s->kind = kCruiserShape;
        insqueue(&doc->members, a);
        insqueue(a, b);
        insqueue(b, s);
        if (c.cancel_at)
            ProgressMeter::RequestCancelAtAdvance(c.cancel_at, 1);
        wk_start("transform");
        initialize_transform_undo(doc, {{a, true}, {s, false}, {b, true}}, 72, 0.0f, 0.25f);
        wk_done();
        finalize_transform_undo(doc);
        ASSERT_EQ(countqueue(&doc->undo_queue), 1);
        base_undo_stack_entry* group = undo_entry_of(doc->undo_queue.next);
        ASSERT_EQ(group->entry_type, 1);
        EXPECT_EQ(countqueue(meta_undo_hooks::group_members(group)), c.members);
        release_undo_queues(doc);
    }
}

// ---- Channel entries ------------------------------------------------------

std::vector<queue*> ChannelList(canvas* doc)
{
    std::vector<queue*> out;
    for (queue* q = doc->masks.next; q != &doc->masks; q = q->next)
        out.push_back(q);
    return out;
}

TEST_F(UndoCanvasSavesTest, AnAddedChannelIsTakenOutAndPutBackInItsPlace)
{
    mask_entry* a = new_mask(doc, doc, 2, TZkStringUTF8("A"), nullptr);
    mask_entry* b = new_mask(doc, doc, 2, TZkStringUTF8("B"), nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(init_channel_undo(doc, undo_channel_added, 269, nullptr, nullptr)) << "no channel";
    ASSERT_TRUE(init_channel_undo(doc, undo_channel_added, 269, a, nullptr));
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(ChannelList(doc), (std::vector<queue*>{b}));
    redo();
    EXPECT_EQ(ChannelList(doc), (std::vector<queue*>{a, b})) << "back first, before b";
    undo(false);
    // The entry keeps a, out of the document, and frees it with itself
    // (LeakSanitizer otherwise).
}

TEST_F(UndoCanvasSavesTest, ADeletedChannelComesBackAfterItsNeighbour)
{
    mask_entry* a = new_mask(doc, doc, 2, TZkStringUTF8("A"), nullptr);
    mask_entry* b = new_mask(doc, doc, 2, TZkStringUTF8("B"), nullptr);
    mask_entry* c = new_mask(doc, doc, 2, TZkStringUTF8("C"), nullptr);
    ASSERT_TRUE(init_channel_undo(doc, undo_channel_removed, 270, b, nullptr));
    done_with_undo(doc);
    EXPECT_EQ(ChannelList(doc), (std::vector<queue*>{a, c}));
    undo(false);
    EXPECT_EQ(ChannelList(doc), (std::vector<queue*>{a, b, c}));
    redo();
    EXPECT_EQ(ChannelList(doc), (std::vector<queue*>{a, c}));
    // Left deleted: the entry frees b.
    mask_entry stranger;
    EXPECT_FALSE(init_channel_undo(doc, undo_channel_removed, 270, &stranger, nullptr))
        << "not one of the document's channels";
}

TEST_F(UndoCanvasSavesTest, ChannelAttributesComeBackAndAPolarityChangeInvertsTheValues)
{
    mask_entry* channel = new_mask(doc, doc, 2, TZkStringUTF8("Sky"), nullptr);
    layer_mask* values = make_layer_mask(Rect{0, 0, 300, 500}, 200);
    ASSERT_NE(values, nullptr);
    channel->mask = values;
    values->opacity = 0x4000;
    values->color = 0x000000FF;
    ASSERT_TRUE(init_channel_undo(doc, undo_channel_attributes, 290, channel, nullptr));
    done_with_undo(doc);
    // The change: every attribute, the polarity with the values it inverts.
    channel->name = TZkStringUTF8("Sea");
    values->opacity = 0xFFFF;
    values->color = 0x00FF0000;
    values->polarity = 1;
    ASSERT_TRUE(values->pd.database()->invert_mask_database(300, 500));

    undo(false);
    EXPECT_EQ(std::string(channel->name.GetUTF8()), "Sky");
    EXPECT_EQ(values->opacity, 0x4000);
    EXPECT_EQ(values->color, 0x000000FFu);
    EXPECT_EQ(values->polarity, 0);
    uint8_t v = 0;
    ASSERT_TRUE(values->read_row(10, 10, 1, &v));
    EXPECT_EQ(v, 200);
    redo();
    EXPECT_EQ(std::string(channel->name.GetUTF8()), "Sea");
    EXPECT_EQ(values->opacity, 0xFFFF);
    EXPECT_EQ(values->polarity, 1);
    ASSERT_TRUE(values->read_row(10, 10, 1, &v));
    EXPECT_EQ(v, 55);
    channel->mask = nullptr;
    delete values;
}

TEST_F(UndoCanvasSavesTest, ALayerMasksAttributesExchangeTheEnabledFlagButNeverInvert)
{
    layer_mask* mask = make_layer_mask(Rect{0, 0, 300, 500}, 200);
    ASSERT_NE(mask, nullptr);
    mask->enabled = 1;
    ASSERT_TRUE(init_channel_undo(doc, undo_channel_attributes, 290, nullptr, mask));
    done_with_undo(doc);
    mask->enabled = 0;
    mask->polarity = 1;
    mask->opacity = 0x1000;
    undo(false);
    EXPECT_EQ(mask->enabled, 1);
    EXPECT_EQ(mask->polarity, 1) << "a layer mask keeps its polarity";
    EXPECT_EQ(mask->opacity, 0x8000);
    uint8_t v = 0;
    ASSERT_TRUE(mask->read_row(10, 10, 1, &v));
    EXPECT_EQ(v, 200) << "a layer mask's values stay";
    redo();
    EXPECT_EQ(mask->enabled, 0);
    EXPECT_EQ(mask->opacity, 0x1000);
    delete mask;
}
} // namespace

namespace
{
// A document channel holds four values to a stored pixel: its entry's slot
// is a quarter as wide, and a saved tile column covers 960 columns.
TEST_F(UndoCanvasSavesTest, AChannelsValuesComeBackFromItsPackedTiles)
{
    mask_entry* channel = new_user_mask(doc, doc, TZkStringUTF8("A"));
    ASSERT_NE(channel, nullptr);
    IPictureDatabase* values = channel->mask->pd.database();
    const uint32_t before = 0x11223344u, after = 0xAABBCCDDu;
    ASSERT_TRUE(values->pb_put(10, 100, 1, &before));

    ASSERT_TRUE(init_undo(doc, true, 1, channel));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->saved_mask, channel->mask);
    EXPECT_EQ(entry->pd.database()->tilesAcross, 1) << "(500 + 3) / 4 stored pixels";
    Rect area{0, 0, 20, 500};
    save_pixels_for_undo(doc, doc, &area, true);
    ASSERT_TRUE(values->pb_put(10, 100, 1, &after));
    Put(10, 100, 0x00ABCDEFu);
    done_with_undo(doc);

    uint32_t v = 0;
    undo(false);
    values->pb_get(10, 100, 1, &v);
    EXPECT_EQ(v, before);
    EXPECT_EQ(Pixel(10, 100), 0x00ABCDEFu) << "the document's pixels are not the channel's";
    EXPECT_EQ(undo_redraw.right, 960);
    EXPECT_EQ(undo_redraw.bottom, 240);
    redo();
    values->pb_get(10, 100, 1, &v);
    EXPECT_EQ(v, after);
}
} // namespace

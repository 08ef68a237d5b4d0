#include "Source/Undo/UndoRecords.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <cstring>
#include <vector>

namespace
{
class UndoRecordsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        install_undo_hooks();
        doc = make_picture(300, 500, "/tmp/UndoRecords.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    // The closed entry of an earlier operation, newest of the queue.
    undo_stack_entry* ClosedEarlierEntry()
    {
        EXPECT_TRUE(init_operations_undo(94, doc));
        undo_stack_entry* earlier = open_undo_entry(doc);
        done_with_undo(doc);
        return earlier;
    }
    static int Count(queue& head) { return head.prev ? countqueue(&head) : 0; }
    canvas* doc = nullptr;
};

TEST_F(UndoRecordsTest, WithoutAnOpenEntryNothingIsRecordedIntoAnEarlierOne)
{
    undo_stack_entry* earlier = ClosedEarlierEntry();
    ASSERT_NE(earlier, nullptr);
    shape item;
    cruiser text;
    cruiser_group group;
    add_shape_attr_swap(&item);
    add_shape_data_swap(&item);
    add_undo_text_insert(&text, 3, TZkStringUTF8("abc"));
    add_undo_trans_fixed(&text, 65536, 0);
    add_undo_group_bounds(&group);
    PFloaterPictureUndo request;
    request.layer = doc;
    request.rect = Rect{0, 0, 10, 10};
    request.save_pixels = 1;
    EXPECT_FALSE(add_undo_plugin_floater_picture(&request));
    EXPECT_EQ(Count(earlier->shape_attr_swaps), 0);
    EXPECT_EQ(Count(earlier->shape_data_swaps), 0);
    EXPECT_EQ(Count(earlier->layer_changes), 0);
}

TEST_F(UndoRecordsTest, WithUndoSuspendedNothingIsRecorded)
{
    undo_stack_entry* earlier = ClosedEarlierEntry();
    doc->undo_suspended = true;
    EXPECT_FALSE(init_operations_undo(176, doc));
    shape item;
    add_shape_attr_swap(&item);
    doc->undo_suspended = false;
    EXPECT_EQ(Count(earlier->shape_attr_swaps), 0);
    EXPECT_EQ(countqueue(&doc->undo_queue), 1);
}

TEST_F(UndoRecordsTest, PointRecordsRunNewestFirstAttributeRecordsOldestFirst)
{
    ASSERT_TRUE(init_other_undo(doc, undo_shape_attributes, 211, false));
    undo_stack_entry* entry = open_undo_entry(doc);
    shape item;
    item.points = NewHandleClear(2 * kControlPointBytes);
    item.last_point = 1;
    for (int32_t width : {1, 2, 3})
    {
        item.stroke_width = width << 16;
        item.flags = uint32_t(width);
        add_shape_data_swap(&item);
        add_shape_attr_swap(&item);
    }
    std::vector<uint32_t> points, attributes;
    for_each_record<shape_data_record>(entry->shape_data_swaps,
                                       [&](shape_data_record& r) { points.push_back(r.flags); });
    for_each_record<shape_attr_record>(entry->shape_attr_swaps,
                                       [&](shape_attr_record& r) { attributes.push_back(r.flags); });
    EXPECT_EQ(points, (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(attributes, (std::vector<uint32_t>{1, 2, 3}));
    for_each_record<shape_attr_record>(entry->shape_attr_swaps, [&](shape_attr_record& r)
                                       { EXPECT_EQ(r.stroke_width, int32_t(r.flags) << 16); });
    done_with_undo(doc);
}

TEST_F(UndoRecordsTest, PointCopyKeepsToThePointsTheShapeHolds)
{
    // A last index beyond the handle copies what is there, no further.
    ASSERT_TRUE(init_other_undo(doc, undo_shape_attributes, 176, false));
    undo_stack_entry* entry = open_undo_entry(doc);
    shape item;
    item.points = NewHandleClear(kControlPointBytes);
    std::memset(*item.points, 0x5A, kControlPointBytes);
    item.last_point = 9;
    add_shape_data_swap(&item);
    ASSERT_EQ(Count(entry->shape_data_swaps), 1);
    for_each_record<shape_data_record>(entry->shape_data_swaps,
                                       [&](shape_data_record& r)
                                       {
                                           ASSERT_NE(r.points, nullptr);
                                           EXPECT_EQ(GetHandleSize(r.points), kControlPointBytes);
                                           EXPECT_EQ(uint8_t((*r.points)[39]), 0x5A);
                                           EXPECT_EQ(r.last_point, 9);
                                       });
}

TEST_F(UndoRecordsTest, TextRecordsKeepTheirOwnCopies)
{
    ASSERT_TRUE(init_operations_undo(240, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    cruiser text;
    {
        TZkStringUTF8 typed("xy");
        add_undo_text_insert(&text, 4, typed);
        add_undo_text_delete(&text, 2, 3, TZkStringUTF8("q"));
    }
    struct Row
    {
        int16_t type, start, end;
        std::string text;
    };
    std::vector<Row> rows;
    for_each_record<layer_change_record>(entry->layer_changes,
                                         [&](layer_change_record& r)
                                         {
                                             auto& t = static_cast<text_change_record&>(r);
                                             rows.push_back({t.type, t.start, t.end, std::string(t.text)});
                                         });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, kChangeTextInsert);
    EXPECT_EQ(rows[0].start, 4);
    EXPECT_EQ(rows[0].end, -1);
    EXPECT_EQ(rows[0].text, "xy");
    EXPECT_EQ(rows[1].type, kChangeTextDelete);
    EXPECT_EQ(rows[1].start, 2);
    EXPECT_EQ(rows[1].end, 3);
    EXPECT_EQ(rows[1].text, "q");
}

TEST_F(UndoRecordsTest, TranslateStoresTheMaskPlacementAndUndoMovesItBack)
{
    auto* plain = new layer();
    auto* masked = new layer();
    insqueue(&doc->members, plain);
    insqueue(plain, masked);
    masked->layer_mask = make_layer_mask(Rect{10, 20, 50, 60}, 255);
    ASSERT_NE(masked->layer_mask, nullptr);

    ASSERT_TRUE(init_operations_undo(131, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_TRUE(add_undo_trans(plain, 5, 7, doc));
    ASSERT_TRUE(add_undo_trans(masked, 5, 7, doc));
    ASSERT_EQ(entry->changes.size(), 2u);
    EXPECT_EQ(entry->changes[0].mask_words[0], 0);
    EXPECT_EQ(entry->changes[0].mask_words[1], 0);
    EXPECT_EQ(entry->changes[1].mask_words[0], int32_t(10 | (20 << 16)));
    EXPECT_EQ(entry->changes[1].mask_words[1], int32_t(50 | (60 << 16)));
    // The operation moves layer and mask.
    masked->origin_h = 5;
    masked->origin_v = 7;
    masked->layer_mask->full_rect = Rect{17, 25, 57, 65};
    done_with_undo(doc);

    undo(false);
    EXPECT_EQ(masked->origin_h, 0);
    EXPECT_EQ(masked->layer_mask->full_rect.top, 10);
    EXPECT_EQ(masked->layer_mask->full_rect.left, 20);
    EXPECT_EQ(masked->layer_mask->full_rect.bottom, 50);
    EXPECT_EQ(masked->layer_mask->full_rect.right, 60);
    redo();
    EXPECT_EQ(masked->origin_h, 5);
    EXPECT_EQ(masked->layer_mask->full_rect.top, 17);
    EXPECT_EQ(masked->layer_mask->full_rect.right, 65);
}

TEST_F(UndoRecordsTest, DeletingAGroupsFirstLayerRecordsTheListHead)
{
    cruiser_group* group = make_empty_cruiser_group();
    ASSERT_NE(group, nullptr);
    insqueue(&doc->members, group);
    auto* bottom = new layer();
    auto* top = new layer();
    insqueue(&group->members, bottom);
    insqueue(bottom, top);
    ASSERT_TRUE(init_operations_undo(95, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_TRUE(add_undo_delete(bottom, doc));
    ASSERT_EQ(entry->changes.size(), 1u);
    EXPECT_EQ(entry->changes[0].after, &group->members);
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(group->members.next, static_cast<queue*>(bottom)) << "back in first place";
}

TEST_F(UndoRecordsTest, PluginPictureRecord)
{
    ASSERT_TRUE(init_operations_undo(264, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    struct Case
    {
        Rect rect;
        bool recorded;
    };
    const Case cases[] = {
        {{0, 0, 0, 10}, false},     // empty
        {{-20, -20, 0, 0}, false},  // empty once clamped
        {{300, 0, 400, 10}, false}, // below the layer
        {{-5, -5, 241, 10}, true},  // two rows of tiles
    };
    for (const Case& c : cases)
    {
        const int before = Count(entry->layer_changes);
        PFloaterPictureUndo request;
        request.layer = doc;
        request.rect = c.rect;
        request.save_pixels = 1;
        request.copy_now = 1;
        EXPECT_TRUE(add_undo_plugin_floater_picture(&request));
        EXPECT_EQ(Count(entry->layer_changes) - before, c.recorded ? 1 : 0);
    }
    for_each_record<layer_change_record>(entry->layer_changes,
                                         [&](layer_change_record& r)
                                         {
                                             ASSERT_EQ(r.type, kChangePluginPicture);
                                             auto& p = static_cast<plugin_picture_record&>(r);
                                             EXPECT_TRUE(p.main_saved);
                                             ASSERT_NE(p.main_db.database(), nullptr);
                                             IPictureDatabase* saved = p.main_db.database();
                                             EXPECT_TRUE(saved->GetSlot(0, 0)->HasFlags(kSlotUndoTouched));
                                             EXPECT_TRUE(saved->GetSlot(0, 1)->HasFlags(kSlotUndoTouched));
                                             EXPECT_FALSE(saved->GetSlot(1, 0)->HasFlags(kSlotUndoTouched));
                                             EXPECT_FALSE(p.size_saved);
                                         });
    done_with_undo(doc);
}

struct TextCall
{
    std::string what;
    int16_t position, count;
};
std::vector<TextCall> g_text_calls;

TEST_F(UndoRecordsTest, APluginPictureSizeRestoreRecomputesTheTopLevelGroup)
{
    // The layer sits two groups deep, G{H{L}, M}: the restore of its size,
    // place and bounds must reach G, not only H.
    Rect area{10, 20, 50, 80};
    auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF0000FFu, true, 0, 0, true));
    ASSERT_NE(l, nullptr);
    cruiser_group* g = make_empty_cruiser_group();
    cruiser_group* h = make_empty_cruiser_group();
    auto* m = new layer(); // a plain layer object, no pixels
    m->bounds = Rect{100, 100, 120, 130};
    insqueue(doc->members.prev, g);
    insqueue(&g->members, h);
    insqueue(h, m);
    insqueue(&h->members, l);
    compute_group_rect(g);
    const Rect before = l->bounds, group_before = g->bounds;
    ASSERT_TRUE(init_operations_undo(264, doc));
    PFloaterPictureUndo request;
    request.layer = l;
    request.rect = Rect{0, 0, l->height, l->width};
    request.save_pixels = 1;
    request.save_size = 1;
    request.copy_now = 1;
    ASSERT_TRUE(add_undo_plugin_floater_picture(&request));
    // The plug-in moves its picture 200 pixels down.
    l->origin_v = int16_t(l->origin_v + 200);
    l->bounds.top = int16_t(l->bounds.top + 200);
    l->bounds.bottom = int16_t(l->bounds.bottom + 200);
    compute_group_rect(g);
    const Rect group_moved = g->bounds;
    done_with_undo(doc);
    auto same = [](const Rect& a, const Rect& b)
    { return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right; };
    ASSERT_FALSE(same(group_before, group_moved));
    undo(false);
    EXPECT_TRUE(same(l->bounds, before));
    EXPECT_TRUE(same(h->bounds, before));
    EXPECT_TRUE(same(g->bounds, group_before));
    redo();
    EXPECT_TRUE(same(g->bounds, group_moved));
    doc->dispose_undo_redo();
    remqueue(l);
    dispose_picture_scrap(l);
    remqueue(g);
    delete g;
}

TEST_F(UndoRecordsTest, TextRecordsReplayAsDeletionAndInsertion)
{
    g_text_calls.clear();
    undo_record_hooks::text_delete = [](cruiser*, int16_t position, int16_t count) {
        g_text_calls.push_back({"delete", position, count});
    };
    undo_record_hooks::text_insert = [](cruiser*, int16_t position, const TZkStringUTF8& text) {
        g_text_calls.push_back({"insert " + std::string(text), position, 0});
    };
    ASSERT_TRUE(init_operations_undo(240, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    cruiser text;
    add_undo_text_insert(&text, 4, TZkStringUTF8("xyz"));
    done_with_undo(doc);
    undo(false);
    redo();
    undo_record_hooks::text_delete = nullptr;
    undo_record_hooks::text_insert = nullptr;
    ASSERT_EQ(g_text_calls.size(), 2u);
    EXPECT_EQ(g_text_calls[0].what, "delete");
    EXPECT_EQ(g_text_calls[0].position, 4);
    EXPECT_EQ(g_text_calls[0].count, 3);
    EXPECT_EQ(g_text_calls[1].what, "insert xyz");
    EXPECT_EQ(g_text_calls[1].position, 4);
    for_each_record<layer_change_record>(entry->layer_changes, [](layer_change_record& r)
                                         { EXPECT_EQ(r.type, kChangeTextInsert); });
}

TEST_F(UndoRecordsTest, ShapeOutlinesAreExchangedNewestFirstOnUndo)
{
    auto* item = new shape();
    item->kind = kCruiserShape;
    insqueue(&doc->members, item);
    item->flags = 1;
    ASSERT_TRUE(init_operations_undo(176, doc));
    add_shape_data_swap(item); // before step one
    item->flags = 2;
    add_shape_data_swap(item); // before step two
    item->flags = 3;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(item->flags, 1u) << "the oldest state comes back last";
    redo();
    EXPECT_EQ(item->flags, 3u);
}

short g_resets = 0;

TEST_F(UndoRecordsTest, AfterAReplayTheOpeningLayerIsCurrentAndTheControlsReload)
{
    cruiser_group* closed = make_empty_cruiser_group();
    insqueue(&doc->members, closed);
    auto* inner = new layer();
    insqueue(&closed->members, inner);
    auto* other = new layer();
    insqueue(closed, other);
    doc->selected_cruiser = inner; // selected inside a closed group
    g_resets = 0;
    undo_refresh_hooks::flo_reset = [](bool rebuild)
    {
        if (rebuild)
            ++g_resets;
    };
    ASSERT_TRUE(init_operations_undo(131, doc));
    ASSERT_TRUE(add_undo_trans(other, 3, 0, doc));
    done_with_undo(doc);
    set_floating_picture(doc, other, true, false);
    undo(false);
    undo_refresh_hooks::flo_reset = nullptr;
    EXPECT_EQ(doc->selected_cruiser, static_cast<cruiser*>(closed)) << "its outermost closed group";
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(other->selected, 0);
    EXPECT_EQ(get_outmost_closed_enclosing_group(doc, other), static_cast<cruiser*>(other));
}

TEST_F(UndoRecordsTest, TheMasksOfTheLayersSelectedBeforeAndAfterAreExchanged)
{
    auto* from = new layer();
    auto* to = new layer();
    insqueue(&doc->members, from);
    insqueue(from, to);
    layer_mask* mask = make_layer_mask(Rect{0, 0, 10, 10}, 255);
    ASSERT_NE(mask, nullptr);
    for (int16_t operation : {131, 333})
    {
        SCOPED_TRACE(operation);
        to->layer_mask = mask;
        from->layer_mask = nullptr;
        doc->selected_cruiser = from;
        ASSERT_TRUE(init_operations_undo(operation, doc));
        ASSERT_TRUE(add_undo_trans(to, 0, 0, doc));
        done_with_undo(doc);
        // Another layer is current when the entry is undone.
        set_floating_picture(doc, to, true, false);
        undo(false);
        EXPECT_EQ(from->layer_mask, mask);
        EXPECT_EQ(to->layer_mask, nullptr);
        release_undo_queues(doc);
    }
    from->layer_mask = nullptr;
    to->layer_mask = mask;
}
} // namespace

namespace
{
TEST_F(UndoRecordsTest, ARedoneDeletionLeavesNoRemovedLayerCurrent)
{
    auto* keep = new layer();
    auto* gone = new layer();
    insqueue(&doc->members, keep);
    insqueue(keep, gone);
    set_floating_picture(doc, gone, true, false);
    ASSERT_TRUE(init_operations_undo(33, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_TRUE(add_undo_delete(gone, doc));
    done_with_undo(doc);
    doc->set_selected_cruiser(nullptr);
    undo(false); // back in the tree and current again
    EXPECT_EQ(doc->selected_cruiser, static_cast<cruiser*>(gone));
    // The layer to make current after the redo is the one the redo takes out.
    entry->reference_layer = gone;
    redo(); // out again: it must not stay current
    EXPECT_NE(doc->selected_cruiser, static_cast<cruiser*>(gone));
    EXPECT_EQ(get_outmost_closed_enclosing_group(doc, gone), nullptr);
}
} // namespace

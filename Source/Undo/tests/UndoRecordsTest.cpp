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
#include "Text/CText.h"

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

namespace
{
struct PrivateUndoCall
{
    cruiser_plugin* layer;
    Handle data;
    bool redo;
};
std::vector<PrivateUndoCall> g_private_undo;

Handle Bytes(uint8_t value)
{
    Handle h = NewHandle(1);
    **h = char(value);
    return h;
}
} // namespace

// A plug-in's control change: the record keeps the pack data the layer had
// (the request's third word), the handed-through value, the rectangle and
// the last byte; undo and redo exchange the pack data and tell the plug-in.
TEST_F(UndoRecordsTest, PluginStateRecordExchangesThePackDataAndTellsThePlugin)
{
    g_private_undo.clear();
    undo_record_hooks::pf_private_undo = [](cruiser_plugin* item, plugin_state_record& r, bool redo)
    { g_private_undo.push_back({item, r.data, redo}); };
    auto* item = new cruiser_plugin();
    item->kind = kCruiserPlugin;
    insqueue(doc->members.prev, static_cast<queue*>(item));
    Handle before = Bytes(1), after = Bytes(2);
    item->plugin_data = before;

    ASSERT_TRUE(init_operations_undo(264, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    PFloaterControlUndo request;
    request.layer = item;
    request.value = 77;
    request.pack_data = before;
    request.rect = Rect{0, 0, 30, 40};
    request.caption = "Brightness";
    request.flag = 1;
    ASSERT_TRUE(add_undo_plugin_floater(&request));
    item->plugin_data = after; // the suite stores the new pack data
    done_with_undo(doc);
    ASSERT_EQ(Count(entry->layer_changes), 1);
    auto& r = *static_cast<plugin_state_record*>(entry->layer_changes.next);
    EXPECT_EQ(r.type, kChangePluginState);
    EXPECT_EQ(r.layer, item);
    EXPECT_EQ(r.data, before);
    EXPECT_EQ(r.value, 77);
    EXPECT_EQ(r.rect.bottom, 30);
    EXPECT_EQ(r.rect.right, 40);
    EXPECT_EQ(r.rerender, 1);

    do_pf_rerender = false;
    undo(false);
    EXPECT_EQ(item->plugin_data, before);
    EXPECT_EQ(r.data, after);
    redo();
    EXPECT_EQ(item->plugin_data, after);
    EXPECT_EQ(r.data, before);
    undo_record_hooks::pf_private_undo = nullptr;
    ASSERT_EQ(g_private_undo.size(), 2u);
    EXPECT_EQ(g_private_undo[0].layer, item);
    EXPECT_FALSE(g_private_undo[0].redo);
    EXPECT_EQ(g_private_undo[0].data, after) << "the record holds what the layer gave up";
    EXPECT_TRUE(g_private_undo[1].redo);
    // The entry frees the handle it holds, the layer its own (the sanitizer
    // build reports a leak or a double free otherwise).
}

TEST_F(UndoRecordsTest, PluginStateRequestsWithoutAPluginLayerOrEntryAreRefused)
{
    cruiser_plugin plugin;
    PFloaterControlUndo request;
    request.pack_data = Bytes(3);
    EXPECT_FALSE(add_undo_plugin_floater(nullptr));
    EXPECT_FALSE(add_undo_plugin_floater(&request)) << "no layer";
    request.layer = &plugin;
    plugin.kind = kCruiserPixels;
    ASSERT_TRUE(init_operations_undo(264, doc));
    EXPECT_FALSE(add_undo_plugin_floater(&request)) << "not a plug-in layer";
    done_with_undo(doc);
    plugin.kind = kCruiserPlugin;
    EXPECT_FALSE(add_undo_plugin_floater(&request)) << "no open entry";
    DisposeHandle(request.pack_data); // refused: still the caller's
}

namespace
{
text_cruiser* TextLayer()
{
    auto* t = new text_cruiser();
    t->kind = kCruiserText;
    t->text = make_text(0, 0, 100 << 16, 20 << 16);
    return t;
}

void Restyle(CText& t, float size, uint32_t color, float shadow_x)
{
    t.SetCenter(size, -size);
    t.SetPointSize(size);
    t.SetAngle(size / 10);
    t.SetCompositeMethod(int16_t(size));
    t.ColorChange(color);
    t.ShadowColorChange(~color);
    t.SetShadowBlurMethod(int32_t(size) + 1);
    t.SetShadowOffset(shadow_x, 2 * shadow_x);
}

void ExpectStyle(const CText& t, float size, uint32_t color, float shadow_x)
{
    float x, y;
    t.GetCenter(x, y);
    EXPECT_EQ(x, size);
    EXPECT_EQ(y, -size);
    EXPECT_EQ(t.point_size, size);
    EXPECT_EQ(t.angle, size / 10);
    EXPECT_EQ(t.composite_method, int16_t(size));
    EXPECT_EQ(t.GetColor(), color & 0xFFFFFF);
    EXPECT_EQ(t.GetShadowColor(), ~color & 0xFFFFFF);
    EXPECT_EQ(t.shadow_blur_method, int32_t(size) + 1);
    t.GetShadowOffset(x, y);
    EXPECT_EQ(x, shadow_x);
    EXPECT_EQ(y, 2 * shadow_x);
}
} // namespace

// One record serves undo and redo: each exchange sets the kept values
// through the text's setters and keeps the layer's.
TEST_F(UndoRecordsTest, TextParametersAreExchangedBothWays)
{
    text_cruiser* item = TextLayer();
    insqueue(doc->members.prev, static_cast<queue*>(item));
    CText& t = *item->text;
    Restyle(t, 12, 0x112233, 1.5f);
    ASSERT_TRUE(init_operations_undo(314, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    add_undo_text_parameters(item);
    Restyle(t, 30, 0x445566, -4);
    done_with_undo(doc);
    ASSERT_EQ(Count(entry->layer_changes), 1);
    EXPECT_EQ(static_cast<layer_change_record*>(entry->layer_changes.next)->type, kChangeTextParameters);
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        const int renders = t.renders;
        undo(false);
        ExpectStyle(t, 12, 0x112233, 1.5f);
        EXPECT_GT(t.renders, renders) << "laid out again";
        redo();
        ExpectStyle(t, 30, 0x445566, -4);
    }
    ASSERT_TRUE(init_operations_undo(314, doc));
    cruiser other;
    add_undo_text_parameters(&other);
    add_undo_text_curve_parameters(&other);
    EXPECT_EQ(Count(open_undo_entry(doc)->layer_changes), 0) << "not a text layer";
    done_with_undo(doc);
}

TEST_F(UndoRecordsTest, TextCurveIsExchangedWithItsCentre)
{
    text_cruiser* item = TextLayer();
    insqueue(doc->members.prev, static_cast<queue*>(item));
    CText& t = *item->text;
    TextBezier first;
    first.end[0] = 50;
    first.type = 1;
    t.curve = {first};
    t.SetCenter(5, 6);
    ASSERT_TRUE(init_operations_undo(315, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    add_undo_text_curve_parameters(item);
    TextBezier second = first;
    second.control_1[1] = -20;
    t.curve = {first, second};
    t.SetCenter(7, 8);
    done_with_undo(doc);
    ASSERT_EQ(Count(entry->layer_changes), 1);
    auto& r = *static_cast<text_curve_parameters*>(entry->layer_changes.next);
    ASSERT_NE(r.curve, nullptr);
    EXPECT_EQ(GetPtrSize(r.curve), 12 + 28);

    undo(false);
    ASSERT_EQ(t.curve.size(), 1u);
    EXPECT_EQ(t.curve[0].end[0], 50);
    EXPECT_EQ(t.curve[0].type, 1);
    EXPECT_EQ(t.center[0], 5);
    EXPECT_EQ(t.center[1], 6);
    EXPECT_EQ(GetPtrSize(r.curve), 12 + 2 * 28) << "the record keeps the curve it replaced";
    redo();
    ASSERT_EQ(t.curve.size(), 2u);
    EXPECT_EQ(t.curve[1].control_1[1], -20);
    EXPECT_EQ(t.center[0], 7);

    // A kept block that does not read back changes neither side.
    r.curve[3] = 9; // count 9: more than the block holds
    undo(false);
    EXPECT_EQ(t.curve.size(), 2u);
    EXPECT_EQ(t.center[0], 7);
    EXPECT_EQ(r.curve[3], 9);
}

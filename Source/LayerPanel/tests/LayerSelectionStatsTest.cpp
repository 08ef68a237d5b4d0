#include "Source/LayerPanel/LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/Operations/Grouping.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Channels/SelectionLoad.h"
#include "Source/DialogUtilities/LegacyPopups.h"
#include "Source/Picture/FloatingPicture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <vector>

namespace
{
class LayerSelectionStatsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(100, 100, "/tmp/LayerSelectionStats.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        saved_host = layer_list_host;
        layer_list_host.has_current_edit_area = [] { return true; };
        layer_list_host.current_document = [] { return static_cast<cruiser_group*>(canvas_main_buffer); };
    }
    void TearDown() override
    {
        layer_list_host = saved_host;
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }

public:
    template <class T> T* Add(cruiser_group* into, int16_t kind, bool selected)
    {
        auto* item = new T();
        item->kind = kind;
        item->selected = selected ? 1 : 0;
        item->bounds = Rect{10, 10, 20, 20};
        insqueue(into->members.prev, item);
        return item;
    }

protected:
    canvas* doc = nullptr;
    LayerListHost saved_host;
};

TEST_F(LayerSelectionStatsTest, ALayerInsideAClosedGroupCountsOnlyForTheStatistics)
{
    Add<layer>(doc, kCruiserPixels, true);
    auto* closed = Add<cruiser_group>(doc, kCruiserGroup, false);
    Add<layer>(closed, kCruiserPixels, true);
    int16_t count = 0;
    EXPECT_TRUE(floating_picture_selection(nullptr, &count, nullptr));
    EXPECT_EQ(count, 1);
    selection_stats stats;
    EXPECT_TRUE(floating_selection_stats(stats));
    EXPECT_EQ(stats.selection_count, 2);
    EXPECT_EQ(stats.picture_count, 2);
    EXPECT_TRUE(stats.pictures_only);
    EXPECT_FALSE(stats.shapes_only);
}

TEST_F(LayerSelectionStatsTest, KindsAndFlags)
{
    struct Case
    {
        const char* name;
        void (*build)(LayerSelectionStatsTest&, canvas*);
        short shapes, compounds, groups;
        bool shapes_only, pictures_only, pfloaters_only, has_shapes;
    } cases[] = {
        {"a compound shape",
         [](LayerSelectionStatsTest& t, canvas* d)
         {
             auto* s = t.Add<shape>(d, kCruiserShape, true);
             auto* child = new shape();
             insqueue(&s->children, child);
         },
         1, 1, 0, true, false, false, true},
        {"a group of shapes",
         [](LayerSelectionStatsTest& t, canvas* d)
         {
             auto* g = t.Add<cruiser_group>(d, kCruiserGroup, true);
             t.Add<shape>(g, kCruiserShape, false);
             t.Add<shape>(g, kCruiserShape, false);
         },
         0, 0, 1, true, false, false, true},
        {"an empty group",
         [](LayerSelectionStatsTest& t, canvas* d) { t.Add<cruiser_group>(d, kCruiserGroup, true); }, 0, 0, 1,
         false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.build(*this, doc);
        selection_stats stats;
        EXPECT_TRUE(floating_selection_stats(stats));
        EXPECT_EQ(stats.shape_count, c.shapes);
        EXPECT_EQ(stats.compound_count, c.compounds);
        EXPECT_EQ(stats.group_count, c.groups);
        EXPECT_EQ(stats.shapes_only, c.shapes_only);
        EXPECT_EQ(stats.pictures_only, c.pictures_only);
        EXPECT_EQ(stats.pfloaters_only, c.pfloaters_only);
        EXPECT_EQ(stats.has_shapes, c.has_shapes);
        while (!emptyqueue(&doc->members))
        {
            queue* q = doc->members.next;
            remqueue(q);
            dispose_cruiser(queue_cruiser(q));
        }
    }
}

TEST_F(LayerSelectionStatsTest, LocksAndTheEditArea)
{
    auto* l = Add<layer>(doc, kCruiserPixels, true);
    set_lock_proc(l);
    selection_stats stats;
    EXPECT_TRUE(floating_selection_stats(stats));
    EXPECT_FALSE(stats.all_writable);
    set_unlock_proc(l);
    EXPECT_TRUE(floating_selection_stats(stats));
    EXPECT_TRUE(stats.all_writable);
    layer_list_host.has_current_edit_area = [] { return false; };
    EXPECT_FALSE(floating_selection_stats(stats));
    EXPECT_EQ(stats.selection_count, 0);
}

TEST_F(LayerSelectionStatsTest, RedrawRectangles)
{
    auto* plain = Add<layer>(doc, kCruiserPixels, false);
    auto* s = Add<shape>(doc, kCruiserShape, false);
    Rect r;
    cruiser_inval_rect(plain, &r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 20);
    cruiser_inval_rect(s, &r);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 25);
    toggle_cruiser_visibility(plain);
    EXPECT_TRUE(plain->flags & kCruiserHidden);
    EXPECT_TRUE(static_cast<bool>(doc->changed));
    toggle_cruiser_visibility(plain);
    EXPECT_FALSE(plain->flags & kCruiserHidden);
    toggle_cruiser_visibility(nullptr);
}
} // namespace

namespace
{
TEST_F(LayerSelectionStatsTest, RowsCountGroupMembersButNotNestedGroupsMembers)
{
    Add<layer>(doc, kCruiserPixels, false);
    auto* g = Add<cruiser_group>(doc, kCruiserGroup, false);
    Add<layer>(g, kCruiserPixels, false);
    auto* inner = Add<cruiser_group>(g, kCruiserGroup, false);
    Add<layer>(inner, kCruiserPixels, false);
    auto* holder = Add<layer>(doc, kCruiserPixels, false);
    Add<layer>(holder, kCruiserPixels, false);
    EXPECT_EQ(count_layers(doc), 6); // layer, group, 2 members, holder, its item
    EXPECT_EQ(count_groups(g), 2);
    EXPECT_EQ(count_layers(nullptr), 0);
}

TEST_F(LayerSelectionStatsTest, RedoFloatingPictureMakesTheFirstSelectedLayerCurrent)
{
    auto* a = Add<layer>(doc, kCruiserPixels, false);
    auto* b = Add<layer>(doc, kCruiserPixels, true);
    (void)a;
    redo_floating_picture();
    EXPECT_EQ(doc->selected_cruiser, static_cast<cruiser*>(b));
    b->selected = 0;
    redo_floating_picture();
    EXPECT_EQ(doc->selected_cruiser, nullptr) << "nothing selected: the document itself";
}
} // namespace

namespace
{
// A document 100 x 100 whose pixels all start unselected, with pixel layers
// opaque over a rectangle and transparent around it.
class LayerTransparencySelectionTest : public LayerSelectionStatsTest
{
protected:
    void SetUp() override
    {
        LayerSelectionStatsTest::SetUp();
        selection_load_hooks::save_selection_undo = nullptr;
    }

public:
    layer* Opaque(Rect area, bool selected)
    {
        auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF000000u, false, 50, 50, false));
        EXPECT_NE(l, nullptr);
        l->bounds = area;
        l->origin_h = int16_t(area.left - l->h_margin);
        l->origin_v = int16_t(area.top - l->v_margin);
        l->opacity = 0xFFFF;
        l->transparency_masked = 1;
        l->selected = selected ? 1 : 0;
        std::vector<uint32_t> row(size_t(area.right - area.left), 0x00336699u);
        for (int y = area.top; y < area.bottom; ++y)
            l->pd.database()->pb_put(int16_t(y - l->origin_v), int16_t(area.left - l->origin_h),
                                     int16_t(row.size()), row.data());
        insqueue(doc->members.prev, l);
        return l;
    }
    uint8_t Selection(int x, int y)
    {
        uint32_t p = 0;
        doc->pd.database()->pb_get(int16_t(y), int16_t(x), 1, &p);
        return uint8_t(p >> 24);
    }
};
} // namespace

TEST_F(LayerTransparencySelectionTest, WhatTheSelectionIsMadeFrom)
{
    struct Case
    {
        const char* name;
        // Builds the layers; returns the layer passed in (may be null).
        cruiser* (*build)(LayerTransparencySelectionTest& t, canvas* d);
        short op;
        bool result;
        // Points expected selected (0) and not selected (255).
        std::vector<std::pair<int, int>> in, out;
    } cases[] = {
        {"one pixel layer: its own transparency",
         [](LayerTransparencySelectionTest& t, canvas*) -> cruiser* {
             return t.Opaque(Rect{10, 10, 20, 20}, false);
         },
         mask_replace,
         true,
         {{15, 15}},
         {{25, 15}, {5, 5}}},
        {"two selected layers: their transparency merged",
         [](LayerTransparencySelectionTest& t, canvas*) -> cruiser*
         {
             cruiser* first = t.Opaque(Rect{10, 10, 20, 20}, true);
             t.Opaque(Rect{50, 60, 70, 80}, true);
             return first;
         },
         mask_replace,
         true,
         {{15, 15}, {70, 60}},
         {{40, 40}}},
        {"a group holding a selected layer: the selected layers",
         [](LayerTransparencySelectionTest& t, canvas* d) -> cruiser*
         {
             t.Opaque(Rect{30, 30, 40, 40}, true);
             return t.Add<cruiser_group>(d, kCruiserGroup, false);
         },
         mask_add,
         true,
         {{35, 35}},
         {{5, 5}}},
        {"the document itself selects nothing",
         [](LayerTransparencySelectionTest&, canvas* d) -> cruiser* { return d; },
         mask_replace,
         false,
         {},
         {{5, 5}}},
        {"no layer and nothing selected",
         [](LayerTransparencySelectionTest&, canvas*) -> cruiser* { return nullptr; },
         mask_replace,
         false,
         {},
         {{5, 5}}},
        {"operation 4",
         [](LayerTransparencySelectionTest& t, canvas*) -> cruiser* {
             return t.Opaque(Rect{10, 10, 20, 20}, false);
         },
         4,
         false,
         {},
         {{15, 15}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        cruiser* item = c.build(*this, doc);
        EXPECT_EQ(select_layer_or_group_transparency(doc, item, c.op), c.result);
        for (auto [x, y] : c.in)
            EXPECT_EQ(Selection(x, y), 0) << x << "," << y;
        for (auto [x, y] : c.out)
            EXPECT_EQ(Selection(x, y), 255) << x << "," << y;
    }
    EXPECT_FALSE(select_layer_or_group_transparency(nullptr, nullptr, mask_replace));
}

TEST_F(LayerTransparencySelectionTest, TheCurrentLayerMaskIsLoadedInPlaceOfTheTransparency)
{
    layer* l = Opaque(Rect{10, 10, 20, 20}, false);
    l->layer_mask = make_layer_mask(Rect{0, 0, 100, 100}, 255);
    ASSERT_NE(l->layer_mask, nullptr);
    const uint8_t shown[3] = {0, 0, 0};
    ASSERT_TRUE(l->layer_mask->pd.database()->pb_put_mask_packed(50, 40, 3, shown));
    mask_entry* entry = new_mask(doc, doc, 4, "Layer Mask", nullptr);
    ASSERT_NE(entry, nullptr);
    entry->mask = l->layer_mask;
    select_mask(doc, entry, false);
    EXPECT_TRUE(select_layer_or_group_transparency(doc, l, mask_replace));
    EXPECT_EQ(Selection(41, 50), 0) << "shown by the mask";
    EXPECT_EQ(Selection(15, 15), 255) << "the layer's own pixels do not count";
}

TEST_F(LayerSelectionStatsTest, TheMethodPopUpsShowThePanelsMethods)
{
    MenuRef menu = NewMenu(310, reinterpret_cast<const unsigned char*>("\x06Method"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x0b"
                                                            "A;B;C;D;E;F"));
    struct Case
    {
        short method;
        bool depth;
        int16_t value;
    } cases[] = {{0, false, 1}, {5, false, 6}, {25, false, 26}, {3, true, 4}, {0, true, 1}};
    for (const Case& c : cases)
    {
        popup_record record;
        record.menu = menu;
        if (c.depth)
        {
            ASSERT_TRUE(SetDepthAlgorithm(c.method));
            stuff_composite_depth_menu(&record);
        }
        else
        {
            ASSERT_TRUE(SetAlgorithm(c.method));
            stuff_composite_menu(&record);
        }
        EXPECT_EQ(record.value, c.value) << c.method;
        EXPECT_EQ(record.redraws, 1);
        EXPECT_EQ(bool(IsMenuItemChecked(menu, MenuItemIndex(c.value))), c.value <= 6) << c.method;
    }
    stuff_composite_menu(nullptr);
    SetAlgorithm(0);
    SetDepthAlgorithm(0);
    DisposeMenu(menu);
}

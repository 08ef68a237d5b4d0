#include "Source/LayerPanel/LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/Operations/Grouping.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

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

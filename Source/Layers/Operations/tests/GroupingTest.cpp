#include "LayerOperationsFixture.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/Events.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/DataSources/LayersDataSource.h"
#include "Source/Layers/LayerNaming.h"
#include "Platform/Files/tests/TestFolder.h"
#include "UXUtility/StringTable.h"
#include "Source/Layers/Operations/Grouping.h"
#include "Source/Layers/Operations/LayerPanelDataSources.h"
#include "Source/Undo/UndoOperations.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;

std::vector<cruiser*> Members(cruiser_group* g)
{
    std::vector<cruiser*> out;
    for (queue* q = g->members.next; q != &g->members; q = q->next)
        out.push_back(queue_cruiser(q));
    return out;
}
} // namespace

TEST_F(LayerOperationsTest, GroupLegalNeedsTwoSelectedLayers)
{
    layer* a = Pixels(0, 0, 5, 5, kRed, "a");
    layer* b = Pixels(0, 0, 5, 5, kRed, "b");
    Append(doc, a);
    Append(doc, b);
    EXPECT_FALSE(group_legal());
    MakeCurrent(a);
    EXPECT_FALSE(group_legal());
    b->selected = 1;
    EXPECT_TRUE(group_legal());
}

TEST_F(LayerOperationsTest, GroupWithoutSelectionDoesNothing)
{
    Append(doc, Pixels(0, 0, 5, 5, kRed, "a"));
    EXPECT_FALSE(group_items(false, TZkStringUTF8("G")));
    EXPECT_EQ(TopLevel().size(), 1u);
}

TEST_F(LayerOperationsTest, GroupAndUngroupKeepStackingOrder)
{
    layer* a = Pixels(0, 0, 5, 5, kRed, "a");
    layer* b = Pixels(0, 0, 5, 5, kRed, "b");
    layer* c = Pixels(0, 0, 5, 5, kRed, "c");
    layer* d = Pixels(20, 10, 5, 5, kRed, "d");
    for (layer* l : {a, b, c, d})
        Append(doc, l);
    MakeCurrent(b);
    d->selected = 1;

    ASSERT_TRUE(group_items(false, TZkStringUTF8("Pair")));
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], a);
    EXPECT_EQ(tops[1], c);
    cruiser* g = tops[2];
    EXPECT_EQ(g->kind, kCruiserGroup);
    EXPECT_EQ(g->name, TZkStringUTF8("Pair"));
    EXPECT_FALSE(g->open);
    EXPECT_TRUE(g->selected);
    EXPECT_EQ(Members(g->as_group()), (std::vector<cruiser*>{b, d}));
    EXPECT_EQ(b->level, 2);
    EXPECT_EQ(g->bounds.right, 25) << "the group's bounds are its members' union";
    EXPECT_EQ(TavrinLayersDataSource().GetLastOperationResult().GetResult(), Layers::kSuccess);

    EXPECT_TRUE(ungroup_legal());
    ungroup_items();
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, c, b, d}));
    EXPECT_EQ(b->level, 1);

    // Undoing the ungroup brings the group back, undoing the grouping the
    // first order.
    ASSERT_TRUE(undo_layer_operations(doc));
    tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[2], g);
    EXPECT_EQ(Members(g->as_group()), (std::vector<cruiser*>{b, d}));
    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, b, c, d}));
}

TEST_F(LayerOperationsTest, UngroupLegalOnlyForATopLevelSelectedGroup)
{
    layer* inner = Pixels(0, 0, 5, 5, kRed, "inner");
    cruiser_group* nested = Group("nested", {inner});
    cruiser_group* outer = Group("outer", {nested});
    Append(doc, outer);
    MakeCurrent(nested);
    outer->open = 1;
    EXPECT_FALSE(ungroup_legal());
    outer->selected = 1;
    EXPECT_TRUE(ungroup_legal());
}

TEST_F(LayerOperationsTest, TranslateGroupMovesEveryMember)
{
    layer* a = Pixels(0, 0, 5, 5, kRed, "a");
    layer* b = Pixels(10, 10, 5, 5, kRed, "b");
    cruiser_group* g = Group("g", {a, Group("inner", {b})});
    g->bounds = Rect{0, 0, 15, 15};
    translate_group(g, 3, -2);
    EXPECT_EQ(g->bounds.left, 3);
    EXPECT_EQ(g->bounds.top, -2);
    EXPECT_EQ(a->bounds.left, 3);
    EXPECT_EQ(b->bounds.left, 13);
    EXPECT_EQ(b->bounds.top, 8);
    EXPECT_EQ(b->bounds.bottom, 13);
    dispose_cruiser(g);
}

TEST_F(LayerOperationsTest, LayerControlSourcesStartRegisteredAndUnpersisted)
{
    auto* opacity = dynamic_cast<DataSource<int>*>(FindBoundDataSource("layer-opacity"));
    auto* selected = dynamic_cast<DataSource<bool>*>(FindBoundDataSource("layer-selected"));
    ASSERT_NE(opacity, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(opacity->getValue(), 65535);
    EXPECT_FALSE(selected->getValue());
    EXPECT_EQ(int(floater_opacity()), 65535);
    opacity->setValue(1000, nullptr);
    EXPECT_EQ(int(floater_opacity()), 1000);
    floater_opacity() = 70000;
    EXPECT_EQ(opacity->getValue(), 65535) << "opacity is kept to its range";
}

TEST_F(LayerOperationsTest, PlaybackRefreshRebuildsThePanelModelOnceInstalled)
{
    layer* a = Pixels(0, 0, 5, 5, kRed, "a");
    layer* b = Pixels(0, 0, 5, 5, kRed, "b");
    Append(doc, a);
    cruiser_group* g = Group("G", {b});
    Append(doc, g);
    struct Heard : IDataListener
    {
        void onSourceChanged(const IDataSource*) override { ++count; }
        int count = 0;
    } panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);

    LayersPanelRefresh::initialize = nullptr;
    layers_data_source_initialize(doc);
    EXPECT_EQ(panel.count, 0) << "nothing to refresh before the model is installed";

    undo_refresh_hooks::layer_list = nullptr;
    InstallLayersPanelRefresh();
    layers_data_source_initialize(doc);
    EXPECT_EQ(panel.count, 1);
    // Undo's layer-list refresh is the same rebuild.
    ASSERT_NE(undo_refresh_hooks::layer_list, nullptr);
    undo_refresh_hooks::layer_list(doc);
    EXPECT_EQ(panel.count, 2);
    undo_refresh_hooks::layer_list = nullptr;
    panel.count = 1;
    EXPECT_EQ(TavrinLayersDataSource().GetLastOperationResult().GetChangeDescription(),
              Layers::ListRefreshed);
    for (cruiser* item : {static_cast<cruiser*>(a), static_cast<cruiser*>(b), static_cast<cruiser*>(g)})
        EXPECT_NE(Utility::WrapperForExistingCruiser(item), nullptr) << item->name.GetUTF8();

    TavrinLayersDataSource().PushFilter();
    TavrinLayersDataSource().Filter().Disallow(Layers::ListRefreshed);
    layers_data_source_initialize(doc);
    EXPECT_EQ(panel.count, 1) << "the filter holds the notification back";
    TavrinLayersDataSource().PopFilter();
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);
    LayersPanelRefresh::initialize = nullptr;
}

TEST_F(LayerOperationsTest, GroupingWithoutItsOwnEntryRecordsIntoNoEarlierOne)
{
    layer* a = Pixels(0, 0, 5, 5, kRed, "a");
    layer* b = Pixels(0, 0, 5, 5, kRed, "b");
    layer* c = Pixels(0, 0, 5, 5, kRed, "c");
    for (layer* l : {a, b, c})
        Append(doc, l);
    ASSERT_TRUE(init_operations_undo(94, doc));
    undo_stack_entry* earlier = open_undo_entry(doc);
    done_with_undo(doc);
    for (bool suspended : {false, true})
    {
        SCOPED_TRACE(suspended);
        MakeCurrent(a);
        c->selected = 1;
        doc->undo_suspended = suspended;
        // Without undo (asked for, or suspended) nothing is recorded, and
        // the earlier operation's entry is left as it was.
        ASSERT_TRUE(group_items(!suspended, TZkStringUTF8("G")));
        doc->undo_suspended = false;
        EXPECT_TRUE(earlier->changes.empty());
        EXPECT_EQ(countqueue(&doc->undo_queue), 1);
        ungroup_items();
        release_undo_queues(doc);
        ASSERT_TRUE(init_operations_undo(94, doc));
        earlier = open_undo_entry(doc);
        done_with_undo(doc);
    }
}

// Without a name the new group takes the default group name numbered after
// the highest number a layer of that name carries, however deep it lies.
TEST_F(LayerOperationsTest, GroupingWithoutANameNumbersAfterLayersAtAnyDepth)
{
    TestFolder strings;
    const std::string path =
        strings.Write("Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                     "<category key=\"Str#\"><string key=\"1_248\" "
                                     "value=\"Group %d\"/></category></strings>");
    ASSERT_TRUE(
        Halvane::Tavrin::Utility::String::Table::instance()->load(TZkStringUTF8(path.c_str()), false, false));
    auto numbered = [](int n) { return "Group " + std::to_string(n); };
    layer* deep = Pixels(0, 0, 5, 5, kRed);
    deep->name = numbered(3).c_str();
    Append(doc, Group("outer", {Group("inner", {deep})}));
    layer* a = Pixels(0, 0, 5, 5, kRed, "a");
    layer* b = Pixels(0, 0, 5, 5, kRed, "b");
    Append(doc, a);
    Append(doc, b);
    MakeCurrent(a);
    b->selected = 1;
    ASSERT_TRUE(group_items(false, TZkStringUTF8()));
    const cruiser* made = queue_cruiser(doc->members.prev);
    ASSERT_EQ(made->kind, kCruiserGroup);
    EXPECT_EQ(std::string(made->name.GetUTF8()), numbered(4));
}

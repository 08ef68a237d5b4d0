#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/Stacking.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/Session.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoOperations.h"
#include "Text/CText.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_panel_moves;

class StackingTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        install_undo_hooks();
        g_panel_moves.clear();
        stacking_host.move_panel_item = [](cruiser* l, cruiser_group*, unsigned long row)
        { g_panel_moves.push_back(std::string(l->name.GetUTF8()) + "@" + std::to_string(row)); };
        recording = token_start(kMemoryChannel, 0);
        ASSERT_NE(recording, nullptr);
        recording->flags |= kChannelBroadcast;
    }
    void TearDown() override
    {
        token_end(recording);
        session_free(recording);
        kill_all_sessions();
        stacking_host = StackingHost();
        doc->dispose_undo_redo();
        LayerOperationsTest::TearDown();
    }
    // A layer object over (left, top) to (right, bottom).
    cruiser* At(const char* name, int16_t left, int16_t top, int16_t right, int16_t bottom)
    {
        layer* l = Pixels(left, top, right - left, bottom - top, 0xFF000000u, name);
        l->bounds = Rect{top, left, bottom, right};
        return l;
    }
    static std::string Names(cruiser_group* list)
    {
        std::string out;
        for (queue* q = list->members.next; q != &list->members; q = q->next)
            out += std::string(queue_cruiser(q)->name.GetUTF8()) + " ";
        return out;
    }
    std::vector<uint8_t> Written() const
    {
        const auto* start = reinterpret_cast<const uint8_t*>(*recording->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(recording->cursor));
    }
    session_channel* recording = nullptr;
};

TEST_F(StackingTest, BringingTheTopLayerToFrontKeepsOrderOpensAnEntryAndRecords)
{
    cruiser* a = At("A", 0, 0, 10, 10);
    cruiser* b = At("B", 0, 0, 10, 10);
    Append(doc, a);
    Append(doc, b);
    MakeCurrent(b);
    front_btn_proc();
    EXPECT_EQ(Names(doc), "A B ");
    undo_stack_entry* e = open_undo_entry(doc);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, undo_layer_moved);
    EXPECT_EQ(e->operation, 94);
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0, 94, 0, 1, 0, 0, 0, 8}));
    EXPECT_EQ(g_panel_moves, (std::vector<std::string>{"B@0"}));
}

TEST_F(StackingTest, SendToBackAndItsUndo)
{
    cruiser* a = At("A", 0, 0, 10, 10);
    cruiser* b = At("B", 0, 0, 10, 10);
    cruiser* c = At("C", 0, 0, 10, 10);
    for (cruiser* x : {a, b, c})
        Append(doc, x);
    MakeCurrent(c);
    back_btn_proc();
    EXPECT_EQ(Names(doc), "C A B ");
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0, 94, 0, 0, 0, 0, 0, 8}));
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(Names(doc), "A B C ");
    redo();
    EXPECT_EQ(Names(doc), "C A B ");
}

TEST_F(StackingTest, ForwardOnePassesLayersItDoesNotOverlap)
{
    struct Case
    {
        const char* name;
        std::vector<Rect> above; // bounds of the layers above L, bottom up
        const char* expected;
    } cases[] = {
        // The third layer up overlaps: L lands directly above it.
        {"third", {{20, 20, 30, 30}, {0, 20, 10, 30}, {5, 5, 15, 15}, {0, 0, 10, 10}}, "M1 M2 M3 L M4 "},
        // None overlaps: L becomes the top.
        {"none", {{20, 20, 30, 30}, {0, 20, 10, 30}}, "M1 M2 L "},
        // Touching is not overlapping (M1's left is L's right).
        {"touch", {{0, 10, 10, 20}}, "M1 L "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cruiser_group* list = Group("G", {});
        list->open = 1;
        Append(doc, list);
        cruiser* l = At("L", 0, 0, 10, 10);
        Append(list, l);
        int n = 0;
        for (const Rect& r : c.above)
        {
            std::string name = "M" + std::to_string(++n);
            Append(list, At(name.c_str(), r.left, r.top, r.right, r.bottom));
        }
        MakeCurrent(l);
        forwards_one(l);
        EXPECT_EQ(Names(list), c.expected);
        remqueue(list);
        dispose_cruiser(list);
        doc->set_selected_cruiser(nullptr);
        doc->dispose_undo_redo();
    }
}

TEST_F(StackingTest, BackwardOneOfTheBottomLayerKeepsTheListHeadAsItsPlace)
{
    cruiser* a = At("A", 0, 0, 10, 10);
    cruiser* b = At("B", 0, 0, 10, 10);
    Append(doc, a);
    Append(doc, b);
    MakeCurrent(a);
    back_one(a);
    EXPECT_EQ(Names(doc), "A B ");
    undo_stack_entry* e = open_undo_entry(doc);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(layer_as_place(e->reference_layer), &doc->members);
    // Backward one under an overlapping layer: directly below it.
    MakeCurrent(b);
    back_one(b);
    EXPECT_EQ(Names(doc), "B A ");
}

TEST_F(StackingTest, ALayerInsideAClosedGroupMovesWithinThatGroup)
{
    cruiser* x = At("X", 0, 0, 10, 10);
    cruiser* y = At("Y", 0, 0, 10, 10);
    cruiser_group* g = Group("G", {x, y});
    g->open = 0;
    Append(doc, g);
    doc->set_selected_cruiser(x);
    x->selected = 1;
    front_btn_proc();
    EXPECT_EQ(Names(g), "Y X ");
    EXPECT_EQ(Names(doc), "G ");
    // The group shows as one row: no item of the layer to move.
    EXPECT_TRUE(g_panel_moves.empty());
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(Names(g), "X Y ");
}

TEST_F(StackingTest, ScriptLinesAndPrintedText)
{
    struct Case
    {
        script_handler handler;
        const char* line;
        bool flag;
        bool accepted;
        std::vector<uint8_t> bytes;
        const char* printed;
    } cases[] = {
        {proc_float_front_back, "\n", true, true, {0, 94, 0, 1, 0, 0, 0, 8}, "floating_bring_to_front\n"},
        {proc_float_front_back, "\n", false, true, {0, 94, 0, 0, 0, 0, 0, 8}, "floating_send_to_back\n"},
        {proc_float_forward_backward,
         " \n",
         false,
         true,
         {0, 95, 0, 0, 0, 0, 0, 8},
         "floating_backward_one\n"},
        {proc_float_group, "\n", false, true, {0, 93, 0, 0, 0, 0, 0, 8}, "floating_ungroup_items\n"},
        {proc_drop_all, "\n", false, true, {0, 100, 0, 0, 0, 0, 0, 8}, "drop_all\n"},
        {proc_drop, "\n", false, true, {0, 89, 0, 0, 0, 0, 0, 8}, "drop_command\n"},
        {proc_float_front_back, " 3\n", true, false, {}, ""},
        {proc_drop_all, "now\n", false, false, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        session_channel* ch = token_start(kMemoryChannel, 0);
        ASSERT_NE(ch, nullptr);
        std::string buffer = c.line;
        char* cursor = buffer.data();
        EXPECT_EQ(c.handler(1, ch, nullptr, &cursor, c.flag), c.accepted);
        if (c.accepted)
        {
            const auto* start = reinterpret_cast<const uint8_t*>(*ch->data);
            EXPECT_EQ(std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor)), c.bytes);
            char printed[64] = {};
            ochan = fmemopen(printed, sizeof printed, "w");
            token_header h{int16_t(c.bytes[1]), int16_t(c.bytes[3]), 8};
            EXPECT_TRUE(c.handler(2, nullptr, &h, nullptr, false));
            std::fclose(ochan);
            ochan = nullptr;
            EXPECT_STREQ(printed, c.printed);
        }
        token_end(ch);
        session_free(ch);
    }
}

TEST_F(StackingTest, UngroupAndDropAllRecordEvenWhenNothingHappens)
{
    cruiser* a = At("A", 0, 0, 10, 10);
    a->flags |= kCruiserLocked;
    Append(doc, a);
    int drops = 0;
    static int* counter = nullptr;
    counter = &drops;
    stacking_host.drop_all = [](canvas*, bool, bool) { ++*counter; };
    ungroup_btn_proc();
    drop_all_btn_proc();
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0, 93, 0, 0, 0, 0, 0, 8, 0, 100, 0, 0, 0, 0, 0, 8}));
    a->flags &= ~kCruiserLocked;
    drop_all_btn_proc();
    EXPECT_EQ(drops, 1);
}
} // namespace

namespace
{
text_cruiser* EmptyText(const char* name)
{
    auto* t = new text_cruiser();
    t->kind = kCruiserText;
    t->name = name;
    t->text = new CText();
    return t;
}

TEST_F(StackingTest, DeletingAnEmptyTextLayerRightAfterItsCreationLeavesNoTrace)
{
    cruiser* a = At("A", 0, 0, 10, 10);
    Append(doc, a);
    ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
    done_with_undo(doc);
    base_undo_stack_entry* before = undo_entry_of(doc->undo_queue.next);
    text_cruiser* t = EmptyText("T");
    ASSERT_TRUE(init_operations_undo(kTextLayerCreationOperation, doc));
    Append(doc, t);
    ASSERT_TRUE(add_undo_insert(t, doc, doc));
    done_with_undo(doc);
    MakeCurrent(t);
    delete_empty_text_floater(doc);
    EXPECT_EQ(countqueue(&doc->undo_queue), 1);
    EXPECT_EQ(undo_entry_of(doc->undo_queue.next), before);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a}));
    EXPECT_EQ(doc->selected_cruiser, a);
}

TEST_F(StackingTest, DeletingAnEmptyTextLayerLaterIsUndoable)
{
    text_cruiser* t = EmptyText("T");
    Append(doc, t);
    MakeCurrent(t);
    delete_empty_text_floater(doc);
    EXPECT_TRUE(TopLevel().empty());
    auto* entry = static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->operation, kDeleteLayerOperation);
    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{t}));
    // A text layer with text stays.
    t->text->characters = u"x";
    MakeCurrent(t);
    delete_empty_text_floater(doc);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{t}));
}

TEST_F(StackingTest, DeselectAllLeavesClosedGroupsMembersAlone)
{
    cruiser* x = At("X", 0, 0, 10, 10);
    cruiser* y = At("Y", 0, 0, 10, 10);
    cruiser* z = At("Z", 0, 0, 10, 10);
    cruiser_group* open = Group("open", {x});
    open->open = 1;
    cruiser_group* closed = Group("closed", {y});
    closed->open = 0;
    Append(doc, open);
    Append(doc, closed);
    Append(doc, z);
    x->selected = y->selected = z->selected = 1;
    deselect_all_items();
    EXPECT_EQ(x->selected + z->selected, 0);
    EXPECT_EQ(y->selected, 1);
}
} // namespace

namespace
{
TEST_F(StackingTest, RowWalkCountsAcrossTheLevelsItEnters)
{
    using namespace LayerOperations::Private::Utility;
    // Top first: T, G{g2, g1} (closed or open), B.
    cruiser* b = At("B", 0, 0, 1, 1);
    cruiser* g1 = At("g1", 0, 0, 1, 1);
    cruiser* g2 = At("g2", 0, 0, 1, 1);
    cruiser_group* g = Group("G", {g1, g2});
    cruiser* t = At("T", 0, 0, 1, 1);
    Append(doc, b);
    Append(doc, g);
    Append(doc, t);
    struct Case
    {
        uint8_t open;
        IterationStrategy strategy;
        cruiser* target;
        bool found;
        unsigned long index;
    } cases[] = {
        {0, kAllGroups, g1, true, 3},   {0, kOpenGroups, g1, false, 4}, {1, kOpenGroups, g1, true, 3},
        {1, kTopLevelOnly, b, true, 2}, {1, kOpenGroups, b, true, 4},   {0, kTopLevelOnly, g2, false, 3},
    };
    for (const Case& c : cases)
    {
        g->open = c.open;
        LayerOperations::IndexOfCruiser finder(c.target);
        IterateWithPredicate(doc, finder, c.strategy);
        EXPECT_EQ(finder.found, c.found) << c.target->name.GetUTF8() << " " << c.strategy;
        if (c.found)
        {
            EXPECT_EQ(finder.index, c.index) << c.target->name.GetUTF8() << " " << c.strategy;
        }
    }
}
} // namespace

namespace
{
TEST_F(StackingTest, MovesStayWithinTheListAndFloatingItemsHaveNoRowToMove)
{
    cruiser* x = At("X", 0, 0, 10, 10);
    cruiser* y = At("Y", 0, 0, 10, 10);
    cruiser_group* g = Group("G", {x, y});
    g->open = 1;
    cruiser* outside = At("O", 0, 0, 10, 10);
    Append(doc, g);
    Append(doc, outside);
    MakeCurrent(x);
    front_btn_proc();
    EXPECT_EQ(Names(g), "Y X ");
    EXPECT_EQ(Names(doc), "G O ");
    EXPECT_EQ(g_panel_moves, (std::vector<std::string>{"X@0"}));

    // A floating item in a pixel layer's own list.
    g_panel_moves.clear();
    layer* p = Pixels(0, 0, 20, 20, 0xFF000000u, "P");
    layer* f1 = Pixels(0, 0, 5, 5, 0xFF000000u, "f1");
    layer* f2 = Pixels(0, 0, 5, 5, 0xFF000000u, "f2");
    f1->bounds = f2->bounds = Rect{0, 0, 5, 5};
    Append(doc, p);
    Append(p, f1);
    Append(p, f2);
    MakeCurrent(f1);
    front_btn_proc();
    EXPECT_EQ(Names(p), "f2 f1 ");
    EXPECT_TRUE(g_panel_moves.empty());
}
} // namespace

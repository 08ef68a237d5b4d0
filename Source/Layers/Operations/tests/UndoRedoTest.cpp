// Undo and redo of layer operations made through the real operations: the
// entry goes back and forth as often as asked, each time leaving the tree
// and the layers' places exactly as they were after the step it stands for.
#include "LayerOperationsFixture.h"

#include "DataBinding/LayersDataSource/LayersDataSource.h"

#include "Source/Layers/Operations/Align.h"
#include "Source/Layers/Operations/Grouping.h"
#include "Source/Undo/UndoOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;
constexpr uint32_t kBlue = 0x000000FFu;

// One layer as the tree holds it: where it hangs and where it sits.
struct Placed
{
    const cruiser* item;
    const cruiser* holder;
    int16_t origin_h, origin_v;
    int16_t top, left, bottom, right;
    bool operator==(const Placed&) const = default;
};

void Walk(cruiser_group* list, const cruiser* holder, std::vector<Placed>& out)
{
    for (queue* q = list->members.next; q != &list->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        out.push_back({c, holder, c->origin_h, c->origin_v, c->bounds.top, c->bounds.left, c->bounds.bottom,
                       c->bounds.right});
        if (c->is_container())
            Walk(c->as_group(), c, out);
    }
}

class UndoRedoTest : public LayerOperationsTest
{
protected:
    std::vector<Placed> Tree()
    {
        std::vector<Placed> out;
        Walk(doc, nullptr, out);
        return out;
    }
    static undo_stack_entry* Newest(queue& head)
    {
        return emptyqueue(&head) ? nullptr : dynamic_cast<undo_stack_entry*>(undo_entry_of(head.next));
    }
    // Two top-level layers, a below b; both selected, b current.
    void TwoLayers()
    {
        a = PaintedPixels(10, 2, 10, 5, kRed);
        b = PaintedPixels(40, 20, 20, 5, kBlue);
        ASSERT_TRUE(a && b);
        Append(doc, a);
        Append(doc, b);
        MakeCurrent(b);
        a->selected = 1;
    }
    // Runs the operation, then undoes and redoes it twice, comparing the
    // tree after each step with the one the step stands for.
    void UndoRedoTwice(const std::function<void()>& operation)
    {
        const std::vector<Placed> before = Tree();
        operation();
        done_with_undo(doc);
        const std::vector<Placed> after = Tree();
        ASSERT_NE(before, after) << "the operation changed nothing";
        ASSERT_EQ(countqueue(&doc->undo_queue), 1);
        for (int round = 1; round <= 2; ++round)
        {
            SCOPED_TRACE(round);
            undo(false);
            EXPECT_EQ(Tree(), before) << "undo";
            ASSERT_EQ(countqueue(&doc->redo_queue), 1);
            EXPECT_EQ(Newest(doc->redo_queue)->kind, undo_layer_records_undone);
            redo();
            EXPECT_EQ(Tree(), after) << "redo";
            ASSERT_EQ(countqueue(&doc->undo_queue), 1);
            EXPECT_EQ(Newest(doc->undo_queue)->kind, undo_layer_records);
        }
    }
    layer* a = nullptr;
    layer* b = nullptr;
};

TEST_F(UndoRedoTest, NewLayerIsTakenOutAndPutBack)
{
    TwoLayers();
    layer* made = nullptr;
    UndoRedoTwice([&] { made = do_new_floater(false, true, 0xFF000000u); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, b, made}));
    // Undone last, the entry holds the new layer and frees it with itself
    // (the sanitizer build reports a leak otherwise).
    undo(false);
}

TEST_F(UndoRedoTest, DeletedLayerComesBackInItsPlace)
{
    TwoLayers();
    cruiser* c = PaintedPixels(0, 0, 4, 4, kRed);
    Append(doc, c);
    // Only a goes: the first member, so its place is the list's head.
    b->selected = 0;
    MakeCurrent(a);
    UndoRedoTwice(
        [&]
        {
            LayerOperations::DeleteLayer operation(doc, false);
            TavrinLayersDataSource().PerformOperation(operation);
        });
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{b, c}));
}

// Undo suspended: the layer still goes, and the operation's close frees it
// once (the sanitizer build reports a leak or a second free otherwise).
TEST_F(UndoRedoTest, DeletingWithUndoSuspendedFreesTheLayerOnce)
{
    TwoLayers();
    b->selected = 0;
    MakeCurrent(a);
    doc->undo_suspended = true;
    LayerOperations::DeleteLayer operation(doc, false);
    TavrinLayersDataSource().PerformOperation(operation);
    doc->undo_suspended = false;
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{b}));
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_EQ(unrecorded_delete_count(), 0u);
}

TEST_F(UndoRedoTest, GroupingInsertsTheGroupAndMovesTheMembersIntoIt)
{
    TwoLayers();
    cruiser* c = PaintedPixels(0, 0, 4, 4, kRed);
    Append(doc, c);
    UndoRedoTwice([&] { ASSERT_TRUE(group_items(false, TZkStringUTF8("Pair"))); });
    const std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0]->kind, kCruiserGroup);
    EXPECT_EQ(tops[1], c);
}

TEST_F(UndoRedoTest, UngroupingMovesTheMembersOutAndDeletesTheGroup)
{
    TwoLayers();
    ASSERT_TRUE(group_items(true, TZkStringUTF8("Pair")));
    ASSERT_TRUE(emptyqueue(&doc->undo_queue));
    cruiser* group = TopLevel().back();
    ASSERT_EQ(group->kind, kCruiserGroup);
    MakeCurrent(group);
    UndoRedoTwice([] { ungroup_items(); });
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, b}));
}

TEST_F(UndoRedoTest, AlignmentTranslatesTheLayersBackAndAgain)
{
    TwoLayers();
    UndoRedoTwice([] { align_with(kAlignStart, kAlignStart); });
    EXPECT_EQ(b->bounds.left, 10) << "to the first visible column";
    EXPECT_EQ(b->bounds.top, 2) << "to the first visible row";
}
} // namespace

#include "Source/Undo/UndoOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Tools/ToolSelector.h"

#include <memory>
#include <vector>

namespace
{
class UndoOperationsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(20, 30, "/tmp/Undo.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    canvas* doc = nullptr;
};

TEST_F(UndoOperationsTest, EntryOpensNotesInsertionsAndCloses)
{
    cruiser item;
    EXPECT_FALSE(add_undo_insert(&item, nullptr, doc)) << "no entry open yet";
    ASSERT_TRUE(init_operations_undo(288, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->operation, 288);
    EXPECT_EQ(entry->document, doc);
    EXPECT_TRUE(add_undo_insert(&item, nullptr, doc));
    ASSERT_EQ(entry->inserted.size(), 1u);
    EXPECT_EQ(entry->inserted[0].layer, &item);
    EXPECT_EQ(entry->inserted[0].group, static_cast<picture*>(doc));
    done_with_undo(doc);
    EXPECT_EQ(open_undo_entry(doc), nullptr);
    EXPECT_EQ(countqueue(&doc->undo_queue), 1);
}

TEST_F(UndoOperationsTest, NullDocumentMeansTheCurrentOne)
{
    canvas_main_buffer = nullptr;
    EXPECT_FALSE(init_operations_undo(288, nullptr));
    canvas_main_buffer = doc;
    ASSERT_TRUE(init_operations_undo(32, nullptr));
    ASSERT_TRUE(init_operations_undo(288, nullptr));
    // The first entry was closed when the second opened; newest first.
    EXPECT_EQ(countqueue(&doc->undo_queue), 2);
    EXPECT_EQ(open_undo_entry(nullptr)->operation, 288);
    done_with_undo();
    EXPECT_EQ(open_undo_entry(doc), nullptr);
}

std::vector<cruiser*> Order(canvas* doc)
{
    std::vector<cruiser*> out;
    for (queue* q = doc->members.next; q != &doc->members; q = q->next)
        out.push_back(queue_cruiser(q));
    return out;
}

// With no entry open (undo suspended) the layer is still taken out and is
// freed once when the operation closes: neither leaked (the sanitizer build
// reports it) nor left to the caller, who would free it a second time.
TEST_F(UndoOperationsTest, DeleteWithoutAnEntryTakesTheLayerOutAndFreesItAtTheClose)
{
    cruiser* a = new cruiser();
    cruiser* b = new cruiser();
    for (cruiser* l : {a, b})
        insqueue(doc->members.prev, static_cast<queue*>(l));
    doc->undo_suspended = true;
    EXPECT_FALSE(init_operations_undo(479, doc));
    ASSERT_EQ(open_undo_entry(doc), nullptr);
    ASSERT_TRUE(add_undo_delete(b, doc));
    EXPECT_EQ(Order(doc), (std::vector<cruiser*>{a}));
    EXPECT_EQ(unrecorded_delete_count(), 1u);
    EXPECT_FALSE(add_undo_delete(b, doc)) << "no longer linked";
    EXPECT_EQ(b->kind, a->kind) << "still readable until the close";
    done_with_undo(doc);
    EXPECT_EQ(unrecorded_delete_count(), 0u);
    EXPECT_EQ(countqueue(&doc->undo_queue), 0);
    doc->undo_suspended = false;
}

TEST_F(UndoOperationsTest, UndoRestoresRemovedMovedAndInsertedLayersInReverse)
{
    cruiser* a = new cruiser();
    cruiser* b = new cruiser();
    cruiser* c = new cruiser();
    for (cruiser* l : {a, b, c})
        insqueue(doc->members.prev, static_cast<queue*>(l));
    EXPECT_EQ(open_undo_entry(doc), nullptr);

    ASSERT_TRUE(init_operations_undo(479, doc));
    ASSERT_TRUE(add_undo_delete(b, doc));
    ASSERT_TRUE(add_undo_move(a, doc));
    remqueue(static_cast<queue*>(a));
    insqueue(doc->members.prev, static_cast<queue*>(a));
    cruiser* made = new cruiser();
    insqueue(static_cast<queue*>(c), static_cast<queue*>(made));
    ASSERT_TRUE(add_undo_insert(made, nullptr, doc));
    EXPECT_EQ(Order(doc), (std::vector<cruiser*>{c, made, a}));
    EXPECT_FALSE(undo_layer_operations(doc)) << "an open entry is not undone";
    done_with_undo(doc);

    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(Order(doc), (std::vector<cruiser*>{a, b, c}));
    EXPECT_EQ(countqueue(&doc->undo_queue), 0);
    EXPECT_EQ(countqueue(&doc->redo_queue), 1);
    EXPECT_FALSE(undo_layer_operations(doc));
    // The undone entry keeps the inserted layer and frees it with itself
    // (the sanitizer build reports it otherwise).
}

TEST_F(UndoOperationsTest, AnEntryNotUndoneFreesTheLayersItRemoved)
{
    cruiser* a = new cruiser();
    insqueue(doc->members.prev, static_cast<queue*>(a));
    ASSERT_TRUE(init_operations_undo(49, doc));
    ASSERT_TRUE(add_undo_delete(a, doc));
    EXPECT_TRUE(emptyqueue(&doc->members));
    done_with_undo(doc);
}
TEST_F(UndoOperationsTest, RedoReplaysTheChangesOldestFirstAndUndoWorksAgain)
{
    canvas_main_buffer = doc;
    cruiser* a = new cruiser();
    cruiser* b = new cruiser();
    cruiser* c = new cruiser();
    for (cruiser* l : {a, b, c})
        insqueue(doc->members.prev, static_cast<queue*>(l));
    ASSERT_TRUE(init_operations_undo(479, doc));
    // Each later change relies on the one before: made goes after b, which
    // is then moved, and a, made's new neighbour, is deleted. A translated
    // layer may hold members: the made one is an empty group.
    cruiser* made = new cruiser_group();
    insqueue(static_cast<queue*>(b), static_cast<queue*>(made));
    ASSERT_TRUE(add_undo_insert(made, nullptr, doc));
    ASSERT_TRUE(add_undo_move(b, doc));
    remqueue(static_cast<queue*>(b));
    insqueue(doc->members.prev, static_cast<queue*>(b));
    ASSERT_TRUE(add_undo_trans(made, 5, -3, doc));
    made->origin_h = 5;
    made->origin_v = -3;
    ASSERT_TRUE(add_undo_delete(a, doc));
    done_with_undo(doc);
    const std::vector<cruiser*> after{made, c, b};
    ASSERT_EQ(Order(doc), after);

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        undo(false);
        EXPECT_EQ(Order(doc), (std::vector<cruiser*>{a, b, c}));
        EXPECT_EQ(made->origin_h, 0);
        EXPECT_EQ(made->origin_v, 0);
        redo();
        EXPECT_EQ(Order(doc), after);
        EXPECT_EQ(made->origin_h, 5);
        EXPECT_EQ(made->origin_v, -3);
    }
    // Redone last, the entry holds a (the sanitizer build reports a leak or
    // a double free otherwise).
}

TEST_F(UndoOperationsTest, AnEntryStillOpenIsNeitherReplayedNorSwitched)
{
    cruiser* a = new cruiser();
    insqueue(doc->members.prev, static_cast<queue*>(a));
    ASSERT_TRUE(init_operations_undo(49, doc));
    ASSERT_TRUE(add_undo_delete(a, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    entry->undo_redo_inner(true, nullptr, nullptr);
    EXPECT_TRUE(emptyqueue(&doc->members));
    EXPECT_EQ(entry->kind, undo_layer_records);
    done_with_undo(doc);
}

TEST_F(UndoOperationsTest, ALayerRemovedTwiceInOneOperationIsFreedOnce)
{
    cruiser* a = new cruiser();
    insqueue(doc->members.prev, static_cast<queue*>(a));
    ASSERT_TRUE(init_operations_undo(49, doc));
    ASSERT_TRUE(add_undo_delete(a, doc));
    insqueue(&doc->members, static_cast<queue*>(a));
    ASSERT_TRUE(add_undo_insert(a, nullptr, doc));
    ASSERT_TRUE(add_undo_delete(a, doc));
    EXPECT_TRUE(emptyqueue(&doc->members));
    done_with_undo(doc);
    // Two removal records name a; the entry frees it once with itself.
}
} // namespace

namespace
{
// A tool that must end its state for some changes, and may refuse.
struct BusyTool : CToolSelector
{
    BusyTool() : CToolSelector(7) {}
    bool RequiresReset(uint32_t change) const override
    {
        asked.push_back(change);
        return requires_reset;
    }
    bool QueryEndTool() override
    {
        ++queries;
        return agrees;
    }
    bool requires_reset = false;
    bool agrees = true;
    mutable std::vector<uint32_t> asked;
    int queries = 0;
};
} // namespace

// Undo and redo ask the current tool first (state change 849): a tool that
// must end and refuses cancels them; inside another state manager the
// outermost one has asked already.
TEST_F(UndoOperationsTest, UndoAndRedoAskTheToolFirst)
{
    const struct
    {
        const char* what;
        bool tool, requires_reset, agrees, nested;
        bool runs;
        int queries;
    } cases[] = {
        {"no tool", false, false, false, false, true, 0},
        {"a tool with nothing to end", true, false, false, false, true, 0},
        {"the tool ends", true, true, true, false, true, 1},
        {"the tool refuses", true, true, false, false, false, 1},
        {"asked by an outer manager", true, true, false, true, true, 0},
    };
    canvas_main_buffer = doc;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cruiser* a = new cruiser();
        insqueue(doc->members.prev, static_cast<queue*>(a));
        ASSERT_TRUE(init_operations_undo(479, doc));
        ASSERT_TRUE(add_undo_delete(a, doc));
        done_with_undo(doc);
        BusyTool tool;
        tool.requires_reset = c.requires_reset;
        tool.agrees = c.agrees;
        CToolSelector::g_Tool = c.tool ? &tool : nullptr;
        {
            std::unique_ptr<CToolSelector::StateManager> outer;
            if (c.nested)
                outer = std::make_unique<CToolSelector::StateManager>();
            AutoPainting::instance()->set_play_state();
            undo(false);
            EXPECT_EQ(Order(doc).size(), c.runs ? 1u : 0u) << "undo";
            EXPECT_EQ(AutoPainting::instance()->isAutopaintingOrUnderpaintingPlaying(), !c.runs) << "automatic painting stops";
            EXPECT_EQ(countqueue(&doc->redo_queue), c.runs ? 1 : 0);
            if (!c.runs)
            {
                // Let the undo through to test the redo.
                tool.agrees = true;
                undo(false);
                tool.agrees = c.agrees;
            }
            ASSERT_EQ(countqueue(&doc->redo_queue), 1);
            redo();
            EXPECT_EQ(countqueue(&doc->redo_queue), c.runs ? 0 : 1) << "redo";
            EXPECT_EQ(CToolSelector::StateManager::sInstanceCount, c.nested ? 1 : 0);
        }
        EXPECT_EQ(CToolSelector::StateManager::sInstanceCount, 0) << "released on every path";
        EXPECT_EQ(tool.queries, c.runs ? 2 * c.queries : 3) << "undo refused, undo, redo refused";
        if (c.tool && !c.nested)
            for (uint32_t change : tool.asked)
                EXPECT_EQ(change, 849u);
        CToolSelector::g_Tool = nullptr;
        // Start the next case from an empty document.
        while (!emptyqueue(&doc->redo_queue))
            redo();
        EXPECT_TRUE(Order(doc).empty());
    }
}

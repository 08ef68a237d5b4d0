#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/LayerCommands.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/Session.h"
#include "Source/Startup/Preferences.h"
#include "Source/Undo/UndoOperations.h"

#include <string>
#include <vector>

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;
constexpr uint32_t kBlue = 0x000000FFu;

class LayerCommandsTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        install_undo_hooks();
        recording = token_start(kMemoryChannel, 0);
        ASSERT_NE(recording, nullptr);
        recording->flags |= kChannelBroadcast;
    }
    void TearDown() override
    {
        token_end(recording);
        session_free(recording);
        kill_all_sessions();
        layer_commands_host = LayerCommandsHost();
        doc->dispose_undo_redo();
        LayerOperationsTest::TearDown();
    }
    std::vector<uint8_t> Written() const
    {
        const auto* start = reinterpret_cast<const uint8_t*>(*recording->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(recording->cursor));
    }
    std::vector<int16_t> UndoKinds() const
    {
        std::vector<int16_t> kinds;
        for (queue* q = doc->undo_queue.next; q != &doc->undo_queue; q = q->next)
            kinds.push_back(static_cast<undo_stack_entry*>(undo_entry_of(q))->kind);
        return kinds;
    }
    session_channel* recording = nullptr;
};

// One layer as the document shows it, for comparing the states around a
// collapse.
struct Shown
{
    cruiser* item;
    std::string name;
    bool selected;
    std::vector<uint32_t> pixels;
    bool operator==(const Shown&) const = default;
};

TEST_F(LayerCommandsTest, CollapsingThreeLayersGivesOneNamedForTheTopmost)
{
    // An unselected layer between two selected ones and one above them: the
    // members must come back to their own places, not side by side.
    layer* a = Pixels(0, 0, 10, 10, kRed, "A");
    layer* between = Pixels(2, 2, 3, 3, kBlue, "between");
    layer* b = Pixels(5, 5, 10, 10, kBlue, "B");
    layer* c = Pixels(20, 20, 5, 5, kRed, "C");
    layer* above = Pixels(30, 30, 2, 2, kBlue, "above");
    for (layer* l : {a, between, b, c, above})
        Append(doc, l);
    for (layer* l : {a, b, c})
        l->selected = 1;
    doc->set_selected_cruiser(b);
    const std::vector<std::pair<int, int>> points = {{0, 0}, {7, 7}, {12, 12}, {22, 22}, {3, 3}, {31, 31}};
    auto shown = [&]
    {
        std::vector<Shown> out;
        for (cruiser* item : TopLevel())
        {
            Shown s{item, item->name.GetUTF8(), item->selected != 0, {}};
            for (auto [row, column] : points)
                s.pixels.push_back(Pixel(static_cast<picture*>(item), row, column));
            out.push_back(s);
        }
        return out;
    };
    const std::vector<Shown> before = shown();

    collapse_btn_proc(0, 0, true, 65535, true, TZkStringUTF8(), true);
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], static_cast<cruiser*>(between));
    EXPECT_EQ(tops[2], static_cast<cruiser*>(above));
    cruiser* made = tops[1];
    EXPECT_EQ(made->kind, kCruiserPixels);
    EXPECT_STREQ(made->name.GetUTF8(), "C");
    EXPECT_EQ(doc->selected_cruiser, made);
    EXPECT_EQ(Pixel(static_cast<picture*>(made), 0, 0), kRed);
    EXPECT_EQ(Pixel(static_cast<picture*>(made), 12, 12), kBlue);
    EXPECT_EQ(Pixel(static_cast<picture*>(made), 22, 22), kRed);
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0, 136, 0, 0, 0, 0, 0, 8}));
    const std::vector<Shown> after = shown();

    // One group-present entry holding the collapsed layer takes back the
    // grouping and the collapse.
    ASSERT_EQ(UndoKinds(), (std::vector<int16_t>{undo_group_present}));
    auto* newest = static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    EXPECT_EQ(newest->operation, 136);
    EXPECT_EQ(newest->saved_layer, made);
    EXPECT_FALSE(newest->open);
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        undo(false);
        EXPECT_EQ(shown(), before) << "undo";
        EXPECT_EQ(doc->selected_cruiser, static_cast<cruiser*>(b));
        ASSERT_EQ(countqueue(&doc->redo_queue), 1);
        redo();
        EXPECT_EQ(shown(), after) << "redo";
        EXPECT_EQ(doc->selected_cruiser, made);
        EXPECT_EQ(UndoKinds(), (std::vector<int16_t>{undo_group_present}));
    }
    // Undone last, the entry holds the collapsed layer and frees it with
    // itself; the members' group goes with it (the sanitizer build reports
    // a leak or a second free otherwise).
    undo(false);
}

// Watercolour cannot be collapsed: the grouping stands alone, and its entry
// replays its records instead of claiming a collapsed layer.
TEST_F(LayerCommandsTest, RefusedCollapseLeavesAGroupingThatUndoes)
{
    layer* a = Pixels(0, 0, 10, 10, kRed, "A");
    layer* wet = Pixels(5, 5, 10, 10, kBlue, "wet");
    wet->kind = kCruiserWaterColor;
    for (layer* l : {a, wet})
    {
        Append(doc, l);
        l->selected = 1;
    }
    doc->set_selected_cruiser(wet);
    const uint8_t asked = prefs.commit_without_asking;
    prefs.commit_without_asking = 1;
    collapse_btn_proc(0, 0, true, 65535, true, TZkStringUTF8(), false);
    prefs.commit_without_asking = asked;
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 1u);
    ASSERT_EQ(tops[0]->kind, kCruiserGroup);
    EXPECT_EQ(UndoKinds(), (std::vector<int16_t>{undo_layer_records}));
    auto* newest = static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    EXPECT_EQ(newest->saved_layer, nullptr);
    undo(false);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, wet}));
    redo();
    EXPECT_EQ(TopLevel(), tops);
}

// Undo suspended: the collapse still happens and nothing is left open.
TEST_F(LayerCommandsTest, CollapsingLayersWithUndoSuspendedStillCollapses)
{
    layer* a = Pixels(0, 0, 10, 10, kRed, "A");
    layer* b = Pixels(5, 5, 10, 10, kBlue, "B");
    for (layer* l : {a, b})
    {
        Append(doc, l);
        l->selected = 1;
    }
    doc->set_selected_cruiser(b);
    doc->undo_suspended = true;
    collapse_btn_proc(0, 0, true, 65535, true, TZkStringUTF8(), false);
    doc->undo_suspended = false;
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_STREQ(tops[0]->name.GetUTF8(), "B");
    EXPECT_TRUE(UndoKinds().empty());
}

TEST_F(LayerCommandsTest, CollapsingOneGroupOpensOperation136AndKeepsItsName)
{
    layer* a = Pixels(0, 0, 10, 10, kRed, "a");
    layer* b = Pixels(5, 5, 10, 10, kBlue, "b");
    cruiser_group* g = Group("Stack", {a, b});
    Append(doc, g);
    MakeCurrent(g);
    collapse_btn_proc(0, 0, true, 65535, true, TZkStringUTF8(), false);
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_STREQ(tops[0]->name.GetUTF8(), "Stack");
    ASSERT_FALSE(emptyqueue(&doc->undo_queue));
    auto* newest = static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    EXPECT_EQ(newest->operation, 136);
    EXPECT_EQ(UndoKinds(), (std::vector<int16_t>{undo_layer_records}));
    EXPECT_TRUE(Written().empty()) << "record false";
}

TEST_F(LayerCommandsTest, TrimOfAShapeAndCommitOfAGroupDoNothing)
{
    static int trims = 0;
    trims = 0;
    layer_commands_host.edit_area_document = [] { return canvas_main_buffer; };
    layer_commands_host.trim_proc = [](canvas*, cruiser*) { ++trims; };
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->name = "S";
    Append(doc, s);
    MakeCurrent(s);
    trim_btn_proc();
    EXPECT_EQ(trims, 0);
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(UndoKinds().empty());

    layer* a = Pixels(0, 0, 10, 10, kRed, "a");
    Append(doc, a);
    MakeCurrent(a);
    trim_btn_proc();
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(UndoKinds(), (std::vector<int16_t>{undo_canvas_trim}));
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0, 134, 0, 0, 0, 0, 0, 8}));

    cruiser_group* g = Group("G", {});
    Append(doc, g);
    MakeCurrent(g);
    const std::vector<cruiser*> before = TopLevel();
    general_commit();
    EXPECT_EQ(TopLevel(), before);
    EXPECT_EQ(UndoKinds().size(), 1u);
}
} // namespace

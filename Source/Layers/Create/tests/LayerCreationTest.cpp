#include "Source/Layers/Create/LayerCreation.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "DataBinding/tests/TestServices.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/Session.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Undo/UndoOperations.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
class LayerCreationTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        doc = make_picture(40, 60, "/tmp/Create.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        kill_all_sessions();
    }
    void TearDown() override
    {
        kill_all_sessions();
        do_selection_none(doc);
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    std::vector<layer*> TopLevel()
    {
        std::vector<layer*> out;
        for (queue* q = doc->members.next; q != &doc->members; q = q->next)
            out.push_back(static_cast<layer*>(queue_cruiser(q)));
        return out;
    }
    static uint32_t Pixel(picture* p, int row, int column)
    {
        uint32_t v = 0;
        p->pd.database()->pb_get(int16_t(row - p->origin_v), int16_t(column - p->origin_h), 1, &v);
        return v;
    }
    static void PutPixel(picture* p, int row, int column, uint32_t v)
    {
        p->pd.database()->pb_put(int16_t(row - p->origin_v), int16_t(column - p->origin_h), 1, &v);
    }
    static std::vector<uint8_t> Written(session_channel* ch)
    {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
    }
    canvas* doc = nullptr;
};

TEST_F(LayerCreationTest, NewLayerCoversSelectionOrCanvasAndOpensUndo)
{
    layer* whole = do_new_floater(false, true, 0xFF000000u);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->bounds.top, 0);
    EXPECT_EQ(whole->bounds.left, 0);
    EXPECT_EQ(whole->bounds.bottom, 40);
    EXPECT_EQ(whole->bounds.right, 60);
    EXPECT_EQ(whole->kind, kCruiserPixels);
    EXPECT_EQ(whole->opacity, 0xFFFF);
    EXPECT_EQ(whole->fresh_layer, 1);
    EXPECT_EQ(whole->transparency_masked, 1);
    EXPECT_EQ(doc->selected_cruiser, whole);
    EXPECT_EQ(Pixel(whole, 5, 5), 0xFF000000u);
    undo_stack_entry* entry = dynamic_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    ASSERT_FALSE(emptyqueue(&doc->undo_queue));
    EXPECT_EQ(entry->operation, 288);
    ASSERT_EQ(entry->inserted.size(), 1u);
    EXPECT_EQ(entry->inserted[0].layer, whole);

    do_selection_none(doc);
    SelectionEdges::SelectRect(doc, Rect{3, 7, 13, 27});
    layer* boxed = do_new_floater(false, false, 0xFF000000u);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->bounds.top, 3);
    EXPECT_EQ(boxed->bounds.left, 7);
    EXPECT_EQ(boxed->bounds.bottom, 13);
    EXPECT_EQ(boxed->bounds.right, 27);
    EXPECT_EQ(TopLevel().back(), boxed) << "without above_current it goes on top";
}

TEST_F(LayerCreationTest, AboveCurrentGoesJustAboveTheCurrentLayer)
{
    layer* bottom = create_floater(doc, 0, 0, 10, 10, false, false, 0, true, false, false, false, 50, 50,
                                   false, false, false);
    layer* top = create_floater(doc, 0, 0, 10, 10, false, false, 0, false, false, false, false, 50, 50, false,
                                false, false);
    ASSERT_TRUE(bottom && top);
    ASSERT_EQ(doc->selected_cruiser, bottom);
    layer* middle = create_floater(doc, 0, 0, 10, 10, false, true, 0, false, false, false, false, 50, 50,
                                   false, false, false);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(TopLevel(), (std::vector<layer*>{bottom, middle, top}));
}

TEST_F(LayerCreationTest, WatercolourLayerGetsWetPlaneAndDye)
{
    layer* wet =
        create_floater(doc, 2, 2, 8, 8, true, false, 0, false, false, false, true, 0, 0, false, false, false);
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(wet->kind, kCruiserWaterColor);
    EXPECT_EQ(wet->composite_method, 1);
    ASSERT_TRUE(wet->wd.present());
    uint32_t v = 0;
    wet->wd.database()->pb_get(0, 0, 1, &v);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST_F(LayerCreationTest, RecordedTokenIsSixteenBigEndianBytes)
{
    ASSERT_TRUE(initialize_scripts());
    session_channel* ch = token_start(kMemoryChannel, 0);
    ASSERT_NE(ch, nullptr);
    ch->flags |= kChannelBroadcast;
    layer* made = create_floater(doc, -3, 4, 20, 10, true, false, 0, false, true, false, false, 50, 50, false,
                                 false, true);
    ASSERT_NE(made, nullptr);
    const std::vector<uint8_t> expected = {0x01, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10,
                                           0xFF, 0xFD, 0x00, 0x04, 0x00, 0x14, 0x00, 0x0A};
    EXPECT_EQ(Written(ch), expected);
    token_end(ch);
    session_free(ch);
}

TEST_F(LayerCreationTest, TextLinesParseOrAreRefused)
{
    ASSERT_TRUE(initialize_scripts());
    const struct
    {
        const char* line;
        bool watercolour;
        bool accepted;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"x 1 y 2 width 3 height 4\r",
         false,
         true,
         {0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04}},
        {"x -5 y 0 width 1 height 32767\r",
         true,
         true,
         {0x01, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x01, 0x7F, 0xFF}},
        {"x 1 y 2 width 0 height 4\r", false, false, {}},
        {"x -32768 y 2 width 3 height 4\r", false, false, {}},
        {"x 1 y 2 width 3\r", false, false, {}},
        {"x 1 y 2 width 3 height 4 more\r", false, false, {}},
        {"y 1 x 2 width 3 height 4\r", false, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        session_channel* ch = token_start(kMemoryChannel, 0);
        ASSERT_NE(ch, nullptr);
        std::string buffer = c.line;
        char* cursor = buffer.data();
        EXPECT_EQ(proc_create_floater(1, ch, nullptr, &cursor, c.watercolour), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(Written(ch), c.bytes);
        }
        token_end(ch);
        session_free(ch);
    }
}

TEST_F(LayerCreationTest, TokenPrintsAndDescribesItsFields)
{
    const uint8_t bytes[] = {0x01, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0xFF, 0xFB, 0x00, 0x07,
                             0x00, 0x01, 0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    session_channel* ch = session_init(kMemoryChannel, bytes, int32_t(sizeof bytes));
    ASSERT_NE(ch, nullptr);
    token_header header{};
    ASSERT_EQ(session_get_bytes(ch, &header, sizeof header, kFieldHeader), 0);
    char printed[256] = {};
    ochan = fmemopen(printed, sizeof printed, "w");
    ASSERT_NE(ochan, nullptr);
    EXPECT_TRUE(proc_create_floater(2, ch, &header, nullptr, false));
    std::fclose(ochan);
    ochan = nullptr;
    EXPECT_STREQ(printed, "create_water_color x -5 y 7 width 1 height 32767\n");

    session_term(ch);
    session_free(ch);
    ch = session_init(kMemoryChannel, bytes, int32_t(sizeof bytes));
    ASSERT_NE(ch, nullptr);
    ASSERT_EQ(session_get_bytes(ch, &header, sizeof header, kFieldHeader), 0);
    static std::vector<script_list_element> described;
    described.clear();
    sl_elt_proc = [](const script_list_element& e, int32_t) { described.push_back(e); };
    EXPECT_TRUE(proc_create_floater(4, ch, &header, nullptr, false));
    sl_elt_proc = nullptr;
    ASSERT_EQ(described.size(), 4u);
    const int16_t mins[] = {-32767, -32767, 1, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(described[i].offset, int32_t(8 + 2 * i));
        EXPECT_EQ(described[i].kind, 5);
        EXPECT_EQ(described[i].short_min, mins[i]);
        EXPECT_EQ(described[i].short_max, 32767);
    }
    session_term(ch);
    session_free(ch);
}

TEST_F(LayerCreationTest, PlaybackIgnoresTheRecordedRectangle)
{
    layer* first = create_floater(doc, 0, 0, 10, 10, false, false, 0, true, false, false, false, 50, 50,
                                  false, false, false);
    ASSERT_NE(first, nullptr);
    first->bounds = Rect{0, 0, 10, 10};
    const uint8_t bytes[] = {0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x01,
                             0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    session_channel* ch = session_init(kMemoryChannel, bytes, int32_t(sizeof bytes));
    token_header header{};
    ASSERT_EQ(session_get_bytes(ch, &header, sizeof header, kFieldHeader), 0);
    EXPECT_TRUE(proc_create_floater(3, ch, &header, nullptr, false));
    session_term(ch);
    session_free(ch);
    const auto stack = TopLevel();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.back()->bounds.bottom, 10) << "covers the current layer, not the token's 2 x 2";
    EXPECT_EQ(stack.back()->bounds.right, 10);
}

TEST_F(LayerCreationTest, DuplicateCopiesPixelsSettingsAndGroupsInOrder)
{
    layer* source = create_floater(doc, 5, 5, 10, 10, false, false, 0, false, false, false, false, 50, 50,
                                   false, false, false);
    ASSERT_NE(source, nullptr);
    PutPixel(source, 6, 7, 0xFF123456u);
    source->name = "Ink 3";
    source->opacity = 0x8000;
    source->composite_method = 8;
    auto* copy = static_cast<layer*>(duplicate_cruiser(source, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pixel(copy, 6, 7), 0xFF123456u);
    EXPECT_STREQ(copy->name.GetUTF8(), "Ink 3");
    EXPECT_EQ(copy->opacity, 0x8000);
    EXPECT_EQ(copy->composite_method, 8);
    EXPECT_EQ(copy->selected, 0);
    dispose_cruiser(copy);

    // A group of groups keeps every level and the members' order.
    cruiser_group* outer = make_empty_cruiser_group();
    cruiser_group* inner = make_empty_cruiser_group();
    inner->name = "inner";
    remqueue(static_cast<queue*>(source));
    insqueue(inner->members.prev, static_cast<queue*>(source));
    layer* second = static_cast<layer*>(make_picture_scrap(4, 4, 0, false));
    second->name = "second";
    insqueue(outer->members.prev, static_cast<queue*>(inner));
    insqueue(outer->members.prev, static_cast<queue*>(second));
    auto* groupCopy = static_cast<cruiser_group*>(duplicate_cruiser(outer, nullptr));
    ASSERT_NE(groupCopy, nullptr);
    ASSERT_EQ(countqueue(&groupCopy->members), 2);
    cruiser* first = queue_cruiser(groupCopy->members.next);
    EXPECT_STREQ(first->name.GetUTF8(), "inner");
    EXPECT_STREQ(queue_cruiser(groupCopy->members.next->next)->name.GetUTF8(), "second");
    ASSERT_EQ(first->kind, kCruiserGroup);
    cruiser* innerCopy = queue_cruiser(static_cast<cruiser_group*>(first)->members.next);
    EXPECT_STREQ(innerCopy->name.GetUTF8(), "Ink 3");
    dispose_cruiser(groupCopy);
    dispose_cruiser(outer);
}

TEST_F(LayerCreationTest, DuplicateCancelledMidCopyGivesNothingAndLeavesTheSource)
{
    layer* source = static_cast<layer*>(make_picture_scrap(20, 30, 0xFF000000, false));
    ASSERT_NE(source, nullptr);
    PutPixel(source, 4, 5, 0x00ABCDEFu);
    // A depth plane as well: twice as many rows to copy.
    IPictureDatabase* depth =
        RIP_instance()->CreatePictureDatabase(source->width, source->height, 0, tile_data_pixels, 0, 0);
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(source->dd.adopt(depth, source));
    cruiser_group* group = make_empty_cruiser_group();
    insqueue(group->members.prev, static_cast<queue*>(source));
    layer* second = static_cast<layer*>(make_picture_scrap(6, 6, 0, false));
    insqueue(group->members.prev, static_cast<queue*>(second));

    struct Case
    {
        const char* what;
        cruiser* item;
        int advance;
        int meter; // each layer copied has its own
    };
    const Case cases[] = {
        {"in the pixels", source, 7, 1},
        {"in the depth plane", source, 20 + 3, 1},
        {"at the last row", source, 40, 1},
        {"in a group's first member", group, 5, 1},
        {"in a group's second member, the first copied", group, 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int started = ProgressMeter::Current().started;
        const int ended = ProgressMeter::Current().ended;
        ProgressMeter::RequestCancelAtAdvance(c.advance, c.meter);
        EXPECT_EQ(duplicate_cruiser(c.item, nullptr), nullptr);
        EXPECT_FALSE(ProgressMeter::Current().shown) << "the meter is put away";
        EXPECT_EQ(ProgressMeter::Current().ended - ended, ProgressMeter::Current().started - started);
        EXPECT_EQ(Pixel(source, 4, 5), 0x00ABCDEFu);
        EXPECT_EQ(countqueue(&group->members), 2);
    }
    // Not cancelled, the same copy is whole.
    auto* copy = static_cast<layer*>(duplicate_cruiser(source, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pixel(copy, 4, 5), 0x00ABCDEFu);
    EXPECT_TRUE(copy->dd.present());
    dispose_cruiser(copy);
    dispose_cruiser(group);
}

TEST_F(LayerCreationTest, DuplicateIntoRefusesGroupsShapesAndAreas)
{
    layer* source = static_cast<layer*>(make_picture_scrap(4, 4, 0, false));
    layer target;
    cruiser_group* group = make_empty_cruiser_group();
    shape s;
    s.kind = kCruiserShape;
    const Rect area{0, 0, 4, 4};
    EXPECT_EQ(duplicate_cruiser(&target, group, nullptr), nullptr);
    EXPECT_EQ(duplicate_cruiser(&target, &s, nullptr), nullptr);
    EXPECT_EQ(duplicate_cruiser(&target, source, &area), nullptr);
    EXPECT_EQ(duplicate_cruiser(&target, source, nullptr), &target);
    dispose_cruiser(group);
    dispose_cruiser(source);
}

TEST_F(LayerCreationTest, LayerFromCanvasCopiesItsPixels)
{
    PutPixel(doc, 3, 4, 0xFF00FF00u);
    doc->name = "Study";
    layer* made = create_layer_from_canvas(doc);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Pixel(made, 3, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(made, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(made->composite_method, 8);
    EXPECT_EQ(made->opacity, 0);
    EXPECT_STREQ(made->name.GetUTF8(), "Study");
    EXPECT_TRUE(emptyqueue(&doc->members)) << "the copy is not linked";
    dispose_picture_scrap(made);
}
} // namespace

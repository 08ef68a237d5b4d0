#include "Source/LayerPanel/LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/LayerSelection.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"

#include "DataBinding/tests/TestServices.h"

#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Written(session_channel* ch)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
    return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
}

class LayerIndicatorsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        install_undo_hooks();
        install_layer_panel();
        kill_all_sessions();
        ASSERT_TRUE(initialize_scripts());
        doc = make_picture(100, 100, "/tmp/LayerIndicators.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        recording = token_start(kMemoryChannel, 0);
        ASSERT_NE(recording, nullptr);
        recording->flags |= kChannelBroadcast;
    }
    void TearDown() override
    {
        token_end(recording);
        session_free(recording);
        kill_all_sessions();
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    shape* AddShape(bool selected)
    {
        auto* s = new shape();
        s->kind = kCruiserShape;
        s->selected = selected ? 1 : 0;
        insqueue(doc->members.prev, s);
        return s;
    }
    canvas* doc = nullptr;
    session_channel* recording = nullptr;
};

TEST_F(LayerIndicatorsTest, ShapeFillGoesToEverySelectedShapeWithUndoAndToken)
{
    shape* a = AddShape(true);
    shape* b = AddShape(true);
    shape* c = AddShape(false);
    doc->selected_cruiser = b;
    shape_fill_changeproc(0, true);
    EXPECT_TRUE(a->flags & kCruiserHasFill);
    EXPECT_TRUE(b->flags & kCruiserHasFill);
    EXPECT_FALSE(c->flags & kCruiserHasFill);
    EXPECT_EQ(Written(recording), (std::vector<uint8_t>{0, 210, 0, 0, 0, 0, 0, 10, 0, 1}));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, undo_shape_attributes);
    EXPECT_EQ(entry->operation, 210);
    int saved = 0;
    for_each_record<shape_attr_record>(entry->shape_attr_swaps,
                                       [&](shape_attr_record& r)
                                       {
                                           ++saved;
                                           EXPECT_FALSE(r.flags & kCruiserHasFill) << "the state before";
                                       });
    EXPECT_EQ(saved, 2);
}

TEST_F(LayerIndicatorsTest, ShapeFillWithoutASelectedLayerDoesNothing)
{
    shape* a = AddShape(true);
    shape_fill_changeproc(0, true);
    EXPECT_FALSE(a->flags & kCruiserHasFill);
    EXPECT_TRUE(Written(recording).empty());
}

TEST_F(LayerIndicatorsTest, TogglingIndicatorsTwiceRecordsTwiceAndRestoresTheCaption)
{
    display_item_marquee = false;
    const std::string first = show_hide_marquee_key();
    toggle_display_item_marquee();
    EXPECT_TRUE(display_item_marquee);
    EXPECT_EQ(std::string(show_hide_marquee_key()), "Hide Layer Indicators");
    toggle_display_item_marquee();
    EXPECT_EQ(std::string(show_hide_marquee_key()), first);
    const std::vector<uint8_t> twice = {0, 6, 0, 65, 0, 0, 0, 10, 0, 1, 0, 6, 0, 65, 0, 0, 0, 10, 0, 0};
    EXPECT_EQ(Written(recording), twice);
}

TEST_F(LayerIndicatorsTest, DropWithMaskPlaybackSetsTheSwitchAndPushesTheRawValue)
{
    drop_store_mask = false;
    const uint8_t payload[] = {0, 7};
    session_channel* ch = session_init(kMemoryChannel, payload, 2);
    ASSERT_NE(ch, nullptr);
    token_header header{6, 66, 10};
    EXPECT_TRUE(proc_drop_with_mask(3, ch, &header, nullptr, false));
    session_free(ch);
    EXPECT_TRUE(drop_store_mask);
    EXPECT_EQ(Halvane::Tavrin::DispatchCache::instance()->getShortValue(186), 7);
    EXPECT_EQ(Written(recording), (std::vector<uint8_t>{0, 6, 0, 66, 0, 0, 0, 10, 0, 1}));
    toggle_drop_with_mask();
    EXPECT_FALSE(drop_store_mask);
}

TEST_F(LayerIndicatorsTest, ShapeFillLinesAreBounded)
{
    session_channel* ch = token_start(kMemoryChannel, 0);
    std::string line = "is_on 3\r";
    char* cursor = line.data();
    EXPECT_TRUE(proc_shape_fill(1, ch, nullptr, &cursor, false));
    EXPECT_EQ(Written(ch), (std::vector<uint8_t>{0, 210, 0, 0, 0, 0, 0, 10, 0, 1}));
    token_end(ch);
    session_free(ch);
}
} // namespace

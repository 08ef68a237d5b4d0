#include "Source/Layers/Create/LayerControls.h"
#include "Source/Layers/Create/LayerCursor.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Tools/ToolSelector.h"

#include "Source/UIUpdate/IPaletteObject.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Text/CText.h"
#include "Source/UIUpdate/tests/QuietPaletteObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::IPaletteObject;

namespace
{
class FillSwitch : public QuietPaletteObject
{
public:
    int GetType() const override { return 8; }
    bool HasBool() override { return true; }
    bool GetBool() override { return values.empty() ? false : values.back(); }
    void SetBool(bool value, bool) override { values.push_back(value); }
    std::vector<bool> values;
};

class LayerCursor : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(100, 100, "/tmp/Cursor.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        reset_floater_cursor_state();
        direct_selection_subtool_index = 0;
    }
    void TearDown() override
    {
        CToolSelector::g_Tool = nullptr;
        reset_floater_cursor_state();
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    int16_t Track(int16_t tool, int h, int v, uint16_t modifiers = 0)
    {
        CToolSelector selector(tool);
        CToolSelector::g_Tool = &selector;
        ToolEvent event;
        event.document = doc;
        event.where = Point{int16_t(v), int16_t(h)};
        event.modifiers = modifiers;
        set_floater_cursor_and_palettes(event);
        CToolSelector::g_Tool = nullptr;
        return CCursor::current();
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(LayerCursor, EachToolHasItsCursor)
{
    const struct
    {
        int16_t tool, cursor;
    } cases[] = {{6, 212}, {13, 2}, {14, 2}, {18, 2}, {16, 144}, {17, 145}, {20, 147}, {15, 2}, {12, 141}};
    for (const auto& c : cases)
        EXPECT_EQ(Track(c.tool, 50, 50), c.cursor) << "tool " << c.tool;

    // Any other tool (or none) goes back to the cursor shown before.
    CCursor::set_cursor(5);
    CCursor::set_cursor(7);
    EXPECT_EQ(Track(40, 50, 50), 5);
}

TEST_F(LayerCursor, TextToolShowsTheTextCursorOverTheCurrentTextBox)
{
    auto* text = new text_cruiser();
    text->kind = kCruiserText;
    text->text = make_text(20 << 16, 30 << 16, 60 << 16, 40 << 16); // left, top, right, bottom
    ASSERT_NE(text->text, nullptr);
    insqueue(doc->members.prev, static_cast<queue*>(text));
    EXPECT_EQ(Track(int16_t(15), 25, 35), 2) << "not the current layer yet";
    doc->set_selected_cruiser(text);
    EXPECT_EQ(Track(int16_t(15), 25, 35), 98);
    EXPECT_EQ(Track(int16_t(15), 20, 30), 98) << "the box's top-left corner is inside";
    EXPECT_EQ(Track(int16_t(15), 60, 35), 2) << "its right edge is not";
    EXPECT_EQ(Track(int16_t(15), 25, 45), 2);
    doc->set_selected_cruiser(nullptr);
}

TEST_F(LayerCursor, CommandKeyLoadsTheSelectedShapeIntoTheControlsOnce)
{
    FillSwitch fill;
    update_table_manager(true, kShapeFillUpdateId, &fill);
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->selected = 1;
    s->stroke_width = 0x30000;
    s->fill_opacity = 0x4000;
    s->flags |= kCruiserHasFill;
    s->bounds = Rect{1, 2, 3, 4};
    insqueue(doc->members.prev, static_cast<queue*>(s));
    static std::vector<int> opacities;
    opacities.clear();
    layer_control_hooks::set_floater_opacity = [](int value)
    {
        opacities.push_back(value);
        return true;
    };
    auto* other = new layer();
    other->selected = 1;
    other->opacity = 0x1234;
    insqueue(doc->members.prev, static_cast<queue*>(other));

    EXPECT_EQ(Track(13, 50, 50, kToolCommandKey), 144) << "the direct-selection cursor";
    EXPECT_EQ(shape_linewidth_control(), 0x30000);
    EXPECT_EQ(opacities, std::vector<int>{0x4000});
    EXPECT_EQ(other->opacity, 0x1234) << "loading the controls changes no layer";
    EXPECT_EQ(s->fill_opacity, 0x4000);
    ASSERT_EQ(fill.values.size(), 1u);
    EXPECT_TRUE(fill.values.back());

    // While the key stays down nothing changes, except for the pointer.
    s->stroke_width = 0x50000;
    CCursor::set_cursor(9);
    EXPECT_EQ(Track(13, 50, 50, kToolCommandKey), 9);
    EXPECT_EQ(shape_linewidth_control(), 0x30000);
    direct_selection_subtool_index = 1;
    CCursor::set_cursor(11);
    EXPECT_EQ(Track(18, 50, 50, kToolCommandKey), 9) << "sub-tool 1: back to the cursor before";
    EXPECT_EQ(shape_linewidth_control(), 0x50000);
    EXPECT_EQ(fill.values.size(), 2u);
    EXPECT_EQ(opacities.size(), 2u);
    layer_control_hooks::set_floater_opacity = nullptr;

    // Without the key the tool's cursor is back.
    EXPECT_EQ(Track(13, 50, 50), 2);
    update_table_manager(false, kShapeFillUpdateId, &fill);
}

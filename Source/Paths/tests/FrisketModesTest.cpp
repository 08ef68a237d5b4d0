#include "Source/Paths/FrisketModes.h"
#include "Source/Paths/Frisket.h"

#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/UIUpdate/UpdateTable.h"

#include "DataBinding/tests/TestServices.h"

namespace
{
int g_pen_types = 0;
std::vector<std::pair<canvas*, bool>> g_marquee_calls;

class FrisketModesTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        doc = make_picture(20, 30, "/tmp/FrisketModes.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        saved_edit_area = canvas_host.window_edit_area;
        saved_pen_type = brush_library_host.set_pen_type;
        brush_library_host.set_pen_type = [] { ++g_pen_types; };
        frisket_hooks::set_marquee_state = [](canvas* d, bool show)
        { g_marquee_calls.emplace_back(d, show); };
        g_pen_types = 0;
        g_marquee_calls.clear();
    }
    void TearDown() override
    {
        frisket_hooks::set_marquee_state = nullptr;
        brush_library_host.set_pen_type = saved_pen_type;
        canvas_host.window_edit_area = saved_edit_area;
        doc->doc_window = nullptr;
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    // The document shown in a window: the current edit area's document.
    void Show()
    {
        doc->doc_window = reinterpret_cast<DocWindow*>(&window);
        canvas_host.window_edit_area = [](DocWindow* w) { return reinterpret_cast<EditArea*>(w); };
    }
    static short ShownMode()
    {
        return Halvane::Tavrin::DispatchCache::instance()->getShortValue(kUpdateFrisketDrawMode);
    }

    canvas* doc = nullptr;
    int window = 0;
    EditArea* (*saved_edit_area)(DocWindow*) = nullptr;
    void (*saved_pen_type)() = nullptr;
};

TEST(FrisketModeValues, ControlValuesAreClamped)
{
    const std::pair<int16_t, FrisketMode> cases[] = {
        {-5, kFrisketAnywhere}, {0, kFrisketAnywhere}, {1, kFrisketOutside},
        {2, kFrisketInside},    {3, kFrisketNoChange}, {9, kFrisketNoChange},
    };
    for (const auto& [value, mode] : cases)
        EXPECT_EQ(Frisket(value), mode) << value;
}

TEST_F(FrisketModesTest, ModesSetTheDocumentsFlagsAndAreShown)
{
    Show();
    struct Step
    {
        FrisketMode mode;
        uint8_t restricted, inside;
        short shown;
    } steps[] = {
        {kFrisketInside, 1, 1, 2},
        {kFrisketOutside, 1, 0, 1},
        {kFrisketNoChange, 1, 0, 1},
        {kFrisketAnywhere, 0, 0, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(int(s.mode));
        external_set_pencil(s.mode);
        EXPECT_EQ(doc->paths_active, s.restricted);
        EXPECT_EQ(doc->draw_inside, s.inside);
        EXPECT_EQ(get_pencil_value(), s.shown);
        EXPECT_EQ(ShownMode(), s.shown);
    }
    EXPECT_TRUE(doc->selection_active) << "mode 0 leaves the selection in force";
    EXPECT_EQ(doc->marquee_on, 1);
    EXPECT_EQ(g_pen_types, 3) << "every mode but 3 chooses the brush procedures again";
    ASSERT_EQ(g_marquee_calls.size(), 2u);
    EXPECT_TRUE(g_marquee_calls[0].second);
}

TEST_F(FrisketModesTest, WithoutAnEditAreaOnlyTheModeIsShown)
{
    doc->paths_active = 1;
    doc->draw_inside = 1;
    external_set_pencil(kFrisketAnywhere);
    EXPECT_EQ(doc->paths_active, 1);
    EXPECT_EQ(ShownMode(), 2);
    EXPECT_EQ(g_pen_types, 0);
    canvas_main_buffer = nullptr;
    EXPECT_EQ(get_pencil_value(), 0);
}

TEST_F(FrisketModesTest, ThePathListResetEndsTheModeOnlyWhenNothingIsLeftSelected)
{
    Show();
    external_set_pencil(kFrisketInside);
    // A raster selection keeps the mode and the marquee.
    doc->selection_rendered = 1;
    fri_reset(true);
    EXPECT_EQ(get_pencil_value(), 2);
    // So do paths.
    doc->selection_rendered = 0;
    frisket* path = newfrisket(0);
    insqueue(doc->selection_paths.prev, &path->link);
    fri_reset(true);
    EXPECT_EQ(get_pencil_value(), 2);
    free_frisket_queue(&doc->selection_paths);
    // Held back, or not asked for.
    dont_flo_reset = true;
    fri_reset(true);
    dont_flo_reset = false;
    fri_reset(false);
    EXPECT_EQ(get_pencil_value(), 2);
    EXPECT_EQ(doc->marquee_on, 1);
    fri_reset(true);
    EXPECT_EQ(get_pencil_value(), 0);
    EXPECT_EQ(doc->marquee_on, 0);
    ASSERT_FALSE(g_marquee_calls.empty());
    EXPECT_FALSE(g_marquee_calls.back().second);
}

TEST_F(FrisketModesTest, ShowingThePathsSelectsInside)
{
    assure_frisket_display();
    EXPECT_EQ(doc->paths_active, 0) << "no edit area: nothing to show";
    Show();
    doc->selection_active = false;
    assure_frisket_display();
    EXPECT_TRUE(doc->selection_active);
    EXPECT_EQ(doc->marquee_on, 1);
    EXPECT_EQ(get_pencil_value(), 2);
    EXPECT_EQ(ShownMode(), 2);
}
} // namespace

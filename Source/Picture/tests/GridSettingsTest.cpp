#include "GridSettings.h"
#include "PerspectiveBar.h"
#include "Source/UIUpdate/IPaletteObject.h"
#include "Source/UIUpdate/LegacySlider.h"
#include "Source/UIUpdate/tests/QuietPaletteObject.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/DialogUtilities/LegacyPopups.h"

#include "Source/Workspace/ResourcePresets.h"
#include "Utility/FixedGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::GoodPoint;

namespace
{
// Each test starts from the initial grid, hidden, snapping on.
class GridSettings : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        *global_grid_data() = grid_def();
        grid_tracing = false;
        grid_snapping = true;
        grid_spacing_legacy_value = 100 << 16;
        GridDisplay::grid_shown_changed = nullptr;
        GridDisplay::document_open = nullptr;
        GridDisplay::redraw = nullptr;
    }
};

// The initial record as stored, offset by offset.
const uint8_t kInitialRecord[kGridDefBytes] = {
    0x00, 0x00, 0x00, 0x00,                         // 0 h offset 0.0
    0x00, 0x00, 0x00, 0x00,                         // 4 v offset 0.0
    0x00, 0x00, 0x40, 0x41,                         // 8 h spacing 12.0
    0x00, 0x00, 0x40, 0x41,                         // 12 v spacing 12.0
    0x00, 0x00, 0x80, 0x3F,                         // 16 thickness 1.0
    0xFF, 0x80, 0x80, 0x00,                         // 20 grid colour 0x008080FF
    0xFF, 0xFF, 0xFF, 0x00,                         // 24 background 0x00FFFFFF
    0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, // 28 type and three units
    0x00, 0x00,                                     // 36 transparent, perspective on
    0x64, 0x00, 0x90, 0x01,                         // 38 vanishing point v 100, h 400
    0x90, 0x01, 0x64, 0x00,                         // 42 edge point v 400, h 100
    0x01, 0x01, 0x00, 0x00,                         // 46 visibilities, reserved
    0x64, 0x00,                                     // 50 perspective spacing 100
    0xFF, 0x80, 0x80, 0x00,                         // 52 horizontal colour
    0xFF, 0x00, 0x80, 0x00,                         // 56 vertical colour 0x008000FF
    0x06, 0xFF, 0x01, 0x00,                         // 60 reserved, reserved, place on next draw, reserved
    0x01, 0x00, 0x00, 0x00,                         // 64 reserved 1
};
} // namespace

TEST_F(GridSettings, TheInitialRecordByteForByte)
{
    uint8_t out[kGridDefBytes];
    grid_def_packer(*global_grid_read(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + kGridDefBytes),
              std::vector<uint8_t>(kInitialRecord, kInitialRecord + kGridDefBytes));
}

TEST_F(GridSettings, ARecordFromAnotherRunComesBackWhole)
{
    uint8_t stored[kGridDefBytes];
    for (size_t i = 0; i < kGridDefBytes; ++i)
        stored[i] = uint8_t(i * 37 + 11); // reserved bytes included
    grid_def g;
    ASSERT_TRUE(grid_def_unpacker(stored, kGridDefBytes, &g));
    uint8_t again[kGridDefBytes];
    grid_def_packer(g, again);
    EXPECT_EQ(std::vector<uint8_t>(again, again + kGridDefBytes),
              std::vector<uint8_t>(stored, stored + kGridDefBytes));

    grid_def untouched;
    EXPECT_FALSE(grid_def_unpacker(stored, kGridDefBytes - 1, &untouched)) << "a short record is refused";
    EXPECT_FALSE(grid_def_unpacker(nullptr, kGridDefBytes, &untouched));
    EXPECT_EQ(untouched.h_spacing, 12.0f);
}

TEST_F(GridSettings, PerspectivePresets)
{
    grid_def g;
    g.vanish = {-2, -300}; // v, h
    g.edges = {7, 9};
    g.horizontal_visible = 0;
    g.perspective_spacing = 40000;
    uint8_t out[kGridPresetBytes];
    perspective_grid_preset_packer(g, out);
    const uint8_t expected[kGridPresetBytes] = {
        0xD4, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, // vanishing x -300, y -2, sign-extended
        0x09, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // edge x 9, y 7
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // visibilities
        0x40, 0x9C, 0x00, 0x00,                         // spacing 40000
        0xFF, 0x80, 0x80, 0x00, 0xFF, 0x00, 0x80, 0x00, // colours
    };
    EXPECT_EQ(std::vector<uint8_t>(out, out + kGridPresetBytes),
              std::vector<uint8_t>(expected, expected + kGridPresetBytes));

    uint8_t stored[kGridPresetBytes];
    std::copy(expected, expected + kGridPresetBytes, stored);
    stored[16] = 5; // any non-zero visibility is true
    grid_def back;
    ASSERT_TRUE(perspective_grid_preset_unpacker(stored, kGridPresetBytes, &back));
    EXPECT_EQ(back.vanish.h, -300);
    EXPECT_EQ(back.vanish.v, -2);
    EXPECT_EQ(back.horizontal_visible, 1);
    EXPECT_EQ(back.perspective_spacing, 40000);
    uint8_t again[kGridPresetBytes];
    back.horizontal_visible = 0;
    perspective_grid_preset_packer(back, again);
    EXPECT_EQ(std::vector<uint8_t>(again, again + kGridPresetBytes),
              std::vector<uint8_t>(expected, expected + kGridPresetBytes));
}

TEST_F(GridSettings, Snapping)
{
    struct Case
    {
        const char* name;
        int16_t type;
        bool shown, snapping;
        double x, y;
        double snapped_x, snapped_y;
    } cases[] = {
        {"17.9 goes down", 1, true, true, 17.9, 30.2, 12, 36},
        {"18.1 goes up", 1, true, true, 18.1, 5.0, 24, 0},
        {"a tie keeps the truncated index", 1, true, true, 18.0, 30.0, 12, 24},
        {"vertical lines snap x only", 2, true, true, 17.9, 17.9, 12, 17.9},
        {"horizontal lines snap y only", 3, true, true, 17.9, 17.9, 17.9, 12},
        {"dots snap both", 4, true, true, 7.0, 7.0, 12, 12},
        {"an unknown type snaps nothing", 9, true, true, 7.0, 7.0, 7.0, 7.0},
        {"hidden grid", 1, false, true, 17.9, 17.9, 17.9, 17.9},
        {"snapping off", 1, true, false, 17.9, 17.9, 17.9, 17.9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        global_grid_data()->grid_type = c.type;
        grid_tracing = c.shown;
        grid_snapping = c.snapping;
        CFixedPoint2 p;
        p.x = int32_t(c.x * 65536);
        p.y = int32_t(c.y * 65536);
        snap_point_to_grid(&p);
        EXPECT_EQ(p.x, int32_t(c.snapped_x * 65536));
        EXPECT_EQ(p.y, int32_t(c.snapped_y * 65536));
    }
    // With an offset: the grid lines lie at 2.5 + 10n.
    global_grid_data()->grid_type = 1;
    grid_tracing = true;
    EXPECT_EQ(snap_coordinate_to_grid(9 << 16, 2.5f, 10.0f), int32_t(12.5 * 65536));
    EXPECT_EQ(snap_coordinate_to_grid(9 << 16, 0.0f, 0.0f), 9 << 16) << "no spacing, no snap";
    // Left of the origin: -18 ties to index -1, and trunc(x + 0.5) lands a
    // 65536th short of -12 px.
    EXPECT_EQ(snap_coordinate_to_grid(-18 << 16, 0.0f, 12.0f), -12 * 65536 + 1);

    // Values a stored grid may hold: an index past 16 bits still snaps, and
    // what no integer holds leaves the point where it was.
    EXPECT_EQ(snap_coordinate_to_grid(30000 << 16, 0.0f, 0.5f), 30000 << 16);
    EXPECT_EQ(snap_coordinate_to_grid(30001 << 16, 0.0f, 0.75f), int32_t(30000.75 * 65536));
    EXPECT_EQ(snap_coordinate_to_grid(9 << 16, 0.0f, 1e-30f), 9 << 16);
    EXPECT_EQ(snap_coordinate_to_grid(9 << 16, NAN, 12.0f), 9 << 16);
    EXPECT_EQ(snap_coordinate_to_grid(9 << 16, 1e30f, 12.0f), 9 << 16);
    EXPECT_EQ(snap_coordinate_to_grid(9 << 16, 0.0f, INFINITY), 9 << 16);
}

TEST_F(GridSettings, ShowingAndThePerspectiveGrid)
{
    int shownCalls = 0;
    static int* counter = nullptr;
    counter = &shownCalls;
    GridDisplay::grid_shown_changed = [](bool, bool) { ++*counter; };
    toggle_grid();
    EXPECT_TRUE(grid_tracing);
    EXPECT_FALSE(get_perspective_grid_on());
    set_perspective_grid_on(true);
    EXPECT_TRUE(get_perspective_grid_on());
    set_perspective_grid_on(true);
    EXPECT_EQ(shownCalls, 2) << "nothing when unchanged";
    toggle_grid();
    EXPECT_FALSE(get_perspective_grid_on());
    EXPECT_TRUE(grid_tracing) << "a layout grid stays on screen";
    toggle_perspective_grid();
    toggle_perspective_grid();
    EXPECT_FALSE(grid_tracing);
    EXPECT_EQ(global_grid_read()->perspective_on, 0);
    toggle_snap_to_grid();
    EXPECT_FALSE(grid_snapping);
}

TEST_F(GridSettings, PerspectiveValues)
{
    EXPECT_FALSE(grid_spacing_changeproc(100 << 16)) << "unchanged";
    EXPECT_TRUE(grid_spacing_changeproc(int32_t(10.4 * 65536)));
    EXPECT_EQ(global_grid_read()->perspective_spacing, 10);
    EXPECT_TRUE(grid_spacing_changeproc(int32_t(10.5 * 65536)));
    EXPECT_EQ(global_grid_read()->perspective_spacing, 11);
    EXPECT_EQ(grid_spacing_value(), 11 << 16);
    // the largest 16.16 value rounds to 32,768 pixels, which has no 16.16
    // form of its own
    EXPECT_TRUE(grid_spacing_changeproc(INT32_MAX));
    EXPECT_EQ(global_grid_read()->perspective_spacing, 32768);
    EXPECT_EQ(grid_spacing_value(), 0x7FFF0000);
    EXPECT_TRUE(grid_spacing_changeproc(int32_t(10.5 * 65536)));

    EXPECT_FALSE(set_grid_vanish({100, 400}));
    EXPECT_TRUE(set_grid_vanish({5, 6}));
    EXPECT_EQ(get_grid_vanish().h, 6);
    EXPECT_TRUE(set_grid_edges({1, 2}));
    EXPECT_EQ(get_grid_edges().v, 1);
    EXPECT_FALSE(set_horizontal_grid_color(0x008080FF));
    EXPECT_TRUE(set_vertical_grid_color(0x00123456));
    EXPECT_EQ(get_vertical_grid_color(), 0x00123456u);
    toggle_horizontal_grid_visible();
    EXPECT_FALSE(get_horizontal_grid_visible());
    EXPECT_FALSE(set_vertical_grid_visible(true));
}

TEST_F(GridSettings, PerspectiveChangesArePostedToTheirUpdateIds)
{
    using Halvane::Tavrin::DispatchCache;
    DispatchCache* posted = DispatchCache::instance();
    posted->clear();
    EXPECT_FALSE(grid_spacing_changeproc(100 << 16));
    EXPECT_FALSE(posted->hasFixedValue(385)) << "nothing changed, nothing posted";
    ASSERT_TRUE(grid_spacing_changeproc(int32_t(10.4 * 65536)));
    EXPECT_EQ(posted->getFixedValue(385), 10 << 16) << "the rounded spacing";

    // A change of a family posts that family's visibility only.
    ASSERT_TRUE(set_vertical_grid_visible(false));
    ASSERT_TRUE(posted->hasBoolValue(351));
    EXPECT_FALSE(posted->getBoolValue(351));
    EXPECT_FALSE(posted->hasBoolValue(352));
    toggle_horizontal_grid_visible();
    ASSERT_TRUE(posted->hasBoolValue(352));
    EXPECT_FALSE(posted->getBoolValue(352));
    ASSERT_TRUE(set_horizontal_grid_color(0x00102030));
    set_horizontal_grid_visible(true);
    EXPECT_TRUE(posted->getBoolValue(352));

    // Refreshing the controls posts them all.
    posted->clear();
    PB_update_grid_controls();
    EXPECT_EQ(posted->getFixedValue(385), 10 << 16);
    EXPECT_TRUE(posted->getBoolValue(352));
    ASSERT_TRUE(posted->hasBoolValue(351));
    EXPECT_FALSE(posted->getBoolValue(351));
    posted->clear();
}

namespace
{
class GridStorage : public GridSettings
{
protected:
    void SetUp() override
    {
        GridSettings::SetUp();
        ResourcePresets::Open("");
    }
    void TearDown() override
    {
        ResourcePresets::Close();
        ResourcePresets::confirm_replace = nullptr;
        GridSettings::TearDown();
    }
};

std::vector<uint8_t> Packed(const grid_def& g)
{
    uint8_t bytes[kGridDefBytes];
    grid_def_packer(g, bytes);
    return std::vector<uint8_t>(bytes, bytes + kGridDefBytes);
}
} // namespace

TEST_F(GridStorage, TheCurrentGridComesBackByteForByte)
{
    EXPECT_FALSE(restore_grid_settings()) << "nothing stored: the initial values stay";
    EXPECT_EQ(Packed(*global_grid_read()), Packed(grid_def()));

    grid_def& g = *global_grid_data();
    g.h_spacing = 7.25f;
    g.grid_type = 4;
    g.vanish = {-3, 900};
    g.reserved48[0] = 0xAB;
    g.reserved60 = 0x11;
    g.reserved63 = 0x22;
    g.reserved64 = -5;
    const std::vector<uint8_t> saved = Packed(g);
    ASSERT_TRUE(save_grid_settings());
    g = grid_def();
    ASSERT_TRUE(restore_grid_settings());
    EXPECT_EQ(Packed(*global_grid_read()), saved) << "reserved bytes included";

    // A second save replaces the record without asking.
    g.h_spacing = 3.0f;
    ASSERT_TRUE(save_grid_settings());
    EXPECT_EQ(preset_names(kGridSettingsType), std::vector<std::string>{"CurrentGrid"});
}

TEST_F(GridStorage, ARecordOfAnotherLengthLeavesTheGrid)
{
    for (size_t length : {size_t(0), size_t(67), size_t(69)})
    {
        SCOPED_TRACE(length);
        ASSERT_TRUE(save_resource(
            kGridSettingsType, "CurrentGrid", length,
            [](uint8_t* b, size_t n) { std::fill(b, b + n, uint8_t(0x5A)); }, false));
        EXPECT_FALSE(restore_grid_settings());
        EXPECT_EQ(Packed(*global_grid_read()), Packed(grid_def()));
    }
}

TEST_F(GridStorage, PerspectivePresetsByName)
{
    const PerspectiveBar& bar = PerspectiveBar::Instance();
    grid_def& g = *global_grid_data();
    g.vanish = {50, -20};
    g.edges = {300, 250};
    g.horizontal_visible = 0;
    g.perspective_spacing = 42;
    g.horizontal_color = 0x00112233;
    ASSERT_TRUE(PB_add_grid_preset("Street"));
    EXPECT_FALSE(PB_add_grid_preset("Street")) << "replacing asks, and no one agreed";
    ResourcePresets::confirm_replace = [](ResType, const std::string&) { return true; };
    EXPECT_TRUE(PB_add_grid_preset("Street"));
    g = grid_def();
    ASSERT_TRUE(PB_add_grid_preset("Plain"));
    EXPECT_EQ(PB_grid_preset_names(), (std::vector<std::string>{"Street", "Plain"}));

    // Selecting takes the preset's perspective values only.
    g.h_spacing = 30.0f;
    ASSERT_TRUE(PB_select_grid_preset("Street"));
    EXPECT_EQ(g.vanish.h, -20);
    EXPECT_EQ(g.vanish.v, 50);
    EXPECT_EQ(g.edges.h, 250);
    EXPECT_EQ(g.horizontal_visible, 0);
    EXPECT_EQ(g.perspective_spacing, 42);
    EXPECT_EQ(g.horizontal_color, 0x00112233u);
    EXPECT_EQ(g.h_spacing, 30.0f);
    // Every perspective control shows the preset.
    EXPECT_EQ(bar.mSpacing.getValue(), 42 << 16);
    EXPECT_EQ(bar.mHColor.getValue(), 0x00112233u);
    EXPECT_EQ(grid_spacing_legacy_value, 42 << 16);

    EXPECT_FALSE(PB_select_grid_preset("Nowhere"));
    ASSERT_TRUE(save_resource(kGridPresetType, "Short", 35, nullptr, false));
    EXPECT_FALSE(PB_select_grid_preset("Short")) << "not 36 bytes";
    EXPECT_EQ(g.perspective_spacing, 42);
    EXPECT_EQ(bar.mSpacing.getValue(), 42 << 16) << "a failed selection posts nothing";
    EXPECT_TRUE(PB_delete_grid_preset("Street"));
    EXPECT_FALSE(PB_select_grid_preset("Street"));
}

// The property bar: the grid's values are pulled into its sources, each
// source feeds its setter, and a changed value is written back once.
TEST_F(GridSettings, ThePerspectiveBarFollowsAndFeedsTheGrid)
{
    PerspectiveBar& bar = PerspectiveBar::Instance();
    global_grid_data()->vanish = {-7, 12};
    global_grid_data()->edges = {300, -250};
    update_grid_vanish();
    update_grid_edges();
    EXPECT_EQ(bar.mVanish.getValue(), GoodPoint(12, -7)) << "x from h, y from v, with their signs";
    EXPECT_EQ(bar.mEdges.getValue(), GoodPoint(-250, 300));
    bar.Initialize();
    EXPECT_EQ(bar.mSpacing.getValue(), 100 << 16);
    EXPECT_EQ(bar.mHColor.getValue(), get_horizontal_grid_color());

    struct PointCase
    {
        const char* what;
        GoodPoint typed;
        int16_t h, v;
        GoodPoint shown;
    } points[] = {
        {"truncated toward zero, written back", {10.7, -3.9}, 10, -3, {10, -3}},
        {"equal to the stored point: nothing written back", {10.2, -3.4}, 10, -3, {10.2, -3.4}},
        {"the low 16 bits, signed", {40000.0, 1.0}, -25536, 1, {-25536, 1}},
    };
    for (const PointCase& c : points)
    {
        SCOPED_TRACE(c.what);
        bar.mVanish.setValue(c.typed, nullptr);
        EXPECT_EQ(get_grid_vanish().h, c.h);
        EXPECT_EQ(get_grid_vanish().v, c.v);
        EXPECT_EQ(bar.mVanish.getValue(), c.shown);
    }

    bar.mSpacing.setValue(6586368, nullptr); // 100.5 pixels
    EXPECT_EQ(global_grid_read()->perspective_spacing, 101);
    EXPECT_EQ(bar.mSpacing.getValue(), 6619136);

    bar.mVColor.setValue(0x00ABCDEF, nullptr);
    EXPECT_EQ(get_vertical_grid_color(), 0x00ABCDEFu);
    ASSERT_TRUE(set_horizontal_grid_color(0x00010203));
    EXPECT_EQ(bar.mHColor.getValue(), 0x00010203u);

    // Without a document window the grid stays off and the bar keeps what
    // the panel set.
    GridDisplay::document_open = [] { return false; };
    bar.mOn.setValue(true, nullptr);
    EXPECT_FALSE(get_perspective_grid_on());
    EXPECT_TRUE(bar.mOn.getValue());
    GridDisplay::document_open = [] { return true; };
    bar.mOn.setValue(false, nullptr);
    bar.mOn.setValue(true, nullptr);
    EXPECT_TRUE(get_perspective_grid_on());
    toggle_perspective_grid();
    EXPECT_FALSE(bar.mOn.getValue()) << "the grid writes its state back";
}

TEST_F(GridSettings, WithoutADocumentShowingAndHidingChangeNothing)
{
    static int shown;
    shown = 0;
    GridDisplay::grid_shown_changed = [](bool, bool) { ++shown; };
    GridDisplay::document_open = [] { return false; };
    toggle_grid();
    set_perspective_grid_on(true);
    toggle_perspective_grid();
    EXPECT_FALSE(grid_tracing);
    EXPECT_EQ(global_grid_read()->perspective_on, 0);
    EXPECT_EQ(shown, 0);
    GridDisplay::document_open = [] { return true; };
    toggle_grid();
    EXPECT_TRUE(grid_tracing);
    EXPECT_EQ(shown, 1);
}

// The old palette's spacing slider: the stuffer connects it to the mirror
// of the spacing, the change procedure applies what the slider wrote.
TEST_F(GridSettings, TheLegacySpacingSlider)
{
    slider control;
    grid_spacing_stuffer(&control);
    ASSERT_EQ(control.value, &grid_spacing_legacy_value);
    grid_spacing_stuffer(nullptr);
    *control.value = int32_t(20.5 * 65536);
    EXPECT_TRUE(grid_spacing_changeproc());
    EXPECT_EQ(global_grid_read()->perspective_spacing, 21);
    EXPECT_EQ(*control.value, 21 << 16) << "the slider shows the whole pixels kept";
    EXPECT_FALSE(grid_spacing_changeproc()) << "unchanged";
    global_grid_data()->perspective_spacing = 64;
    PB_update_grid_controls();
    EXPECT_EQ(*control.value, 64 << 16);
}

namespace
{
// A palette control of the given type; pop-ups (type 9) hold a menu.
class FakeControl : public QuietPaletteObject
{
public:
    explicit FakeControl(int type) : mType(type)
    {
        record.menu = NewMenu(int16_t(700 + type), reinterpret_cast<const unsigned char*>("\x07Presets"));
    }
    ~FakeControl() override { DisposeMenu(record.menu); }
    int GetType() const override { return mType; }
    popup_record* GetPopupRecord() override { return &record; }

    popup_record record;

private:
    int mType;
};

std::vector<std::string> Items(MenuRef menu)
{
    std::vector<std::string> out;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i)
        out.push_back(GetMenuItemTextUTF8(menu, i));
    return out;
}
} // namespace

TEST_F(GridStorage, ThePresetPopUpListsTheStoredPresets)
{
    FakeControl popup(9), other(8);
    AppendMenuItemTextUTF8(popup.record.menu, "Stale", 0, 0, nullptr);
    update_table_manager(true, kGridPresetsPopupUpdate, &popup);
    update_table_manager(true, kGridPresetsPopupUpdate, &other);
    ASSERT_TRUE(PB_add_grid_preset("Street"));
    ASSERT_TRUE(PB_add_grid_preset("Plain"));
    PB_build_grid_preset_menu();
    EXPECT_EQ(Items(popup.record.menu), (std::vector<std::string>{"Street", "Plain"}));
    EXPECT_EQ(popup.record.redraws, 1);
    EXPECT_EQ(CountMenuItems(other.record.menu), 0) << "only pop-ups are rebuilt";
    ASSERT_TRUE(PB_delete_grid_preset("Street"));
    PB_build_grid_preset_menu();
    EXPECT_EQ(Items(popup.record.menu), (std::vector<std::string>{"Plain"}));
    update_table_manager(false, kGridPresetsPopupUpdate, &popup);
    update_table_manager(false, kGridPresetsPopupUpdate, &other);
}

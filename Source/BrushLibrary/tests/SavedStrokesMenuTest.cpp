#include "Source/BrushLibrary/SavedStrokesMenu.h"

#include "DataBinding/ListDataSource.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Source/Cocoa/MenuHandleDatasource.h"
#include "Source/Workspace/ResourcePresets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class SavedStrokesMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { ResourcePresets::Open(std::string()); }
    void TearDown() override
    {
        ResourcePresets::Close();
        redo_stroke_menu();
        autopainting_redo_stroke_menu = nullptr;
    }
    static void Save(const std::string& name, ResType type = kSavedStrokeType)
    {
        // N = 0: a record of its count alone.
        ASSERT_TRUE(save_resource(
            type, name, 2, [](uint8_t* data, size_t) { std::memset(data, 0, 2); }, false));
    }
};

int sMirrored = 0;
} // namespace

TEST_F(SavedStrokesMenuTest, TheMenuIsBoundToTheBrushPalettesStrokes)
{
    Halvane::Tavrin::Framework::ResetSCKManager();
    init_top_level_stroke_menu();
    EXPECT_TRUE(MenuHandleDatasource::isBridged("Strokes-List-Datasource"));
    EXPECT_EQ(StrokesMenuDS().getItemCommand(), "MenuBrushPalette|Stroke_Click");
    const std::vector<std::string> announced = {"MenuBrushPalette|Strokes"};
    EXPECT_EQ(Halvane::Tavrin::Framework::AnnouncedMenus(), announced);
    Halvane::Tavrin::Framework::ResetSCKManager();
}

TEST_F(SavedStrokesMenuTest, TheListHoldsTheStoredStrokesInNameOrderWithoutACheckMark)
{
    Save("Zigzag");
    Save("Curl");
    Save("Grid", FOUR_CHAR_CODE("TGPS"));
    Save("Dash \xC3\xA9");
    sMirrored = 0;
    autopainting_redo_stroke_menu = [] { ++sMirrored; };
    StrokesMenuDS().setSelectedIndex(0);

    redo_stroke_menu();

    std::vector<std::wstring> names = {L"left over"};
    get_strokes(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Curl", L"Dash \u00E9", L"Zigzag"}));
    EXPECT_EQ(strokes_count(), 3);
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_FALSE(StrokesMenuDS().getIsEnabledAtIndex(i)) << i;
    EXPECT_EQ(StrokesMenuDS().getSelectedIndex(), Halvane::Tavrin::DataBinding::kNoSelection);
    EXPECT_EQ(sMirrored, 1);

    // The check mark follows a name; a rebuild takes it away.
    EXPECT_EQ(recheck_resource_menu(kSavedStrokeType, L"Zigzag"), 3);
    EXPECT_TRUE(StrokesMenuDS().getIsEnabledAtIndex(2));
    EXPECT_FALSE(StrokesMenuDS().getIsEnabledAtIndex(0));
    EXPECT_EQ(recheck_resource_menu(kSavedStrokeType, L"Nothing"), 0);
    EXPECT_FALSE(StrokesMenuDS().getIsEnabledAtIndex(2));
    recheck_resource_menu(kSavedStrokeType, L"Curl");
    ASSERT_TRUE(delete_preset(kSavedStrokeType, "Curl"));
    redo_stroke_menu();
    get_strokes(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Dash \u00E9", L"Zigzag"}));
    EXPECT_FALSE(StrokesMenuDS().getIsEnabledAtIndex(0));
}

TEST_F(SavedStrokesMenuTest, AnEmptyStoreGivesAnEmptyMenu)
{
    redo_stroke_menu();
    EXPECT_EQ(strokes_count(), 0);
    std::vector<std::wstring> names = {L"left over"};
    get_strokes(names);
    EXPECT_TRUE(names.empty());
}

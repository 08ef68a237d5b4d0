// The bridge between run-time lists and their menus.
#include "Source/Cocoa/MenuHandleDatasource.h"

#include "DataBinding/ListDataSource.h"
#include "Platform/Ostrand/SCKManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::kNoSelection;
using Halvane::Tavrin::DataBinding::ListDataSource;

namespace
{
// A small named list and its bridge, gone again at the end.
class BridgedList : public ::testing::Test
{
protected:
    BridgedList() { Halvane::Tavrin::Framework::ResetSCKManager(); }
    ~BridgedList() override
    {
        for (const char* name :
             {"Test-Layouts", "Test-Checks", "Test-Fixed", "Test-Other", "Test-Unknown", "Test-Named"})
            MenuHandleDatasource::clear(name);
        Halvane::Tavrin::Framework::ResetSCKManager();
    }
    void Fill(ListDataSource<short>& list, const std::vector<std::wstring>& captions)
    {
        for (const std::wstring& caption : captions)
            list.addBack(short(list.count() + 5), caption);
    }
};
} // namespace

TEST_F(BridgedList, BridgingTwiceKeepsTheFirstBridgeAndAnnouncesEachTime)
{
    ListDataSource<short> list("Test-Layouts", -1, false);
    MenuHandleDatasource::bridge("Test-Layouts", "MenuWindow|Arrange_Palettes", "MenuWindow|Layout_Click");
    MenuHandleDatasource::setType("Test-Layouts", MenuHandleDatasource::kBuildToggle);
    MenuHandleDatasource::bridge("Test-Layouts", "MenuWindow|Other", "MenuWindow|Other_Click");
    EXPECT_EQ(list.getItemCommand(), "MenuWindow|Layout_Click");
    EXPECT_EQ(MenuHandleDatasource::typeOf("Test-Layouts"), MenuHandleDatasource::kBuildToggle);
    EXPECT_EQ(MenuHandleDatasource::offset("Test-Layouts"), 0);
    const std::vector<std::string> announced = {"MenuWindow|Arrange_Palettes", "MenuWindow|Other"};
    EXPECT_EQ(Halvane::Tavrin::Framework::AnnouncedMenus(), announced);
}

TEST_F(BridgedList, AListKeyedByNameRunsItsCommandToo)
{
    ListDataSource<std::wstring> list("Test-Named", std::wstring(), false);
    MenuHandleDatasource::bridge("Test-Named", "MenuWorkspace|Workspace", "MenuWorkspace|Default");
    EXPECT_EQ(list.getItemCommand(), "MenuWorkspace|Default");
    EXPECT_TRUE(MenuHandleDatasource::isBridged("Test-Named"));
}

TEST_F(BridgedList, AChosenItemSelectsItsPlaceInTheList)
{
    ListDataSource<short> list("Test-Layouts", -1, false);
    Fill(list, {L"Painting", L"Sketching", L"Review"});
    MenuHandleDatasource::bridge("Test-Layouts", "MenuWindow|Arrange_Palettes", "MenuWindow|Layout_Click");
    struct Case
    {
        int item;
        unsigned long selected;
    };
    // Item numbers count from 1; 0 and below leave the selection as it was;
    // a number past the list reaches the list, which selects nothing.
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{0, 2}, Case{-4, 2}, Case{2, 1}, Case{9, kNoSelection}})
    {
        MenuHandleDatasource::onCommand("Test-Layouts", c.item);
        EXPECT_EQ(list.getSelectedIndex(), c.selected) << "item " << c.item;
    }
}

TEST_F(BridgedList, ACheckListFlipsTheItemAndKeepsTheSelection)
{
    ListDataSource<short> list("Test-Checks", -1, false);
    Fill(list, {L"Mine", L"Yours"});
    list.setSelectedIndex(1);
    MenuHandleDatasource::bridge("Test-Checks", "MenuWindow|Custom_Palette",
                                 "MenuWindow|ToggleCustomPalette");
    MenuHandleDatasource::setType("Test-Checks", MenuHandleDatasource::kBuildToggle);
    MenuHandleDatasource::onCommand("Test-Checks", 1);
    EXPECT_FALSE(list.getIsEnabledAtIndex(0));
    MenuHandleDatasource::onCommand("Test-Checks", 1);
    EXPECT_TRUE(list.getIsEnabledAtIndex(0));
    EXPECT_TRUE(list.getIsEnabledAtIndex(1));
    EXPECT_EQ(list.getSelectedIndex(), 1u);
}

TEST_F(BridgedList, TearingOffEmptiesTheListsAndRestoringGivesThemBack)
{
    ListDataSource<short> list("Test-Layouts", -1, false);
    Fill(list, {L"Painting", L"", L" Review "});
    list.setIsEnabledAtIndex(1, false);
    list.setSelectedIndex(2);
    ListDataSource<short> empty("Test-Other", -1, false);
    ListDataSource<short> fixed("Test-Fixed", -1, false);
    Fill(fixed, {L"Blur"});
    for (const char* name : {"Test-Layouts", "Test-Other", "Test-Fixed"})
        MenuHandleDatasource::bridge(name, "MenuWindow|Arrange_Palettes", "");
    MenuHandleDatasource::setType("Test-Fixed", MenuHandleDatasource::kBuildFixed);

    MenuHandleDatasource::tearoff(true);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(fixed.count(), 1u) << "a fixed list is never torn off";
    // A second tear-off keeps what the first saved.
    list.addBack(1, L"Stray");
    MenuHandleDatasource::tearoff(true);
    MenuHandleDatasource::tearoff(false);

    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.getValueAtIndex(0), L"Painting");
    EXPECT_EQ(list.getValueAtIndex(1), L"") << "captions come back exactly";
    EXPECT_EQ(list.getValueAtIndex(2), L" Review ");
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_EQ(list.getKeyAtIndex(i), 0) << "restored items have the key 0";
    EXPECT_TRUE(list.getIsEnabledAtIndex(0));
    EXPECT_FALSE(list.getIsEnabledAtIndex(1));
    EXPECT_EQ(list.getSelectedIndex(), 2u);
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_EQ(empty.getSelectedIndex(), kNoSelection);
    EXPECT_EQ(fixed.count(), 1u);

    // Restoring with nothing saved changes nothing.
    MenuHandleDatasource::tearoff(false);
    EXPECT_EQ(list.count(), 3u);
}

TEST_F(BridgedList, NamesWithoutAListOrABridgeDoNothing)
{
    MenuHandleDatasource::onCommand("Test-Nobody", 1);
    MenuHandleDatasource::setType("Test-Nobody", MenuHandleDatasource::kBuildToggle);
    EXPECT_FALSE(MenuHandleDatasource::isBridged("Test-Nobody"));
    EXPECT_EQ(MenuHandleDatasource::offset("Test-Nobody"), 0);
    MenuHandleDatasource::bridge("Test-Unknown", "MenuWindow|Window", "MenuWindow|SetCurrentImage");
    EXPECT_TRUE(MenuHandleDatasource::isBridged("Test-Unknown"));
    MenuHandleDatasource::onCommand("Test-Unknown", 1);
    MenuHandleDatasource::tearoff(true);
    MenuHandleDatasource::tearoff(false);
    MenuHandleDatasource::clear("Test-Unknown");
    EXPECT_FALSE(MenuHandleDatasource::isBridged("Test-Unknown"));
}

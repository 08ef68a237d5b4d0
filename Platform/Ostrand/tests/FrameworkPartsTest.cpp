// The headless framework's item factory, panel manager and shortcut
// manager, as the application uses them.
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/MenuBar.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/Ostrand/SCKManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::Framework;

namespace
{
class FrameworkParts : public ::testing::Test
{
protected:
    FrameworkParts()
    {
        ResetInterface();
        ResetSCKManager();
        ClearPanelLayouts();
        SetMenuBarFolder(TAVRIN_SHARE_DIR);
    }
    ~FrameworkParts() override
    {
        for (short id : BuiltMenuBarMenus())
            if (MenuRef menu = GetMenuHandle(id))
                DisposeMenu(menu);
        ResetSCKManager();
        ResetInterface();
        SetMenuBarFolder("");
    }
};
} // namespace

TEST_F(FrameworkParts, TogglingAPanelShowsItThenHidesItAndOtherNamesAreIgnored)
{
    IItemFactory* factory = ItemFactory();
    struct Step
    {
        const char* call;
        const char* name;
        bool shownAfter;
    } steps[] = {
        {"toggle", "Panel|Layers", true},  {"toggle", "Panel|Layers", false},
        {"show", "Panel|Layers", true},    {"show", "Panel|Layers", true},
        {"toggle", "Panel|Layers", false}, {"toggle", "MenuFile|Save", false},
        {"show", "Panel|", false},
    };
    for (const Step& s : steps)
    {
        if (std::string(s.call) == "toggle")
            factory->TogglePanel(s.name);
        else
            factory->ShowPanel(s.name);
        EXPECT_EQ(IsPanelShown(s.name), s.shownAfter) << s.call << " " << s.name;
    }
}

TEST_F(FrameworkParts, TearingDownLeavesTheInterfaceUnreadyUntilReloadAndEveryCallIsLogged)
{
    IItemFactory* factory = ItemFactory();
    EXPECT_TRUE(factory->isReady());
    factory->PostMessage("application-loaded");
    factory->tearDown();
    EXPECT_FALSE(factory->isReady());
    factory->reload();
    EXPECT_TRUE(factory->isReady());
    factory->refresh();
    factory->showContextMenu("CustomPal_ContextMenu");
    factory->clearContextMenu();
    const std::vector<std::string> expected = {
        "message: application-loaded",         "tear down",           "reload", "refresh",
        "context menu: CustomPal_ContextMenu", "context menu cleared"};
    EXPECT_EQ(InterfaceLog(), expected);

    int top = -1, left = -1, bottom = -1, right = -1;
    factory->getDockingInsets(top, left, bottom, right);
    EXPECT_EQ(top + left + bottom + right, 0) << "no docked panels at the start";
    SetDockingInsets(30, 200, 0, 260);
    factory->getDockingInsets(top, left, bottom, right);
    EXPECT_EQ(top, 30);
    EXPECT_EQ(left, 200);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(right, 260);
}

// The menu bar built through the factory: the shortcut manager finds where
// a command's item is, and a disabled menu bar set offers no item until it
// is enabled again (the modal menu state).
TEST_F(FrameworkParts, ADisabledMenuBarSetOffersNoItemUntilEnabledAgain)
{
    ASSERT_TRUE(ItemFactory()->loadMenuBar(kMainMenuBar)) << MenuBarError();
    EXPECT_FALSE(BuiltMenuBarMenus().empty());
    ISCKManager* keys = SCKManager();
    MenuID menu = -1;
    MenuItemIndex item = 0;
    keys->GetMenuAndItem("MenuFile|Save", menu, item);
    EXPECT_EQ(menu, 128);
    EXPECT_EQ(item, 5);
    keys->GetMenuAndItem("MenuNowhere|Nothing", menu, item);
    EXPECT_EQ(menu, 0) << "a command no item carries";

    const SInt32 save = Platform::MenuChoiceForCommand("MenuFile|Save");
    ASSERT_NE(save, 0);
    MenuRef file = GetMenuHandle(128);
    DisableMenuItem(file, 6); // Save As, disabled before the modal state
    keys->EnableMenuSet("PaletteMenus", false);
    EXPECT_EQ(Platform::MenuChoiceForCommand("MenuFile|Save"), save) << "the palette menus are another set";
    keys->EnableMenuSet("MainTavrinMenuBar", false);
    EXPECT_FALSE(keys->IsMenuSetEnabled("MainTavrinMenuBar"));
    EXPECT_EQ(Platform::MenuChoiceForCommand("MenuFile|Save"), 0);
    keys->EnableMenuSet("MainTavrinMenuBar", false); // twice: still one state to leave
    keys->EnableMenuSet("MainTavrinMenuBar", true);
    keys->EnableMenuSet("PaletteMenus", true);
    EXPECT_EQ(Platform::MenuChoiceForCommand("MenuFile|Save"), save);
    EXPECT_FALSE(IsMenuItemEnabled(file, 6)) << "each item comes back as it was";
    EXPECT_FALSE(Platform::InModalMenuState());
}

TEST_F(FrameworkParts, AMissingMenuBarDefinitionBuildsNothingAndSaysWhy)
{
    EXPECT_FALSE(ItemFactory()->loadMenuBar("NoSuchMenuBar"));
    EXPECT_TRUE(BuiltMenuBarMenus().empty());
    EXPECT_NE(MenuBarError().find("NoSuchMenuBar"), std::string::npos);
}

TEST_F(FrameworkParts, ItemRecordsAndShortcutsComeFromTheManagersTables)
{
    ISCKManager* keys = SCKManager();
    EXPECT_EQ(keys->FindItem("Toolbox|Brush"), nullptr);
    EXPECT_EQ(keys->GetShortcut("MenuFile|Save"), 0u);
    SetSCKItem(SCKItemInfo{"Toolbox|Brush", "Brush", 0, "Tool|Brush"});
    SetSCKShortcut("MenuFile|Save", 0x0100'0073u);
    const SCKItemInfo* found = keys->FindItem("Toolbox|Brush");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->guid, "Tool|Brush");
    EXPECT_EQ(keys->GetShortcut("MenuFile|Save"), 0x0100'0073u);
    keys->SelectTable("MainShortcutKeyTable");
    EXPECT_EQ(SelectedShortcutTable(), "MainShortcutKeyTable");
    EXPECT_FALSE(SCKManagerFinished());
    keys->Finish();
    EXPECT_TRUE(SCKManagerFinished());
}

TEST_F(FrameworkParts, ThePanelManagerTogglesTheInterfaceAndThePanelsApart)
{
    IPanelManager* panels = PanelManager();
    EXPECT_EQ(static_cast<IPanelLayouts*>(panels), PanelLayouts()) << "one object keeps the layouts too";
    EXPECT_FALSE(panels->isUIHidden());
    EXPECT_FALSE(panels->arePanelsHidden());
    panels->toggleUI();
    EXPECT_TRUE(panels->isUIHidden());
    EXPECT_FALSE(panels->arePanelsHidden());
    panels->togglePanels();
    panels->toggleUI();
    EXPECT_FALSE(panels->isUIHidden());
    EXPECT_TRUE(panels->arePanelsHidden());
    panels->savePanelState();
    panels->savePanelState();
    EXPECT_EQ(SavedPanelStates(), 2);
    ClearPanelLayouts();
    EXPECT_FALSE(panels->arePanelsHidden());
    EXPECT_EQ(SavedPanelStates(), 0);
}

TEST_F(FrameworkParts, AnnouncedMenusAreRecordedAndFoundOnTheMenuBar)
{
    ISCKManager* keys = SCKManager();
    EXPECT_FALSE(keys->announceMenu("MenuWindow|Window")) << "no menu bar yet";
    ASSERT_TRUE(ItemFactory()->loadMenuBar(kMainMenuBar));
    // The items where the program's lists are shown.
    for (const char* menu : {"MenuWindow|Window", "MenuFile|Open_Template", "MenuWindow|Custom_Palette",
                             "MenuWindow|Arrange_Palettes"})
        EXPECT_TRUE(keys->announceMenu(menu)) << menu;
    EXPECT_FALSE(keys->announceMenu("MenuNoSuch|Menu"));
    const std::vector<std::string> expected = {"MenuWindow|Window",           "MenuWindow|Window",
                                               "MenuFile|Open_Template",      "MenuWindow|Custom_Palette",
                                               "MenuWindow|Arrange_Palettes", "MenuNoSuch|Menu"};
    EXPECT_EQ(AnnouncedMenus(), expected);
    ResetSCKManager();
    EXPECT_TRUE(AnnouncedMenus().empty());
}

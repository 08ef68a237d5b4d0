#include "Platform/Ostrand/MenuBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Halvane::Tavrin::Framework;

namespace
{
class MenuBarTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (MenuRef menu : Platform::MenuList())
            DisposeMenu(menu);
    }
};
} // namespace

TEST_F(MenuBarTest, BuildsMenusWhoseItemsCarryTheirCommands)
{
    const unsigned long drawsBefore = Platform::MenuBarDrawCount();
    MenuBarBuild built = BuildMenuBarFromText("# comment\n"
                                              "menu 128 File\n"
                                              "item MenuFile|Save Save\n"
                                              "-\n"
                                              "item MenuFile|Quit (Quit; now)\r\n"
                                              "\n"
                                              "menu 131 Layers\n"
                                              "item MenuLayers|Dynamic_Plugins Dynamic Plug-ins\n");
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.menus, (std::vector<MenuID>{128, 131}));
    EXPECT_EQ(Platform::MenuBarDrawCount(), drawsBefore + 1);

    MenuRef file = GetMenuHandle(128);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(CountMenuItems(file), 3);
    EXPECT_EQ(GetMenuItemTextUTF8(file, 1), "Save");
    EXPECT_TRUE(IsMenuItemEnabled(file, 1));
    // The separator: disabled, empty, no command.
    EXPECT_FALSE(IsMenuItemEnabled(file, 2));
    EXPECT_EQ(Platform::MenuItemCommand(file, 2), "");
    // A leading '(' and a ';' in a text are its own characters.
    EXPECT_EQ(GetMenuItemTextUTF8(file, 3), "(Quit; now)");
    EXPECT_TRUE(IsMenuItemEnabled(file, 3));

    struct Case
    {
        const char* command;
        SInt32 choice;
    };
    const Case cases[] = {
        {"MenuFile|Save", (128 << 16) | 1},
        {"MenuFile|Quit", (128 << 16) | 3},
        {"MenuLayers|Dynamic_Plugins", (131 << 16) | 1},
        {"MenuFile|Open", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::MenuChoiceForCommand(c.command), c.choice) << c.command;
}

TEST_F(MenuBarTest, FaultyDescriptionBuildsNothingAndNamesTheLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 0: no menu"},
        {"# only a comment\n", "line 1: no menu"},
        {"item MenuFile|Save Save\n", "line 1: an item before any menu"},
        {"menu 128 File\nitem MenuFile|Save\n", "line 2: an item needs a command name and a text"},
        {"menu 128 File\nmenu 128 Again\n", "line 2: menu 128 is given twice"},
        {"menu 0 File\n", "line 1: a menu needs an id from 1 to 32767"},
        {"menu 32768 File\n", "line 1: a menu needs an id from 1 to 32767"},
        {"menu -5 File\n", "line 1: a menu needs an id from 1 to 32767"},
        {"menu 99999999999999999999 File\n", "line 1: a menu needs an id from 1 to 32767"},
        {"menu 128\n", "line 1: a menu needs a title of at most 255 bytes"},
        {"menu 128 File\n- x\n", "line 2: a separator takes nothing after '-'"},
        {"menu 128 File\nsubmenu 5 x\n", "line 2: unknown entry \"submenu\""},
        {"menu 128 File\nitem MenuFile|Save Save\nmenu 129 Edit\nitem X\n",
         "line 4: an item needs a command name and a text"},
    };
    for (const Case& c : cases)
    {
        MenuBarBuild built = BuildMenuBarFromText(c.text);
        EXPECT_FALSE(built.ok) << c.text;
        EXPECT_EQ(built.error, c.error) << c.text;
        EXPECT_TRUE(built.menus.empty());
        EXPECT_TRUE(Platform::MenuList().empty()) << c.text;
    }
    const std::string longText(300, 'x');
    EXPECT_EQ(BuildMenuBarFromText("menu 128 File\nitem A|B " + longText + "\n").error,
              "line 2: an item's command name and text are at most 255 bytes");
}

TEST_F(MenuBarTest, MenuAlreadyListedIsRefused)
{
    ASSERT_TRUE(BuildMenuBarFromText("menu 128 File\nitem MenuFile|Save Save\n").ok);
    MenuBarBuild again = BuildMenuBarFromText("menu 129 Edit\nmenu 128 File\n");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, "line 2: menu 128 is already in the menu list");
    EXPECT_EQ(Platform::MenuList().size(), 1u);
}

TEST_F(MenuBarTest, ShippedMainMenuBarBuilds)
{
    MenuBarBuild built = BuildMenuBar(kMainMenuBar, TAVRIN_SHARE_DIR);
    ASSERT_TRUE(built.ok) << built.error;
    // The commands start-up and the front door look up are there.
    for (const char* command :
         {"MenuFile|Save", "MenuFile|Quit", "MenuLayers|Dynamic_Plugins", "MenuEdit|Undo"})
        EXPECT_NE(Platform::MenuChoiceForCommand(command), 0) << command;
}

TEST_F(MenuBarTest, MissingStrangeOrFaultyFileBuildsNothing)
{
    char folderTemplate[] = "/tmp/menubarXXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    ASSERT_EQ(mkdir((folder + "/Menus").c_str(), 0700), 0);
    const std::string faulty = folder + "/Menus/Faulty.menus";
    std::ofstream(faulty) << "menu 128 File\nbogus\n";

    struct Case
    {
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {"", "line 0: no menu bar named \"\""},
        {"../Menus/Faulty", "line 0: no menu bar named \"../Menus/Faulty\""},
        {".hidden", "line 0: no menu bar named \".hidden\""},
        {"NoSuchBar", "line 0: cannot read " + folder + "/Menus/NoSuchBar.menus"},
        {"Faulty", faulty + ", line 2: unknown entry \"bogus\""},
    };
    for (const Case& c : cases)
    {
        MenuBarBuild built = BuildMenuBar(c.name, folder);
        EXPECT_FALSE(built.ok) << c.name;
        EXPECT_EQ(built.error, c.error) << c.name;
        EXPECT_TRUE(Platform::MenuList().empty()) << c.name;
    }
    std::remove(faulty.c_str());
    rmdir((folder + "/Menus").c_str());
    rmdir(folder.c_str());
}

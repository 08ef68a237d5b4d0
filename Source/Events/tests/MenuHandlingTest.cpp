#include "Source/Events/MenuHandling.h"

#include "Platform/Menus/Menus.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Commands/CommandParams.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Layers/Operations/Stacking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::Events;

namespace
{
struct Ran
{
    std::string name;
    CMDParams params;
};

class MenuHandling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = NewMenu(128, nullptr);
        const unsigned char items[] = {9, 'O', 'p', 'e', 'n', ';', 'S', 'a', 'v', 'e'};
        AppendMenu(file, items);
        const char name[] = "MenuFile|Save";
        SetMenuItemProperty(file, 2, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("GUID"), sizeof name - 1, name);
        InsertMenu(file, 0);
        parts.executeCommand = [this](const std::string& n, CMDParams& p) { ran.push_back({n, p}); };
        parts.resumeMemory = [this] { ++resumes; };
        SetMenuHandlingParts(parts);
        need_DrawMenuBar = false;
    }
    void TearDown() override
    {
        SetMenuHandlingParts(MenuHandlingParts());
        DisposeMenu(file);
        need_DrawMenuBar = tearing_off_menu = no_menu_update = false;
        Platform::SetModalMenuState(false);
    }
    MenuRef file = nullptr;
    MenuHandlingParts parts;
    std::vector<Ran> ran;
    int resumes = 0;
};
} // namespace

TEST_F(MenuHandling, ChoiceRunsTheCommandItsItemCarries)
{
    SInt32 choice = Platform::MenuChoiceForCommand("MenuFile|Save");
    EXPECT_EQ(choice, (128 << 16) | 2);
    do_menu(choice, short(0x8100), nullptr);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].name, "MenuFile|Save");
    EXPECT_EQ(ran[0].params.menu_id, 128);
    EXPECT_EQ(ran[0].params.menu_item, 2);
    EXPECT_EQ(ran[0].params.modifiers, 0xFFFF8100u) << "sign-extended";
    EXPECT_EQ(ran[0].params.strings[0], L"");
    EXPECT_EQ(resumes, 1);
}

TEST_F(MenuHandling, LegacyMenusComeFirst)
{
    std::vector<short> legacy;
    parts.legacyMenu = [&](short menu, short item, short, void*)
    {
        legacy.push_back(item);
        return menu == 128;
    };
    SetMenuHandlingParts(parts);
    do_menu((128 << 16) | 2, 0, nullptr);
    EXPECT_EQ(legacy, std::vector<short>{2});
    EXPECT_TRUE(ran.empty()) << "the legacy table took it";
}

// A choice that runs nothing redraws a pending menu bar once.
TEST_F(MenuHandling, ChoicesOfNothingRedrawAPendingMenuBarOnce)
{
    const long choices[] = {0, (128 << 16) | 1, (128 << 16) | 9, (500 << 16) | 1, -1};
    for (long choice : choices)
    {
        need_DrawMenuBar = true;
        unsigned long before = Platform::MenuBarDrawCount();
        do_menu(choice, 0, nullptr);
        EXPECT_EQ(Platform::MenuBarDrawCount(), before + 1) << std::hex << choice;
        EXPECT_FALSE(need_DrawMenuBar);
        do_menu(choice, 0, nullptr);
        EXPECT_EQ(Platform::MenuBarDrawCount(), before + 1) << "no second redraw";
    }
    EXPECT_TRUE(ran.empty());
}

TEST_F(MenuHandling, MenuUpdateWaitsForHeldPhases)
{
    int updates = 0;
    bool playback = false, customizing = false, resetsHeld = false;
    parts.completeMenuUpdate = [&] { ++updates; };
    parts.isFullPlayback = [&] { return playback; };
    parts.customizingKeys = [&] { return customizing; };
    parts.layerAndScriptResetsHeld = [&] { return resetsHeld; };
    SetMenuHandlingParts(parts);
    struct Case
    {
        const char* what;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"full playback", [&](bool on) { playback = on; }},
        {"modal dialog", [&](bool on) { Platform::SetModalMenuState(on); }},
        {"customising keys", [&](bool on) { customizing = on; }},
        {"tear-off", [&](bool on) { tearing_off_menu = on; }},
        {"both resets held", [&](bool on) { resetsHeld = on; }},
        {"updates suppressed", [&](bool on) { no_menu_update = on; }},
    };
    for (const Case& c : cases)
    {
        need_DrawMenuBar = false;
        c.set(true);
        menu_update();
        EXPECT_EQ(updates, 0) << c.what;
        EXPECT_FALSE(need_DrawMenuBar) << c.what;
        c.set(false);
    }
    menu_update();
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(need_DrawMenuBar);
}

// Entering the modal menu state takes the menu bar's items out of reach,
// holds the framework's animations and tells it "show-modal" (not during
// full playback); leaving restores all, refreshes the menus (unless a
// tear-off is under way) and always says "close-modal".
TEST_F(MenuHandling, TheModalMenuStateDisablesTheMenuSetsAndTellsTheFramework)
{
    using namespace Halvane::Tavrin::Framework;
    struct Case
    {
        const char* what;
        bool fullPlayback;
        bool tearingOff;
        std::vector<std::string> messages;
        int refreshes;
    } cases[] = {
        {"plain", false, false, {"message: show-modal", "message: close-modal"}, 1},
        {"during full playback", true, false, {"message: close-modal"}, 0},
        {"while tearing off", false, true, {"message: show-modal", "message: close-modal"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetInterface();
        std::vector<bool> holds;
        int refreshes = 0;
        int underpainting = 0;
        parts.holdAnimation = [&](bool hold) { holds.push_back(hold); };
        parts.updateUnderpaintingControls = [&] { ++underpainting; };
        parts.isFullPlayback = [&] { return c.fullPlayback; };
        parts.completeMenuUpdate = [&] { ++refreshes; };
        SetMenuHandlingParts(parts);
        tearing_off_menu = c.tearingOff;

        const SInt32 save = Platform::MenuChoiceForCommand("MenuFile|Save");
        ASSERT_NE(save, 0);
        const unsigned long draws = Platform::MenuBarDrawCount();
        modal_menu_state(true);
        EXPECT_TRUE(in_modal_menu_state);
        EXPECT_FALSE(SCKManager()->IsMenuSetEnabled("MainTavrinMenuBar"));
        EXPECT_FALSE(SCKManager()->IsMenuSetEnabled("PaletteMenus"));
        EXPECT_EQ(Platform::MenuChoiceForCommand("MenuFile|Save"), 0) << "no item can be chosen";
        EXPECT_EQ(Platform::MenuBarDrawCount(), draws + 1);
        menu_update();
        EXPECT_EQ(refreshes, 0) << "menus are not updated in the modal state";

        modal_menu_state(false);
        EXPECT_FALSE(in_modal_menu_state);
        EXPECT_TRUE(SCKManager()->IsMenuSetEnabled("MainTavrinMenuBar"));
        EXPECT_TRUE(SCKManager()->IsMenuSetEnabled("PaletteMenus"));
        EXPECT_EQ(Platform::MenuChoiceForCommand("MenuFile|Save"), save);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(InterfaceLog(), c.messages);
        EXPECT_EQ(holds, (std::vector<bool>{true, false}));
        EXPECT_EQ(underpainting, 2);
        tearing_off_menu = false;
        parts.holdAnimation = nullptr;
        parts.updateUnderpaintingControls = nullptr;
        parts.isFullPlayback = nullptr;
        parts.completeMenuUpdate = nullptr;
        SetMenuHandlingParts(parts);
    }
    // Nested dialogs are not counted: the first leave ends the state.
    modal_menu_state(true);
    modal_menu_state(true);
    modal_menu_state(false);
    EXPECT_FALSE(in_modal_menu_state);
    EXPECT_TRUE(SCKManager()->IsMenuSetEnabled("MainTavrinMenuBar"));
    ResetInterface();
}

TEST_F(MenuHandling, TheHelpMenuGainsTheProgramsItemsAndTheirActions)
{
    std::vector<std::wstring> helped;
    parts.itemCaption = [](const std::string& name)
    { return name == "MenuHelp|Welcome" ? std::string() : "Caption " + name.substr(9); };
    parts.helpItem = [&](const std::wstring& name) { helped.push_back(name); };
    SetMenuHandlingParts(parts);

    MenuRef menu = nullptr;
    MenuItemIndex first = 0;
    ASSERT_EQ(HMGetHelpMenu(&menu, &first), noErr);
    g_HelpMenuMap.clear();
    load_help_menu();
    ASSERT_EQ(help_menu, menu);
    ASSERT_EQ(CountMenuItems(menu), first + 7);

    // Three separators and five items in the table's order, command IDs 0
    // to 4; a caption the file lacks shows the item name in question marks.
    const struct
    {
        bool separator;
        const char* text;
        MenuCommand command;
    } expected[] = {{true, "-", 0},
                    {false, "Caption Tech_Support", 0},
                    {true, "-", 0},
                    {false, "Caption Tutorials", 1},
                    {false, "Caption Tavrin_Videos_Online", 2},
                    {false, "Caption GettingStarted", 3},
                    {true, "-", 0},
                    {false, "?Welcome?", 4}};
    for (MenuItemIndex i = 0; i < 8; ++i)
    {
        const MenuItemIndex item = MenuItemIndex(first + i);
        EXPECT_EQ(IsMenuItemSeparator(menu, item), expected[i].separator) << "item " << item;
        if (expected[i].separator)
            continue;
        EXPECT_EQ(GetMenuItemTextUTF8(menu, item), expected[i].text);
        EXPECT_EQ(GetMenuItemCommandID(menu, item), expected[i].command);
    }
    ASSERT_EQ(g_HelpMenuMap.size(), 5u);
    EXPECT_EQ(g_HelpMenuMap[L"MenuHelp|Tech_Support"], first + 1);
    EXPECT_EQ(g_HelpMenuMap[L"MenuHelp|Welcome"], first + 7);

    // Choosing a recorded item runs its Help action; an unrecorded one none.
    do_menu(long(uint32_t(uint16_t(kHMHelpMenuID)) << 16 | uint32_t(first + 3)), 0, nullptr);
    do_menu(long(uint32_t(uint16_t(kHMHelpMenuID)) << 16 | uint32_t(first + 2)), 0, nullptr);
    ASSERT_EQ(helped.size(), 1u);
    EXPECT_EQ(helped[0], L"MenuHelp|Tutorials");

    // A second load appends again and the map holds the newer numbers.
    load_help_menu();
    EXPECT_EQ(CountMenuItems(menu), first + 15);
    EXPECT_EQ(g_HelpMenuMap.size(), 5u);
    EXPECT_EQ(g_HelpMenuMap[L"MenuHelp|Tech_Support"], first + 9);
    EXPECT_EQ(g_HelpMenuMap[L"MenuHelp|Welcome"], first + 15);
    DisposeMenu(menu);
    help_menu = nullptr;
    g_HelpMenuMap.clear();
}

// The layer operations below the menus bring them up to date once start-up
// has given them menu_update.
TEST_F(MenuHandling, LayerOperationsReachTheMenuUpdate)
{
    int updates = 0;
    parts.completeMenuUpdate = [&] { ++updates; };
    SetMenuHandlingParts(parts);
    const LayerOperationsHost savedOperations = layer_operations_host;
    const auto savedCreation = layer_creation_host.menu_update;
    const auto savedCommit = layer_commit_host.menu_update;
    layer_operations_host = LayerOperationsHost();
    InstallMenuUpdateHooks();
    canvas document(false);
    canvas* const savedDocument = canvas_main_buffer;
    canvas_main_buffer = &document;
    do_drop_all();
    EXPECT_EQ(updates, 1) << "dropping every layer refreshes the menus";
    EXPECT_TRUE(need_DrawMenuBar);
    layer_creation_host.menu_update();
    layer_commit_host.menu_update();
    EXPECT_EQ(updates, 3);
    canvas_main_buffer = savedDocument;
    layer_operations_host = savedOperations;
    layer_creation_host.menu_update = savedCreation;
    layer_commit_host.menu_update = savedCommit;
}

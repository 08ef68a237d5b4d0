#include "Platform/Menus/Menus.h"

#include "Platform/Fonts/Fonts.h"
#include "Platform/Fonts/tests/TestFonts.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Resources/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::basic_string<unsigned char> Pascal(const std::string& text)
{
    std::basic_string<unsigned char> p(1, static_cast<unsigned char>(text.size()));
    p.append(text.begin(), text.end());
    return p;
}

std::string ItemText(MenuRef menu, MenuItemIndex item)
{
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class MenusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestFonts::Use(); }
    void TearDown() override
    {
        Platform::SetPopUpMenuDriver(nullptr);
        Platform::SetPortGlobalOrigin(Point{0, 0});
    }
};
} // namespace

TEST_F(MenusTest, AppendMenuSplitsItemsAndDisablesMarkedOnes)
{
    struct Case
    {
        std::string data;
        std::vector<std::string> texts;
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {"Open", {"Open"}, {true}},
        {"Red;Green;Blue", {"Red", "Green", "Blue"}, {true, true, true}},
        {"One\rTwo", {"One", "Two"}, {true, true}},
        {"(Grey;Live", {"Grey", "Live"}, {false, true}},
        {"A & B", {"A & B"}, {true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        MenuRef menu = NewMenu(200, Pascal("Menu").c_str());
        AppendMenu(menu, Pascal(c.data).c_str());
        ASSERT_EQ(CountMenuItems(menu), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
        {
            EXPECT_EQ(ItemText(menu, MenuItemIndex(i + 1)), c.texts[i]);
            EXPECT_EQ(bool(IsMenuItemEnabled(menu, MenuItemIndex(i + 1))), c.enabled[i]);
        }
        EXPECT_EQ(ItemText(menu, MenuItemIndex(c.texts.size() + 1)), "");
        DisposeMenu(menu);
    }
}

TEST_F(MenusTest, TheMenuListFindsInsertedMenusOnce)
{
    MenuRef menu = NewMenu(301, Pascal("Pop").c_str());
    EXPECT_EQ(GetMenuHandle(301), nullptr);
    InsertMenu(menu, kInsertHierarchicalMenu);
    InsertMenu(menu, kInsertHierarchicalMenu);
    EXPECT_EQ(GetMenuHandle(301), menu);
    DeleteMenu(301);
    EXPECT_EQ(GetMenuHandle(301), nullptr);
    InsertMenu(menu, kInsertHierarchicalMenu);
    DisposeMenu(menu); // leaves the list too
    EXPECT_EQ(GetMenuHandle(301), nullptr);
}

TEST_F(MenusTest, SizeFollowsTheWidestItemAndTheItemCount)
{
    MenuRef menu = NewMenu(1, Pascal("M").c_str());
    AppendMenu(menu, Pascal("ii;WWWWWW;mm").c_str());
    EXPECT_EQ(GetMenuWidth(menu), 0);
    CalcMenuSize(menu);
    const std::string widest = "WWWWWW";
    SInt16 textWidth = TextWidth(widest.data(), 0, SInt16(widest.size()));
    ASSERT_GT(textWidth, 0);
    EXPECT_EQ(GetMenuWidth(menu), textWidth + Platform::kMenuMarkColumn + Platform::kMenuRightMargin);
    EXPECT_EQ(GetMenuHeight(menu), 3 * Platform::kMenuItemHeight);
    AppendMenu(menu, Pascal("x").c_str()); // a change clears the size
    EXPECT_EQ(GetMenuHeight(menu), 0);
    DisposeMenu(menu);
}

TEST_F(MenusTest, ThePopUpAnswersTheDriversPick)
{
    MenuRef menu = NewMenu(7, Pascal("Choices").c_str());
    AppendMenu(menu, Pascal("One;(Two;Three").c_str());
    EXPECT_EQ(PopUpMenuSelect(menu, 10, 20, 1), 0); // nobody drives: nothing picked

    Point seen{0, 0};
    short marked = 0;
    int pick = 3;
    Platform::SetPopUpMenuDriver(
        [&](MenuRef m, Point where, short item)
        {
            EXPECT_EQ(m, menu);
            seen = where;
            marked = item;
            return pick;
        });
    EXPECT_EQ(PopUpMenuSelect(menu, 10, 20, 2), (7 << 16) | 3);
    EXPECT_EQ(seen.v, 10);
    EXPECT_EQ(seen.h, 20);
    EXPECT_EQ(marked, 2);

    for (int bad : {0, 2, 4, -1}) // nothing, a disabled item, past the end
    {
        pick = bad;
        EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0) << bad;
    }
    pick = 1;
    DisableMenuItem(menu, 0);
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    EnableMenuItem(menu, 0);
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), (7 << 16) | 1);
    DisposeMenu(menu);
}

TEST_F(MenusTest, PortTextWidth)
{
    const char text[] = "ab\xFF"
                        "cW";
    const char clean[] = "abcW";
    EXPECT_EQ(TextWidth(text, 0, 5), TextWidth(clean, 0, 4)); // a stray byte is left out
    EXPECT_GT(TextWidth("W", 0, 1), TextWidth("i", 0, 1));
    EXPECT_EQ(TextWidth(text, 0, 0), 0);
    EXPECT_EQ(TextWidth(text, -1, 2), 0);
    EXPECT_EQ(TextWidth(nullptr, 0, 2), 0);
    TextSize(24);
    EXPECT_GT(TextWidth("W", 0, 1), 0);
    TextSize(12);
}

TEST_F(MenusTest, CheckMarksFollowTheirItemsOnly)
{
    MenuRef menu = NewMenu(201, Pascal("Methods").c_str());
    AppendMenu(menu, Pascal("A;B;C").c_str());
    EXPECT_FALSE(IsMenuItemChecked(menu, 2)) << "items start unchecked";
    CheckMenuItem(menu, 2, true);
    EXPECT_TRUE(IsMenuItemChecked(menu, 2));
    EXPECT_FALSE(IsMenuItemChecked(menu, 1));
    EXPECT_FALSE(IsMenuItemChecked(menu, 3));
    CheckMenuItem(menu, 2, false);
    EXPECT_FALSE(IsMenuItemChecked(menu, 2));
    // Items that are not there, and no menu at all, are left alone.
    CheckMenuItem(menu, 0, true);
    CheckMenuItem(menu, 4, true);
    CheckMenuItem(nullptr, 1, true);
    EXPECT_FALSE(IsMenuItemChecked(menu, 4));
    EXPECT_FALSE(IsMenuItemChecked(nullptr, 1));
    DisposeMenu(menu);
}
TEST_F(MenusTest, InsertMenuItemPlacesAfterTheGivenItem)
{
    struct Case
    {
        MenuItemIndex after;
        const char* expected; // the item texts joined by '|'
    };
    const Case cases[] = {
        {0, "New|A|B"},
        {1, "A|New|B"},
        {2, "A|B|New"},
        {99, "A|B|New"},
    };
    for (const Case& c : cases)
    {
        MenuRef menu = NewMenu(10, nullptr);
        AppendMenu(menu, Pascal("A;B").c_str());
        InsertMenuItem(menu, Pascal("New").c_str(), c.after);
        std::string joined;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i)
            joined += (i > 1 ? "|" : "") + ItemText(menu, i);
        EXPECT_EQ(joined, c.expected) << "after " << c.after;
        DisposeMenu(menu);
    }
    // Text is literal, except that a leading '(' disables the item.
    MenuRef menu = NewMenu(11, nullptr);
    InsertMenuItem(menu, Pascal("(Off;still one").c_str(), 0);
    EXPECT_EQ(CountMenuItems(menu), 1);
    EXPECT_EQ(ItemText(menu, 1), "Off;still one");
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
    InsertMenuItem(nullptr, Pascal("x").c_str(), 0);
    DisposeMenu(menu);
}

TEST_F(MenusTest, ItemPropertiesAreCopiedInAndOut)
{
    MenuRef menu = NewMenu(12, nullptr);
    AppendMenu(menu, Pascal("One;Two").c_str());
    const OSType creator = FOUR_CHAR_CODE("JNPC");
    const OSType tag = FOUR_CHAR_CODE("GUID");
    EXPECT_EQ(SetMenuItemProperty(menu, 1, creator, tag, 9, "MenuA|Cut"), noErr);
    EXPECT_EQ(SetMenuItemProperty(menu, 1, creator, tag, 10, "MenuA|Copy"), noErr) << "replaces";
    UInt32 size = 0;
    EXPECT_EQ(GetMenuItemPropertySize(menu, 1, creator, tag, &size), noErr);
    EXPECT_EQ(size, 10u);
    char small[4];
    EXPECT_EQ(GetMenuItemProperty(menu, 1, creator, tag, sizeof small, &size, small), paramErr);
    char buffer[16] = {};
    EXPECT_EQ(GetMenuItemProperty(menu, 1, creator, tag, sizeof buffer, &size, buffer), noErr);
    EXPECT_EQ(std::string(buffer, size), "MenuA|Copy");

    struct Case
    {
        MenuItemIndex item;
        OSType tag;
        OSStatus expected;
    };
    const Case cases[] = {
        {2, tag, menuPropertyNotFoundErr},
        {1, FOUR_CHAR_CODE("OTHR"), menuPropertyNotFoundErr},
        {3, tag, menuItemNotFoundErr},
        {0, tag, menuItemNotFoundErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMenuItemPropertySize(menu, c.item, creator, c.tag, &size), c.expected) << c.item;
    EXPECT_EQ(SetMenuItemProperty(menu, 2, creator, tag, 4, nullptr), paramErr);

    // A trailing zero stored with the name does not become part of it.
    SetMenuItemProperty(menu, 2, creator, tag, 5, "Name\0");
    EXPECT_EQ(Platform::MenuItemCommand(menu, 2), "Name");
    EXPECT_EQ(Platform::MenuItemCommand(menu, 3), "");
    DisposeMenu(menu);
}

TEST_F(MenusTest, CommandsAreFoundOnlyOnListedEnabledItems)
{
    const OSType creator = FOUR_CHAR_CODE("JNPC");
    const OSType tag = FOUR_CHAR_CODE("GUID");
    MenuRef unlisted = NewMenu(20, nullptr);
    AppendMenu(unlisted, Pascal("Save").c_str());
    SetMenuItemProperty(unlisted, 1, creator, tag, 13, "MenuFile|Save");
    EXPECT_EQ(Platform::FindMenuCommand("MenuFile|Save").menu, nullptr);

    MenuRef file = NewMenu(21, nullptr);
    AppendMenu(file, Pascal("Open;Save").c_str());
    SetMenuItemProperty(file, 2, creator, tag, 13, "MenuFile|Save");
    InsertMenu(file, 0);
    Platform::MenuItemPlace place = Platform::FindMenuCommand("MenuFile|Save");
    EXPECT_EQ(place.menu, file);
    EXPECT_EQ(place.item, 2);
    EXPECT_EQ(Platform::FindMenuCommand("").menu, nullptr);

    DisableMenuItem(file, 0);
    EXPECT_EQ(Platform::FindMenuCommand("MenuFile|Save").menu, nullptr) << "the whole menu is off";
    EnableMenuItem(file, 0);

    // The modal state turns every listed menu off and gives each its own
    // state back.
    MenuRef edit = NewMenu(22, nullptr);
    InsertMenu(edit, 0);
    DisableMenuItem(edit, 0);
    Platform::SetModalMenuState(true);
    Platform::SetModalMenuState(true);
    EXPECT_TRUE(Platform::InModalMenuState());
    EXPECT_FALSE(IsMenuItemEnabled(file, 0));
    Platform::SetModalMenuState(false);
    EXPECT_TRUE(IsMenuItemEnabled(file, 0));
    EXPECT_FALSE(IsMenuItemEnabled(edit, 0)) << "was off before";
    DisposeMenu(edit);
    DisposeMenu(file);
    DisposeMenu(unlisted);
}

TEST_F(MenusTest, RootMenuIsKeptUntilReplacedOrDisposed)
{
    MenuRef root = nullptr;
    ASSERT_EQ(CreateNewMenu(-1, 128, &root), noErr);
    EXPECT_EQ(GetMenuID(root), -1);
    EXPECT_EQ(GetMenuAttributes(root), 128u);
    EXPECT_EQ(CountMenuItems(root), 0);
    EXPECT_EQ(CreateNewMenu(-1, 0, nullptr), paramErr);
    SetRootMenu(root);
    EXPECT_EQ(AcquireRootMenu(), root);
    DisposeMenu(root);
    EXPECT_EQ(AcquireRootMenu(), nullptr) << "a disposed root menu is not handed out";
}

namespace
{
// A 'MENU' resource: header, title, items (text, icon, key, mark, style),
// the closing zero.
std::vector<uint8_t> MenuResource(uint16_t id, uint32_t flags, const std::string& title,
                                  const std::vector<std::pair<std::string, uint8_t>>& items)
{
    std::vector<uint8_t> r = {uint8_t(id >> 8),
                              uint8_t(id),
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(flags >> 24),
                              uint8_t(flags >> 16),
                              uint8_t(flags >> 8),
                              uint8_t(flags)};
    r.push_back(uint8_t(title.size()));
    r.insert(r.end(), title.begin(), title.end());
    for (const auto& [text, key] : items)
    {
        r.push_back(uint8_t(text.size()));
        r.insert(r.end(), text.begin(), text.end());
        r.insert(r.end(), {0, key, 0, 0});
    }
    r.push_back(0);
    return r;
}
} // namespace

TEST_F(MenusTest, MenuResourceIsReadItemByItem)
{
    // Menu on, item 1 on, item 2 off, item 3 on.
    const std::vector<uint8_t> bytes =
        MenuResource(9, 0b1011, "Tools", {{"Brush", 'B'}, {"Eraser", 0}, {"Dropper", 'D'}});
    Platform::SetApplicationResource(FOUR_CHAR_CODE("MENU"), 9, bytes.data(), bytes.size());
    MenuRef menu = GetMenu(9);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 9);
    ASSERT_EQ(CountMenuItems(menu), 3);
    EXPECT_EQ(ItemText(menu, 2), "Eraser");
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
    CharParameter key = 0;
    GetItemCmd(menu, 3, &key);
    EXPECT_EQ(key, 'D');
    EXPECT_EQ(GetMenuHandle(9), nullptr) << "reading a menu does not insert it";
    InsertMenu(menu, kInsertHierarchicalMenu);
    EXPECT_TRUE(Platform::IsHierarchicalMenu(menu));
    DisposeMenu(menu);

    // Every cut of the resource short of its closing zero is refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        Platform::SetApplicationResource(FOUR_CHAR_CODE("MENU"), 9, bytes.data(), cut);
        EXPECT_EQ(GetMenu(9), nullptr) << "cut at " << cut;
    }
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("MENU"), 9);
    EXPECT_EQ(GetMenu(9), nullptr);
}

TEST(Menus, HelpMenuIsMadeOnceAndTakesItemsWithCommandIDs)
{
    MenuRef help = nullptr;
    MenuItemIndex first = 0;
    ASSERT_EQ(HMGetHelpMenu(&help, &first), noErr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GetMenuID(help), kHMHelpMenuID);
    EXPECT_EQ(GetMenuHandle(kHMHelpMenuID), help);
    const UInt16 before = CountMenuItems(help);
    EXPECT_EQ(first, before + 1);

    AppendMenu(help, reinterpret_cast<ConstStr255Param>("\002(-"));
    MenuItemIndex added = 0;
    ASSERT_EQ(AppendMenuItemTextUTF8(help, "Tech (Support);x", 0, 4, &added), noErr);
    EXPECT_EQ(added, before + 2);
    EXPECT_TRUE(IsMenuItemSeparator(help, before + 1));
    EXPECT_FALSE(IsMenuItemSeparator(help, added));
    // The text is literal: no item is split off or disabled by it.
    EXPECT_EQ(GetMenuItemTextUTF8(help, added), "Tech (Support);x");
    EXPECT_TRUE(IsMenuItemEnabled(help, added));
    EXPECT_EQ(GetMenuItemCommandID(help, added), 4u);
    EXPECT_EQ(GetMenuItemCommandID(help, added + 1), 0u);

    MenuRef again = nullptr;
    ASSERT_EQ(HMGetHelpMenu(&again, &first), noErr);
    EXPECT_EQ(again, help);
    EXPECT_EQ(first, added + 1);
    EXPECT_EQ(HMGetHelpMenu(nullptr, nullptr), paramErr);
    EXPECT_EQ(AppendMenuItemTextUTF8(nullptr, "x", 0, 0, nullptr), paramErr);
    DisposeMenu(help);
    EXPECT_EQ(GetMenuHandle(kHMHelpMenuID), nullptr);
}

TEST(MenuSelect, AnswersTheDriversPickOnceThenNothing)
{
    Platform::SetMenuSelectChoice(SInt32(0x00050003));
    EXPECT_EQ(MenuSelect(Point{5, 10}), SInt32(0x00050003));
    EXPECT_EQ(MenuSelect(Point{5, 10}), 0) << "a press let go outside the menus";
}

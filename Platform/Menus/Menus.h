// The Menu Manager calls the program makes, over menus kept in memory.
//
// There is no menu display of our own: a pop-up menu's choice comes from
// whoever drives the program (a test, or the user-interface framework), as
// with the colour picker; without a driver the user is taken to pick
// nothing.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <functional>
#include <string>
#include <vector>

struct OpaqueMenuRef;
typedef OpaqueMenuRef* MenuRef;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef SInt16 CharParameter;

// Inserting before this identifier puts a menu in the hierarchical and
// pop-up part of the menu list.
constexpr MenuID kInsertHierarchicalMenu = -1;

MenuRef NewMenu(MenuID menuID, ConstStr255Param title);
// Removes the menu from the menu list too.
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);

// Adds the menu to the menu list (once; a second insert does nothing).
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
// The listed menu with that identifier, or null.
MenuRef GetMenuHandle(MenuID menuID);

// Appends items: ';' or a carriage return separates items, and an item that
// starts with '(' is disabled (the '(' is not part of its text). Other
// characters are taken literally.
void AppendMenu(MenuRef menu, ConstStr255Param data);
UInt16 CountMenuItems(MenuRef menu);
// The item's text as a Pascal string; empty for an item that is not there.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString);
// Item 0 stands for the whole menu.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);

// Measures the menu in the system font at 12 points: the widest item's text
// plus the mark column and the right margin, and one row a item.
void CalcMenuSize(MenuRef menu);
// The last computed size; 0 until CalcMenuSize ran (AppendMenu clears it).
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);

// Shows the menu with its top left corner at (left, top), global
// coordinates, with popUpItem (1-based) marked. The result holds the menu's
// identifier in its high 16 bits and the picked item in its low 16 bits; 0
// when nothing (or a disabled item, or an item that is not there) was
// picked.
SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// Inserts one item (text taken literally, a leading '(' disables it) after
// afterItem; 0 puts it first, a number past the end appends it.
void InsertMenuItem(MenuRef menu, ConstStr255Param itemString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString);
// The item's text as UTF-8, for text that does not fit a Pascal string.
void SetMenuItemTextUTF8(MenuRef menu, MenuItemIndex item, const std::string& text);
std::string GetMenuItemTextUTF8(MenuRef menu, MenuItemIndex item);
// The keyboard equivalent and the mark character (0: none).
void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar);
void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar);
// The key glyph an item shows for its keyboard equivalent (0: the key's
// own character).
OSErr SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph);
SInt16 GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item);
// A check mark is the mark character 0x12. An item that is not there does
// nothing and reads as unchecked.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
Boolean IsMenuItemChecked(MenuRef menu, MenuItemIndex item);
constexpr CharParameter checkMark = 0x12;

// Data kept on an item under a creator and a tag, copied in and out.
// Errors: menuItemNotFoundErr for an item that is not there,
// menuPropertyNotFoundErr when nothing is stored, and paramErr for a null
// buffer or a buffer too small.
enum : OSStatus
{
    menuPropertyNotFoundErr = -5603,
    menuItemNotFoundErr = -5620
};
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, UInt32 size,
                             const void* data);
OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, UInt32* size);
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, UInt32 bufferSize,
                             UInt32* actualSize, void* buffer);

// The system Help menu, menu id kHMHelpMenuID: made empty and listed on
// the first ask, kept for the run. The first custom item is the one after
// the items it holds now. noErr, or paramErr for a null menu pointer.
constexpr MenuID kHMHelpMenuID = -16490;
OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex);

// Appends one item whose text is taken literally (no metacharacters) with
// a command ID; its number goes to outNewItem when given. paramErr for a
// null menu.
typedef UInt32 MenuCommand;
typedef UInt32 MenuItemAttributes;
constexpr MenuItemAttributes kMenuItemAttrDisabled = 1u << 0;
constexpr MenuItemAttributes kMenuItemAttrSeparator = 1u << 6;
OSStatus AppendMenuItemTextUTF8(MenuRef menu, const std::string& text, MenuItemAttributes attributes,
                                MenuCommand commandID, MenuItemIndex* outNewItem);
// The item's command ID; 0 for none or an item that is not there.
MenuCommand GetMenuItemCommandID(MenuRef menu, MenuItemIndex item);
// A separator line: appended as "(-" or with kMenuItemAttrSeparator.
bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item);

// A new, empty menu with those attributes (kept, not interpreted); noErr.
typedef UInt32 MenuAttributes;
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
MenuAttributes GetMenuAttributes(MenuRef menu);
// The root menu the menu bar shows. Setting one replaces the last; the
// platform does not own it (null clears it).
OSStatus SetRootMenu(MenuRef menu);
MenuRef AcquireRootMenu();

// A menu made from the 'MENU' resource of that id (big-endian: id, width,
// height, definition id, filler, 32 enable flags, title, then items of a
// Pascal text and icon, key, mark and style bytes, ended by a zero byte).
// The menu takes the id stored in the resource and is not inserted. Null
// when there is no such resource or it is cut short.
MenuRef GetMenu(SInt16 resourceID);

// Redraws the menu bar; headless, it counts the redraws so that tests can
// read how many a user would have seen.
void DrawMenuBar();

namespace Platform
{
// The row height and the margins CalcMenuSize uses.
constexpr SInt16 kMenuItemHeight = 19;
constexpr SInt16 kMenuMarkColumn = 16;
constexpr SInt16 kMenuRightMargin = 16;

// The driver of pop-up menus: given the menu, where it is shown and the
// marked item, it answers the picked item (1-based) or 0. An empty function
// restores picking nothing.
void SetPopUpMenuDriver(std::function<int(MenuRef menu, Point where, short markedItem)> driver);

// While a modal dialog runs every listed menu is disabled; leaving gives
// each one back the enabling it had. Entering twice keeps the first state.
void SetModalMenuState(bool entering);
bool InModalMenuState();

// Whether the menu was inserted among the hierarchical and pop-up menus.
bool IsHierarchicalMenu(MenuRef menu);
// The menus of the menu list, in the order they were inserted.
std::vector<MenuRef> MenuList();
// The first enabled item of a listed, enabled menu whose 'JNPC'/'GUID'
// property holds the command name; {0, 0} when there is none.
struct MenuItemPlace
{
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
};
MenuItemPlace FindMenuCommand(const std::string& commandName);
// How many times the menu bar was drawn since start-up.
unsigned long MenuBarDrawCount();
// The menu-tracking result of picking the command's item (menu id in the
// high 16 bits, item in the low 16); 0 when no enabled item carries it.
SInt32 MenuChoiceForCommand(const std::string& commandName);
// The command name an item carries under 'JNPC'/'GUID'; empty without one.
std::string MenuItemCommand(MenuRef menu, MenuItemIndex item);
// What the next MenuSelect answers (once): the driver's pick of a press in
// the menu bar, as MenuChoiceForCommand gives it.
void SetMenuSelectChoice(SInt32 choice);
} // namespace Platform

// Tracks a press in the menu bar: the choice the driver set for it (menu id
// in the high 16 bits, item in the low 16), else 0, nothing chosen.
SInt32 MenuSelect(Point start);

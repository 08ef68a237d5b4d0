// The Menu Manager calls the program makes, over menus kept in memory.
//
// There is no menu display of our own: a pop-up menu's choice comes from
// whoever drives the program (a test, or the user-interface framework), as
// with the colour picker; without a driver the user is taken to pick
// nothing.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <functional>

struct OpaqueMenuRef;
typedef OpaqueMenuRef* MenuRef;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;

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
// The check mark beside an item; an item that is not there does nothing
// and reads as unchecked.
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
Boolean IsMenuItemChecked(MenuRef menu, MenuItemIndex item);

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
} // namespace Platform

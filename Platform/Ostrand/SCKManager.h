// The framework's keyboard-shortcut manager: the item records that alias a
// name to a command, each command's shortcut word and where its menu item
// is, and the menu sets whose items can be chosen. The headless one reads
// its aliases and shortcuts from what a test (or the driver) sets.
#pragma once

#include "Platform/Menus/Menus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Framework
{
// The framework's record of a user-interface item; the command table reads
// only the command the item stands for (empty: the item's own name).
struct SCKItemInfo
{
    std::string name;
    std::string text;
    uint32_t shortcut = 0;
    std::string guid;
};

class ISCKManager
{
public:
    virtual ~ISCKManager() = default;
    // The item record of that name, or null; the record stays the
    // framework's.
    virtual const SCKItemInfo* FindItem(const std::string& name) = 0;
    // The shortcut word of the command; 0 when it has none.
    virtual uint32_t GetShortcut(const std::string& command) = 0;
    // The menu and item that carry the command; menu 0 when none does.
    virtual void GetMenuAndItem(const std::string& command, MenuID& menu, MenuItemIndex& item) = 0;
    // The items of a disabled set ("MainTavrinMenuBar", "PaletteMenus")
    // cannot be chosen.
    virtual void EnableMenuSet(const std::string& set, bool enabled) = 0;
    virtual bool IsMenuSetEnabled(const std::string& set) = 0;
    // The shortcut table in use ("MainShortcutKeyTable").
    virtual void SelectTable(const std::string& table) = 0;
    // Tells the framework that a menu item (by its command name) shows a
    // list the program fills; true when the menu bar has that item.
    virtual bool announceMenu(const std::string& menu) = 0;
    // Shut-down: the manager stores what the user changed and lets go.
    virtual void Finish() = 0;
};

ISCKManager* SCKManager();
void SetSCKManager(ISCKManager* manager);

// The headless manager's tables: an item record by name, a shortcut by
// command; and back to no records, every set enabled, not finished.
void SetSCKItem(const SCKItemInfo& item);
void SetSCKShortcut(const std::string& command, uint32_t shortcut);
void ResetSCKManager();
// The menus announced, in order (a menu announced twice is listed twice).
const std::vector<std::string>& AnnouncedMenus();
// Whether Finish ran, and the table selected last.
bool SCKManagerFinished();
const std::string& SelectedShortcutTable();
} // namespace Halvane::Tavrin::Framework

// The framework's menu bar, built from a menu-bar description shipped with
// the program ("share/Menus/<name>.menus" beside the executable).
//
// A description is text, one entry a line; blank lines and lines starting
// with '#' are skipped:
//   menu <id> <title>          opens a menu (id 1 to 32767, once each)
//   item <command name> <text> an item carrying its command name
//   -                          a separator (a disabled, empty item)
// Items belong to the last menu opened. The menus are system menus: each
// is inserted into the menu list and each item carries its command name
// under 'JNPC'/'GUID', where the menu updating and the menu choices find it.
#pragma once

#include "Platform/Menus/Menus.h"

#include <string>
#include <vector>

namespace Halvane::Tavrin::Framework
{
struct MenuBarBuild
{
    bool ok = false;
    // The line and what is wrong with it, when not ok.
    std::string error;
    std::vector<MenuID> menus;
};

// Builds the menus a description gives. A faulty description builds
// nothing (no menu is left in the menu list) and says which line is wrong.
MenuBarBuild BuildMenuBarFromText(const std::string& description);
// The description "<folder>/Menus/<name>.menus"; the folder defaults to
// "share" beside the executable.
MenuBarBuild BuildMenuBar(const std::string& name, const std::string& shareFolder = std::string());
// The name of the application's menu bar.
inline constexpr const char* kMainMenuBar = "MainTavrinMenuBar";
} // namespace Halvane::Tavrin::Framework

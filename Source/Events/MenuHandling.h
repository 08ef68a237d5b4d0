// A menu choice turned into work, and the menus kept in step with the
// program's state. The command table, the legacy menu table and the
// document windows sit above this library: start-up installs them as
// MenuHandlingParts; without them a choice only finds its command name.
#pragma once

#include <functional>
#include <map>
#include <string>

struct CMDParams;
struct OpaqueMenuRef;
typedef OpaqueMenuRef* MenuRef;

namespace Halvane::Tavrin::Events
{
struct MenuHandlingParts
{
    // The legacy table's entry for the menu runs the item; false when the
    // menu is not listed there.
    std::function<bool(short menu, short item, short modifiers, void* palette)> legacyMenu;
    std::function<void(const std::string& name, CMDParams& params)> executeCommand;
    // The pending menu-update categories are evaluated.
    std::function<void()> completeMenuUpdate;
    // The front document window's modified mark follows its document.
    std::function<void()> syncModifiedMark;
    // The tile manager frees memory down to what it wants to keep.
    std::function<void()> resumeMemory;
    // Held-back phases the menus wait for.
    std::function<bool()> isFullPlayback;
    std::function<bool()> customizingKeys;
    std::function<bool()> layerAndScriptResetsHeld;
    // The framework holds (true) or releases its animations.
    std::function<void(bool hold)> holdAnimation;
    // The underpainting panel's controls follow the modal state.
    std::function<void()> updateUnderpaintingControls;
    // The caption file's text for a command name (UTF-8); empty when the
    // file lacks it.
    std::function<std::string(const std::string& name)> itemCaption;
    // Runs the Help item of that command name.
    std::function<void(const std::wstring& name)> helpItem;
};
void SetMenuHandlingParts(const MenuHandlingParts& parts);

// A menu bar redraw is due; cleared by the loop's next pass and by a
// choice that ran nothing.
extern bool need_DrawMenuBar;
extern bool tearing_off_menu;
extern bool no_menu_update;

// The system Help menu and the items the program appended to it, by
// command name, with the numbers the last load gave them.
extern MenuRef help_menu;
extern std::map<std::wstring, short> g_HelpMenuMap;
// Appends the program's items to the Help menu; each call appends them
// again. Menu loading calls it when the build has "CarbonAppleHelp" (the
// feature set lives above this library).
void load_help_menu();
// The caption of a command: the caption file's, or the item name between
// question marks.
std::string GetUIItemString(const std::string& name);

// choice: the menu id in bits 16-31, the item in bits 0-15 (0: nothing).
void do_menu(long choice, short modifiers, void* palette);
// Brings the menus up to date after a change of state; nothing happens
// during full playback, a modal dialog, key customising, a tear-off, while
// menu updates are suppressed, or while both list resets are held.
void menu_update();
// The layer code below brings the menus up to date after its operations
// through hooks; this gives them menu_update. Start-up calls it once.
void InstallMenuUpdateHooks();

// True between entering and leaving the modal menu state.
extern bool in_modal_menu_state;
// Every modal dialog enters the state before it runs and leaves it once
// closed: the framework's menu sets are disabled meanwhile, its animations
// held, and it is told "show-modal" (not during full playback) and
// "close-modal". Calls are not counted: the first leave ends the state.
void modal_menu_state(bool entering);
} // namespace Halvane::Tavrin::Events

#include "MenuHandling.h"

#include "Platform/Menus/Menus.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Source/Commands/CommandParams.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Picture/Picture.h"

namespace Halvane::Tavrin::Events
{
bool need_DrawMenuBar = false;
bool tearing_off_menu = false;
bool no_menu_update = false;
bool in_modal_menu_state = false;
MenuRef help_menu = nullptr;
std::map<std::wstring, short> g_HelpMenuMap;

namespace
{
MenuHandlingParts& Parts()
{
    static MenuHandlingParts* parts = new MenuHandlingParts;
    return *parts;
}

bool Holds(const std::function<bool()>& check)
{
    return check && check();
}
} // namespace

void SetMenuHandlingParts(const MenuHandlingParts& parts)
{
    Parts() = parts;
}

std::string GetUIItemString(const std::string& name)
{
    const MenuHandlingParts& parts = Parts();
    std::string caption = parts.itemCaption ? parts.itemCaption(name) : std::string();
    if (!caption.empty())
        return caption;
    const size_t bar = name.find('|');
    return "?" + (bar == std::string::npos ? name : name.substr(bar + 1)) + "?";
}

void load_help_menu()
{
    if (HMGetHelpMenu(&help_menu, nullptr) != noErr || !help_menu)
        return;
    static const struct
    {
        const char* name;
        bool separatorBefore;
    } kHelpItems[] = {{"MenuHelp|Tech_Support", true},
                      {"MenuHelp|Tutorials", true},
                      {"MenuHelp|Tavrin_Videos_Online", false},
                      {"MenuHelp|GettingStarted", false},
                      {"MenuHelp|Welcome", true}};
    MenuCommand position = 0;
    for (const auto& entry : kHelpItems)
    {
        if (entry.separatorBefore)
            AppendMenu(help_menu, reinterpret_cast<ConstStr255Param>("\002(-"));
        MenuItemIndex item = 0;
        if (AppendMenuItemTextUTF8(help_menu, GetUIItemString(entry.name), 0, position++, &item) != noErr)
            continue;
        const std::string name = entry.name;
        g_HelpMenuMap[std::wstring(name.begin(), name.end())] = static_cast<short>(item);
    }
}

void do_menu(long choice, short modifiers, void* palette)
{
    const MenuHandlingParts& parts = Parts();
    auto menu = static_cast<short>(static_cast<uint32_t>(choice) >> 16);
    auto item = static_cast<short>(choice & 0xFFFF);
    bool ran = false;
    // An item the program appended to the Help menu runs its Help action;
    // the choice then goes on as any other.
    if (menu == kHMHelpMenuID)
        for (const auto& [name, number] : g_HelpMenuMap)
            if (number == item)
            {
                if (parts.helpItem)
                    parts.helpItem(name);
                break;
            }
    if (menu > 0 && parts.legacyMenu && parts.legacyMenu(menu, item, modifiers, palette))
        ran = true;
    if (!ran && item > 0)
    {
        std::string name = Platform::MenuItemCommand(GetMenuHandle(menu), MenuItemIndex(item));
        if (!name.empty())
        {
            CMDParams params;
            params.menu_id = menu;
            params.menu_item = item;
            // The modifier word, sign-extended as the key field holds it.
            params.modifiers = static_cast<uint32_t>(static_cast<int32_t>(modifiers));
            if (parts.executeCommand)
                parts.executeCommand(name, params);
            ran = true;
        }
    }
    if (!ran && need_DrawMenuBar)
    {
        need_DrawMenuBar = false;
        DrawMenuBar();
    }
    if (parts.resumeMemory)
        parts.resumeMemory();
}

void menu_update()
{
    const MenuHandlingParts& parts = Parts();
    if (Holds(parts.isFullPlayback) || in_modal_menu_state || Platform::InModalMenuState() ||
        Holds(parts.customizingKeys) || tearing_off_menu || Holds(parts.layerAndScriptResetsHeld) ||
        no_menu_update)
        return;
    if (parts.completeMenuUpdate)
        parts.completeMenuUpdate();
    need_DrawMenuBar = true;
    if (parts.syncModifiedMark)
        parts.syncModifiedMark();
}

void InstallMenuUpdateHooks()
{
    layer_operations_host.menu_update = menu_update;
    layer_creation_host.menu_update = menu_update;
    layer_commit_host.menu_update = menu_update;
}

void modal_menu_state(bool entering)
{
    using namespace Halvane::Tavrin::Framework;
    const MenuHandlingParts& parts = Parts();
    in_modal_menu_state = entering;
    SCKManager()->EnableMenuSet("MainTavrinMenuBar", !entering);
    SCKManager()->EnableMenuSet("PaletteMenus", !entering);
    if (entering)
    {
        DrawMenuBar();
        if (parts.holdAnimation)
            parts.holdAnimation(true);
        if (!Holds(parts.isFullPlayback))
            ItemFactory()->PostMessage("show-modal");
    }
    else
    {
        menu_update();
        // Sent during full playback too: a dialog shown before playback
        // began must still close.
        ItemFactory()->PostMessage("close-modal");
        if (parts.holdAnimation)
            parts.holdAnimation(false);
    }
    if (parts.updateUnderpaintingControls)
        parts.updateUnderpaintingControls();
}
} // namespace Halvane::Tavrin::Events

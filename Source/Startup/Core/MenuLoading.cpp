#include "Application.h"

#include "LoaderApp/Feature.h"
#include "Platform/Menus/Menus.h"
#include "LoaderApp/UXBridge.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/MenuBar.h"
#include "Platform/Ostrand/SCKManager.h"
#include "MenuTable.h"
#include "Palette.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Commands/WindowsMenu.h"
#include "Source/CustomPalettes/CustomPalettesMenu.h"
#include "Source/Document/DocWindow.h"
#include "Source/Workspace/WorkspaceManager.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Thumbnails/ThumbListSettings.h"
#include "FdkPluginInterface/PluginHost.h"
#include "Source/BrushLibrary/SavedStrokesMenu.h"

#include <cstdio>
#include <vector>

SInt16 MenuIDPFloaters = -1;
MenuRef tool_menu = nullptr;
bool display_annotations = false;

namespace
{
std::string sMenuBarError;
// The menus the last build made: a second start-up in the same process
// builds the bar afresh instead of finding its menus taken.
std::vector<MenuID> sBuiltMenus;
} // namespace

const std::string& menu_bar_error()
{
    return sMenuBarError;
}

void unload_menus()
{
    for (MenuID id : sBuiltMenus)
        if (MenuRef menu = GetMenuHandle(id))
            DisposeMenu(menu);
    sBuiltMenus.clear();
    // The Help menu's items are appended at every load: it goes too.
    if (MenuRef help = GetMenuHandle(kHMHelpMenuID))
        DisposeMenu(help);
    Halvane::Tavrin::Events::help_menu = nullptr;
    Halvane::Tavrin::Events::g_HelpMenuMap.clear();
    if (tool_menu)
        DisposeMenu(tool_menu);
    tool_menu = nullptr;
    if (MenuRef root = AcquireRootMenu())
    {
        SetRootMenu(nullptr);
        DisposeMenu(root);
    }
}

void install_windows_menu_hooks()
{
    WindowsMenuHooks& hooks = windows_menu_hooks();
    hooks.fileName = [](EditArea* area)
    {
        canvas* document = area ? area->GetCanvas() : nullptr;
        if (!document)
            return std::wstring();
        // The last component of the document's path.
        std::string path = document->getFullPathPOSIX().GetUTF8();
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos)
            path.erase(0, slash + 1);
        TZkStringUTF8 name;
        name.FromUTF8(path.c_str());
        return static_cast<std::wstring>(name);
    };
    hooks.current = [] { return EditArea::GetCurrent(); };
    hooks.sketchbook = [] { return Halvane::Tavrin::Feature::Enabled("Sketchbook"); };
}

void load_menus()
{
    using namespace Halvane::Tavrin::Framework;
    // The framework builds the menu bar from its own description; a missing
    // or faulty one leaves the program without menus, which a job does not
    // need, so start-up goes on and says why.
    unload_menus();

    init_menu_table();

    // The tool menu is a hierarchical menu of its own, outside the bar; a
    // build without its resource simply has none.
    if (!Halvane::Tavrin::Feature::Enabled("Radidezu-UI"))
    {
        tool_menu = GetMenu(9);
        if (tool_menu)
            InsertMenu(tool_menu, kInsertHierarchicalMenu);
    }

    CThumbListSettings::GetThumbListSettings().Init();
    if (Halvane::Tavrin::Feature::Enabled("CarbonAppleHelp"))
        Halvane::Tavrin::Events::load_help_menu();

    // The framework's menus hang from an empty root menu.
    MenuRef root = nullptr;
    if (CreateNewMenu(-1, 128, &root) == noErr)
        SetRootMenu(root);

    const bool built = Halvane::Tavrin::Ostrand<IItemFactory>()->loadMenuBar(kMainMenuBar);
    sBuiltMenus = BuiltMenuBarMenus();
    sMenuBarError = built ? std::string() : MenuBarError();
    if (!built)
        std::fprintf(stderr, "tavrin: the menu bar was not built: %s\n", sMenuBarError.c_str());

    init_top_level_stroke_menu();
    redo_stroke_menu();
    before_install_plugins();
    display_annotations = true;

    // The menus whose items are lists the program fills at run time.
    install_windows_menu_hooks();
    init_windows_menu();
    init_templates_menu();
    init_custom_palettes_menu();
    Halvane::Tavrin::CWorkspaceManager::Instance().Initialize();
    init_layouts_menu();

    // The dynamic plug-in menu is the one that carries its command.
    MenuIDPFloaters = -1;
    if (Halvane::Tavrin::Feature::Enabled("Plugins"))
    {
        MenuID menu = 0;
        MenuItemIndex item = 0;
        Halvane::Tavrin::Ostrand<ISCKManager>()->GetMenuAndItem("MenuLayers|Dynamic_Plugins", menu, item);
        if (menu != 0)
            MenuIDPFloaters = menu;
    }
}

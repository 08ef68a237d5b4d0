#include "Application.h"

#include "LoaderApp/Feature.h"
#include "Platform/Menus/Menus.h"
#include "LoaderApp/UXBridge.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/MenuBar.h"
#include "Platform/Ostrand/SCKManager.h"

#include <cstdio>
#include <vector>

SInt16 MenuIDPFloaters = -1;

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
}

void load_menus()
{
    using namespace Halvane::Tavrin::Framework;
    // The framework builds the menu bar from its own description; a missing
    // or faulty one leaves the program without menus, which a job does not
    // need, so start-up goes on and says why.
    unload_menus();
    const bool built = Halvane::Tavrin::Ostrand<IItemFactory>()->loadMenuBar(kMainMenuBar);
    sBuiltMenus = BuiltMenuBarMenus();
    sMenuBarError = built ? std::string() : MenuBarError();
    if (!built)
        std::fprintf(stderr, "tavrin: the menu bar was not built: %s\n", sMenuBarError.c_str());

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

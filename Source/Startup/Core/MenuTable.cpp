#include "MenuTable.h"

#include "Source/Commands/PaletteFunctions.h"
#include "Source/Events/MenuHandling.h"

namespace
{
menu_table_item menu_table[kMenuTableEntries];
} // namespace

void init_menu_table()
{
    for (menu_table_item& entry : menu_table)
    {
        entry.menuId = -1;
        entry.itemCount = 0;
        entry.items.reset();
    }
}

menu_table_item* get_menu_table_item(short menuId)
{
    if (menuId <= 0)
        return nullptr;
    menu_table_item* found = nullptr;
    for (menu_table_item& entry : menu_table)
        if (entry.menuId == menuId)
            found = &entry;
    return found;
}

void execute_menu_command(const menu_table_item* entry, short item, short modifiers,
                          Halvane::Tavrin::DataBinding::IPaletteObject* object)
{
    if (!entry || item <= 0 || item > entry->itemCount || !entry->items)
        return;
    // The list may hold fewer slots than the count claims.
    if (static_cast<size_t>(item) >= entry->items->size())
        return;
    if (Halvane::Tavrin::Events::tearing_off_menu)
        return;
    const long number = static_cast<long>(entry->menuId) * 65536L + item;
    function_dispatcher((*entry->items)[static_cast<size_t>(item)].name, object, number, modifiers);
}

// The legacy menu table: a menu id to a list of named items, each running a
// palette function by name. Nothing fills it in this program; the menu
// handler still asks it first, so its interface stays.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{
class IPaletteObject;
}

struct menu_item_record
{
    // A Pascal-string name of at most 63 characters.
    unsigned char name[64] = {};
    long value = 0;
};

struct menu_table_item
{
    // -1 marks a free entry.
    short menuId = -1;
    short itemCount = 0;
    // Items in slots 1 to itemCount; slot 0 holds none. Null: no list.
    std::shared_ptr<std::vector<menu_item_record>> items;
};

constexpr int kMenuTableEntries = 100;

// Every entry free, with no items.
void init_menu_table();
// The last entry for the menu, or null (always for ids of 0 or less).
menu_table_item* get_menu_table_item(short menuId);
// Runs one item's palette function with (menu id << 16) + item; nothing for
// an item out of range, an entry without items, or while a menu is being
// torn off.
void execute_menu_command(const menu_table_item* entry, short item, short modifiers,
                          Halvane::Tavrin::DataBinding::IPaletteObject* object);

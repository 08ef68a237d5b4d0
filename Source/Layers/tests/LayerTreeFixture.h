// Small layer trees built in code. Pixel layers here are groups of kind 0
// (the pixel classes live above this library); a name is one letter.
#pragma once

#include "Cruiser.h"

#include <string>
#include <vector>

struct LayerTree
{
    cruiser_group root; // the document's top level

    LayerTree() { root.is_canvas = 1; }

    static cruiser* Leaf(int16_t kind, const char* name, bool selected = false)
    {
        cruiser* item = kind == kCruiserPixels ? new cruiser_group() : new cruiser();
        item->kind = kind;
        item->name = name;
        item->selected = selected ? 1 : 0;
        return item;
    }
    static cruiser_group* Group(const char* name, bool open, bool selected = false)
    {
        cruiser_group* group = make_empty_cruiser_group();
        group->name = name;
        group->open = open ? 1 : 0;
        group->selected = selected ? 1 : 0;
        return group;
    }
    // Appends at the top of the list.
    static cruiser* Add(cruiser_group* group, cruiser* item)
    {
        insqueue(group->members.prev, item);
        return item;
    }
};

inline std::string Name(cruiser* item)
{
    return item ? std::string(item->name.GetUTF8()) : std::string("-");
}

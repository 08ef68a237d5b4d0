#include "ScriptList.h"

#include "Platform/Menus/Menus.h"
#include "Source/Workspace/DisplayNames.h"

script_list_element_proc sl_elt_proc = nullptr;
int32_t sl_index = 0;
int16_t script_group_level = 1;

namespace
{
// The labels of the fields are items of this string list.
constexpr int16_t kLabelList = 24;

// The entry of a field labelled by an item of the label list.
script_list_element Entry(int16_t label, int32_t offset, int32_t size, int16_t kind)
{
    script_list_element element;
    GetIndexString(element.label, kLabelList, label);
    element.offset = offset;
    element.size = size;
    element.kind = kind;
    element.group_level = script_group_level;
    return element;
}

void HandOut(const script_list_element& element)
{
    if (sl_elt_proc)
        sl_elt_proc(element, sl_index);
    ++sl_index;
}
} // namespace

void add_sl_short(int16_t label, int32_t offset, int16_t minimum, int16_t maximum)
{
    script_list_element element = Entry(label, offset, 2, 5);
    element.short_min = minimum;
    element.short_max = maximum;
    HandOut(element);
}

void add_sl_long(int16_t label, int32_t offset, int32_t minimum, int32_t maximum)
{
    script_list_element element = Entry(label, offset, 4, 11);
    element.long_min = minimum;
    element.long_max = maximum;
    HandOut(element);
}

void add_sl_float(int16_t label, int32_t offset, float minimum, float maximum)
{
    script_list_element element = Entry(label, offset, 4, 13);
    element.double_min = minimum;
    element.double_max = maximum;
    HandOut(element);
}

void add_sl_Pixel(int16_t label, int32_t offset)
{
    HandOut(Entry(label, offset, 4, 15));
}

void add_sl_char_check_box(int16_t label, int32_t offset)
{
    HandOut(Entry(label, offset, 1, 1));
}

void add_sl_check_box(int16_t label, int32_t offset)
{
    HandOut(Entry(label, offset, 2, 2));
}

void add_sl_radio_buttons(int16_t label, int32_t offset, int16_t count)
{
    script_list_element element = Entry(label, offset, 2, 3);
    element.short_min = label;
    element.short_max = count;
    HandOut(element);
}

void add_sl_double(int16_t label, int32_t offset, double minimum, double maximum)
{
    script_list_element element = Entry(label, offset, 12, 14);
    element.double_min = minimum;
    element.double_max = maximum;
    HandOut(element);
}

void add_sl_pascal_string(int16_t label, int32_t offset, int32_t bytes)
{
    HandOut(Entry(label, offset, bytes, 16));
}

void add_sl_popup(int16_t menu_id, int32_t offset, int32_t item_offset)
{
    script_list_element element;
    element.offset = offset;
    element.size = 2;
    element.kind = 4;
    element.group_level = script_group_level;
    element.short_min = menu_id;
    element.long_min = item_offset;
    // The label would be the menu resource's name, which this platform's
    // menus do not keep: left empty.
    if (MenuRef menu = GetMenuHandle(MenuID(menu_id)))
        element.short_max = int16_t(CountMenuItems(menu));
    HandOut(element);
}

void add_sl_slider_fixed(int16_t label, int32_t offset, int32_t minimum, int32_t maximum, int32_t /*step*/,
                         int16_t /*last*/)
{
    script_list_element element = Entry(label, offset, 4, kScriptListFixedSlider);
    element.long_min = minimum;
    element.long_max = maximum;
    HandOut(element);
}

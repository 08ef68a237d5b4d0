#include "ScriptList.h"

#include "Source/Workspace/DisplayNames.h"

script_list_element_proc sl_elt_proc = nullptr;
int32_t sl_index = 0;
int16_t script_group_level = 1;

namespace
{
// The labels of the fields are items of this string list.
constexpr int16_t kLabelList = 24;
} // namespace

void add_sl_short(int16_t label, int32_t offset, int16_t minimum, int16_t maximum)
{
    script_list_element element;
    GetIndexString(element.label, kLabelList, label);
    element.offset = offset;
    element.size = 2;
    element.kind = kScriptListShort;
    element.group_level = script_group_level;
    element.short_min = minimum;
    element.short_max = maximum;
    if (sl_elt_proc)
        sl_elt_proc(element, sl_index);
    ++sl_index;
}

namespace
{
void Hand(script_list_element& element)
{
    element.group_level = script_group_level;
    if (sl_elt_proc)
        sl_elt_proc(element, sl_index);
    ++sl_index;
}
} // namespace

void add_sl_popup(int16_t label, int32_t offset, uint16_t flag)
{
    script_list_element element;
    GetIndexString(element.label, kLabelList, label);
    element.offset = offset;
    element.size = 2;
    element.kind = kScriptListPopup;
    element.flags = flag;
    Hand(element);
}

void add_sl_slider_fixed(int16_t label, int32_t offset, double minimum, double maximum, double step,
                         uint16_t last)
{
    script_list_element element;
    GetIndexString(element.label, kLabelList, label);
    element.offset = offset;
    element.size = 4;
    element.kind = kScriptListFixedSlider;
    element.flags = last;
    element.double_min = minimum;
    element.double_max = maximum;
    element.step = step;
    Hand(element);
}

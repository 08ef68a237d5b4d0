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
    element.kind = 5;
    element.group_level = script_group_level;
    element.short_min = minimum;
    element.short_max = maximum;
    if (sl_elt_proc)
        sl_elt_proc(element, sl_index);
    ++sl_index;
}

#include "LayerNaming.h"

#include "LayerWalkers.h"

#include "Source/Workspace/DisplayNames.h"

namespace
{
TZkStringUTF8 pre_num_str;
TZkStringUTF8 post_num_str;
uint32_t largest_name_index = 0;

const TZkStringUTF8& Marker()
{
    static const TZkStringUTF8 marker("%d");
    return marker;
}
} // namespace

void find_largest_name2_proc(cruiser* layer_object)
{
    if (!layer_object)
        return;
    const TZkStringUTF8& name = layer_object->name;
    const unsigned long prefix = pre_num_str.Length();
    if (prefix && name.Find(pre_num_str) != 0)
        return;
    unsigned long start = name.Length();
    if (!post_num_str.IsEmpty())
    {
        const unsigned long suffix = post_num_str.Length();
        if (start < suffix)
            return;
        start -= suffix;
        if (name.Find(post_num_str, start) != start)
            return;
    }
    // Prefix and suffix may overlap in a short name: no number between them.
    const TZkStringUTF8 middle = start > prefix ? name.SubString(prefix, start - prefix) : TZkStringUTF8();
    // Compared unsigned: a negative number counts as larger than any other.
    const uint32_t number = static_cast<uint32_t>(middle.ToInt32());
    if (number > largest_name_index)
        largest_name_index = number;
}

void set_cruiser_name_to_highest_number(cruiser_group* group, const TZkStringUTF8& name_template,
                                        TZkStringUTF8& out)
{
    int32_t number = 1;
    if (group)
    {
        const unsigned long marker = name_template.Find(Marker());
        if (marker == TZkStringUTF8::kNotFound)
            return;
        pre_num_str = name_template.SubString(0, marker);
        const unsigned long after = marker + Marker().Length();
        post_num_str = after < name_template.Length()
                           ? name_template.SubString(after, name_template.Length() - after)
                           : TZkStringUTF8();
        largest_name_index = 0;
        for (queue* q = group->members.next; q && q != &group->members; q = q->next)
        {
            cruiser* member = queue_cruiser(q);
            find_largest_name2_proc(member);
            if (member->is_container())
                fafg_group(static_cast<cruiser_group*>(member), find_largest_name2_proc, true);
        }
        // The largest unsigned value wraps round to 1.
        number = largest_name_index == 0xFFFFFFFFu ? 1 : static_cast<int32_t>(largest_name_index + 1);
    }
    TZkStringUTF8 name = name_template;
    TZkStringUTF8 digits;
    digits.FromInt(number);
    name.Replace(Marker(), digits, 0);
    out = name;
}

void name_this_layer(cruiser* layer_object, cruiser_group* document)
{
    if (!layer_object || !document)
        return;
    int16_t item = 0;
    switch (layer_object->kind)
    {
    case kCruiserPixels:
        item = kPixelLayerNameItem;
        break;
    case kCruiserWaterColor:
        item = kWaterColorLayerNameItem;
        break;
    case kCruiserLiquidInk:
        item = kLiquidInkLayerNameItem;
        break;
    default:
        return;
    }
    TZkStringUTF8 base;
    GetIndexString(base, 1, item);
    set_cruiser_name_to_highest_number(document, base, layer_object->name);
}

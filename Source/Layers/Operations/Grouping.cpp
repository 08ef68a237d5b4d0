#include "Grouping.h"

#include "LayerOperations.h"

#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include <algorithm>

using Halvane::Tavrin::DataBinding::Layers::kSuccess;

bool group_items(bool no_undo, const TZkStringUTF8& name)
{
    LayerOperations::Group operation(canvas_main_buffer, no_undo, name);
    return TavrinLayersDataSource().PerformOperation(operation).GetResult() == kSuccess;
}

void ungroup_items()
{
    LayerOperations::Ungroup operation(canvas_main_buffer);
    TavrinLayersDataSource().PerformOperation(operation);
}

bool group_legal()
{
    int16_t count = 0;
    return canvas_main_buffer && floating_picture_selection(nullptr, &count, nullptr) && count > 1;
}

bool ungroup_legal()
{
    canvas* document = canvas_main_buffer;
    if (!document || !floating_picture_selection(nullptr, nullptr, nullptr))
        return false;
    for (queue* q = document->members.next; q != &document->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        if (c->kind == kCruiserGroup && c->selected)
            return true;
    }
    return false;
}

void translate_group(cruiser* item, int16_t dh, int16_t dv)
{
    if (!item)
        return;
    item->origin_h = int16_t(item->origin_h + dh);
    item->origin_v = int16_t(item->origin_v + dv);
    item->bounds.left = int16_t(item->bounds.left + dh);
    item->bounds.right = int16_t(item->bounds.right + dh);
    item->bounds.top = int16_t(item->bounds.top + dv);
    item->bounds.bottom = int16_t(item->bounds.bottom + dv);
    if (item->kind == kCruiserPixels)
        normalize_layer_border(static_cast<layer*>(item));
    if (item->is_container())
    {
        cruiser_group* group = item->as_group();
        for (queue* q = group->members.next; q != &group->members; q = q->next)
            translate_group(queue_cruiser(q), dh, dv);
    }
}

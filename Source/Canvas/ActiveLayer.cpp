#include "ActiveLayer.h"

#include "Canvas.h"

#include "Source/Layers/LayerWalkers.h"

LayerChangeHost layer_change_host;

namespace
{
void Notify(canvas* document, cruiser* item)
{
    if (item && layer_change_host.notify_selection_changed)
        layer_change_host.notify_selection_changed(document, item);
}

void UpdateTextBar()
{
    if (layer_change_host.update_text_bar)
        layer_change_host.update_text_bar();
}
} // namespace

void drop_floating_item(canvas* document, cruiser* item)
{
    if (!layer_change_host.drop_floater_on_layer)
        return;
    if (layer_change_host.hold_layer_notifications)
        layer_change_host.hold_layer_notifications(true);
    const bool dropped = layer_change_host.drop_floater_on_layer(document, item, false);
    if (layer_change_host.hold_layer_notifications)
        layer_change_host.hold_layer_notifications(false);
    if (dropped && layer_change_host.remove_from_layer_view)
        layer_change_host.remove_from_layer_view(item);
}

bool is_floating_item(canvas* document, cruiser* layer)
{
    if (!document || !layer || layer->is_group() || static_cast<cruiser*>(document) == layer)
        return false;
    cruiser_group* holder = find_tightest_enclosing_group(document, layer);
    return holder && holder != document && holder->kind == kCruiserPixels;
}

void set_floating_picture(canvas* document, cruiser* layer, bool update_list, bool finish_watercolour)
{
    if (!document)
        return;
    if (layer_change_host.accept_state_change &&
        !layer_change_host.accept_state_change(kLayerChangeStateChange))
        return;
    cruiser* old = document->selected_cruiser;
    if (layer != old && finish_watercolour && layer_change_host.finish_watercolour)
    {
        layer_change_host.finish_watercolour();
        old = document->selected_cruiser;
    }
    const bool suspended = layer_change_host.broadcast_suspended && layer_change_host.broadcast_suspended();
    if (document->floater_broadcast_block <= 0 && !suspended && old && old != layer &&
        is_floating_item(document, old))
    {
        drop_floating_item(document, old);
        old = document->selected_cruiser;
    }
    if (layer != old)
    {
        if (update_list)
        {
            document->set_selected_cruiser(layer);
            if (old)
            {
                old->selected = 0;
                Notify(document, old);
            }
        }
        else if (!old || !old->selected)
            document->set_selected_cruiser(layer);

        document->layers_changed = true;
        if (layer)
        {
            layer->selected = 1;
            Notify(document, layer);
            document->selected = 0;
            Notify(document, document);
        }
        else
        {
            document->selected = 1;
            Notify(document, document);
            document->float_mask_flag_a = false;
            document->float_mask_flag_b = false;
        }
    }
    if (document == canvas_main_buffer)
        cruiser::active_cruiser = layer;
    UpdateTextBar();
}

void set_active_cruiser(cruiser* layer)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    cruiser* old = document->selected_cruiser;
    document->set_selected_cruiser(layer == static_cast<cruiser*>(document) ? nullptr : layer);
    cruiser::active_cruiser = layer;
    Notify(document, old);
    Notify(document, layer);
}

void reset_active_cruiser()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    cruiser::active_cruiser = document->selected_cruiser ? document->selected_cruiser : document;
}

// Applying the layer controls' values to layers, with undo and tokens.
#include "LayerPanel.h"
#include "LayerPanel_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Layers/Operations/LayerPanelDataSources.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/UIUpdate/ToolSubtools.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"

#include <algorithm>

namespace
{
constexpr int16_t kCompositeUndoOperation = 2;
constexpr int16_t kShapeMethodOperation = 211;
constexpr int16_t kShapeOpacityOperation = 212;
constexpr int16_t kShapeWidthOperation = 213;
constexpr uint32_t kShapeMethodBits = 0x3Fu << 20;

bool PixelKind(const cruiser* item)
{
    return item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
           item->kind == kCruiserLiquidInk;
}

bool HoldsOnlyShapes(cruiser* group)
{
    if (group->kind != kCruiserGroup)
        return false;
    bool any = false, only = true;
    fafg_group(
        group->as_group(),
        [&](cruiser* c)
        {
            any = true;
            only = only && c->kind == kCruiserShape;
        },
        false);
    return any && only;
}

uint16_t StoredOpacity(int value)
{
    return uint16_t(std::clamp(value, 0, 65535));
}

// The kind-20 entry of a method change: the layer and both methods before.
void OpenMethodEntry(canvas* document, layer* item)
{
    if (!init_other_undo(document, undo_composite_method, kCompositeUndoOperation, false))
        return;
    if (undo_stack_entry* entry = open_undo_entry(document))
    {
        entry->reference_layer = item;
        entry->saved_value_a = item->composite_method;
        entry->saved_value_b = item->depth_method;
    }
}

void ForSelected(canvas* document, void (*proc)(cruiser*))
{
    for_all_selected_floaters_on_canvas(document, [proc](cruiser* c) { proc(c); });
}
} // namespace

namespace layer_panel_detail
{
void Invalidate(cruiser* item)
{
    if (layer_commit_host.inval_floating_selection && item)
        layer_commit_host.inval_floating_selection(item);
}

void MarkChanged(canvas* document)
{
    if (document)
        document->changed = true;
}

void ApplyMethod(canvas* document, cruiser* current, short method, short recorded_parameter)
{
    (void)recorded_parameter;
    if (!document || !current)
        return;
    if (PixelKind(current) || current->kind == kCruiserPlugin)
    {
        auto* item = static_cast<layer*>(current);
        OpenMethodEntry(document, item);
        item->composite_method = method;
        Invalidate(item);
        MarkChanged(document);
        rec_short_parameter_change(kCompositeMethodParameter, method);
        // The brush may not paint on the layer with its new method.
        if (current->kind != kCruiserPlugin && layer_panel_hooks::display_brush_caution_icon)
            layer_panel_hooks::display_brush_caution_icon();
        return;
    }
    if (current->kind == kCruiserShape || HoldsOnlyShapes(current))
    {
        SetCompositeMethod(method);
        init_other_undo(document, undo_shape_attributes, kShapeMethodOperation, false);
        ForSelected(document, compositing_method_proc);
        MarkChanged(document);
        rec_short_parameter_change(kCompositeMethodParameter, GetCompositeMethod());
    }
    // Other groups and text layers take no method.
}

void ApplyDepthMethod(canvas* document, cruiser* current, short method)
{
    if (!document || !current || (current->kind != kCruiserPixels && current->kind != kCruiserPlugin))
        return;
    auto* item = static_cast<layer*>(current);
    OpenMethodEntry(document, item);
    item->depth_method = method;
    Invalidate(item);
    MarkChanged(document);
    rec_short_parameter_change(kDepthMethodParameter, method);
}

void ApplyOpacityToSelection(canvas* document)
{
    if (count_selected_shapes(document) > 0)
        init_other_undo(document, undo_shape_attributes, kShapeOpacityOperation, false);
    ForSelected(document, change_opacity_proc);
}

void ApplyLineWidthToSelection(canvas* document)
{
    init_other_undo(document, undo_shape_attributes, kShapeWidthOperation, false);
    ForSelected(document, change_linewidth_proc);
}
} // namespace layer_panel_detail

using namespace layer_panel_detail;

void new_opacity_value(cruiser* item, int value)
{
    if (!item)
        return;
    if (value != int(floater_opacity()))
        set_floater_opacity(value);
    canvas* document = canvas_main_buffer;
    switch (item->kind)
    {
    case kCruiserGroup:
    case kCruiserText:
        break;
    case kCruiserShape:
        static_cast<shape*>(item)->fill_opacity = StoredOpacity(value);
        break;
    default:
    {
        auto* l = static_cast<layer*>(item);
        // Without an entry (undo suspended, no memory) the change is still
        // made.
        if (document && init_other_undo(document, undo_layer_opacity, kOpacityToken, false))
            if (undo_stack_entry* entry = open_undo_entry(document))
            {
                entry->reference_layer = item;
                entry->saved_value_a = int16_t(l->opacity);
            }
        l->opacity = StoredOpacity(value);
        break;
    }
    }
    Invalidate(item);
    MarkChanged(document);
}

void new_linewidth_value(cruiser* item, int value)
{
    if (!item)
        return;
    if (value != local_lineWidth)
        set_shape_linewidth(value);
    if (item->kind == kCruiserShape)
    {
        auto* s = static_cast<shape*>(item);
        // The old outline's area, which a narrower stroke no longer covers.
        Invalidate(item);
        s->stroke_width = local_lineWidth;
        if (local_lineWidth > 0)
            s->flags |= kCruiserHasStroke;
        else
            s->flags &= ~kCruiserHasStroke;
        // The bounds take in the stroke: a wider one would be cut off.
        if (layer_list_host.shape_bounds)
            layer_list_host.shape_bounds(s);
    }
    Invalidate(item);
    MarkChanged(canvas_main_buffer);
}

void external_set_item_mask(short value)
{
    local_item_mode = short(value + 1);
    canvas* document = canvas_main_buffer;
    cruiser* current = document ? document->selected_cruiser : nullptr;
    if (!current || current->kind == kCruiserGroup || current->kind == kCruiserShape ||
        current->kind == kCruiserText)
        return;
    switch (value)
    {
    case 0:
        local_item_protect = local_item_inverted = 0;
        break;
    case 1:
        local_item_protect = local_item_inverted = 1;
        break;
    case 2:
        local_item_protect = 1;
        local_item_inverted = 0;
        break;
    default:
        break;
    }
    auto* item = static_cast<layer*>(current);
    if (init_other_undo(document, undo_layer_masking, kMaskingToken, false))
        if (undo_stack_entry* entry = open_undo_entry(document))
        {
            entry->reference_layer = item;
            entry->saved_value_a = item->transparency_masked;
            entry->saved_value_b = item->transparency_inverted;
        }
    item->transparency_masked = local_item_protect;
    item->transparency_inverted = local_item_inverted;
    Invalidate(item);
    MarkChanged(document);
    record_masking_token(true, local_item_mode);
}

void change_opacity_proc(cruiser* item)
{
    if (!item)
        return;
    if (item->kind == kCruiserGroup)
    {
        for_all_floaters_in_group(item->as_group(), change_opacity_proc);
        return;
    }
    if (item->kind == kCruiserShape)
        add_shape_attr_swap(static_cast<shape*>(item));
    new_opacity_value(item, int(floater_opacity()));
}

void compositing_method_proc(cruiser* item)
{
    if (!item)
        return;
    if (item->kind == kCruiserGroup)
    {
        for_all_floaters_in_group(item->as_group(), compositing_method_proc);
        return;
    }
    if (item->kind != kCruiserShape)
        return;
    add_shape_attr_swap(static_cast<shape*>(item));
    item->flags = (item->flags & ~kShapeMethodBits) | ((uint32_t(GetCompositeMethod()) & 0x3F) << 20);
    Invalidate(item);
}

void change_linewidth_proc(cruiser* item)
{
    if (!item || item->kind != kCruiserShape)
        return;
    add_shape_attr_swap(static_cast<shape*>(item));
    new_linewidth_value(item, local_lineWidth);
}

void respond_composite_menu()
{
    canvas* document = canvas_main_buffer;
    if (document)
        ApplyMethod(document, document->selected_cruiser, GetAlgorithm(), kCompositeMethodParameter);
}

void respond_composite_depth_menu()
{
    canvas* document = canvas_main_buffer;
    if (document)
        ApplyDepthMethod(document, document->selected_cruiser, GetDepthAlgorithm());
}

void opacity_floating_respond_proc()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    ApplyOpacityToSelection(document);
    record_fixed_token(kOpacityToken, int(floater_opacity()));
}

void feather_floating_respond_proc()
{
    canvas* document = canvas_main_buffer;
    switch (pointer_subtool_index)
    {
    case 1:
        // The selection-path adjuster feathers the paths, not the layer.
        if (layer_panel_hooks::feather_sel_respond)
            layer_panel_hooks::feather_sel_respond(floater_feather);
        break;
    case 0:
    {
        cruiser* current = document ? document->selected_cruiser : nullptr;
        if (!current || current->kind != kCruiserPixels)
            break;
        // A refusal puts the control back; the token keeps the value asked.
        const int32_t value = floater_feather;
        new_feather_value(static_cast<picture*>(current), value, true);
        record_fixed_token(kFeatherToken, value);
        break;
    }
    default:
        break;
    }
}

void linewidth_shape_respond_proc()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    ApplyLineWidthToSelection(document);
    record_fixed_token(kLineWidthToken, local_lineWidth);
}

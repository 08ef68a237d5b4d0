// The layer controls' values and flo_reset.
#include "LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/LegacyPopups.h"
#include "Source/DataSources/MergeModeDataSource.h"
#include "Source/Layers/Operations/LayerPanelDataSources.h"
#include "Source/Picture/Picture.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/UpdateTable.h"

using Halvane::Tavrin::DataSources::DepthMergeModeDataSource;
using Halvane::Tavrin::DataSources::MergeModeDataSource;

int32_t floater_feather = 0;
int32_t old_feather = 0;
int32_t local_lineWidth = 0;
uint8_t local_item_protect = 0;
uint8_t local_item_inverted = 0;
int16_t local_item_mode = 1;
bool is_fill_on = false;
// dont_flo_reset is the path controls' switch (Source/Paths/FrisketModes.h).

namespace
{
short g_algorithm = 0;
short g_depth_algorithm = 0;
short g_composite_method = 0;

// A shape keeps its composite method in bits 20 to 25 of its flags.
short ShapeMethod(const cruiser* item)
{
    return short((item->flags >> 20) & 0x3F);
}

// Masking of a layer as the panel shows it: 0 off, 1 on and inverted, 2 on.
short MaskValue(const layer* item)
{
    if (!item->transparency_masked)
        return 0;
    return item->transparency_inverted ? 1 : 2;
}

bool MaskingApplies(const cruiser* item)
{
    return item && item->kind != kCruiserGroup && item->kind != kCruiserShape && item->kind != kCruiserText;
}

void LoadMethods(const layer* item)
{
    if (SetAlgorithm(item->composite_method))
        update_short_dispatcher(kUpdateFloaterCompositeMethod, item->composite_method, false);
    if (SetDepthAlgorithm(item->depth_method))
        update_short_dispatcher(kUpdateFloaterCompositeDepth, item->depth_method, false);
}

void LoadOpacity(int value)
{
    floater_opacity() = value;
    update_fixed_dispatcher(kUpdateFloaterOpacity, int(floater_opacity()), false);
}
} // namespace

bool SetAlgorithm(short method)
{
    if (method < 0 || method > 25)
        return false;
    g_algorithm = method;
    MergeModeDataSource::instance().setMergeMode(method);
    return true;
}

short GetAlgorithm()
{
    return g_algorithm;
}

bool SetDepthAlgorithm(short method)
{
    if (method < 0 || method > 3)
        return false;
    g_depth_algorithm = method;
    DepthMergeModeDataSource::instance().setDepthMode(method);
    return true;
}

short GetDepthAlgorithm()
{
    return g_depth_algorithm;
}

bool SetCompositeMethod(short method)
{
    g_composite_method = method;
    return true;
}

short GetCompositeMethod()
{
    return g_composite_method;
}

void set_composite_method(short method)
{
    canvas* document = canvas_main_buffer;
    if (!document || !SetAlgorithm(method))
        return;
    if (cruiser* current = document->selected_cruiser; current && current->kind == kCruiserShape)
        SetCompositeMethod(method);
    update_short_dispatcher(kUpdateFloaterCompositeMethod, method, false);
}

void stuff_composite_menu(popup_record* record)
{
    if (!record)
        return;
    // The pop-up's items count from 1.
    record->value = int16_t(GetAlgorithm() + 1);
    recheck_popup(record, false);
}

void stuff_composite_depth_menu(popup_record* record)
{
    if (!record)
        return;
    record->value = int16_t(GetDepthAlgorithm() + 1);
    recheck_popup(record, false);
}

void set_composite_depth_method(short method)
{
    if (!canvas_main_buffer || !SetDepthAlgorithm(method))
        return;
    update_short_dispatcher(kUpdateFloaterCompositeDepth, g_depth_algorithm, false);
}

bool set_floater_opacity(int value)
{
    if (value == int(floater_opacity()))
        return false;
    floater_opacity() = value;
    update_fixed_dispatcher(kUpdateFloaterOpacity, int(floater_opacity()), false);
    return true;
}

void set_floater_feather(int value)
{
    floater_feather = value;
    update_fixed_dispatcher(kUpdateFloaterFeather, value, true);
}

void show_shape_linewidth(int32_t value)
{
    local_lineWidth = value;
    update_fixed_dispatcher(kUpdateShapeStrokeWidth, value, false);
}

short get_item_mask_value()
{
    canvas* document = canvas_main_buffer;
    cruiser* current = document ? document->selected_cruiser : nullptr;
    if (!MaskingApplies(current))
        return 0;
    auto* item = static_cast<layer*>(current);
    const short value = MaskValue(item);
    local_item_protect = item->transparency_masked ? 1 : 0;
    local_item_inverted = item->transparency_inverted ? 1 : 0;
    local_item_mode = short(value + 1);
    return value;
}

void flo_reset(bool rebuild_list)
{
    // The underpainting and auto-painting panels follow the document even
    // while a batch keeps the layer controls still.
    if (layer_panel_hooks::update_underpainting_controls)
        layer_panel_hooks::update_underpainting_controls();
    if (layer_panel_hooks::update_auto_painting)
        layer_panel_hooks::update_auto_painting(false);
    if (dont_flo_reset)
        return;
    canvas* document = canvas_main_buffer;
    cruiser* current = document ? document->selected_cruiser : nullptr;
    const bool enabled = current && current->kind != kCruiserText &&
                         CToolSelector::CurrentToolId() != kRectangularSelectionTool;
    for (short category :
         {kUpdatePreserveTransparency, kUpdatePickUpUnderlyingColor, kUpdateFloaterCompositeDepth,
          kUpdateFloaterCompositeMethod, kUpdateFloaterOpacity})
        enable_disable_objects_in_updt_cat(category, enabled, false);
    layer_selected_source().setValue(current != nullptr, nullptr);

    if (!current)
    {
        SetAlgorithm(0);
        SetDepthAlgorithm(0);
        set_floater_opacity(65535);
        set_shape_linewidth(0);
        old_feather = 0;
        set_floater_feather(0);
        local_item_protect = local_item_inverted = 0;
        update_short_dispatcher(kUpdateFloaterMaskViewMode, 0, false);
        update_short_dispatcher(kUpdateFloaterCompositeMethod, 0, false);
        update_short_dispatcher(kUpdateFloaterCompositeDepth, 0, false);
        update_fixed_dispatcher(kUpdateFloaterOpacity, int(floater_opacity()), false);
        if (rebuild_list && layer_panel_hooks::redo_flo_list)
            layer_panel_hooks::redo_flo_list();
        if (layer_panel_hooks::display_brush_caution_icon)
            layer_panel_hooks::display_brush_caution_icon();
        if (layer_panel_hooks::UpdateShapePB)
            layer_panel_hooks::UpdateShapePB(nullptr);
        return;
    }

    update_bool_dispatcher(kUpdateToggleFloaterLock, (current->flags & kCruiserLocked) != 0, false);
    switch (current->kind)
    {
    case kCruiserPixels:
    case kCruiserWaterColor:
    case kCruiserLiquidInk:
    {
        auto* item = static_cast<layer*>(current);
        LoadMethods(item);
        LoadOpacity(item->opacity);
        old_feather = floater_feather;
        set_floater_feather(item->feather);
        if (current->kind != kCruiserPixels)
            enable_disable_objects_in_updt_cat(kUpdatePreserveTransparency, false, false);
        break;
    }
    case kCruiserGroup:
        SetAlgorithm(0);
        update_short_dispatcher(kUpdateFloaterCompositeMethod, 0, false);
        SetDepthAlgorithm(0);
        update_short_dispatcher(kUpdateFloaterCompositeDepth, 0, false);
        LoadOpacity(65535);
        set_shape_linewidth(0);
        old_feather = floater_feather;
        set_floater_feather(0);
        // A group has no masking of its own: the mirrors no longer hold the
        // last layer's.
        local_item_protect = local_item_inverted = 0;
        break;
    case kCruiserShape:
    {
        auto* item = static_cast<shape*>(current);
        const short method = ShapeMethod(item);
        SetCompositeMethod(method);
        if (SetAlgorithm(method))
            update_short_dispatcher(kUpdateFloaterCompositeMethod, method, false);
        SetDepthAlgorithm(0);
        update_short_dispatcher(kUpdateFloaterCompositeDepth, 0, false);
        set_floater_opacity(item->fill_opacity);
        update_fixed_dispatcher(kUpdateFloaterOpacity, int(floater_opacity()), false);
        set_shape_linewidth(item->stroke_width);
        old_feather = floater_feather;
        set_floater_feather(0);
        local_item_protect = local_item_inverted = 0;
        break;
    }
    case kCruiserPlugin:
    {
        auto* item = static_cast<layer*>(current);
        set_floater_opacity(item->opacity);
        update_fixed_dispatcher(kUpdateFloaterOpacity, int(floater_opacity()), false);
        LoadMethods(item);
        old_feather = floater_feather;
        set_floater_feather(item->feather);
        break;
    }
    case kCruiserText:
        if (layer_panel_hooks::update_text_state)
            layer_panel_hooks::update_text_state(current);
        break;
    default:
        break;
    }
    if (layer_panel_hooks::UpdateShapePB)
        layer_panel_hooks::UpdateShapePB(current);

    short mask_value = 0;
    if (MaskingApplies(current))
        mask_value = get_item_mask_value();
    update_short_dispatcher(kUpdateFloaterMaskViewMode, mask_value, false);
    if (rebuild_list)
    {
        if (layer_panel_hooks::redo_flo_list)
            layer_panel_hooks::redo_flo_list();
    }
    else if (layer_panel_hooks::update_layer_corner_info)
        layer_panel_hooks::update_layer_corner_info(false);
    if (layer_panel_hooks::display_brush_caution_icon)
        layer_panel_hooks::display_brush_caution_icon();
}

#include "PluginBrush.h"

#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Variants/BrushDefinition.h"

#include <cstring>

plugin_brush_entry* plugin_brush_pcp = nullptr;
bool plugin_floater_base_draw = false;

namespace
{
constexpr uint16_t kVariantNamesPluginBrush = 0x100;
constexpr int kLongestState = 43; // what "private-data" holds after its length byte
constexpr int kStateOffset = 12;  // behind the message head the host fills

bool SameName(const unsigned char* a, const unsigned char* b)
{
    return a && b && a[0] == b[0] && a[0] <= 31 && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

plugin_brush_entry* ByName(const unsigned char* name)
{
    for (plugin_brush_entry& brush : plugin_brushes)
        if (SameName(brush.name, name))
            return &brush;
    return nullptr;
}

plugin_brush_entry* ForVariant(const BrushDefinition& variant)
{
    if (variant.pen_type >= 100)
    {
        for (plugin_brush_entry& brush : plugin_brushes)
            if ((brush.flags & kPluginBrushPenType) && brush.type == variant.pen_type)
                return &brush;
        return nullptr;
    }
    if (variant.stroke_type >= 10)
        for (plugin_brush_entry& brush : plugin_brushes)
            if ((brush.flags & kPluginBrushStrokeType) && brush.type == variant.stroke_type)
                return &brush;
    return nullptr;
}
} // namespace

void update_plugin_brushes()
{
    plugin_brush_entry* wanted = ForVariant(bdef);
    if (wanted == plugin_brush_pcp)
        return;
    if (plugin_brush_pcp)
        call_plugin_brush(*plugin_brush_pcp, "AI Unlock Plug-in", nullptr);
    if (wanted)
        call_plugin_brush(*wanted, "AI Lock Plug-in", nullptr);
    plugin_brush_pcp = wanted;
}

bool set_plugin_brush_by_identifier(const unsigned char* name)
{
    plugin_brush_entry* brush = ByName(name);
    if (!brush || !(brush->flags & kPluginBrushPenType))
        return false;
    bdef.pen_type = brush->type;
    update_plugin_brushes();
    return true;
}

bool plugin_brush_is_active()
{
    return (bdef.pen_type >= 100 || bdef.stroke_type > 9) && plugin_brush_pcp;
}

bool plugin_brush_is_loaded(const unsigned char* name)
{
    return ByName(name) != nullptr;
}

bool plugin_brush_options()
{
    if (!plugin_brush_pcp)
        return false;
    call_plugin_brush(*plugin_brush_pcp, "Plugin Brush Options", nullptr);
    return true;
}

bool plugin_brush_has_options()
{
    return plugin_brush_pcp && (plugin_brush_pcp->flags & kPluginBrushHasOptions);
}

void plugin_brush_variant_save(BrushDefinition& variant)
{
    if (!plugin_brush_is_active())
        return;
    variant.plugin_flags |= kVariantNamesPluginBrush;
    std::memcpy(variant.identifier, plugin_brush_pcp->name, sizeof variant.identifier);
    if (!(plugin_brush_pcp->flags & kPluginBrushPacksState))
        return;
    unsigned char message[64] = {};
    call_plugin_brush(*plugin_brush_pcp, "Plugin Brush Pack", message);
    const unsigned char* state = message + kStateOffset;
    if (state[0] <= kLongestState)
        std::memcpy(variant.private_data, state, size_t(state[0]) + 1);
}

void plugin_brush_variant_load(const BrushDefinition& variant)
{
    if (!plugin_brush_is_active() || !(plugin_brush_pcp->flags & kPluginBrushPacksState))
        return;
    if (variant.private_data[0] > kLongestState)
        return;
    unsigned char message[60] = {};
    std::memcpy(message + kStateOffset, variant.private_data, size_t(variant.private_data[0]) + 1);
    call_plugin_brush(*plugin_brush_pcp, "Plugin Brush Unpack", message);
}

bool plugin_brush_is_used(const BrushDefinition& variant)
{
    return variant.pen_type >= 100 || variant.stroke_type >= 10;
}

bool set_brush_type(const unsigned char* name, BrushDefinition& variant)
{
    plugin_brush_entry* brush = ByName(name);
    if (!brush)
        return false;
    if (variant.stroke_type > 9 && (brush->flags & kPluginBrushStrokeType))
        variant.stroke_type = brush->type;
    else if (variant.pen_type >= 100 && (brush->flags & kPluginBrushPenType))
        variant.pen_type = brush->type;
    else
        return false;
    return true;
}

void forget_plugin_brush_lock()
{
    plugin_brush_pcp = nullptr;
}

#include "BrushDefinition.h"

#include <cstring>

namespace
{
bool IsHairDab(int32_t d)
{
    return (d >= 5 && d <= 8) || (d >= 14 && d <= 17) || (d >= 19 && d <= 22) || d == 24 || d == 25;
}

bool DabUsesStrokeType(int32_t d)
{
    return d < 5 || d == kDabComputedElliptic;
}

// The plug-in brushes that do their own threading.
const char* const kSingleThreadPlugins[] = {
    "Fdk Kep Confusion Brush", "Fdk Kep Add Grain Brush", "Fdk Kep Blur Brush",          "Fdk Kep Comb Brush",
    "Fdk Kep Relief Brush",    "Fdk Kep Sharpen Brush",   "Fdk Kep Graphic Print Brush",
};
} // namespace

bool BrushDefinition::uses_stroke_type() const
{
    return DabUsesStrokeType(dab_type);
}

bool BrushDefinition::uses_methods() const
{
    return (DabUsesStrokeType(dab_type) && stroke_type != kStrokeImageHose && dab_type != kDabEraser) ||
           (dab_type == kDabRendered && brush_source == 5);
}

bool BrushDefinition::uses_brush_source() const
{
    return dab_type == 11 || dab_type == 12 || dab_type == 13;
}

bool BrushDefinition::is_eraser_method() const
{
    return pen_type == 15 || pen_type == 16 || pen_type == 19 || pen_type == 20 || pen_type == 40;
}

bool BrushDefinition::is_drop_method() const
{
    return pen_type == 17 || pen_type == 31 || pen_type == 32 || pen_type == 33;
}

bool BrushDefinition::is_clone_method() const
{
    return (pen_type >= 11 && pen_type <= 14) || pen_type == 18;
}

bool BrushDefinition::uses_stroke_attributes() const
{
    if (uses_methods())
    {
        int m = pen_type;
        if (is_eraser_method() || is_drop_method() || (m >= 22 && m <= 30) || m == 44 || m == 45 ||
            (m >= 41 && m <= 43 && stroke_type != kStrokeImageHose))
            return false;
    }
    return !(dab_type == kDabEraser || (dab_type >= 14 && dab_type <= 23));
}

bool BrushDefinition::uses_grain() const
{
    if (dab_type == 4 || dab_type == 24 || dab_type == 25)
        return false;
    if (dab_type == 26 || stroke_type == kStrokeImageHose)
        return true;
    if (!(DabUsesStrokeType(dab_type) || (dab_type == 13 && brush_source == 5)))
        return false;
    switch (pen_type)
    {
    case 1:
    case 2:
    case 3:
    case 11:
    case 13:
    case 15:
    case 16:
    case 19:
    case 20:
    case 23:
    case 34:
    case 35:
    case 42:
        return false;
    default:
        return true;
    }
}

bool BrushDefinition::is_impasto_paper_or_original_luminance_or_weaving_luminance() const
{
    return (z_drawing_mask & 2) && z_drawing_type >= 3 && z_drawing_type <= 5;
}

bool BrushDefinition::is_impasto_erase_depth() const
{
    return (z_drawing_mask & 2) && z_drawing_type == 2;
}

bool BrushDefinition::is_impasto_color_and_depth() const
{
    return (z_drawing_mask & 3) == 3;
}

bool BrushDefinition::is_impasto_depth_only() const
{
    return (z_drawing_mask & 3) == 2;
}

bool BrushDefinition::is_LBM() const
{
    return (dab_type < 4 || dab_type == kDabComputedElliptic) && pen_type >= 25 && pen_type <= 30;
}

bool BrushDefinition::is_deformable_brush() const
{
    return (behavior_flags & 0x400000) && IsHairDab(dab_type);
}

bool BrushDefinition::uses_jitter() const
{
    return dab_type != 12 && dab_type != 13 && dab_type != 26;
}

bool BrushDefinition::is_eraser() const
{
    return dab_type == kDabEraser;
}

bool BrushDefinition::is_water_color_brush() const
{
    return dab_type >= 19 && dab_type <= 23;
}

bool BrushDefinition::is_liquid_ink_brush() const
{
    return dab_type >= 14 && dab_type <= 18;
}

bool BrushDefinition::get_default_multicore() const
{
    switch (dab_type)
    {
    case 1:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return false;
    default:
        break;
    }
    if (dab_type >= 5 && dab_type != kDabComputedElliptic)
        return true;
    if (pen_type == 2 || pen_type == 7 || pen_type == 32 || pen_type == 33)
        return false;
    if (pen_type < 100)
        return (z_drawing_mask & 2) == 0;
    size_t length = identifier[0];
    for (const char* name : kSingleThreadPlugins)
        if (std::strlen(name) == length && std::memcmp(identifier + 1, name, length) == 0)
            return false;
    return true;
}

void BrushDefinition::zero_pcf_plugin_brush()
{
    if (DabUsesStrokeType(dab_type) && (pen_control_flags & 0x100))
        return;
    std::memset(identifier, 0, sizeof identifier);
    res_type = 0;
    std::memset(private_data, 0, sizeof private_data);
}

void BrushDefinition::zero_pcf_plugin_floater()
{
    if (DabUsesStrokeType(dab_type) && (pen_control_flags & 0x200))
        return;
    std::memset(pf_identifier, 0, sizeof pf_identifier);
    pf_res_type = 0;
    std::memset(pf_private_data, 0, sizeof pf_private_data);
}

bool BrushDefinition::uses_hard_media() const
{
    return (dab_type == 0 || dab_type == 3 || dab_type == 4) && stroke_type != kStrokeImageHose;
}

bool BrushDefinition::uses_squeeze() const
{
    return min_x_squeeze < 1.0f || min_y_squeeze < 1.0f || max_x_squeeze < 1.0f || max_y_squeeze < 1.0f;
}

bool BrushDefinition::use_deformable_media() const
{
    return IsHairDab(dab_type);
}

bool BrushDefinition::uses_angle_variance() const
{
    return dab_type == 0 || dab_type == 3 || dab_type == 4 || dab_type == 27;
}

bool BrushDefinition::uses_resat() const
{
    return stroke_type != kStrokeImageHose && dab_type != 11 && !(dab_type >= 14 && dab_type <= 18) &&
           !(dab_type >= 24 && dab_type <= 26);
}

bool BrushDefinition::uses_feature_size() const
{
    return IsHairDab(dab_type);
}

bool BrushDefinition::uses_airbrush_controls() const
{
    return (dab_type >= 9 && dab_type <= 12) || dab_type == 18 || dab_type == 23;
}

bool BrushDefinition::is_bristle_spray_brush() const
{
    return dab_type == 8 || dab_type == 17 || dab_type == 22;
}

bool BrushDefinition::is_palette_knife() const
{
    return dab_type == 7 || dab_type == 16 || dab_type == 21;
}

bool BrushDefinition::is_computed_bristle_brush() const
{
    return IsHairDab(dab_type);
}

bool BrushDefinition::uses_head_rotation() const
{
    int32_t d = dab_type;
    return d == 0 || (d >= 3 && d <= 7) || (d >= 14 && d <= 16) || (d >= 19 && d <= 21) ||
           (d >= 24 && d <= 26);
}

bool BrushDefinition::is_digital_oil_brush() const
{
    return dab_type >= 24 && dab_type <= 26;
}

bool BrushDefinition::is_digital_wet_brush() const
{
    return pen_type >= 41 && pen_type <= 45 && stroke_type != kStrokeImageHose;
}

bool BrushDefinition::is_liquid_ink_bristle_brush() const
{
    return dab_type >= 14 && dab_type <= 17;
}

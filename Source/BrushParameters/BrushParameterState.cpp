#include "BrushParameterState.h"

#include "BrushPanelGlobals.h"

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/ObjectBrushes.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/BrushModule.h"
#include "Source/Variants/BrushRadiusGrid.h"
#include "Utility/FixedMath.h"

#include <cmath>

Fixed global_feature_size, global_min_feature_size, global_damping, global_min_radius_fraction;
Fixed global_radius_log, global_base_angle, global_thinness, global_delta_angle, global_min_angle;
Fixed global_factor, global_rand_rad, global_speckle_scale, global_scale_size;
Fixed global_direction_angle, global_direction_bleed, global_direction_color, global_direction_depth;
Fixed global_direction_feature, global_direction_flow, global_direction_grain, global_direction_jitter;
Fixed global_direction_opacity, global_direction_rank, global_direction_resaturation;
Fixed global_direction_size, global_direction_volume;
Fixed global_grain, global_advance, global_min_advance, global_jitter, global_h_jitter, global_s_jitter;
Fixed global_v_jitter, global_opacity, global_contact_angle, global_bristle_scale, global_turn, global_boost;
Fixed global_fanness, global_roundness, global_profile, global_length, global_rigidity, global_friction;
Fixed global_height_min;
Fixed global_cja, global_cjtt, global_njitter, global_ncubicintermediates;
int g_brush_inbetweens;
Fixed mean_radius_log, radius_variance;

namespace
{
CBrushGlobals** gGlobalsCell = nullptr;
CBrush**** gBrushesCell = nullptr;
uint32_t (*gMainColor)() = nullptr;

// The engine's object brushes: the cells start-up hands over, else the
// engine host's own.
CBrushGlobals* ObjectBrushGlobals()
{
    CBrushGlobals** cell = gGlobalsCell ? gGlobalsCell : glbTavrin.fBrushGlobals;
    return cell ? *cell : nullptr;
}

CBrush*** ObjectBrushRows()
{
    CBrush**** cell = gBrushesCell ? gBrushesCell : glbTavrin.fBrushes;
    return cell ? *cell : nullptr;
}

constexpr int kSlots = 24;

Fixed Whole(double v)
{
    // A 16-bit attribute shifted into 16.16; the record may hold a float.
    return Fixed(uint32_t(int32_t(int16_t(TruncateToInt32(v)))) << 16);
}

bool IsBristleCapable(int32_t t)
{
    return (t >= 5 && t <= 8) || (t >= 14 && t <= 17) || (t >= 19 && t <= 22) || t == 24 || t == 25;
}

bool IsDeformable(const BrushDefinition& d)
{
    return (d.behavior_flags & 0x400000) && IsBristleCapable(d.dab_type);
}
} // namespace

void derive_brush_globals(const BrushDefinition& d)
{
    global_cja = Whole(d.clone_jitter_amount);
    global_cjtt = Whole(d.clone_jitter_time_threshold);
    global_njitter = Whole(d.njitter);
    global_ncubicintermediates = Whole(d.ncubicintermediates);
    g_brush_inbetweens = d.ncubicintermediates;

    global_feature_size = FixedFromPlain(d.feature_size);
    global_min_feature_size = FixedFromPlain(d.min_feature_size);
    global_damping = FixedFromPlain(d.damping);

    // ln r and ln(r f) in single precision, ln f in double. A radius of 0 or
    // a negative fraction gives an infinite or undefined logarithm, which the
    // conversion saturates (NaN as 0).
    const float r = d.radius, f = d.min_radius_fraction;
    if (f == 0.0f)
    {
        mean_radius_log = radius_variance = FixedFromPlain(double(std::log(r) / 2.0f));
    }
    else
    {
        float sum = std::log(r) + std::log(r * f);
        mean_radius_log = FixedFromPlain(double(sum / 2.0f));
        radius_variance = FixedFromPlain(-std::log(double(f)) / 2.0);
    }

    global_min_radius_fraction = FixedFromPlain(d.min_radius_fraction);
    global_radius_log = FixedFromPlain(d.radius_log);
    global_base_angle = FixedFromPlain(d.base_angle);
    global_thinness = FixedFromPlain(d.thinness);
    global_delta_angle = FixedFromPlain(d.delta_angle);
    global_min_angle = FixedFromPlain(d.min_angle);
    global_factor = FixedFromPlain(d.factor);
    global_rand_rad = FixedFromPlain(d.rand_rad);
    global_speckle_scale = FixedFromPlain(d.speckle_scale);
    global_scale_size = FixedFromPlain(d.scale_size);
    global_direction_angle = FixedFromPlain(d.direction_angle);
    global_direction_bleed = FixedFromPlain(d.direction_bleed);
    global_direction_color = FixedFromPlain(d.direction_color);
    global_direction_depth = FixedFromPlain(d.direction_depth);
    global_direction_feature = FixedFromPlain(d.direction_feature);
    global_direction_flow = FixedFromPlain(d.direction_flow);
    global_direction_grain = FixedFromPlain(d.direction_grain);
    global_direction_jitter = FixedFromPlain(d.direction_jitter);
    global_direction_opacity = FixedFromPlain(d.direction_opacity);
    global_direction_rank = FixedFromPlain(d.direction_rank);
    global_direction_resaturation = FixedFromPlain(d.direction_resaturation);
    global_direction_size = FixedFromPlain(d.direction_size);
    global_direction_volume = FixedFromPlain(d.direction_volume);
    global_grain = FixedFromPlain(d.grain);
    global_advance = FixedFromPlain(d.advance);
    global_min_advance = FixedFromPlain(d.min_advance);
    global_jitter = FixedFromPlain(d.jitter);
    global_h_jitter = FixedFromPlain(d.h_jitter);
    global_s_jitter = FixedFromPlain(d.s_jitter);
    global_v_jitter = FixedFromPlain(d.v_jitter);
    global_opacity = FixedFromPlain(d.opacity);
    global_contact_angle = FixedFromPlain(d.contact_angle);
    global_bristle_scale = FixedFromPlain(d.bristle_scale);
    global_turn = FixedFromPlain(d.turn);
    global_boost = FixedFromPlain(d.boost);

    global_fanness = FixedFromPlain(d.dm_fanness);
    global_roundness = FixedFromPlain(d.dm_roundness);
    global_profile = FixedFromPlain(d.dm_profile);
    global_length = FixedFromPlain(d.dm_length);
    global_rigidity = FixedFromPlain(d.dm_rigidity);
    global_friction = FixedFromPlain(d.dm_friction);
    global_height_min = FixedFromPlain(d.dm_height_min);
}

Fixed subst_max_radius_log, subst_grain, subst_opacity;

namespace
{
void (*gColorVariabilityPanel)(int16_t, Fixed, Fixed, Fixed) = nullptr;
void (*gMethodPopup)() = nullptr;
} // namespace

void set_brush_globals_panel_hooks(void (*colorVariability)(int16_t, Fixed, Fixed, Fixed),
                                   void (*invalMethodPopup)())
{
    gColorVariabilityPanel = colorVariability;
    gMethodPopup = invalMethodPopup;
}

void update_brush_globals()
{
    // The engine's procedures exist only after its start-up.
    const bool engine = glbTavrin.bdef && glbTavrin.storeproc && glbTavrin.colormodifyproc &&
                        glbTavrin.standard_colormodifyproc;
    if (glbTavrin.bdef)
        update_transform();
    update_brush_well_globals();
    update_airbrush_control_globals();
    update_brushctrl_mouse_globals();
    // Every derivation reads bdef alone, so the mirrors of the definition
    // may be taken together with the panels' groups around them.
    derive_brush_globals(bdef);
    update_liquid_ink_globals();
    update_impasto_globals();
    update_water_globals();
    update_digital_water_globals();
    update_oil_globals();
    update_hard_media_globals();
    if (engine)
    {
        set_pen_type();
        set_standard_store_level_procs();
    }
    rendered_brush_update();
    if (gColorVariabilityPanel)
        gColorVariabilityPanel(bdef.color_variability_type, global_h_jitter, global_s_jitter,
                               global_v_jitter);
    if (gMethodPopup)
        gMethodPopup();
    const BrushDefinition* substitute = brush_in_effect();
    if (substitute && substitute != &bdef)
    {
        subst_max_radius_log = FixedFromPlain(double(std::log(substitute->radius)));
        subst_grain = FixedFromPlain(substitute->grain);
        subst_opacity = FixedFromPlain(substitute->opacity);
    }
}

int object_brush_type(int32_t dabType)
{
    return BrushTypeOfDabType(dabType);
}

void set_object_brush_cells(CBrushGlobals** globals, CBrush**** brushes)
{
    gGlobalsCell = globals;
    gBrushesCell = brushes;
}

void set_main_color_query(uint32_t (*query)())
{
    gMainColor = query;
}

void rendered_brush_update(int32_t dabType)
{
    if (dabType < 5 || dabType == 27)
        return;
    CBrushGlobals* globals = ObjectBrushGlobals();
    CBrush*** rows = ObjectBrushRows();
    // Needs the engine's objects; before its start-up there is nothing to choose.
    if (!globals || !globals->currentBrush || !rows)
        return;
    for (int i = 0; i < kSlots; ++i)
    {
        int type = object_brush_type(dabType);
        if (type >= 0)
            globals->currentBrush[i] = rows[i][type];
        else if (!globals->currentBrush[i])
            globals->currentBrush[i] = rows[i][0];
        if (gMainColor)
            globals->color = gMainColor();
        else if (glbTavrin.fore_rgb)
            globals->color = *glbTavrin.fore_rgb;
        if (globals->currentBrush[i])
            globals->currentBrush[i]->SetUp();
    }
}

void rendered_brush_update()
{
    // The engine's variant is bdef once start-up has handed it over.
    rendered_brush_update(glbTavrin.bdef ? glbTavrin.bdef->dab_type : bdef.dab_type);
}

void set_up_new_brushes()
{
    if (bdef.dab_type < 5 || bdef.dab_type == 27)
        return;
    CBrushGlobals* globals = ObjectBrushGlobals();
    if (!globals || !globals->currentBrush)
        return;
    for (int i = 0; i < kSlots; ++i)
        if (globals->currentBrush[i])
            globals->currentBrush[i]->SetUp();
}

int16_t get_profile_value(const BrushDefinition& d)
{
    bool deformable = IsDeformable(d);
    int32_t t = d.dab_type;
    if (!deformable && (t == 1 || IsBristleCapable(t)))
        return 7;
    if (!deformable && t != 24 && t != 25 && t != 26)
        return Wrap16(int32_t(uint32_t(d.profile) - 1u));
    return d.oil_profile < 8 ? Wrap16(int32_t(uint32_t(d.oil_profile) - 1u)) : 7;
}

int16_t get_oil_profile_value(const BrushDefinition& d)
{
    int32_t t = d.dab_type;
    if ((IsDeformable(d) || t == 24 || t == 25 || t == 26) && d.oil_profile >= 8)
        return Wrap16(int32_t(uint32_t(d.oil_profile) - 8u));
    return 7;
}

#include "BrushInterfaceReset.h"

#include "BrushModule.h"
#include "DataBinding/DataSource.h"
#include "Source/UIUpdate/ControlGroups.h"
#include "Source/UIUpdate/UpdateTable.h"

namespace
{
BrushInterfaceHooks gHooks;

template <class F, class... A> void Call(F* hook, A... args)
{
    if (hook)
        hook(args...);
}

template <class R> R Ask(R (*hook)(), R otherwise)
{
    return hook ? hook() : otherwise;
}

void Short(short id, int16_t v)
{
    update_short_dispatcher(id, v, false);
}
void Fixed16(short id, int32_t v)
{
    update_fixed_dispatcher(id, v, false);
}
void Bool(short id, bool v)
{
    update_bool_dispatcher(id, v, false);
}
void Enable(short id, bool enabled, bool flag = false)
{
    enable_disable_objects_in_updt_cat(id, enabled, flag);
}
bool Bit(int32_t word, int bit)
{
    return (uint32_t(word) >> bit) & 1u;
}
} // namespace

void set_brush_interface_hooks(const BrushInterfaceHooks* hooks)
{
    gHooks = hooks ? *hooks : BrushInterfaceHooks{};
}

const BrushInterfaceHooks& brush_interface_hooks()
{
    return gHooks;
}

void reset_interface()
{
    const BrushDefinition& d = bdef;
    const uint8_t outerStopUpdate = stop_update;
    stop_update = 1;

    Call(gHooks.suppress_stroke_preview, true);
    Call(gHooks.update_brush_globals);
    Call(gHooks.display_brush_caution_icon);
    BrushControlValues v;
    if (gHooks.read_control_values)
        gHooks.read_control_values(v);

    const int16_t methods = Ask<int16_t>(gHooks.methods_category, 0);
    const bool hose = d.stroke_type == kStrokeImageHose;
    const bool computed = d.is_computed_brush();
    const bool colourGate = !hose && !computed;
    const bool angleGate = d.uses_angle_variance() || d.uses_head_rotation();
    const bool resatGate = d.uses_resat() && methods != 2;
    const bool oil = d.is_digital_oil_brush();
    const bool bleedGate = !hose && methods != 2 && !oil;
    const bool wellGate = !computed && !hose && methods != 2;
    const bool liquidGate = d.is_liquid_ink_brush() || d.is_eraser();
    const bool depthGate = Bit(d.z_drawing_mask, 1);
    const bool deformable = d.use_deformable_media();
    const bool hardMedia = d.uses_hard_media();
    const bool jitter = d.uses_jitter(), grain = d.uses_grain(), feature = d.uses_feature_size();
    const bool airbrush = d.uses_airbrush_controls();
    const bool deformableBrush = d.is_deformable_brush();
    const int32_t bf = d.behavior_flags;

    // Expression popups.
    Short(175, v.radius_expr);
    Short(169, v.jitter_expr);
    Enable(169, jitter);
    Short(171, v.opacity_expr);
    Short(167, v.grain_expr);
    Enable(167, grain);
    Short(159, v.graduation_expr);
    Enable(159, colourGate);
    Enable(160, colourGate);
    Short(155, v.angle_expr);
    Enable(155, angleGate);
    Short(173, v.resat_expr);
    Enable(173, resatGate);
    Short(157, v.bleed_expr);
    Enable(157, bleedGate);
    Short(163, v.feature_size_expr);
    Enable(163, feature);
    Short(165, v.flow_expr);
    Enable(165, airbrush);
    Short(161, v.depth_expr);
    Enable(161, depthGate);
    Short(177, v.volume_expr);
    Enable(177, liquidGate);

    // Invert boxes and nozzle ranks.
    Bool(176, Bit(bf, 3));
    Bool(170, Bit(bf, 7));
    Enable(170, jitter);
    Bool(172, Bit(bf, 8));
    Bool(168, Bit(bf, 9));
    Enable(168, grain);
    Bool(160, Bit(bf, 10));
    Enable(160, colourGate);
    Bool(156, Bit(bf, 11));
    Enable(156, angleGate);
    Bool(174, Bit(bf, 12));
    Enable(174, resatGate);
    Bool(158, Bit(bf, 13));
    Enable(158, bleedGate);
    Bool(164, Bit(bf, 14));
    Enable(164, feature);
    Bool(166, Bit(bf, 15));
    Enable(166, airbrush);
    Bool(162, Bit(bf, 16));
    Enable(162, depthGate);
    const int16_t ranks[3] = {v.rank1_expr, v.rank2_expr, v.rank3_expr};
    for (int i = 0; i < 3; ++i)
    {
        Short(short(236 + 2 * i), ranks[i]);
        Enable(short(236 + 2 * i), hose);
        Bool(short(237 + 2 * i), Bit(bf, 17 + i));
        Enable(short(237 + 2 * i), hose);
    }
    Bool(178, Bit(bf, 20));
    Enable(178, liquidGate);

    // Direction controls: enables here, values further on.
    Enable(34, d.opacity_animator == 3, true);
    Enable(37, d.radius_animator == 3, true);
    Enable(33, jitter && d.jitter_animator == 3);
    Enable(32, grain && d.grain_animator == 3);
    Enable(28, colourGate && d.graduation_animator == 3);
    Enable(26, angleGate && d.angle_animator == 3);
    Enable(36, resatGate && d.resat_animator == 3);
    Enable(27, !hose && d.bleed_animator == 3 && methods != 2);
    Enable(30, feature && d.feature_size_animator == 3);
    Enable(31, airbrush && d.flow_animator == 3);
    Enable(29, depthGate && d.depth_animator == 3);
    Enable(38, liquidGate && d.volume_animator == 3);
    Enable(35, hose && (d.rank1_animator == 3 || d.rank2_animator == 3 || d.rank3_animator == 3));

    Call(gHooks.invalidate_brush_preview, false);
    Call(gHooks.invalidate_brush_ghost);

    Enable(229, d.stroke_type == 1);
    Enable(280, d.stroke_type == kStrokeRake);

    Short(154, int16_t(d.dab_type));
    Call(gHooks.update_dab_types_menu);
    Short(84, d.brush_source);
    Enable(84, d.dab_type == 11 || d.dab_type == 12 || d.dab_type == 13);
    enable_disable_bristle_controls(d.dab_type == kDabStaticBristle, false);

    // Size, angle, tip, spacing, stroke.
    Fixed16(80, v.max_radius_log);
    Fixed16(81, v.min_radius_fraction);
    Enable(81, !d.is_palette_knife());
    Fixed16(82, v.radius_log);
    Enable(82, d.dab_type != kDabSinglePixel && !computed && !hose);
    const bool angleVariance = d.uses_angle_variance();
    Fixed16(9, v.base_angle);
    Enable(9, angleVariance);
    Fixed16(10, v.delta_angle);
    Enable(10, angleVariance);
    Fixed16(12, v.min_angle);
    Enable(12, angleVariance);
    Fixed16(11, v.thinness);
    Enable(11, angleVariance && !d.uses_squeeze());
    Short(86, v.profile_value);
    Short(398, v.oil_profile_value);
    Enable(86, deformableBrush || (d.dab_type != kDabSinglePixel && !d.is_computed_bristle_brush()));
    Enable(398, deformableBrush || oil);
    const bool spacing = !computed || d.is_liquid_ink_bristle_brush();
    Fixed16(153, v.advance);
    Enable(153, spacing);
    Fixed16(152, v.min_advance);
    Enable(152, spacing);
    Short(307, d.stroke_type);
    Bool(112, d.continuous_time_deposition);
    Enable(112, !oil);

    // Bristles.
    Fixed16(8, v.factor);
    Fixed16(5, v.rand_rad);
    Fixed16(6, v.speckle_scale);
    Fixed16(7, v.scale_size);
    enable_disable_bristle_controls(d.dab_type == kDabStaticBristle, false);

    // Randomness and well.
    Fixed16(151, v.jitter);
    Enable(151, jitter);
    Fixed16(97, v.cja);
    Fixed16(100, v.cjtt);
    Bool(48, Bit(bf, 2));
    Enable(48, grain);
    Bool(99, Bit(bf, 4));
    Fixed16(79, v.resat);
    Enable(79, resatGate);
    Fixed16(13, v.bleed);
    Enable(13, bleedGate);
    Fixed16(41, v.resat_taper);
    Enable(41, wellGate);
    Short(326, int16_t(Bit(bf, 6)));
    Short(396, int16_t(Bit(bf, 21)));
    Enable(326, wellGate);
    Enable(396, wellGate && Ask<bool>(gHooks.use_pixel_well, false));

    // Water.
    const bool water = d.wet || d.is_water_color_brush();
    if (water)
    {
        Fixed16(89, v.wetness);
        Fixed16(76, v.pickup);
        Fixed16(42, v.dry_rate);
        Fixed16(43, v.evaporation_threshold);
        Fixed16(25, v.diffusion_amount);
        Fixed16(18, v.capillary_factor);
        Fixed16(49, v.grain_soak_in);
        Fixed16(24, v.diffuse_direc_amount);
        Bool(22, d.diffuse_accurate);
        Bool(23, d.delayed_diffuse);
        update_void_dispatcher(347, false);
        Call(gHooks.wind_direction_update_proc, false);
    }
    enable_disable_wet_controls(water && !d.is_LBM(), false);

    // Multi and rake.
    Fixed16(229, v.njitter);
    Fixed16(280, v.njitter);
    Fixed16(282, v.contact_angle);
    Fixed16(281, v.bristle_scale);
    Fixed16(285, v.turn);
    Bool(283, d.pressure_radius);
    Bool(284, Bit(bf, 5));
    enable_disable_rake_controls(d.stroke_type == kStrokeRake && !computed, false);

    Fixed16(73, v.opacity);
    Fixed16(47, v.grain);
    Enable(47, grain);

    // Colour.
    Bool(327, d.clone_sample);
    Call(gHooks.color_squares_update, Ask<bool>(gHooks.is_fore_color_active, true), false);
    Fixed16(148, v.h_jitter);
    Fixed16(149, v.s_jitter);
    Fixed16(150, v.v_jitter);
    Call(gHooks.set_color_variability_type, d.color_variability_type);
    Enable(110, !hose);
    if (d.clone_sample && Ask<bool>(gHooks.brushing_tool_current, false))
    {
        Enable(135, false);
        Enable(4, false);
        Bool(393, true);
    }
    else
    {
        Enable(135, true);
        Enable(4, true);
        Bool(393, false);
    }

    // Airbrush.
    Fixed16(45, v.spread);
    Fixed16(75, v.spread);
    Fixed16(56, v.min_spread);
    Fixed16(46, v.flow);
    Fixed16(55, v.min_flow);
    Enable(45, feature && d.is_bristle_spray_brush());
    for (short id : {short(75), short(56), short(46), short(55)})
        Enable(id, airbrush);

    // Mouse.
    Fixed16(60, v.mouse_pressure);
    Fixed16(61, v.mouse_tilt);
    Fixed16(59, v.mouse_bearing);
    Fixed16(62, v.mouse_wheel);

    Fixed16(44, v.feature_size);
    Enable(44, feature);
    Fixed16(74, v.feature_size);
    Enable(74, airbrush);

    Fixed16(21, v.damping);
    Enable(21, !oil);
    Fixed16(230, v.ncubicintermediates);
    Enable(230, !oil);

    const struct
    {
        short id;
        int32_t value;
    } directions[] = {{26, v.direction_angle},        {27, v.direction_bleed},   {28, v.direction_color},
                      {29, v.direction_depth},        {30, v.direction_feature}, {32, v.direction_grain},
                      {33, v.direction_jitter},       {34, v.direction_opacity}, {35, v.direction_rank},
                      {36, v.direction_resaturation}, {37, v.direction_size},    {31, v.direction_flow},
                      {38, v.direction_volume}};
    for (const auto& dir : directions)
        Fixed16(dir.id, dir.value);

    // Impasto.
    Short(215, v.draw_to);
    Short(214, v.depth_method);
    Bool(216, Bit(d.z_drawing_mask, 2));
    Bool(217, Bit(d.z_drawing_mask, 3));
    Fixed16(213, v.impasto_depth);
    Fixed16(218, v.impasto_smoothing);
    Fixed16(219, v.impasto_plow);
    Enable(161, depthGate);
    Enable(162, depthGate);
    Enable(214, depthGate && !oil);
    Enable(216, depthGate && !oil);
    Enable(217, depthGate);
    Enable(213, depthGate);
    Enable(218, depthGate && !oil);
    Enable(219, depthGate && !oil);

    // Liquid ink.
    Fixed16(83, v.smoothness);
    Enable(83, liquidGate);
    Fixed16(88, v.volume);
    Enable(88, liquidGate);
    Fixed16(57, v.min_volume);
    Enable(57, liquidGate);
    Short(50, v.liquid_ink_type);
    Enable(50, liquidGate);
    Fixed16(54, v.min_feature_size);
    Enable(54, liquidGate);
    Fixed16(78, v.random_volume);
    Enable(78, liquidGate);
    Fixed16(77, v.random_size);
    Enable(77, liquidGate);
    Fixed16(15, v.bristle_fraction);
    Enable(15, liquidGate);
    Fixed16(17, v.bristle_random_volume);
    Enable(17, liquidGate);
    Fixed16(16, v.bristle_random_size);
    Enable(16, liquidGate);

    // Digital wet.
    const bool digitalWet = d.is_digital_wet_brush();
    Fixed16(345, v.post_diffuse);
    Enable(345, digitalWet);
    Fixed16(346, v.wet_fringe);
    Enable(346, digitalWet);

    // Digital oil.
    const struct
    {
        short id;
        int32_t value;
    } oils[] = {{64, v.oil_load},       {65, v.oil_viscosity}, {66, v.oil_blend},  {67, v.oil_bristling},
                {68, v.oil_clumpiness}, {69, v.oil_trailoff},  {70, v.oil_wetness}};
    for (const auto& o : oils)
    {
        Fixed16(o.id, o.value);
        Enable(o.id, oil);
    }
    Bool(72, d.oil_dirty_mode);
    Enable(72, oil);
    Bool(71, d.oil_subtractive);
    Enable(71, oil);

    // The rest runs with the caller's hold restored.
    stop_update = outerStopUpdate;

    Fixed16(14, v.boost);
    Enable(14, computed);

    Bool(433, deformableBrush);
    const struct
    {
        short id;
        int32_t value;
    } head[] = {{434, v.fanness},  {435, v.roundness}, {436, v.dm_profile}, {437, v.length},
                {438, v.rigidity}, {439, v.friction},  {440, v.height_min}};
    for (const auto& h : head)
        Fixed16(h.id, h.value);
    for (short id = 433; id <= 440; ++id)
        Enable(id, deformable);

    const struct
    {
        short id;
        int32_t value;
    } hard[] = {{480, v.vmin_squeeze},     {481, v.vmax_squeeze},   {482, v.hmin_squeeze},
                {483, v.hmax_squeeze},     {484, v.hmsqueeze_step}, {485, v.transition_start},
                {486, v.transition_finish}};
    for (const auto& h : hard)
    {
        Fixed16(h.id, h.value);
        Enable(h.id, hardMedia);
    }

    Call(gHooks.update_panel_models);

    sBrushMultiCore.setValue(d.use_multicore, nullptr);
    Call(gHooks.set_ignore_color_set_variability, d.ignore_color_set_variability);
    g_bdef_ScaleFeatureToSize.setValue(d.use_feature_scaling, nullptr);
    g_UsesFeatureScaling.setValue(d.uses_feature_size() && Ask<bool>(gHooks.snap_feature_to_size, false),
                                  nullptr);

    Call(gHooks.suppress_stroke_preview, false);
}

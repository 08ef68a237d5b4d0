// Pushing the current variant bdef into the brush controls.
//
// The values shown are the parameter state's 16.16 mirrors and popup
// indices, which are derived above this library; they reach it as one plain
// record, read after the state was derived again. The panels, previews and
// the current tool are reached through hooks installed at start-up; a hook
// that is not installed is skipped (or answers its neutral value).
#pragma once

#include <cstdint>

struct BrushControlValues
{
    // Size, angle, tip, spacing and stroke.
    int32_t max_radius_log = 0, min_radius_fraction = 0, radius_log = 0;
    int32_t base_angle = 0, delta_angle = 0, min_angle = 0, thinness = 0;
    int32_t advance = 0, min_advance = 0;
    int16_t profile_value = 0, oil_profile_value = 0;
    // Bristles, multi and rake.
    int32_t factor = 0, rand_rad = 0, speckle_scale = 0, scale_size = 0;
    int32_t njitter = 0, contact_angle = 0, bristle_scale = 0, turn = 0;
    // Randomness, well, opacity and grain, colour.
    int32_t jitter = 0, cja = 0, cjtt = 0;
    int32_t resat = 0, bleed = 0, resat_taper = 0;
    int32_t opacity = 0, grain = 0;
    int32_t h_jitter = 0, s_jitter = 0, v_jitter = 0;
    // Water and digital wet.
    int32_t wetness = 0, pickup = 0, dry_rate = 0, evaporation_threshold = 0, diffusion_amount = 0;
    int32_t capillary_factor = 0, grain_soak_in = 0, diffuse_direc_amount = 0;
    int32_t post_diffuse = 0, wet_fringe = 0;
    // Airbrush, mouse, feature and damping.
    int32_t spread = 0, min_spread = 0, flow = 0, min_flow = 0;
    int32_t mouse_pressure = 0, mouse_tilt = 0, mouse_bearing = 0, mouse_wheel = 0;
    int32_t feature_size = 0, min_feature_size = 0, damping = 0, ncubicintermediates = 0;
    // The thirteen direction values.
    int32_t direction_angle = 0, direction_bleed = 0, direction_color = 0, direction_depth = 0;
    int32_t direction_feature = 0, direction_flow = 0, direction_grain = 0, direction_jitter = 0;
    int32_t direction_opacity = 0, direction_rank = 0, direction_resaturation = 0;
    int32_t direction_size = 0, direction_volume = 0;
    // Impasto and liquid ink.
    int16_t draw_to = 0, depth_method = 0, liquid_ink_type = 0;
    int32_t impasto_depth = 0, impasto_smoothing = 0, impasto_plow = 0;
    int32_t smoothness = 0, volume = 0, min_volume = 0, random_volume = 0, random_size = 0;
    int32_t bristle_fraction = 0, bristle_random_volume = 0, bristle_random_size = 0;
    // Digital oil, boost, deformable head, hard media.
    int32_t oil_load = 0, oil_viscosity = 0, oil_blend = 0, oil_bristling = 0, oil_clumpiness = 0;
    int32_t oil_trailoff = 0, oil_wetness = 0;
    int32_t boost = 0;
    int32_t fanness = 0, roundness = 0, dm_profile = 0, length = 0, rigidity = 0, friction = 0,
            height_min = 0;
    int32_t vmin_squeeze = 0, vmax_squeeze = 0, hmin_squeeze = 0, hmax_squeeze = 0;
    int32_t hmsqueeze_step = 0, transition_start = 0, transition_finish = 0;
    // The expression popups' indices (controller - 1).
    int16_t radius_expr = 0, jitter_expr = 0, opacity_expr = 0, grain_expr = 0, graduation_expr = 0;
    int16_t angle_expr = 0, resat_expr = 0, bleed_expr = 0, feature_size_expr = 0, flow_expr = 0;
    int16_t depth_expr = 0, volume_expr = 0, rank1_expr = 0, rank2_expr = 0, rank3_expr = 0;
};

struct BrushInterfaceHooks
{
    // Derives the parameter state from bdef again, then reads it.
    void (*update_brush_globals)() = nullptr;
    void (*read_control_values)(BrushControlValues& values) = nullptr;
    void (*display_brush_caution_icon)() = nullptr;
    void (*suppress_stroke_preview)(bool suppress) = nullptr;
    void (*invalidate_brush_preview)(bool now) = nullptr;
    void (*invalidate_brush_ghost)() = nullptr;
    void (*update_dab_types_menu)() = nullptr;
    // The methods category of the current variant (0 when not installed).
    int16_t (*methods_category)() = nullptr;
    bool (*use_pixel_well)() = nullptr;
    bool (*is_fore_color_active)() = nullptr;
    void (*color_squares_update)(bool foreActive, bool redraw) = nullptr;
    void (*set_color_variability_type)(int16_t type) = nullptr;
    // Whether there is a current tool and it paints with the brush.
    bool (*brushing_tool_current)() = nullptr;
    void (*wind_direction_update_proc)(bool redraw) = nullptr;
    // Refreshes the brush panel models, in their order.
    void (*update_panel_models)() = nullptr;
    void (*set_ignore_color_set_variability)(bool ignore) = nullptr;
    // The brush tool's snap-feature-to-size setting.
    bool (*snap_feature_to_size)() = nullptr;
};

// Installs the hooks (copied); null uninstalls them all.
void set_brush_interface_hooks(const BrushInterfaceHooks* hooks);
const BrushInterfaceHooks& brush_interface_hooks();

// Pushes every parameter of bdef to its control and enables each control by
// what the variant is.
void reset_interface();

#include "BrushPanelGlobals.h"

#include "BrushParameterState.h"

#include "BrushEngine/DigitalWet.h"
#include "Source/Variants/BrushInterfaceReset.h"
#include "Source/Variants/BrushModule.h"
#include "Source/Variants/BrushRadiusGrid.h"
#include "Utility/FixedMath.h"

#include <cmath>

// Values before the first variant is loaded.
Fixed global_resat, global_bleed, global_resat_taper;
Fixed global_wetness, global_pickup, global_dry_rate, global_evaporation_threshold;
Fixed global_diffusion_amount, global_capillary_factor, global_grain_soak_in, global_diffuse_direc_amount;
// global_wet_fringe is the digital wet layer's own.
Fixed global_post_diffuse;
Fixed global_spread = 65536, global_min_spread = 0, global_flow = 26214400, global_min_flow = 1365;
// A mouse paints at full pressure and wheel until a variant says otherwise.
Fixed global_mouse_pressure = 0x10000, global_mouse_tilt, global_mouse_bearing, global_mouse_wheel = 0x10000;
Fixed global_impasto_depth, global_impasto_smoothing, global_impasto_plow;
Fixed global_smoothness, global_volume, global_min_volume, global_random_volume, global_random_size;
Fixed global_bristle_fraction, global_bristle_random_volume, global_bristle_random_size;
Fixed global_oil_load, global_oil_viscosity, global_oil_blend, global_oil_bristling, global_oil_clumpiness;
Fixed global_oil_trailoff, global_oil_wetness;
Fixed global_vmin_squeeze = 65536, global_vmax_squeeze = 65536, global_hmin_squeeze = 65536,
      global_hmax_squeeze = 65536;
Fixed global_hmsqueeze_step = 131072, global_transition_start = 0, global_transition_finish = 102957;

void update_brush_well_globals()
{
    global_resat = FixedFromPlain(bdef.resat);
    global_bleed = FixedFromPlain(bdef.bleed);
    // ln of the dryout distance; 10.0 stands for no dryout.
    global_resat_taper =
        bdef.tapering_resat ? FixedFromPlain(double(std::log(bdef.resat_taper_dist))) : Fixed(655360);
}

void update_airbrush_control_globals()
{
    global_spread = FixedFromPlain(bdef.spread);
    global_flow = FixedFromPlain(bdef.flow);
    global_min_flow = FixedFromPlain(bdef.min_flow);
}

void update_brushctrl_mouse_globals()
{
    global_mouse_pressure = FixedFromPlain(bdef.mouse_pressure);
    global_mouse_tilt = FixedFromPlain(double(bdef.mouse_tilt * 1.57079f));
    global_mouse_bearing = FixedFromPlain(double(bdef.mouse_bearing * 6.28318f));
    global_mouse_wheel = FixedFromPlain(bdef.mouse_wheel);
}

void update_liquid_ink_globals()
{
    global_smoothness = FixedFromPlain(bdef.smoothness);
    global_volume = FixedFromPlain(bdef.volume);
    global_min_volume = FixedFromPlain(bdef.min_volume);
    global_random_volume = FixedFromPlain(bdef.random_volume);
    global_random_size = FixedFromPlain(bdef.random_size);
    global_bristle_fraction = FixedFromPlain(bdef.bristle_fraction);
    global_bristle_random_volume = FixedFromPlain(bdef.bristle_random_volume);
    global_bristle_random_size = FixedFromPlain(bdef.bristle_random_size);
}

void update_impasto_globals()
{
    global_impasto_depth = FixedFromPlain(bdef.depth);
    global_impasto_smoothing = FixedFromPlain(bdef.smoothing);
    global_impasto_plow = FixedFromPlain(bdef.plow);
}

void update_water_globals()
{
    global_wetness = FixedFromPlain(bdef.wetness);
    global_pickup = FixedFromPlain(bdef.pickup);
    global_dry_rate = FixedFromPlain(bdef.dry_rate);
    global_evaporation_threshold = FixedFromPlain(bdef.evaporation_threshold);
    global_diffusion_amount = FixedFromPlain(bdef.diffusion_amount);
    global_capillary_factor = FixedFromPlain(bdef.capillary_factor);
    global_grain_soak_in = FixedFromPlain(bdef.grain_soak_in);
    global_diffuse_direc_amount = FixedFromPlain(bdef.diffuse_direction_amount);
}

void update_digital_water_globals()
{
    if (bdef.pen_type >= 41 && bdef.pen_type <= 45 && bdef.stroke_type != kStrokeImageHose)
    {
        global_post_diffuse = Fixed(uint32_t(int32_t(bdef.post_diffuse)) << 16);
        global_wet_fringe = FixedFromPlain(bdef.wet_fringe);
    }
}

void update_oil_globals()
{
    global_oil_load = FixedFromPlain(bdef.oil_load);
    global_oil_viscosity = FixedFromPlain(bdef.oil_viscosity);
    global_oil_blend = FixedFromPlain(bdef.oil_blend);
    global_oil_bristling = FixedFromPlain(bdef.oil_bristling);
    global_oil_clumpiness = FixedFromPlain(bdef.oil_clumpiness);
    global_oil_trailoff = FixedFromPlain(bdef.oil_trailoff);
    global_oil_wetness = FixedFromPlain(bdef.oil_wetness);
}

void update_hard_media_globals()
{
    // The stored names run crosswise: the vertical minimum is "max-y-squeeze".
    global_vmin_squeeze = FixedFromPlain(bdef.max_y_squeeze);
    global_vmax_squeeze = FixedFromPlain(bdef.min_y_squeeze);
    global_hmin_squeeze = FixedFromPlain(bdef.max_x_squeeze);
    global_hmax_squeeze = FixedFromPlain(bdef.min_x_squeeze);
    global_hmsqueeze_step = FixedFromPlain(bdef.squeeze_log);
    global_transition_start = FixedFromPlain(bdef.transition_start);
    global_transition_finish = FixedFromPlain(bdef.transition_finish);
}

int radius_valueproc()
{
    return bdef.radius_animator - 1;
}
int jitter_valueproc()
{
    return bdef.jitter_animator - 1;
}
int opacity_animator_valueproc()
{
    return bdef.opacity_animator - 1;
}
int grain_valueproc()
{
    return bdef.grain_animator - 1;
}
int graduation_valueproc()
{
    return bdef.graduation_animator - 1;
}
int expr_angle_valueproc()
{
    return bdef.angle_animator - 1;
}
int expr_resat_valueproc()
{
    return bdef.resat_animator - 1;
}
int expr_bleed_valueproc()
{
    return bdef.bleed_animator - 1;
}
int feature_size_valueproc()
{
    return bdef.feature_size_animator - 1;
}
int flow_valueproc()
{
    return bdef.flow_animator - 1;
}
int expr_depth_valueproc()
{
    return bdef.depth_animator - 1;
}
int volume_valueproc()
{
    return bdef.volume_animator - 1;
}
int rank1_valueproc()
{
    return bdef.rank1_animator - 1;
}
int rank2_valueproc()
{
    return bdef.rank2_animator - 1;
}
int rank3_valueproc()
{
    return bdef.rank3_animator - 1;
}

int16_t draw_to_valueproc()
{
    const bool depth = bdef.z_drawing_mask & 2, colour = bdef.z_drawing_mask & 1;
    return depth && colour ? 2 : depth ? 1 : 0;
}

int16_t depth_method_valueproc()
{
    return int16_t(bdef.z_drawing_type - 1);
}

int16_t get_liquid_ink_type_value()
{
    return int16_t(bdef.liquid_ink_type - 1);
}

void read_brush_control_values(BrushControlValues& v)
{
    v.max_radius_log = pdw_max_radius_log;
    v.min_radius_fraction = global_min_radius_fraction;
    v.radius_log = global_radius_log;
    v.base_angle = global_base_angle;
    v.delta_angle = global_delta_angle;
    v.min_angle = global_min_angle;
    v.thinness = global_thinness;
    v.advance = global_advance;
    v.min_advance = global_min_advance;
    v.profile_value = get_profile_value(bdef);
    v.oil_profile_value = get_oil_profile_value(bdef);
    v.factor = global_factor;
    v.rand_rad = global_rand_rad;
    v.speckle_scale = global_speckle_scale;
    v.scale_size = global_scale_size;
    v.njitter = global_njitter;
    v.contact_angle = global_contact_angle;
    v.bristle_scale = global_bristle_scale;
    v.turn = global_turn;
    v.jitter = global_jitter;
    v.cja = global_cja;
    v.cjtt = global_cjtt;
    v.resat = global_resat;
    v.bleed = global_bleed;
    v.resat_taper = global_resat_taper;
    v.opacity = global_opacity;
    v.grain = global_grain;
    v.h_jitter = global_h_jitter;
    v.s_jitter = global_s_jitter;
    v.v_jitter = global_v_jitter;
    v.wetness = global_wetness;
    v.pickup = global_pickup;
    v.dry_rate = global_dry_rate;
    v.evaporation_threshold = global_evaporation_threshold;
    v.diffusion_amount = global_diffusion_amount;
    v.capillary_factor = global_capillary_factor;
    v.grain_soak_in = global_grain_soak_in;
    v.diffuse_direc_amount = global_diffuse_direc_amount;
    v.post_diffuse = global_post_diffuse;
    v.wet_fringe = global_wet_fringe;
    v.spread = global_spread;
    v.min_spread = global_min_spread;
    v.flow = global_flow;
    v.min_flow = global_min_flow;
    v.mouse_pressure = global_mouse_pressure;
    v.mouse_tilt = global_mouse_tilt;
    v.mouse_bearing = global_mouse_bearing;
    v.mouse_wheel = global_mouse_wheel;
    v.feature_size = global_feature_size;
    v.min_feature_size = global_min_feature_size;
    v.damping = global_damping;
    v.ncubicintermediates = global_ncubicintermediates;
    v.direction_angle = global_direction_angle;
    v.direction_bleed = global_direction_bleed;
    v.direction_color = global_direction_color;
    v.direction_depth = global_direction_depth;
    v.direction_feature = global_direction_feature;
    v.direction_flow = global_direction_flow;
    v.direction_grain = global_direction_grain;
    v.direction_jitter = global_direction_jitter;
    v.direction_opacity = global_direction_opacity;
    v.direction_rank = global_direction_rank;
    v.direction_resaturation = global_direction_resaturation;
    v.direction_size = global_direction_size;
    v.direction_volume = global_direction_volume;
    v.draw_to = draw_to_valueproc();
    v.depth_method = depth_method_valueproc();
    v.liquid_ink_type = get_liquid_ink_type_value();
    v.impasto_depth = global_impasto_depth;
    v.impasto_smoothing = global_impasto_smoothing;
    v.impasto_plow = global_impasto_plow;
    v.smoothness = global_smoothness;
    v.volume = global_volume;
    v.min_volume = global_min_volume;
    v.random_volume = global_random_volume;
    v.random_size = global_random_size;
    v.bristle_fraction = global_bristle_fraction;
    v.bristle_random_volume = global_bristle_random_volume;
    v.bristle_random_size = global_bristle_random_size;
    v.oil_load = global_oil_load;
    v.oil_viscosity = global_oil_viscosity;
    v.oil_blend = global_oil_blend;
    v.oil_bristling = global_oil_bristling;
    v.oil_clumpiness = global_oil_clumpiness;
    v.oil_trailoff = global_oil_trailoff;
    v.oil_wetness = global_oil_wetness;
    v.boost = global_boost;
    v.fanness = global_fanness;
    v.roundness = global_roundness;
    v.dm_profile = global_profile;
    v.length = global_length;
    v.rigidity = global_rigidity;
    v.friction = global_friction;
    v.height_min = global_height_min;
    v.vmin_squeeze = global_vmin_squeeze;
    v.vmax_squeeze = global_vmax_squeeze;
    v.hmin_squeeze = global_hmin_squeeze;
    v.hmax_squeeze = global_hmax_squeeze;
    v.hmsqueeze_step = global_hmsqueeze_step;
    v.transition_start = global_transition_start;
    v.transition_finish = global_transition_finish;
    v.radius_expr = int16_t(radius_valueproc());
    v.jitter_expr = int16_t(jitter_valueproc());
    v.opacity_expr = int16_t(opacity_animator_valueproc());
    v.grain_expr = int16_t(grain_valueproc());
    v.graduation_expr = int16_t(graduation_valueproc());
    v.angle_expr = int16_t(expr_angle_valueproc());
    v.resat_expr = int16_t(expr_resat_valueproc());
    v.bleed_expr = int16_t(expr_bleed_valueproc());
    v.feature_size_expr = int16_t(feature_size_valueproc());
    v.flow_expr = int16_t(flow_valueproc());
    v.depth_expr = int16_t(expr_depth_valueproc());
    v.volume_expr = int16_t(volume_valueproc());
    v.rank1_expr = int16_t(rank1_valueproc());
    v.rank2_expr = int16_t(rank2_valueproc());
    v.rank3_expr = int16_t(rank3_valueproc());
}

void install_brush_parameter_hooks()
{
    BrushInterfaceHooks hooks = brush_interface_hooks();
    hooks.update_brush_globals = update_brush_globals;
    hooks.read_control_values = read_brush_control_values;
    set_brush_interface_hooks(&hooks);
}

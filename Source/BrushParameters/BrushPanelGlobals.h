// The 16.16 mirrors of the brush-control panels (well, airbrush, mouse,
// liquid ink, impasto, water, digital water, oils, hard media), the group
// refreshes that derive them from bdef, and the value procedures of the
// expression and panel popups.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct BrushControlValues;

extern Fixed global_resat, global_bleed, global_resat_taper;
extern Fixed global_wetness, global_pickup, global_dry_rate, global_evaporation_threshold;
extern Fixed global_diffusion_amount, global_capillary_factor, global_grain_soak_in,
    global_diffuse_direc_amount;
extern Fixed global_post_diffuse, global_wet_fringe;
extern Fixed global_spread, global_min_spread, global_flow, global_min_flow;
extern Fixed global_mouse_pressure, global_mouse_tilt, global_mouse_bearing, global_mouse_wheel;
extern Fixed global_impasto_depth, global_impasto_smoothing, global_impasto_plow;
extern Fixed global_smoothness, global_volume, global_min_volume, global_random_volume, global_random_size;
extern Fixed global_bristle_fraction, global_bristle_random_volume, global_bristle_random_size;
extern Fixed global_oil_load, global_oil_viscosity, global_oil_blend, global_oil_bristling,
    global_oil_clumpiness;
extern Fixed global_oil_trailoff, global_oil_wetness;
extern Fixed global_vmin_squeeze, global_vmax_squeeze, global_hmin_squeeze, global_hmax_squeeze;
extern Fixed global_hmsqueeze_step, global_transition_start, global_transition_finish;

void update_brush_well_globals();
void update_airbrush_control_globals();
void update_brushctrl_mouse_globals();
void update_liquid_ink_globals();
void update_impasto_globals();
void update_water_globals();
// Only the digital wet methods (41 to 45) outside the image hose change the
// diffusion and fringe.
void update_digital_water_globals();
void update_oil_globals();
void update_hard_media_globals();

// Popup indices: the one-based controller byte minus one.
int radius_valueproc();
int jitter_valueproc();
int opacity_animator_valueproc();
int grain_valueproc();
int graduation_valueproc();
int expr_angle_valueproc();
int expr_resat_valueproc();
int expr_bleed_valueproc();
int feature_size_valueproc();
int flow_valueproc();
int expr_depth_valueproc();
int volume_valueproc();
int rank1_valueproc();
int rank2_valueproc();
int rank3_valueproc();
// 2 for colour and depth, 1 for depth alone, else 0.
int16_t draw_to_valueproc();
// The depth method's index: z-drawing-type - 1.
int16_t depth_method_valueproc();
int16_t get_liquid_ink_type_value();

// Everything the brush controls show, read from the mirrors and bdef.
void read_brush_control_values(BrushControlValues& values);
// Hands reset_interface the parameter state (the other hooks stay as they are
// unless given).
void install_brush_parameter_hooks();

// The brush engine's view of the current variant: 16.16 mirrors of its
// parameters, the radius statistics, the object brush each painting thread
// paints with, and the tip popups' indices. update_brush_globals derives
// all of it again whenever another variant becomes current.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct BrushDefinition;
class CBrush;
class CBrushGlobals;

// 16.16 mirrors, each "fixed" from the attribute of the same name.
extern Fixed global_feature_size, global_min_feature_size, global_damping, global_min_radius_fraction;
extern Fixed global_radius_log, global_base_angle, global_thinness, global_delta_angle, global_min_angle;
extern Fixed global_factor, global_rand_rad, global_speckle_scale, global_scale_size;
extern Fixed global_direction_angle, global_direction_bleed, global_direction_color, global_direction_depth;
extern Fixed global_direction_feature, global_direction_flow, global_direction_grain, global_direction_jitter;
extern Fixed global_direction_opacity, global_direction_rank, global_direction_resaturation;
extern Fixed global_direction_size, global_direction_volume;
extern Fixed global_grain, global_advance, global_min_advance, global_jitter, global_h_jitter,
    global_s_jitter;
extern Fixed global_v_jitter, global_opacity, global_contact_angle, global_bristle_scale, global_turn,
    global_boost;
extern Fixed global_fanness, global_roundness, global_profile, global_length, global_rigidity,
    global_friction;
extern Fixed global_height_min;
// Whole numbers shifted into 16.16.
extern Fixed global_cja, global_cjtt, global_njitter, global_ncubicintermediates;
extern int g_brush_inbetweens;
// The mean of ln(largest radius) and ln(smallest radius), and half the
// logarithmic range, 16.16.
extern Fixed mean_radius_log, radius_variance;

// The derivation of the globals above from one definition (the parts of
// update_brush_globals that read nothing but the definition).
void derive_brush_globals(const BrushDefinition& d);

// Everything again from the current variant bdef: the engine's transform and
// procedures (once it has started), the panels' mirrors, the object brushes,
// the colour-variability panel, the method popup and the substitution values.
void update_brush_globals();
// The size, grain and opacity of the substituted brush while one is in
// effect, 16.16 (the size as ln radius).
extern Fixed subst_max_radius_log, subst_grain, subst_opacity;
// The colour-variability panel (type and the three amounts) and the method
// popup, refreshed by update_brush_globals when installed.
void set_brush_globals_panel_hooks(void (*colorVariability)(int16_t, Fixed, Fixed, Fixed),
                                   void (*invalMethodPopup)());

// The object-brush type (the entry of a thread's row) a dab type paints
// with; -1 for the dab types painted without one (0 to 4, 27) and for
// unknown types.
int object_brush_type(int32_t dabType);

// Where the engine keeps its object brushes: the shared record and the 24
// rows of 22 brushes, installed by the engine's start-up; and the current
// main colour as a packed RGB word (without it the shared record keeps its
// colour).
void set_object_brush_cells(CBrushGlobals** globals, CBrush**** brushes);
void set_main_color_query(uint32_t (*query)());

// Makes each thread's current object brush the one the dab type needs and
// sets it up; nothing for dab types without object brushes.
void rendered_brush_update(int32_t dabType);
void rendered_brush_update();
// Sets every thread's current object brush up again, choosing none anew.
void set_up_new_brushes();

// The indices the tip popup and the oil-tip popup show.
int16_t get_profile_value(const BrushDefinition& d);
int16_t get_oil_profile_value(const BrushDefinition& d);

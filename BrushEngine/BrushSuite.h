// The brush engine's share of the brush suite that plug-ins use: filling
// the record, the getters and setters of the current procedures, the
// brush parameters as a plug-in reads them, and the picture-update pair.
#pragma once

#include "BrushEngineHost.h"

#include "FdkPluginInterface/AIBrushSuite.h"

#include <cstdint>

// The companion of set_vector_proc: which store and tile procedures go with
// the vector procedure (1 to 7 by the table, 8 keeps them).
typedef uint8_t BrushOtherProcTypes;

// The brush parameters as a plug-in reads them (2-byte packing); 16.16
// fields hold (int)(value x 65536 + 0.5).
#pragma pack(push, 2)
struct BrushParams
{
    uint32_t cur_color;
    uint32_t bkg_color;
    uint32_t paper_color;
    int32_t grain;
    int16_t mask_mode;
    int32_t opacity;
    uint8_t wet_mode;
    uint8_t clone_sample;
    uint8_t random_clone;
    uint8_t spare1;
    int32_t radius_log;
    int32_t base_angle;
    int32_t thinness;
    int16_t profile;
    uint8_t clone_type;
    uint8_t clone_flags;
    int32_t delta_angle;
    int32_t min_angle;
    int32_t factor;
    int32_t rand_rad;
    int32_t speckle_scale;
    int32_t scale_size;
    int16_t behavior_flags;
    int32_t advance;
    int32_t min_advance;
    int32_t jitter;
    int32_t h_jitter;
    int32_t s_jitter;
    int32_t v_jitter;
    uint8_t radius_animator;
    uint8_t jitter_animator;
    uint8_t grain_animator;
    uint8_t graduation_animator;
    uint8_t opacity_animator;
    uint8_t angle_animator;
    uint8_t bleed_animator;
    uint8_t resat_animator;
    uint8_t rank1_animator;
    uint8_t rank2_animator;
    uint8_t rank3_animator;
    uint8_t spare2;
    int16_t clone_jitter_amount;
    int16_t clone_jitter_time_threshold;
    int16_t njitter;
    uint16_t resat;
    uint16_t bleed;
    uint8_t pressure_radius;
    uint8_t wet;
    int32_t wet_fringe;
    int16_t post_diffuse;
    int16_t tapering_resat;
    int32_t contact_angle;
    int32_t bristle_scale;
    int32_t turn;
    int16_t stroke_type;
};
#pragma pack(pop)
static_assert(sizeof(BrushParams) == 138, "the record's layout");

// Stores every member the engine owns (all but add_brush, track and
// fdkSetBrushEnables) into the record.
void BrushEngine_fdkBrushInit(AIBrushSuite* suite);
// Lets the plug-in host ask for the filling; BEInit does it.
void InstallBrushSuite();

int32_t get_vector_proc(BEVectorProc* out);
int32_t set_vector_proc(BEVectorProc proc, BrushOtherProcTypes otherProcs);
int32_t get_store_proc(BEStoreProc* out);
int32_t set_store_proc(BEStoreProc proc);
int32_t get_color_modify_proc(BEColorModifyProc* out);
int32_t set_color_modify_proc(BEColorModifyProc proc);
int32_t get_loc_modify_proc(BELocModifyProc* out);
int32_t set_loc_modify_proc(BELocModifyProc proc);
int32_t get_general_procs(BEPointProc* first, BEPointProc* next, BEPointProc* end);
int32_t set_general_procs(BEPointProc first, BEPointProc next, BEPointProc end);
int32_t set_wet_undo_context(void* context);
int32_t get_brush_radius();
int32_t get_stroke_direction();
int32_t fdkGetBrushParams(BrushParams* params);
int32_t fdkGetPictureUpdateProc(BEUpdateProc* out);
int32_t fdkSetPictureUpdateProc(BEUpdateProc proc);

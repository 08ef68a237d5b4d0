#include "BrushSuite.h"

#include "BrushExpressions.h"
#include "BrushState.h"
#include "CloneStores.h"
#include "DabPlacement.h"
#include "PaintWell.h"
#include "PenSpans.h"
#include "StandardStores.h"
#include "WetStore.h"

#include "Source/Variants/BrushDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
// (int)(value x 65536 + 0.5), held to 32 bits.
int32_t Fix(float value)
{
    const double x = double(value) * 65536.0 + 0.5;
    if (!(x > -2147483648.0))
        return INT32_MIN;
    return x >= 2147483647.0 ? INT32_MAX : int32_t(x);
}

int16_t Short(float value)
{
    return std::isnan(value) ? 0 : int16_t(std::clamp(double(value), -32768.0, 32767.0));
}

// (int)(x x 65536 + 0.5) held to an unsigned 16-bit value.
uint16_t Fraction(double x)
{
    const double v = x * 65536.0 + 0.5;
    return std::isnan(v) ? 0 : uint16_t(std::clamp(v, 0.0, 65535.0));
}

bool StoreAndTile(BrushOtherProcTypes type, BEStoreProc& store, BETileProc& tile)
{
    switch (type)
    {
    case 1:
        store = pen_store, tile = regular_tile;
        return true;
    case 2:
        store = pen_store, tile = grain_tile;
        return true;
    case 3:
        store = clone_store, tile = regular_clone_tile;
        return true;
    case 4:
        store = clone_store, tile = grain_clone_tile;
        return true;
    case 5:
        store = wet_store, tile = grain_wet_tile;
        return true;
    case 6:
        store = pen_mask_store, tile = regular_mask_tile;
        return true;
    case 7:
        store = pen_mask_store, tile = grain_mask_tile;
        return true;
    default:
        return false;
    }
}
} // namespace

int32_t get_vector_proc(BEVectorProc* out)
{
    *out = vectorproc;
    return 0;
}

int32_t set_vector_proc(BEVectorProc proc, BrushOtherProcTypes otherProcs)
{
    bool installed = otherProcs == 8;
    BEStoreProc store = nullptr;
    BETileProc tile = nullptr;
    if (StoreAndTile(otherProcs, store, tile))
    {
        if (glbTavrin.storeproc)
            *glbTavrin.storeproc = store;
        tileproc = tile;
        installed = true;
    }
    if (!proc || !installed)
        return kPluginParamError;
    vectorproc = proc;
    return 0;
}

int32_t get_store_proc(BEStoreProc* out)
{
    *out = glbTavrin.storeproc ? *glbTavrin.storeproc : nullptr;
    return 0;
}

int32_t set_store_proc(BEStoreProc proc)
{
    if (glbTavrin.storeproc)
        *glbTavrin.storeproc = proc;
    return 0;
}

int32_t get_color_modify_proc(BEColorModifyProc* out)
{
    *out = glbTavrin.colormodifyproc ? *glbTavrin.colormodifyproc : nullptr;
    return 0;
}

int32_t set_color_modify_proc(BEColorModifyProc proc)
{
    if (glbTavrin.colormodifyproc)
        *glbTavrin.colormodifyproc = proc;
    return 0;
}

int32_t get_loc_modify_proc(BELocModifyProc* out)
{
    *out = locmodifyproc;
    return 0;
}

int32_t set_loc_modify_proc(BELocModifyProc proc)
{
    locmodifyproc = proc;
    return 0;
}

int32_t get_general_procs(BEPointProc* first, BEPointProc* next, BEPointProc* end)
{
    *first = firstpointproc;
    *next = nextpointproc;
    *end = endproc;
    return 0;
}

int32_t set_general_procs(BEPointProc first, BEPointProc next, BEPointProc end)
{
    firstpointproc = first;
    nextpointproc = next;
    endproc = end;
    return 0;
}

int32_t set_wet_undo_context(void*)
{
    return 0;
}

int32_t get_brush_radius()
{
    return glbTavrin.cur_radius ? *glbTavrin.cur_radius : 0;
}

int32_t get_stroke_direction()
{
    return glbTavrin.stroke_direc ? *glbTavrin.stroke_direc : 0;
}

int32_t fdkGetBrushParams(BrushParams* p)
{
    const BrushStateRec& S = *pBSR;
    const BrushDefinition& v = *glbTavrin.bdef;
    p->cur_color = S.cur_color;
    p->bkg_color = S.bkg_color;
    p->paper_color = S.paper_color;
    p->grain = S.grain;
    p->mask_mode = int16_t(int8_t(S.mask_mode));
    p->opacity = S.opacity;
    p->wet_mode = S.wet_mode;
    p->clone_sample = v.clone_sample ? 1 : 0;
    p->random_clone = S.behavior_bit4;
    p->radius_log = Fix(v.radius_log);
    p->base_angle = Fix(v.base_angle);
    p->thinness = Fix(v.thinness);
    p->profile = int16_t(v.profile & 0xFFFF);
    p->clone_type = v.clone_type;
    p->clone_flags = v.clone_flags;
    p->delta_angle = Fix(v.delta_angle);
    p->min_angle = Fix(v.min_angle);
    p->factor = Fix(v.factor);
    p->rand_rad = Fix(v.rand_rad);
    p->speckle_scale = Fix(v.speckle_scale);
    p->scale_size = Fix(v.scale_size);
    p->behavior_flags = int16_t(v.behavior_flags & 0xFFFF);
    p->advance = Fix(v.advance);
    p->min_advance = Fix(v.min_advance);
    p->jitter = Fix(v.jitter);
    p->h_jitter = Fix(v.h_jitter);
    p->s_jitter = Fix(v.s_jitter);
    p->v_jitter = Fix(v.v_jitter);
    p->radius_animator = uint8_t(v.radius_animator);
    p->jitter_animator = uint8_t(v.jitter_animator);
    p->grain_animator = uint8_t(v.grain_animator);
    p->graduation_animator = uint8_t(v.graduation_animator);
    p->opacity_animator = uint8_t(v.opacity_animator);
    p->angle_animator = uint8_t(v.angle_animator);
    p->bleed_animator = uint8_t(v.bleed_animator);
    p->resat_animator = uint8_t(v.resat_animator);
    p->rank1_animator = uint8_t(v.rank1_animator);
    p->rank2_animator = uint8_t(v.rank2_animator);
    p->rank3_animator = uint8_t(v.rank3_animator);
    p->clone_jitter_amount = Short(v.clone_jitter_amount);
    p->clone_jitter_time_threshold = Short(v.clone_jitter_time_threshold);
    p->njitter = v.njitter;
    // Out-of-range settings are held to the field rather than wrapped.
    p->resat = v.resat <= 0 ? 0xFFFF : Fraction(1.0 - double(v.resat));
    p->bleed = v.bleed >= 1 ? 0xFFFF : Fraction(double(v.bleed));
    p->pressure_radius = v.pressure_radius ? 1 : 0;
    p->wet = v.wet ? 1 : 0;
    p->wet_fringe = Fix(v.wet_fringe);
    p->post_diffuse = v.post_diffuse;
    p->tapering_resat = v.tapering_resat ? 1 : 0;
    p->contact_angle = Fix(v.contact_angle);
    p->bristle_scale = Fix(v.bristle_scale);
    p->turn = Fix(v.turn);
    p->stroke_type = v.stroke_type;
    return 0;
}

int32_t fdkGetPictureUpdateProc(BEUpdateProc* out)
{
    *out = updateproc;
    return 0;
}

int32_t fdkSetPictureUpdateProc(BEUpdateProc proc)
{
    updateproc = proc;
    return 0;
}

void BrushEngine_fdkBrushInit(AIBrushSuite* s)
{
    if (!s)
        return;
    s->get_vector_proc = get_vector_proc;
    s->set_vector_proc = set_vector_proc;
    s->get_store_proc = get_store_proc;
    s->set_store_proc = set_store_proc;
    s->get_color_modify_proc = get_color_modify_proc;
    s->set_color_modify_proc = set_color_modify_proc;
    s->get_loc_modify_proc = get_loc_modify_proc;
    s->set_loc_modify_proc = set_loc_modify_proc;
    s->get_general_procs = get_general_procs;
    s->set_general_procs = set_general_procs;
    s->get_pen_rect = get_pen_rect;
    s->set_wet_undo_context = set_wet_undo_context;
    s->get_clone_info = get_clone_info;
    s->get_brush_buffers = get_brush_buffers;
    s->brush_get_grain = brush_get_grain;
    s->get_brush_radius = get_brush_radius;
    s->get_stroke_direction = get_stroke_direction;
    s->clone_screen_update = glbFunc.clone_screen_update;
    s->update_grain_offsets = update_grain_offsets;
    s->update_clone_offsets = update_clone_offsets;
    s->for_all_pen_spans = for_all_pen_spans;
    s->animation_start = animation_start;
    s->get_animation_fraction = get_animation_fraction;
    s->well_init = well_init;
    s->well_preproc = well_preproc;
    s->well_postproc = well_postproc;
    s->clone_sample_color = clone_sample_color;
    s->enumerate_pattern_symmetries = enumerate_pattern_symmetries;
    s->enumerate_pattern_symmetries_fixed = enumerate_pattern_symmetries_fixed;
    s->fdkGetBrushParams = fdkGetBrushParams;
    s->fdkGetPictureUpdateProc = fdkGetPictureUpdateProc;
    s->fdkSetPictureUpdateProc = fdkSetPictureUpdateProc;
}

void InstallBrushSuite()
{
    BrushSuiteHost::engine_init = BrushEngine_fdkBrushInit;
}

#include "PointOutput.h"

#include "BrushEngineHost.h"
#include "BrushExpressions.h"
#include "BrushState.h"
#include "ColorVariability.h"
#include "DabPlacement.h"
#include "PaintWell.h"
#include "Pens.h"
#include "PixelWells.h"
#include "StrokeDriver.h"
#include "StrokeSymmetry.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>

const int16_t aa_edge_shift[16] = {0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
Fixed backwards[4] = {0x10000, 0, 0, 0x10000};
Fixed pdef_backwards[4] = {0x10000, 0, 0, 0x10000};
Fixed pdef_forwards[4] = {0x10000, 0, 0, 0x10000};

namespace
{
constexpr double kTwoPi = 2 * M_PI;
constexpr int16_t kStrokeMulti = 1;

// fix(x): (int)(x x 65536 + 0.5), truncated toward zero; a variant's value
// past the 16.16 range stops at its end, one that is not a number gives 0.
int32_t Fix(double x)
{
    return FixedFromPlain(x);
}
// trunc(a x b / 65536) of two 16.16 values; past 32 bits (a variant's
// values far outside their ranges) it stops at the range's ends.
int32_t MulFix(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) * b / 65536, INT32_MIN, INT32_MAX));
}

// A position moved by an offset, held to the 16.16 range.
int32_t Offset(int32_t at, int32_t by)
{
    return int32_t(std::clamp<int64_t>(int64_t(at) + by, INT32_MIN, INT32_MAX));
}

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}

int32_t StepCount(int16_t* slot)
{
    return slot && *slot > 1 ? *slot : 1;
}

bool Flag(int32_t bit)
{
    return (Variant().behavior_flags & bit) != 0;
}

// The canvas view rotation as a 16.16 fraction of a turn.
int32_t ViewRotationTurn()
{
    canvas* c = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    if (!c || c->view_rotation == 0)
        return 0;
    return Fix(c->view_rotation / 65536.0 / kTwoPi);
}

BEColorModifyProc ColorModifyProc()
{
    return glbTavrin.colormodifyproc ? *glbTavrin.colormodifyproc : nullptr;
}

bool Asks(BEColorModifyProc proc, int16_t message, BrushTrackingState* state)
{
    uint32_t unused = 0;
    return proc && proc(message, state, &unused);
}

// The colours a dab may change, put back after it.
struct SavedColours
{
    uint32_t cur, hsv, rgb;
    SavedColours() : cur(pBSR->cur_color), hsv(*glbTavrin.fore_hsv), rgb(*glbTavrin.fore_rgb) {}
    void Restore() const
    {
        set_brush_state_cur_color(cur);
        *glbTavrin.fore_hsv = hsv;
        *glbTavrin.fore_rgb = rgb;
    }
};
// Most dabs of a stroke carry the grain and opacity of the one before: the
// brush state's factors are a function of the stored value alone, so a
// value already in force is not derived again.
struct LastGrain
{
    int32_t g = 0;
    float lo = 0, hi = 0;
    int32_t stored = 0;
    bool valid = false;
} lastGrain;

void SetGrain(int32_t g, const BrushDefinition& v)
{
    LastGrain& c = lastGrain;
    if (c.valid && c.g == g && c.lo == v.min_grain && c.hi == v.max_grain && pBSR->grain == c.stored)
        return;
    set_brush_state_grain(g);
    c = {g, v.min_grain, v.max_grain, pBSR->grain, true};
}

void SetOpacity(int32_t o)
{
    if (pBSR->opacity != o)
        set_brush_state_opacity(o);
}
} // namespace

int32_t nearest_pen_step(int32_t fraction, int32_t n)
{
    if (n <= 1)
        return 0;
    // 64 bits: a fraction far past 1 (outsized attributes) is the last step.
    const int64_t r = (int64_t(std::trunc(fraction / 65536.0 * (n - 1) * 65536.0)) + 0x8000) >> 16;
    return int32_t(std::clamp<int64_t>(r, 0, n - 1));
}

aa_pen* evaluate_pen(int copy, BrushTrackingState* state)
{
    const BrushDefinition& v = Variant();
    const int32_t nr = StepCount(glbTavrin.n_rad_steps), na = StepCount(glbTavrin.n_ang_steps),
                  ns = StepCount(glbTavrin.n_squeeze_steps);
    aa_pen** vector = glbTavrin.pen_vector ? *glbTavrin.pen_vector : nullptr;
    const bool usable = v.stroke_type != kStrokeImageHose && vector;
    int32_t r = 0, a = 0, s = 0;
    if (nr > 1 || !usable)
    {
        const int32_t f =
            get_animation_fraction(v.radius_animator, Flag(0x8), v.direction_size, 0, state, kControllerSize);
        r = nearest_pen_step(f, nr);
        if (!usable)
        {
            const float m = v.min_radius_fraction, fp = float(f / 65536.0);
            *glbTavrin.cur_radius = FixedFromPlain(double(v.radius) * double(m + fp * (1 - m)));
        }
    }
    if (na > 1)
    {
        if (v.angle_animator == kAnimatorAngle && state->dir_x == 0 && state->dir_y == 0)
            return nullptr;
        const int32_t f = get_animation_fraction(v.angle_animator, Flag(0x800), v.direction_angle, 3, state,
                                                 kControllerAngle);
        a = nearest_pen_step(f, na);
    }
    if (ns > 1 && copy >= 0 && copy < kBrushCopies)
    {
        double t = thePointSmoother[copy].GetSmoothPointParam(state->point->tilt / 65536.0);
        if (glbFunc.GetMappedTiltHelper)
            t = glbFunc.GetMappedTiltHelper(t);
        s = std::clamp(int32_t(t * (ns - 1)), 0, ns - 1);
    }
    const int32_t index = r + nr * (a + na * s);
    const int32_t entries = glbTavrin.nvector ? *glbTavrin.nvector : 0;
    if (usable && index < entries && vector[index])
    {
        aa_pen* pen = vector[index];
        if (na > 1)
            std::copy(pen->backwards, pen->backwards + 4, backwards);
        return pen;
    }
    std::copy(pdef_backwards, pdef_backwards + 4, backwards);
    return nullptr;
}

bool compute_image_hose_animators(BrushTrackingState* state, ih_data* e)
{
    const BrushDefinition& v = Variant();
    const int8_t animators[3] = {v.rank1_animator, v.rank2_animator, v.rank3_animator};
    if (state->velocity == 0xA0000 && std::count(animators, animators + 3, kAnimatorAngle) > 0)
        return false;
    int32_t* ranks[3] = {&e->rank_1, &e->rank_2, &e->rank_3};
    for (int i = 0; i < 3; ++i)
    {
        if (animators[i] == kAnimatorSequential)
        {
            *ranks[i] = int32_t(0x80000000u);
            continue;
        }
        int32_t f = get_animation_fraction(animators[i], Flag(0x20000 << i), v.direction_rank, 2, state,
                                           int8_t(kControllerRank1 + i));
        *ranks[i] = f == 0x10000 ? 0xFFFF : f;
    }
    const int32_t Rf = ViewRotationTurn();
    int32_t a;
    if (v.angle_animator == kAnimatorNone && v.base_angle == 0.0f)
        a = -Rf;
    else
    {
        const int32_t f = get_animation_fraction(v.angle_animator, Flag(0x800), v.direction_angle, 2, state,
                                                 kControllerAngle);
        a = MulFix(f, Fix(v.delta_angle / kTwoPi));
        if (kTwoPi * v.min_angle > 0.001)
        {
            const float w = float(v.min_angle / kTwoPi);
            // An endless step leaves no angle (not a number: 0).
            a = TruncateToInt32(std::floor((a & 0xFFFF) / 65536.0 / w + 0.5) * w * 65536.0 + 0.5);
        }
        // Only the fraction of a turn is kept: the sums wrap.
        a = int32_t(uint32_t(a) + uint32_t(Fix(v.base_angle / kTwoPi)) - uint32_t(Rf));
    }
    e->angle = uint32_t(a) & 0xFFFF;
    const float f = float(
        get_animation_fraction(v.radius_animator, Flag(0x8), v.direction_size, 0, state, kControllerSize) /
        65536.0);
    const int32_t avg = e->params ? (e->params->item_width + e->params->item_height) / 2 : 0;
    const float m = v.min_radius_fraction;
    e->size = avg < 1 ? 0x10000 : FixedFromPlain(2 * v.radius * (m + (1 - m) * f) / avg);
    return true;
}

void output_point(int copy, BrushTrackingState* state, StrokeParams& p, StructuredCloneParams& q)
{
    const BrushDefinition& v = Variant();
    BrushSavePnt* P = state->point;
    // The sample comes back as it was; offsets past the range's ends (a
    // played-back script) stop the position there.
    const bool offset = p.replaying && p.playback;
    const int32_t sampleX = P->x, sampleY = P->y;
    if (offset)
        P->x = Offset(P->x, p.ox), P->y = Offset(P->y, p.oy);
    const SavedColours saved;
    const bool hose = v.stroke_type == kStrokeImageHose;
    BEColorModifyProc cmp = ColorModifyProc();
    aa_pen* pen = evaluate_pen(copy, state);
    int32_t xy[2];
    if (!pen && !hose)
        goto restore;
    if (!hose)
        *glbTavrin.cur_radius = pen->radius;
    xy[0] = P->x, xy[1] = P->y;
    if (p.replaying && (!p.playback || v.stroke_type == kStrokeMulti))
    {
        xy[0] = Offset(xy[0], MulFix(*glbTavrin.cur_radius, p.px));
        xy[1] = Offset(xy[1], MulFix(*glbTavrin.cur_radius, p.py));
        if (Asks(cmp, kCMPIsActive, state) || v.clone_sample)
            set_brush_state_cur_color(p.color);
    }
    else
    {
        if (v.clone_sample)
        {
            if (!glbTavrin.clone_source || !*glbTavrin.clone_source)
                goto restore;
            clone_sample_color(xy);
            if (Asks(cmp, kCMPIsActive, state) && Asks(cmp, kCMPWorksOnHSV, state))
                *glbTavrin.fore_hsv = rgb2hsv(*glbTavrin.fore_rgb);
        }
        if (locmodifyproc)
            locmodifyproc(xy, state);
        if (cmp)
        {
            if (Asks(cmp, kCMPWorksOnHSV, state))
            {
                if (cmp(kCMPModify, state, glbTavrin.fore_hsv))
                {
                    *glbTavrin.fore_rgb = hsv2rgb(*glbTavrin.fore_hsv);
                    set_brush_state_cur_color(*glbTavrin.fore_rgb);
                }
            }
            else if (cmp(kCMPModify, state, glbTavrin.fore_rgb))
                set_brush_state_cur_color(*glbTavrin.fore_rgb);
        }
        if (!v.clone_sample && glbFunc.printable_color_check)
            glbFunc.printable_color_check(&pBSR->cur_color);
    }
    {
        int32_t f = get_animation_fraction(v.grain_animator, Flag(0x200), v.direction_grain, 0, state,
                                           kControllerGrain);
        SetGrain(MulFix(f, Fix(v.grain)), v);
        f = get_animation_fraction(v.opacity_animator, Flag(0x100), v.direction_opacity, 0, state,
                                   kControllerOpacity);
        SetOpacity(MulFix(f, Fix(v.opacity)));
        f = get_animation_fraction(v.depth_animator, Flag(0x10000), v.direction_depth, 0, state,
                                   kControllerDepth);
        pBSR->depth = MulFix(f, Fix(v.depth));
        pBSR->depth_8_8 = uint16_t(pBSR->depth >> 8);
    }
    if (hose)
    {
        ih_data e{0, 0, 0, 0, 0, nullptr, &q};
        if (compute_image_hose_animators(state, &e))
            enumerate_pattern_symmetries_fixed(*glbTavrin.main_drawing_picture, xy, &e, ihs_proc);
        goto restore;
    }
    {
        Point pt;
        pen_header* sub = nullptr;
        aa_brush_coerce(xy, pen, &pt, &sub);
        if (!sub)
            goto restore;
        const bool pixelWell = use_pixel_well(), depthWell = use_pixel_well_depth();
        if (pixelWell)
            pixel_well_preproc(copy, pt, sub);
        else
            well_preproc(pt, *glbTavrin.cur_radius, *glbTavrin.last_dab_color,
                         copy >= 0 && copy < kBrushCopies ? stroke_resat[copy] : 1.0f, state);
        if (depthWell)
            pixel_well_depth_preproc(copy, pt, sub);
        sww_data d{1, sub};
        int32_t at[2] = {xy[0], xy[1]};
        enumerate_pattern_symmetries(*glbTavrin.main_drawing_picture, pt, at, &d, sww_proc);
        if (pixelWell)
            pixel_well_postproc(copy, pt, sub);
        else
            *glbTavrin.last_dab_color = well_postproc(state);
        if (depthWell)
            pixel_well_depth_postproc(copy, pt, sub);
    }
restore:
    saved.Restore();
    if (offset)
        P->x = sampleX, P->y = sampleY;
}

void update_transform()
{
    const BrushDefinition& v = Variant();
    const float cb = float(std::cos(v.base_angle)), sb = float(std::sin(v.base_angle)), t = v.thinness;
    pdef_forwards[0] = Fix(cb);
    pdef_forwards[1] = Fix(-sb);
    pdef_forwards[2] = Fix(float(sb / t));
    pdef_forwards[3] = Fix(float(cb / t));
    pdef_backwards[0] = Fix(cb);
    pdef_backwards[1] = Fix(float(sb * t));
    pdef_backwards[2] = Fix(-sb);
    pdef_backwards[3] = Fix(float(cb * t));
}

uint8_t grain_load_pixel(int16_t h, int16_t v)
{
    const int32_t rows = glbTavrin.sGrainRows ? *glbTavrin.sGrainRows : 0,
                  cols = glbTavrin.sGrainCols ? *glbTavrin.sGrainCols : 0,
                  stride = glbTavrin.sGrainTiledCols ? *glbTavrin.sGrainTiledCols : 0;
    Handle body = glbTavrin.sGrainBody ? *glbTavrin.sGrainBody : nullptr;
    if (rows <= 0 || cols <= 0 || stride < cols || !body || !*body)
        return 0;
    // The non-negative remainder.
    const int32_t r = ((v % rows) + rows) % rows, c = ((h % cols) + cols) % cols;
    return reinterpret_cast<const uint8_t*>(*body)[r * stride + c];
}

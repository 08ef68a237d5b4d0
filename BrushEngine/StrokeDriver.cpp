#include "StrokeDriver.h"

#include "Bristles.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "DigitalWet.h"
#include "DabSpacing.h"
#include "DeformableMedia/DeformableBitmapBrush.h"
#include "ObjectBrushes.h"
#include "PixelWells.h"
#include "PointOutput.h"

#include "Platform/Events/Ticks.h"
#include "Platform/FixMath/FixMath.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>

BrushSavePnt lastpoint[kBrushCopies];
int32_t last_v[kBrushCopies];
int32_t phase[kBrushCopies];
uint8_t phase_init[kBrushCopies];
int32_t total_dist[kBrushCopies];
float stroke_resat[kBrushCopies] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
BrushSavePnt g_pLastBrushPoint[kBrushCopies];
BrushSavePnt last_bsp[kBrushCopies];
BrushTrackingState last_bts[kBrushCopies];
PointSmoother thePointSmoother[kBrushCopies];
CDeformableBitmapBrush* pDeformableBitmapBrush[kBrushCopies];

float stroke_direction = 0;
int32_t stroke_pressure = 0;
int32_t clone_following_amount = 0;

StrokeDriverHooks gStrokeDriverHooks;

namespace
{
constexpr int16_t kStrokeMulti = 1;
constexpr int32_t kStrokeDirectionAtRest = 6553600; // 100.0
bool doingStrokePreview = false;

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}
picture* Target()
{
    return glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
}
canvas* Document()
{
    return glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
}
// Past the 16.16 range a value stops at its end; not a number gives 0.
int32_t RoundFix(double v)
{
    return FixedFromPlain(v);
}
bool ValidCopy(int k)
{
    return k >= 0 && k < kBrushCopies;
}
bool ObjectBrushVariant()
{
    return IsObjectBrushDabType(Variant().dab_type);
}
bool HasOverride()
{
    return firstpointproc || nextpointproc || endproc;
}
int CopiesOf(int count)
{
    count = std::clamp(count, 0, kMaxMirrorAngles);
    return count ? 2 * count : 1;
}
int32_t SaturatedDifference(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN, INT32_MAX));
}
// A turn (16.16 fraction) moved by d, wrapping at the 32-bit ends.
int32_t Turned(int32_t turn, int32_t d)
{
    return int32_t(uint32_t(turn) + uint32_t(d));
}
int32_t SaturatedSum(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}
// trunc(value x f) for a 16.16 change per unit over a 16.16 step.
int32_t Advance(int32_t perUnit, int32_t step)
{
    return int32_t(int64_t(perUnit) * step / 65536);
}
bool LimitingChannel()
{
    mask_entry* m = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
    return m && m->mask_type >= 2 && m->mask_type <= 4;
}
bool HasDepthLayer(picture* P)
{
    IPictureDatabase* d = P ? P->dd.database() : nullptr;
    return d != nullptr;
}

// The brush state of a stroke.
void StrokeBrushState()
{
    const BrushDefinition& v = Variant();
    canvas* c = Document();
    picture* P = Target();
    BrushStateRec& S = *pBSR;
    S.mask_mode = !c || !c->mask_used ? 1 : c->mask_inverted ? 3 : 2;
    S.masked_target = S.mask_mode != 1 && (P != c || LimitingChannel());
    S.z_drawing_mask = uint8_t(LimitingChannel() ? 1 : v.z_drawing_mask);
    S.z_drawing_type = uint8_t(v.z_drawing_type);
    if (c)
        S.paper_color = c->paper_color;
    S.clone_sample = v.clone_sample;
    S.behavior_bit4 = (v.behavior_flags >> 4) & 1;
    S.smoothing = RoundFix(v.smoothing);
    S.smoothing_8_8 = uint16_t(S.smoothing >> 8);
}

// The spacing of the next dab, and the pen-frame length it came from.
struct Spacing
{
    int32_t frame = 0, spacing = kMinimumDabSpacing;
    void Full(int32_t dirX, int32_t dirY)
    {
        frame = pen_frame_length(backwards, dirX, dirY);
        Radius();
    }
    void Radius()
    {
        spacing = dab_spacing(frame, Variant().advance, Variant().min_advance, *glbTavrin.cur_radius);
    }
};
} // namespace

double PointSmoother::GetSmoothPointParam(double v)
{
    if (len < 25)
    {
        buf[len++] = v;
        return v;
    }
    std::copy(buf + 1, buf + 25, buf);
    buf[24] = v;
    double sum = 0;
    for (double b : buf)
        sum += b;
    return sum / 25;
}

void PointSmoother::Clear()
{
    len = 0;
    std::fill(buf, buf + 25, 0.0);
}

void BrushEngineSetDoingStrokePreview(bool on)
{
    doingStrokePreview = on;
}
bool GetDoingStrokePreview()
{
    return doingStrokePreview;
}

bool UseDeformableBitmapBrush()
{
    const int32_t t = Variant().dab_type;
    const bool pipeline = (t >= 0 && t <= 4) || t == kDabComputedElliptic;
    return !HasOverride() && pipeline && use_deformable_brush();
}
void InitializeDeformableBitmapBrush(int copy, BrushSavePnt* sample)
{
    if (!ValidCopy(copy) || !sample)
        return;
    const BrushDefinition& v = Variant();
    delete pDeformableBitmapBrush[copy];
    CDeformableBitmapBrush* head = pDeformableBitmapBrush[copy] = new CDeformableBitmapBrush;
    head->Initialize(v.dab_type, v.oil_profile, v.dm_fanness, v.dm_roundness, v.dm_profile, v.dm_length,
                     v.dm_rigidity, v.dm_friction, v.dm_height_min);
    const BrushTrackingState state{sample, 0, 0, 0};
    head->UpdateDeformableMedia(&state, true);
}
void UpdateDeformableBitmapBrush(int copy, BrushSavePnt* sample)
{
    if (!ValidCopy(copy) || !sample || !pDeformableBitmapBrush[copy])
        return;
    const BrushTrackingState state{sample, 0, 0, 0};
    pDeformableBitmapBrush[copy]->UpdateDeformableMedia(&state, false);
}
void TerminateDeformableBitmapBrush(int copy)
{
    if (!ValidCopy(copy) || !pDeformableBitmapBrush[copy])
        return;
    pDeformableBitmapBrush[copy]->Terminate();
    delete pDeformableBitmapBrush[copy];
    pDeformableBitmapBrush[copy] = nullptr;
}

void EndStroke()
{
    picture* P = Target();
    const int16_t method = Variant().pen_type;
    if (P && P->digital_wet && (method == 44 || method == 45))
        P->digital_wet->DryMarker(P);
}

void brush_first_point(int k, BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                       bool optionKey)
{
    if (!ValidCopy(k) || !sample)
        return;
    const BrushDefinition& v = Variant();
    if (UseDeformableBitmapBrush())
        InitializeDeformableBitmapBrush(k, sample);
    if (params.direction)
        *params.direction = kStrokeDirectionAtRest;
    stroke_direction = 100.0f;
    stroke_pressure = sample->pressure;
    StrokeBrushState();
    picture* P = Target();
    if (v.pen_type >= 41 && v.pen_type <= 45 && v.stroke_type != kStrokeImageHose && P)
        prepare_digital_wet(P);
    if (v.stroke_type == kStrokeRake)
    {
        new_brush_first_point(k, sample, params);
        lastpoint[k] = *sample;
        return;
    }
    if (v.stroke_type != kStrokeMulti && !params.stroking_selections && k == 0 &&
        glbFunc.start_undo_stroke_start)
        glbFunc.start_undo_stroke_start();
    stroke_resat[k] = v.resat;
    if (v.tapering_resat)
        total_dist[k] = 0;
    animation_start();
    BrushTrackingState state{sample, 0, 0, 0};
    last_v[k] = 0;
    if (firstpointproc)
        firstpointproc(&state);
    else if (ObjectBrushVariant())
    {
        cbrush_do_depth = HasDepthLayer(P) && (v.z_drawing_mask & 2);
        cbrush_do_color = !cbrush_do_depth || (v.z_drawing_mask & 1);
        const int32_t f = get_animation_fraction(v.depth_animator, (v.behavior_flags & 0x10000) != 0,
                                                 v.direction_depth, 0, &state, kControllerDepth);
        pBSR->depth = int32_t(RoundFix(v.depth) / 65536.0 * f);
        pBSR->depth_8_8 = uint16_t(pBSR->depth >> 8);
        if (gStrokeDriverHooks.set_up_stroke)
            gStrokeDriverHooks.set_up_stroke(k, P);
        last_bsp[k] = *sample;
        if (params.playback)
            last_bsp[k].x = SaturatedSum(last_bsp[k].x, params.ox),
            last_bsp[k].y = SaturatedSum(last_bsp[k].y, params.oy);
        last_bts[k] = {&last_bsp[k], 0, 0, 0};
        if (gStrokeDriverHooks.paint_vector)
            gStrokeDriverHooks.paint_vector(k, nullptr, &last_bts[k], true, optionKey);
    }
    else
        output_point(k, &state, params, clone);
    lastpoint[k] = *sample;
    phase_init[k] = 0;
    phase[k] = 0;
    std::copy(pdef_backwards, pdef_backwards + 4, backwards);
    g_pLastBrushPoint[k] = *sample;
}

void brush_next_point(int k, BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                      bool optionKey)
{
    if (!ValidCopy(k) || !sample)
        return;
    const BrushDefinition& v = Variant();
    BrushSavePnt& L = lastpoint[k];
    BrushSavePnt& p = *sample;
    if (UseDeformableBitmapBrush())
        UpdateDeformableBitmapBrush(k, sample);
    // Samples at opposite ends of the 16.16 range are held to the largest
    // step a 16.16 value can say; the dabs then lie between the two.
    const int32_t dx = SaturatedDifference(p.x, L.x), dy = SaturatedDifference(p.y, L.y);
    const int32_t dist = FixedVectorLength(dx, dy);
    if (dist == 0 && !v.continuous_time_deposition)
    {
        const uint32_t stamp = glbTavrin.draw_extents_timestamp ? *glbTavrin.draw_extents_timestamp : 0;
        if (TickCount() > stamp + 5 && glbFunc.finish_batch_draw)
            glbFunc.finish_batch_draw();
        return;
    }
    const Fixed direction = FixATan2(dx, dy);
    if (params.direction)
        *params.direction = direction;
    stroke_direction = float(direction / 65536.0);
    if (stroke_direction < 0)
        stroke_direction += 6.2831855f;
    stroke_pressure = p.pressure;
    if (glbTavrin.clone_following && *glbTavrin.clone_following)
        clone_following_amount = TruncateToInt32(p.pressure * 10.0);
    if (v.stroke_type == kStrokeRake)
    {
        L = p;
        new_brush_next_point(k, sample, params);
        return;
    }
    if (v.tapering_resat)
    {
        // A long stroke passes the 16.16 range: the distance stays at its end.
        total_dist[k] = SaturatedSum(total_dist[k], dist);
        const float T = v.resat_taper_dist;
        if (total_dist[k] >= RoundFix(T) || T <= 0)
            stroke_resat[k] = 0;
        else
            stroke_resat[k] = float((T - total_dist[k] / 65536.0) / T * v.resat);
    }
    // Bearing and rotation take the shorter way round: the previous value is
    // moved by a turn first. Only the fraction of a turn counts, so the moved
    // value and the values between wrap at the 32-bit ends.
    const int32_t bearingUnit = per_unit_change(p.bearing, L.bearing, dist, true),
                  rotationUnit = per_unit_change(p.rotation, L.rotation, dist, true);
    auto unwrap = [dist](int32_t now, int32_t& last)
    {
        if (dist == 0)
            return;
        const int64_t d = int64_t(now) - last;
        if (d > 0x8000)
            last = Turned(last, 0x10000);
        else if (d < -0x8000)
            last = Turned(last, -0x10000);
    };
    unwrap(p.bearing, L.bearing);
    unwrap(p.rotation, L.rotation);
    const int32_t dxUnit = per_unit_change(p.x, L.x, dist, false),
                  dyUnit = per_unit_change(p.y, L.y, dist, false);
    const int32_t pressureUnit = per_unit_change(p.pressure, L.pressure, dist, false),
                  tiltUnit = per_unit_change(p.tilt, L.tilt, dist, false),
                  wheelUnit = per_unit_change(p.wheel, L.wheel, dist, false),
                  velocityUnit = per_unit_change(dist, last_v[k], dist, false);
    const int32_t dirX = dist ? int32_t(int64_t(dx) * 65536 / dist) : 0,
                  dirY = dist ? int32_t(int64_t(dy) * 65536 / dist) : 0;
    BrushTrackingState state{sample, dist, dirX, dirY};
    if (nextpointproc)
    {
        nextpointproc(&state);
        phase[k] = SaturatedDifference(phase[k], dist);
    }
    else if (ObjectBrushVariant())
    {
        BrushSavePnt local = p;
        if (params.playback)
            local.x = SaturatedSum(local.x, params.ox), local.y = SaturatedSum(local.y, params.oy);
        const float d = float(FixedVectorLength(SaturatedDifference(p.x, g_pLastBrushPoint[k].x),
                                                SaturatedDifference(p.y, g_pLastBrushPoint[k].y)) /
                              65536.0);
        if (d > v.radius * 0.25f * v.boost || v.continuous_time_deposition)
        {
            BrushTrackingState now{&local, dist, dirX, dirY};
            if (gStrokeDriverHooks.paint_vector)
                gStrokeDriverHooks.paint_vector(k, &last_bts[k], &now, false, optionKey);
            g_pLastBrushPoint[k] = p;
        }
        last_bsp[k] = local;
        last_bts[k] = {&last_bsp[k], dist, dirX, dirY};
        phase[k] = SaturatedDifference(phase[k], dist);
    }
    else
    {
        Spacing s;
        s.Full(dirX, dirY);
        if (!phase_init[k])
            phase[k] = s.spacing;
        phase_init[k] = 1;
        if (dist == 0)
        {
            BrushTrackingState here{&L, last_v[k], dirX, dirY};
            output_point(k, &here, params, clone);
            phase[k] = s.spacing;
        }
        else
        {
            const int32_t angles = glbTavrin.n_ang_steps ? *glbTavrin.n_ang_steps : 1,
                          radii = glbTavrin.n_rad_steps ? *glbTavrin.n_rad_steps : 1;
            phase[k] = lay_dabs(
                dist, phase[k],
                [&](int32_t step)
                {
                    L.x += Advance(dxUnit, step);
                    L.y += Advance(dyUnit, step);
                    L.pressure += Advance(pressureUnit, step);
                    L.tilt += Advance(tiltUnit, step);
                    L.bearing = Turned(L.bearing, Advance(bearingUnit, step));
                    L.rotation = Turned(L.rotation, Advance(rotationUnit, step));
                    L.wheel += Advance(wheelUnit, step);
                    // Once per dab, unscaled: over a very long step it stops at the range's end.
                    last_v[k] =
                        int32_t(std::clamp<int64_t>(int64_t(last_v[k]) + velocityUnit, INT32_MIN, INT32_MAX));
                    BrushTrackingState here{&L, last_v[k], dirX, dirY};
                    output_point(k, &here, params, clone);
                },
                [&]
                {
                    if (angles > 1)
                        s.Full(dirX, dirY);
                    else if (radii > 1)
                        s.Radius();
                    return s.spacing;
                });
        }
    }
    L = p;
    last_v[k] = dist;
}

void BrushEngine_brush_first_point(BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                                   bool optionKey, int count, const double* angles, double base,
                                   const double* center)
{
    if (!sample)
        return;
    for_each_symmetry_copy(*sample, params, count, angles, base, center,
                           [&](int k, BrushSavePnt& s)
                           { brush_first_point(k, &s, params, clone, optionKey); });
}

void BrushEngine_brush_next_point(BrushSavePnt* sample, StrokeParams& params, StructuredCloneParams& clone,
                                  bool optionKey, int count, const double* angles, double base,
                                  const double* center)
{
    if (!sample)
        return;
    for_each_symmetry_copy(*sample, params, count, angles, base, center,
                           [&](int k, BrushSavePnt& s)
                           { brush_next_point(k, &s, params, clone, optionKey); });
}

void BrushEngine_brush_draw_end(int count)
{
    const int copies = CopiesOf(count);
    if (UseDeformableBitmapBrush())
        for (int k = 0; k < copies; ++k)
            TerminateDeformableBitmapBrush(k);
    for (int k = 0; k < copies; ++k)
        thePointSmoother[k].Clear();
    if (endproc)
    {
        endproc(nullptr);
        return;
    }
    if (!ObjectBrushVariant())
    {
        EndStroke();
        return;
    }
    Rect painted = {0, 0, 0, 0};
    for (int k = 0; k < copies; ++k)
        if (gStrokeDriverHooks.end_stroke)
            gStrokeDriverHooks.end_stroke(k, &painted);
}

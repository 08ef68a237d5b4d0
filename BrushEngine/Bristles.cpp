#include "Bristles.h"

#include "BrushEngineHost.h"
#include "BrushExpressions.h"
#include "BrushState.h"
#include "CloneMapping.h"
#include "ColorVariability.h"
#include "DabPlacement.h"
#include "DabSpacing.h"
#include "PaintWell.h"
#include "Pens.h"
#include "PixelWells.h"
#include "PointOutput.h"
#include "StrokeSymmetry.h"

#include "Platform/FixMath/FixMath.h"
#include "Platform/Memory/Memory.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

bristle* bristles[kBrushCopies] = {};
BrushSavePnt br_last[kBrushCopies];
int32_t last_dir[kBrushCopies];
int32_t cur_dir[kBrushCopies];

namespace
{
constexpr int16_t kLayerPixels = 0, kLayerWet = 1, kLayerDigitalWet = 3;
constexpr int32_t kFullEdge = 1 << 5, kOpacityInvert = 1 << 8, kGrainInvert = 1 << 9, kDepthInvert = 1 << 16;
constexpr int32_t kTouchDownVelocity = 655360; // 10.0

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}
picture* Layer()
{
    return glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
}
canvas* Document()
{
    return glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
}
picture* CloneSource()
{
    return glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
}
bool ValidCopy(int copy)
{
    return copy >= 0 && copy < kBrushCopies && bristles[copy];
}

// (int)x of a real, held to the 32-bit range (a contact angle near 0 makes
// the ratios huge); NaN counts as 0.
int32_t Trunc(double x)
{
    if (!(x == x))
        return 0;
    if (x >= double(INT32_MAX))
        return INT32_MAX;
    if (x <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(x);
}
// fix(a) = (int)(a x 65536 + 0.5) of a variant attribute.
int32_t Fix(double a)
{
    return Trunc(a * 65536.0 + 0.5);
}
// a - b of two 16.16 coordinates, held to the 32-bit range.
int32_t Difference(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN, INT32_MAX));
}
// The pixel nearest to a 16.16 coordinate.
int16_t Pix(int32_t a)
{
    return int16_t((int64_t(a) + 32768) >> 16);
}

// The drawing picture as a layer, or null when it is the drawing canvas.
layer* DrawingLayer()
{
    picture* P = Layer();
    if (!P || static_cast<const void*>(P) == static_cast<const void*>(Document()))
        return nullptr;
    return dynamic_cast<layer*>(P);
}
void AddLayerOrigin(int16_t& h, int16_t& v)
{
    layer* L = DrawingLayer();
    if (!L)
        return;
    if (glbFunc.GetOrgX)
        h = int16_t(h + glbFunc.GetOrgX(L));
    if (glbFunc.GetOrgY)
        v = int16_t(v + glbFunc.GetOrgY(L));
}

bool DigitalWatercolourMethod()
{
    const BrushDefinition& v = Variant();
    return v.pen_type >= 41 && v.pen_type <= 45 && v.stroke_type != kStrokeImageHose;
}

// The colour the rake picks up from the canvas at (h, v), moved toward the
// brush colour by "resat".
uint32_t CanvasPick(int16_t h, int16_t v)
{
    const BrushDefinition& var = Variant();
    picture* P = Layer();
    const int16_t type = var.wet ? kLayerWet : DigitalWatercolourMethod() ? kLayerDigitalWet : kLayerPixels;
    uint32_t K = glbFunc.load_pixel_layer ? glbFunc.load_pixel_layer(P, type, h, v) : 0;
    if (type == kLayerDigitalWet && K == 0)
        K = 0xFFFFFFFFu;
    canvas* c = Document();
    if (static_cast<const void*>(P) != static_cast<const void*>(c) && (K >> 24) == 255 && c)
        K = c->paper_color;
    if (var.resat != 0.0f)
        K = mix_colors_float(K, pBSR->cur_color, var.resat);
    return K;
}

// The clone source's own colour at (h, v) in document coordinates.
uint32_t ClonePixel(picture* source, int16_t h, int16_t v)
{
    if (source->is_canvas)
        return glbFunc.load_pixel_composited
                   ? glbFunc.load_pixel_composited(static_cast<canvas*>(source), h, v)
                   : 0;
    return glbFunc.load_pixel ? glbFunc.load_pixel(source, h, v) : 0;
}
uint32_t ClonePixelAt(picture* source, const bristle_point& p)
{
    int16_t h = Pix(p.sample.x), v = Pix(p.sample.y);
    AddLayerOrigin(h, v);
    return ClonePixel(source, h, v);
}

// The colours a bristle changes around its dabs.
struct SavedColours
{
    uint32_t cur, rgb, hsv;
    SavedColours() : cur(pBSR->cur_color), rgb(*glbTavrin.fore_rgb), hsv(*glbTavrin.fore_hsv) {}
    void Restore() const
    {
        set_brush_state_cur_color(cur);
        *glbTavrin.fore_rgb = rgb;
        *glbTavrin.fore_hsv = hsv;
    }
};

// The touch-down dab of a bristle at p (steps common to the touch-down and
// bristle_first_point).
void TouchDownAt(int copy, bristle* b, bristle_point& p, StrokeParams& params)
{
    const BrushDefinition& v = Variant();
    const SavedColours saved;
    set_brush_state_cur_color(b->base_color);
    uint32_t K;
    if (v.clone_sample)
    {
        picture* source = CloneSource();
        if (!source)
        {
            saved.Restore();
            return;
        }
        K = ClonePixelAt(source, p);
    }
    else if (v.resat == 1.0f)
        K = pBSR->cur_color;
    else
        K = CanvasPick(Pix(p.sample.x), Pix(p.sample.y));
    p.color = K;
    set_brush_state_cur_color(K);
    output_bristle_point(copy, &p, params, kTouchDownVelocity, 0, 0);
    saved.Restore();
    b->spacing_started = 0;
    b->next_dab_distance = 0;
}

void TouchDown(int copy, bristle* b, StrokeParams& params)
{
    const bristle_point kept = b->cur;
    b->cur = b->last;
    TouchDownAt(copy, b, b->cur, params);
    b->cur = kept;
}

// The stride of a bristle's dabs along the unit direction (ux, uy).
int32_t Stride(int32_t radius, int32_t ux, int32_t uy)
{
    const BrushDefinition& v = Variant();
    const double b0 = backwards[0] / 65536.0, b1 = backwards[1] / 65536.0, b2 = backwards[2] / 65536.0,
                 b3 = backwards[3] / 65536.0;
    const int32_t S = FixedVectorLength(Trunc(b0 * ux) + Trunc(b2 * uy), Trunc(b1 * ux) + Trunc(b3 * uy));
    const int32_t g = Trunc(S / 65536.0 * Fix(v.advance));
    const int32_t stride = std::max(Fix(v.min_advance), Trunc(double(radius) * g / 65536.0));
    // A stride of 0 would never finish a segment.
    return std::max(stride, kMinimumDabSpacing);
}

// Brush-state factors take the base as 0..65535.
uint16_t Limit16(int32_t x)
{
    return uint16_t(std::clamp(x, 0, 65535));
}

// A bearing or rotation (fractions of a turn) moved by a turn so that the
// change toward now takes the shorter way round.
void Unwrap(int32_t now, int32_t& last)
{
    const int64_t d = int64_t(now) - last;
    if (d > 32768)
        last += 65536;
    else if (d < -32768)
        last -= 65536;
}
} // namespace

bool init_bristles()
{
    for (bristle*& row : bristles)
    {
        // A second start-up keeps the arrays of the first.
        if (row)
            continue;
        row = reinterpret_cast<bristle*>(NewPtr(Size(kMaxBristles * sizeof(bristle))));
        if (!row)
            return false;
        // A rake whose count grows between samples reads bristles the first
        // sample did not set: they start idle and out of contact.
        std::memset(static_cast<void*>(row), 0, kMaxBristles * sizeof(bristle));
    }
    return true;
}

void dispose_bristles()
{
    for (bristle*& row : bristles)
    {
        DisposePtr(reinterpret_cast<Ptr>(row));
        row = nullptr;
    }
}

int bristle_count()
{
    // The per-copy arrays hold kMaxBristles; a larger count from a variant
    // file or a script would run past them.
    return std::clamp<int>(Variant().njitter, 0, kMaxBristles);
}

void make_bristles(int copy)
{
    if (!ValidCopy(copy))
        return;
    const int n = bristle_count();
    for (int i = 0; i < n; ++i)
    {
        // q = i / n of 2^30; 2^30 x 3217 / 2^23 is the full turn 411776.
        const int64_t q = int64_t(double(i) / n * 1073741824.0);
        bristles[copy][i].angle = float(int32_t(q * 3217 / 8388608));
    }
}

void new_brush_first_point(int copy, BrushSavePnt* sample, StrokeParams& params)
{
    if (!ValidCopy(copy) || !sample)
        return;
    const BrushDefinition& v = Variant();
    const bool jit = jitter_hsvcolor(kCMPIsActive, nullptr, nullptr);
    last_dir[copy] = cur_dir[copy] = 0;
    if (copy == 0 && !params.stroking_selections && glbFunc.start_undo_stroke_start)
        glbFunc.start_undo_stroke_start();
    int32_t d = Fix(v.bristle_scale * v.radius);
    if (v.pressure_radius)
        d = Trunc(sample->pressure / 65536.0 * d);
    make_bristles(copy);

    const bool offset = params.replaying && params.playback;
    int16_t h = Pix(offset ? Difference(sample->x, -params.ox) : sample->x),
            vv = Pix(offset ? Difference(sample->y, -params.oy) : sample->y);
    uint32_t B, Bh = 0;
    bool printable = true;
    picture* source = CloneSource();
    if (v.clone_sample && source)
    {
        AddLayerOrigin(h, vv);
        Point at = {vv, h}, mapped = at;
        map_clone_point(&at, &mapped);
        B = glbFunc.load_averaged_pixel ? glbFunc.load_averaged_pixel(source, mapped.h, mapped.v, d) : 0;
        Bh = rgb2hsv(B);
        printable = false;
    }
    else if (v.resat != 1.0f)
    {
        B = CanvasPick(h, vv);
        Bh = rgb2hsv(B);
    }
    else
    {
        B = pBSR->cur_color;
        Bh = *glbTavrin.fore_hsv;
    }

    const int n = bristle_count();
    for (int i = 0; i < n; ++i)
    {
        bristle& b = bristles[copy][i];
        b.drawing = b.spacing_started = 0;
        b.next_dab_distance = 0;
        b.cur.sample = *sample;
        b.cur.contact = 0;
        b.cur.radius = d;
        b.cur.grain = b.cur.opacity = b.cur.velocity = 0;
        if (jit)
        {
            uint32_t hsv = Bh;
            jitter_hsvcolor(kCMPModify, nullptr, &hsv);
            b.base_color = hsv2rgb(hsv);
            if (printable && glbFunc.printable_color_check)
                glbFunc.printable_color_check(&b.base_color);
        }
        else
            b.base_color = B;
        b.cur.color = b.base_color;
        b.last = b.cur;
    }
    std::copy(pdef_backwards, pdef_backwards + 4, backwards);
    br_last[copy] = *sample;
}

void new_brush_next_point(int copy, BrushSavePnt* sample, StrokeParams& params)
{
    if (!ValidCopy(copy) || !sample)
        return;
    const BrushDefinition& v = Variant();
    const int32_t e = params.direction ? *params.direction : 0;
    const int32_t L =
        FixedVectorLength(Difference(br_last[copy].x, sample->x), Difference(br_last[copy].y, sample->y));

    // The rake turns by "turn" of the change of direction, the shorter way.
    int32_t e2 = e;
    if (v.turn != 0.0f)
    {
        const int32_t m = last_dir[copy];
        if (e < m - kBristleHalfTurn)
            e2 = e + kBristleFullTurn;
        else if (e > m + kBristleHalfTurn)
            e2 = e - kBristleFullTurn;
        last_dir[copy] = e;
        const int32_t delta = Trunc(Fix(v.turn) / 65536.0 * (double(e2) - m));
        int64_t c = int64_t(cur_dir[copy]) + delta;
        if (c < -kBristleHalfTurn)
            c += kBristleFullTurn;
        else if (c > kBristleHalfTurn)
            c -= kBristleFullTurn;
        cur_dir[copy] = int32_t(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
    }

    // k maps a bristle's direction relative to the rake onto the quarter
    // turn of the contact arc. An effective contact angle of 0 leaves no
    // bristle touching.
    const int32_t ca = Fix(v.contact_angle);
    const int32_t w = Fix(v.bristle_scale * v.radius);
    int32_t d;
    int32_t angle;
    if (v.pressure_radius)
    {
        d = Trunc(w / 65536.0 * sample->pressure);
        angle = ca;
    }
    else
    {
        d = w;
        angle = Trunc(ca / 65536.0 * sample->pressure);
    }
    const bool anyContact = angle != 0;
    const double k = anyContact ? double(kBristleQuarterTurn) / angle : 0.0;

    const int32_t grain = Fix(v.grain), opacity = Fix(v.opacity);
    const bool fullEdge = (v.behavior_flags & kFullEdge) != 0;
    const int n = bristle_count();
    for (int i = 0; i < n; ++i)
    {
        bristle& b = bristles[copy][i];
        int32_t rel = Trunc(double(b.angle) - double(float(cur_dir[copy])));
        if (rel < -kBristleHalfTurn)
            rel += kBristleFullTurn;
        if (rel > kBristleHalfTurn)
            rel -= kBristleFullTurn;
        const int32_t u = anyContact ? Trunc(rel * k) : 0;
        b.cur.contact = anyContact && u >= -kBristleQuarterTurn && u <= kBristleQuarterTurn;
        b.cur.radius = 65536;
        if (b.cur.contact)
        {
            b.cur.grain = grain;
            b.cur.opacity = opacity;
            if (fullEdge)
            {
                const double c = FracCos(u);
                b.cur.grain = Trunc(grain * c / 1073741824.0);
                b.cur.opacity = Trunc(opacity * c / 1073741824.0);
            }
        }
        else
            b.cur.grain = b.cur.opacity = 0;
        if (!b.last.contact)
            b.last.grain = b.last.opacity = 0;

        // Across the stroke: d times the relative direction in radians.
        const int32_t s = v.pressure_radius ? u : anyContact ? Trunc(u / k) : 0;
        const int32_t o = Trunc(double(s) * d / 65536.0);
        // In 64 bits: a saturated offset turned by a whole sine or cosine is
        // 2^31, one past the 32-bit range.
        const int64_t acrossX = int64_t(FracSin(e2)) * o / 1073741824;
        const int64_t acrossY = int64_t(o) * FracCos(e2) / 1073741824;
        b.cur.sample.x = int32_t(std::clamp<int64_t>(int64_t(sample->x) - acrossX, INT32_MIN, INT32_MAX));
        b.cur.sample.y = int32_t(std::clamp<int64_t>(int64_t(sample->y) + acrossY, INT32_MIN, INT32_MAX));

        // A bristle that would jump across the rake is lifted for the sample.
        if (FixedVectorLength(Difference(b.cur.sample.x, b.last.sample.x),
                              Difference(b.cur.sample.y, b.last.sample.y)) > 2 * int64_t(L))
        {
            b.cur.contact = 0;
            b.cur.grain = b.cur.opacity = 0;
        }
        b.cur.sample.time = sample->time;
        b.cur.sample.pressure = sample->pressure;
        b.cur.sample.tilt = sample->tilt;
        b.cur.sample.bearing = sample->bearing;
        b.cur.sample.wheel = sample->wheel;
        b.cur.sample.rotation = sample->rotation;

        if (b.cur.contact || b.last.contact)
        {
            if (!b.drawing)
                TouchDown(copy, &b, params);
            bristle_next_point(copy, &b, params);
            b.drawing = 1;
        }
        else
            b.drawing = 0;
        b.last = b.cur;
    }
    br_last[copy] = *sample;
}

void bristle_next_point(int copy, bristle* b, StrokeParams& params)
{
    if (!ValidCopy(copy) || !b)
        return;
    const BrushDefinition& v = Variant();
    const SavedColours saved;
    const uint16_t keptGrain = pBSR->grain_k16447, keptOpacity = pBSR->opacity_k16447;
    bristle_point& cur = b->cur;
    bristle_point& last = b->last;
    const int32_t dx = Difference(cur.sample.x, last.sample.x), dy = Difference(cur.sample.y, last.sample.y);
    const int32_t L = FixedVectorLength(dx, dy);
    if (L == 0)
        return;
    if (v.clone_sample)
    {
        picture* source = CloneSource();
        if (!source)
            return;
        cur.color = ClonePixelAt(source, cur);
        set_brush_state_cur_color(cur.color);
    }
    const double perPixel = 65536.0 / L;
    auto increment = [perPixel](int32_t now, int32_t before)
    { return Trunc((double(now) - double(before)) * perPixel); };
    Unwrap(cur.sample.bearing, last.sample.bearing);
    Unwrap(cur.sample.rotation, last.sample.rotation);
    const int32_t pressureInc = increment(cur.sample.pressure, last.sample.pressure),
                  tiltInc = increment(cur.sample.tilt, last.sample.tilt),
                  wheelInc = increment(cur.sample.wheel, last.sample.wheel),
                  radiusInc = increment(cur.radius, last.radius), grainInc = increment(cur.grain, last.grain),
                  opacityInc = increment(cur.opacity, last.opacity),
                  bearingInc = increment(cur.sample.bearing, last.sample.bearing),
                  rotationInc = increment(cur.sample.rotation, last.sample.rotation);
    const int32_t ux = Trunc(double(dx) * perPixel), uy = Trunc(double(dy) * perPixel);
    // Two ends with one time stamp keep the speed the bristle had.
    const int64_t ticks = int64_t(cur.sample.time) - last.sample.time;
    cur.velocity = ticks != 0 ? Trunc(L / (double(ticks) * 65536.0) * 65536.0) : last.velocity;
    const int32_t velocityInc = increment(cur.velocity, last.velocity);

    int32_t stride = Stride(last.radius, ux, uy);
    if (!b->spacing_started)
        b->next_dab_distance = float(stride);
    b->spacing_started = 1;

    const int32_t angleSteps = glbTavrin.n_ang_steps ? *glbTavrin.n_ang_steps : 1,
                  radiusSteps = glbTavrin.n_rad_steps ? *glbTavrin.n_rad_steps : 1;
    const int n = bristle_count();
    float R = float(L);
    if (R < b->next_dab_distance)
        b->next_dab_distance -= R;
    else
        for (;;)
        {
            const double t = b->next_dab_distance;
            auto advance = [t](int32_t& value, int32_t inc)
            { value = Trunc(double(value) + Trunc(t * inc / 65536.0)); };
            advance(last.sample.x, ux);
            advance(last.sample.y, uy);
            advance(last.sample.pressure, pressureInc);
            advance(last.sample.tilt, tiltInc);
            advance(last.sample.bearing, bearingInc);
            advance(last.sample.rotation, rotationInc);
            advance(last.sample.wheel, wheelInc);
            advance(last.radius, radiusInc);
            advance(last.grain, grainInc);
            advance(last.opacity, opacityInc);
            last.velocity = Difference(last.velocity, -velocityInc);
            if (!v.clone_sample)
                set_brush_state_cur_color(b->base_color);
            pBSR->grain_k16447 = Limit16(last.grain);
            pBSR->opacity_k16447 = Limit16(last.opacity);
            output_bristle_point(copy, &last, params, last.velocity, ux, uy);
            (void)n;
            if (angleSteps > 1 || radiusSteps > 1)
                stride = Stride(last.radius, ux, uy);
            R = float(Trunc(double(R) - t));
            if (R >= float(stride))
                b->next_dab_distance = float(stride);
            else
            {
                b->next_dab_distance = float(stride) - R;
                break;
            }
        }
    saved.Restore();
    pBSR->grain_k16447 = keptGrain;
    pBSR->opacity_k16447 = keptOpacity;
    cur.color = last.color;
}

void output_bristle_point(int copy, bristle_point* p, StrokeParams& params, int32_t velocity, int32_t dirX,
                          int32_t dirY)
{
    if (!p)
        return;
    const BrushDefinition& v = Variant();
    BrushTrackingState state{&p->sample, velocity, dirX, dirY};
    int32_t P[2] = {p->sample.x, p->sample.y};
    aa_pen* pen = evaluate_pen(copy, &state);
    if (!pen)
        return;
    p->radius = pen->radius;
    if (params.replaying && params.playback)
        P[0] = Difference(P[0], -params.ox), P[1] = Difference(P[1], -params.oy);
    if (!(params.replaying && !params.playback))
    {
        if (gradation_color(kCMPModify, &state, glbTavrin.fore_rgb))
            set_brush_state_cur_color(*glbTavrin.fore_rgb);
        if (glbFunc.printable_color_check)
            glbFunc.printable_color_check(&pBSR->cur_color);
    }
    const uint16_t keptGrain = pBSR->grain_k16447, keptOpacity = pBSR->opacity_k16447;
    int32_t f = get_animation_fraction(v.grain_animator, (v.behavior_flags & kGrainInvert) != 0,
                                       v.direction_grain, 0, &state, kControllerGrain);
    set_brush_state_grain(std::min(65536, Trunc(double(f) * keptGrain / 65536.0)));
    f = get_animation_fraction(v.opacity_animator, (v.behavior_flags & kOpacityInvert) != 0,
                               v.direction_opacity, 0, &state, kControllerOpacity);
    set_brush_state_opacity(std::min(65536, Trunc(double(f) * keptOpacity / 65536.0)));
    f = get_animation_fraction(v.depth_animator, (v.behavior_flags & kDepthInvert) != 0, v.direction_depth, 0,
                               &state, kControllerDepth);
    pBSR->depth = Trunc(double(f) * Fix(v.depth) / 65536.0);
    pBSR->depth_8_8 = uint16_t(pBSR->depth >> 8);

    Point pt;
    pen_header* sub = nullptr;
    aa_brush_coerce(P, pen, &pt, &sub);
    if (sub && Layer())
    {
        const bool pixelWell = use_pixel_well(), depthWell = use_pixel_well_depth();
        if (pixelWell)
            pixel_well_preproc(copy, pt, sub);
        else
            well_preproc(pt, p->radius, p->color, v.resat, &state);
        if (depthWell)
            pixel_well_depth_preproc(copy, pt, sub);
        store_with_wrap(sub, P, pt, int16_t(bristle_count()));
        if (pixelWell)
            pixel_well_postproc(copy, pt, sub);
        else
            p->color = well_postproc(&state);
        if (depthWell)
            pixel_well_depth_postproc(copy, pt, sub);
    }
    pBSR->grain_k16447 = keptGrain;
    pBSR->opacity_k16447 = keptOpacity;
}

void bristle_first_point(int copy, bristle* b, StrokeParams& params)
{
    if (!ValidCopy(copy) || !b)
        return;
    TouchDownAt(copy, b, b->cur, params);
}

bristle* GetBristles()
{
    return bristles[0];
}

int32_t GetCurrentDirection()
{
    return cur_dir[0];
}

#include "BrushExpressions.h"

#include "BERandomData.h"
#include "BrushEngineHost.h"
#include "CloneMapping.h"

#include "Platform/FixMath/FixMath.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <omp.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// One value for the whole engine; object-brush workers read and write it
// too, so it is a relaxed atomic rather than a plain word.
std::atomic<int32_t> last_velocity{0x10000};

constexpr double kTwoPi = 6.283185307179586;

// The "Random" input on the workers of the object brushes' parallel
// regions: the shared generator behind FixRand is unguarded and its order
// would follow the schedule, so each thread draws from its own, seeded at
// stroke set-up on the main thread.
std::unique_ptr<CRandom[]> gExpressionRandoms;
int gExpressionRandomCount = 0;

int32_t ExpressionRandom()
{
    if (omp_in_parallel())
    {
        const int thread = omp_get_thread_num();
        if (thread < gExpressionRandomCount)
            return (gExpressionRandoms[thread].Random() >> 15) & 0xFFFF;
    }
    return FixRand();
}

// fix(x): (int)(x x 65536 + 0.5), truncated toward zero.
int32_t Fix(double x)
{
    double f = x * 65536.0 + 0.5;
    if (!(f == f))
        return 0;
    if (f >= 2147483647.0)
        return INT32_MAX;
    if (f <= -2147483648.0)
        return INT32_MIN;
    return int32_t(f);
}

// a x b / 65536 in doubles, truncated; past 32 bits (attributes far
// outside their ranges) it stops at the range's ends.
int32_t Mul(int64_t a, int64_t b)
{
    return TruncateToInt32(double(a) * double(b) / 65536.0);
}

// The view rotation of the drawing canvas as a fraction of a turn.
int32_t ViewTurn()
{
    canvas* c = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    if (!c || c->view_rotation == 0)
        return 0;
    return Fix(c->view_rotation / 65536.0 / kTwoPi);
}

int32_t Velocity(const BrushTrackingState* s)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    int32_t vs, vp;
    if (v.use_brush_tracking)
        vs = Fix(v.brush_tracking_vscale), vp = Fix(v.brush_tracking_vpower);
    else
        vs = glbTavrin.vscale ? *glbTavrin.vscale : 0x10000,
        vp = glbTavrin.vpower ? *glbTavrin.vpower : 0x10000;
    const int32_t d = Mul(vs, Fix(v.velocity_bias));
    const int32_t speed = s ? s->velocity : 0;
    int32_t r;
    if (d == 0)
        r = speed > 0 ? 0x10000 : 0; // the ratio's limit: any movement is fast
    else
    {
        double q = std::trunc(double(speed) / double(d) * 65536.0);
        r = q >= 0x10000 ? 0x10000 : q <= 0 ? 0 : int32_t(q);
    }
    const int32_t t0 = 0x10000 - FixedPower(r, vp);
    // At most 1/64 from the previous call.
    const int32_t last = last_velocity.load(std::memory_order_relaxed);
    const int32_t t = t0 < last - 0x400 ? last - 0x400 : t0 > last + 0x400 ? last + 0x400 : t0;
    last_velocity.store(t, std::memory_order_relaxed);
    return t;
}

// The travel direction over a half (pi = 205888) or a full (2 pi = 411776)
// turn, one unit above the direction, wrapped into 0 .. 0x10000.
int32_t TravelTurn(const BrushTrackingState* s, int32_t span)
{
    int32_t a = FixATan2(s ? s->dir_x : 0, s ? s->dir_y : 0);
    // The engine's pi is 205888; the platform rounds a half turn to 205887.
    if (a >= 205887)
        a = 205888;
    else if (a <= -205887)
        a = -205888;
    const int32_t x = int32_t(std::trunc(double(a) / span * 65536.0));
    int32_t t = 1 - x;
    if (t > 0x10000)
        t = t - 0x10000 <= 0x10000 ? t - 0x10000 : t - 0x20000;
    if (t < 0)
        t = t + 0x10000 >= 0 ? t + 0x10000 : t + 0x20000;
    return t;
}

int32_t Angle(const BrushTrackingState* s, float direction, BrushAngleTreatment treatment)
{
    switch (treatment)
    {
    case 0:
    {
        // Squared cosine between the travel and the direction.
        const int32_t sd = Fix(std::sin(double(direction))), cd = Fix(std::cos(double(direction)));
        const int32_t p = Mul(s ? s->dir_y : 0, sd) + Mul(s ? s->dir_x : 0, cd);
        return Mul(p, p);
    }
    case 1:
        return TravelTurn(s, 205888);
    case 2:
    case 3:
        return TravelTurn(s, 411776);
    default:
        return 0x10000;
    }
}

int32_t Turn(int32_t a, BrushAngleTreatment treatment, int8_t controller)
{
    // Only the fraction of a turn counts: the sums wrap.
    if (treatment == 3)
        a = int32_t(uint32_t(a) - uint32_t(ViewTurn()));
    if (treatment == 1)
        a = int32_t(uint32_t(a) * 2u);
    int32_t t = a & 0xFFFF;
    if (controller == kControllerSize)
        t = int32_t((1.0 - std::sin(M_PI * t / 65536.0)) * 65536.0 + 0.5);
    return t;
}

int32_t CloneLuminance(const BrushTrackingState* s)
{
    picture* source = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    if (!source || !s || !s->point)
        return 0x10000;
    Point p;
    p.h = int16_t(s->point->x >> 16);
    p.v = int16_t(s->point->y >> 16);
    picture* P = glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
    canvas* C = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    if (P && static_cast<const void*>(P) != static_cast<const void*>(C))
        if (layer* L = dynamic_cast<layer*>(P))
        {
            p.h = int16_t(p.h + glbFunc.GetOrgX(L));
            p.v = int16_t(p.v + glbFunc.GetOrgY(L));
        }
    Point q;
    map_clone_point(&p, &q);
    const int32_t radius = glbTavrin.cur_radius ? *glbTavrin.cur_radius : 0;
    const uint32_t c =
        source->is_canvas
            ? glbFunc.load_averaged_pixel_composited(static_cast<canvas*>(source), q.h, q.v, radius)
            : glbFunc.load_averaged_pixel(source, q.h, q.v, radius);
    const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return ((30 * r + 59 * g + 11 * b + 50) / 100) * 257;
}

int32_t Base(int8_t animator, float direction, BrushAngleTreatment treatment, const BrushTrackingState* s,
             int8_t controller)
{
    const BrushSavePnt* p = s ? s->point : nullptr;
    switch (animator)
    {
    case kAnimatorNone:
        return treatment == 3 ? 0x10000 - ViewTurn() : 0x10000;
    case kAnimatorVelocity:
        return Velocity(s);
    case kAnimatorAngle:
        return Angle(s, direction, treatment);
    case kAnimatorPressure:
        return p ? p->pressure : 0x10000;
    case kAnimatorWheel:
        return p ? p->wheel : 0x10000;
    case kAnimatorTilt:
        return p ? p->tilt : 0x10000;
    case kAnimatorBearing:
        return Turn(p ? p->bearing : 0, treatment, controller);
    case kAnimatorRotation:
        return Turn(p ? p->rotation : 0, treatment, controller);
    case kAnimatorClone:
        return CloneLuminance(s);
    case kAnimatorRandom:
        return ExpressionRandom();
    default:
        return 0x10000;
    }
}

// The jitter and minimum attributes of a controller (null: none).
struct JitterOf
{
    float BrushDefinition::*jitter;
    float BrushDefinition::*minimum;
};

int32_t Saturate(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

JitterOf JitterAttributes(int8_t controller)
{
    switch (controller)
    {
    case kControllerSize:
        return {&BrushDefinition::radius_jitter, nullptr};
    case kControllerAngle:
        return {&BrushDefinition::angle_jitter, nullptr};
    case kControllerFeatureSize:
        return {&BrushDefinition::feature_size_jitter, &BrushDefinition::min_feature_size_fraction};
    case kControllerFlow:
        return {&BrushDefinition::flow_jitter, nullptr};
    case kControllerOpacity:
        return {&BrushDefinition::opacity_jitter, &BrushDefinition::min_opacity_fraction};
    case kControllerGrain:
        return {&BrushDefinition::grain_jitter, &BrushDefinition::min_grain_fraction};
    case kControllerGraduation:
        return {&BrushDefinition::graduation_jitter, nullptr};
    case kControllerBleed:
        return {nullptr, &BrushDefinition::min_bleed_fraction};
    case kControllerResaturation:
        return {nullptr, &BrushDefinition::min_resat_fraction};
    case kControllerDepth:
        return {&BrushDefinition::depth_jitter, &BrushDefinition::min_depth_fraction};
    default:
        return {nullptr, nullptr};
    }
}

// The sums are taken in 64 bits and stop at the 32-bit ends: with the
// attributes between 0 and 1 they never get there.
int32_t Jitter(int64_t t, int8_t controller)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    const JitterOf a = JitterAttributes(controller);
    const float jitter = a.jitter ? v.*a.jitter : 0.0f, minimum = a.minimum ? v.*a.minimum : 0.0f;
    const int thread = omp_get_thread_num();
    auto next = [thread] { return jitterRandomHelper.Next(thread); };
    switch (controller)
    {
    case kControllerSize:
    case kControllerFlow:
    case kControllerFeatureSize:
    case kControllerOpacity:
    case kControllerGrain:
    case kControllerDepth:
        // Shrinks t by a random part of itself, never grows it.
        if (jitter > 0)
            t -= Mul(t, Mul(next(), Fix(jitter)));
        [[fallthrough]];
    case kControllerBleed:
    case kControllerResaturation:
        // Maps 0 .. 1 onto minimum .. 1.
        if (minimum > 0 && controller != kControllerSize && controller != kControllerFlow)
            t += Mul(0x10000 - t, Fix(minimum));
        return Saturate(t);
    case kControllerAngle:
        if (jitter > 0)
        {
            const int32_t s = Mul(next(), 131072) - 0x10000;
            t += Mul(s, Fix(jitter));
            if (t > 0x10000)
                t -= 0x10000;
            if (t < 0)
                t += 0x10000;
        }
        return Saturate(t);
    case kControllerGraduation:
        if (jitter > 0)
        {
            // Reflects at both ends.
            const int32_t s = Mul(next(), 131072) - 0x10000;
            t = std::llabs(t + Mul(s, Fix(jitter)));
            if (t > 0x10000)
                t = 0x20000 - t;
        }
        return Saturate(t);
    default:
        return Saturate(t);
    }
}
} // namespace

int32_t get_animation_fraction(int8_t animator, bool invert, float direction, BrushAngleTreatment treatment,
                               const BrushTrackingState* state, int8_t controller)
{
    int32_t t = Base(animator, direction, treatment, state, controller);
    t = t < 0 ? 0 : t > 0x10000 ? 0x10000 : t;
    if (invert)
        t = 0x10000 - t;
    if (glbFunc.UseJitter && glbFunc.UseJitter())
        t = Jitter(t, controller);
    return t;
}

void animation_start()
{
    last_velocity.store(0x10000, std::memory_order_relaxed);
}

int32_t last_velocity_value()
{
    return last_velocity.load(std::memory_order_relaxed);
}

bool SeedExpressionRandoms(CRandom& shared)
{
    const int n = BrushEngineThreadCount() > 0 ? BrushEngineThreadCount() : 1;
    if (gExpressionRandomCount != n)
    {
        gExpressionRandoms.reset(new (std::nothrow) CRandom[size_t(n)]);
        gExpressionRandomCount = gExpressionRandoms ? n : 0;
        if (!gExpressionRandoms)
            return false;
    }
    for (int i = 0; i < gExpressionRandomCount; ++i)
        gExpressionRandoms[i].SetSeed(shared.Random());
    return true;
}

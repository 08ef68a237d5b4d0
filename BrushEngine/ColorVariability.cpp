#include "ColorVariability.h"

#include "BrushEngineHost.h"
#include "BrushExpressions.h"

#include "Platform/FixMath/FixMath.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int32_t kGraduationInvert = 0x400;
constexpr int32_t kJitterInvert = 0x80;

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}

// Past the 16.16 range a value stops at its end; not a number gives 0.
int32_t Fix(double x)
{
    return FixedFromPlain(x);
}

int32_t Mul(int64_t a, int64_t b)
{
    return TruncateToInt32(double(a) * double(b) / 65536.0);
}

// A random offset from -j to j in 16.16: one FixRand.
int32_t Delta(float j)
{
    return Mul(2 * int64_t(FixRand()) - 0x10000, Fix(j));
}

int32_t Saturate(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

int32_t Clamp01(int32_t v)
{
    return v < 0 ? 0 : v > 0x10000 ? 0x10000 : v;
}

// round(v x 255) of a 16.16 fraction: (trunc(v x 255) + 0x8000) >> 16.
uint32_t Byte(int32_t v, int scale)
{
    return uint32_t((int64_t(v) * scale + 0x8000) >> 16);
}

bool AnyJitter()
{
    const BrushDefinition& v = Variant();
    return v.h_jitter > 0 || v.s_jitter > 0 || v.v_jitter > 0;
}

bool GradationActive()
{
    const BrushDefinition& v = Variant();
    return v.graduation_animator != kAnimatorNone || v.graduation_jitter > 0;
}
} // namespace

bool jitter_hsvcolor(int16_t message, BrushTrackingState*, uint32_t* w)
{
    const BrushDefinition& v = Variant();
    switch (message)
    {
    case kCMPWorksOnHSV:
        return true;
    case kCMPIsActive:
        return AnyJitter();
    case kCMPModify:
    {
        if (!AnyJitter())
            return false;
        int32_t H = FixRatio(int16_t(*w >> 24), 255), S = FixRatio(int16_t((*w >> 16) & 0xFF), 255);
        int32_t V = FixRatio(int16_t((*w >> 8) & 0xFF), 255);
        if (v.h_jitter > 0)
        {
            // The hue wraps.
            H += Delta(v.h_jitter);
            if (H < 0)
                H += 0x10000;
            if (H > 0x10000)
                H -= 0x10000;
        }
        if (v.s_jitter > 0)
            S = Clamp01(S + Delta(v.s_jitter));
        if (v.v_jitter > 0)
            V = Clamp01(V + Delta(v.v_jitter));
        uint32_t hue = Byte(H, 256);
        if (hue >= 256)
            hue -= 256;
        *w = hue << 24 | Byte(S, 255) << 16 | Byte(V, 255) << 8;
        return true;
    }
    default:
        return false;
    }
}

bool jitter_rgbcolor(int16_t message, BrushTrackingState*, uint32_t* p)
{
    const BrushDefinition& v = Variant();
    switch (message)
    {
    case kCMPWorksOnHSV:
        return false;
    case kCMPIsActive:
        return AnyJitter();
    case kCMPModify:
    {
        if (!AnyJitter())
            return false;
        int32_t R = FixRatio(int16_t((*p >> 16) & 0xFF), 255), G = FixRatio(int16_t((*p >> 8) & 0xFF), 255);
        int32_t B = FixRatio(int16_t(*p & 0xFF), 255);
        if (v.h_jitter > 0)
            R = Clamp01(R + Delta(v.h_jitter));
        if (v.s_jitter > 0)
            G = Clamp01(G + Delta(v.s_jitter));
        if (v.v_jitter > 0)
            B = Clamp01(B + Delta(v.v_jitter));
        *p = Byte(R, 255) << 16 | Byte(G, 255) << 8 | Byte(B, 255);
        return true;
    }
    default:
        return false;
    }
}

bool jitter_gradient(int16_t message, BrushTrackingState*, uint32_t* p)
{
    switch (message)
    {
    case kCMPIsActive:
        return true;
    case kCMPModify:
        RefreshGradientRamp(); // main thread, between dabs
        *p = GradientLookup(float(FixRand()) / 65536.0f);
        return true;
    default:
        return false;
    }
}

bool jitter_color_set(int16_t message, BrushTrackingState*, uint32_t* p)
{
    switch (message)
    {
    case kCMPIsActive:
        return true;
    case kCMPModify:
    {
        uint32_t colour = *p;
        if (!glbFunc.getRandomColor || !glbFunc.getRandomColor(&colour))
            return false;
        *p = colour;
        return true;
    }
    default:
        return false;
    }
}

bool gradation_color(int16_t message, BrushTrackingState* state, uint32_t* p)
{
    const BrushDefinition& v = Variant();
    switch (message)
    {
    case kCMPIsActive:
        return GradationActive();
    case kCMPModify:
    {
        if (!GradationActive())
            return false;
        const int64_t f = get_animation_fraction(v.graduation_animator, v.behavior_flags & kGraduationInvert,
                                                 v.direction_color, 0, state, kControllerGraduation);
        const uint32_t b = glbTavrin.back_rgb ? *glbTavrin.back_rgb : 0;
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            // b + floor(((p - b) f + 0x8000) / 65536), held to 0..255.
            const int64_t bc = (b >> shift) & 0xFF, pc = (*p >> shift) & 0xFF;
            int64_t c = bc + (((pc - bc) * f + 0x8000) >> 16); // an arithmetic shift: the floor
            c = c < 0 ? 0 : c > 255 ? 255 : c;
            out |= uint32_t(c) << shift;
        }
        *p = out;
        return true;
    }
    default:
        return false;
    }
}

void jitter_location(int32_t* xy, void* state)
{
    const BrushDefinition& v = Variant();
    if (!(v.jitter > 0))
        return;
    const int32_t theta = Mul(FixRand(), 411776);
    const int32_t f =
        get_animation_fraction(v.jitter_animator, v.behavior_flags & kJitterInvert, v.direction_jitter, 0,
                               static_cast<const BrushTrackingState*>(state), kControllerJitter);
    const int32_t radius = glbTavrin.cur_radius ? *glbTavrin.cur_radius : 0;
    const int32_t d = Mul(Mul(Mul(FixRand(), Fix(v.jitter)), radius), f);
    // A sample at the edge of the 16.16 range stays at that edge.
    xy[0] = Saturate(int64_t(xy[0]) + Mul(FracCos(theta) >> 14, d));
    xy[1] = Saturate(int64_t(xy[1]) + Mul(FracSin(theta) >> 14, d));
}

void set_standard_store_level_procs()
{
    const BrushDefinition& v = Variant();
    locmodifyproc = v.jitter > 0 ? jitter_location : nullptr;
    BEColorModifyProc& slot = *glbTavrin.colormodifyproc;
    switch (v.color_variability_type)
    {
    case 0:
        slot = jitter_hsvcolor;
        break;
    case 1:
        slot = jitter_rgbcolor;
        break;
    case 2:
        slot = jitter_gradient;
        break;
    case 3:
        slot = jitter_color_set;
        break;
    default:
        break;
    }
    *glbTavrin.standard_colormodifyproc = slot;
    // An inactive variability gives way to the graduation.
    if (!slot || !slot(kCMPIsActive, nullptr, nullptr))
        slot = GradationActive() ? gradation_color : nullptr;
    updateproc = glbFunc.draw_picture;
    if (glbTavrin.onColorVarialityChanged)
        glbTavrin.onColorVarialityChanged();
}

void RefreshGradientRamp()
{
    if (glbFunc.test_update_ramp)
        glbFunc.test_update_ramp();
}

uint32_t GradientLookup(float fraction)
{
    const uint32_t* ramp =
        glbTavrin.sample_ramp ? static_cast<const uint32_t*>(*glbTavrin.sample_ramp) : nullptr;
    if (!ramp)
        return 0; // black
    const double x = double(fraction) * 65536.0;
    int64_t i = x >= 2147483648.0 ? 2147483647 : !(x == x) ? 0 : int64_t(std::trunc(x));
    i = i < 0 ? 0 : i > 65536 ? 65536 : i;
    return ramp[i >> 4];
}

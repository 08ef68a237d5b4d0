#include "StrokeSymmetry.h"

#include "BrushEngineHost.h"
#include "PixelWells.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Utility/FixedMath.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 2 * M_PI;
constexpr int8_t kBearingAnimator = 7, kRotationAnimator = 8;

// v x 65536 + 0.5 truncated; a value past 32 bits or not a number (a far or
// broken symmetry centre) gives 0x80000000, as the processor's conversion
// does, without converting out of range.
int32_t RoundFix(double v)
{
    return ProcessorTruncate32(v * 65536.0 + 0.5);
}

// A turn (16.16 fraction) reflected across the mirror: t = 3 pi - 2a - b,
// brought into [0, 2 pi] once; the base angle is added before and taken
// off after when the dab follows this animator.
int32_t ReflectTurn(int32_t turn, double a, int8_t animator)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    const bool follows = (v.dab_type == 0 || v.dab_type == 3 || v.dab_type == 4 || v.dab_type == 27) &&
                         v.angle_animator == animator;
    double b = turn / 65536.0 * kTwoPi;
    if (follows)
        b += v.base_angle;
    double t = 3 * M_PI - 2 * a - b;
    if (t < 0)
        t += kTwoPi;
    else if (t > kTwoPi)
        t -= kTwoPi;
    if (follows)
        t -= v.base_angle;
    return RoundFix(t / kTwoPi);
}
} // namespace

void mirror_point(int32_t* xy, int32_t* bearing, int32_t* rotation, const StrokeParams& params, double angle,
                  const double* center)
{
    const double dx = params.playback ? params.ox / 65536.0 : 0,
                 dy = params.playback ? params.oy / 65536.0 : 0;
    // The centre in the drawing layer's coordinates.
    double c[2] = {center[0], center[1]};
    picture* P = glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
    if (layer* L = dynamic_cast<layer*>(P))
    {
        c[0] -= glbFunc.GetOrgX(L);
        c[1] -= glbFunc.GetOrgY(L);
    }
    double x = xy[0] / 65536.0, y = xy[1] / 65536.0;
    mirror_point(x, y, dx, dy, angle, c);
    xy[0] = RoundFix(x);
    xy[1] = RoundFix(y);
    *bearing = ReflectTurn(*bearing, angle, kBearingAnimator);
    *rotation = ReflectTurn(*rotation, angle, kRotationAnimator);
}

#include "MappedStroke.h"

#include "BrushColorFunctions.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "ColorVariability.h"
#include "ObjectBrushes.h"
#include "PenSpans.h"
#include "PointOutput.h"

#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/CompositeScans.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr int16_t kSourceColor = 0, kSourceGradient = 1, kSourceGradientRepeat = 2, kSourcePattern = 3,
                  kSourcePatternWithMask = 4, kSourcePatternOpacity = 5;
constexpr int32_t kSubtractDepth = 8;

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}
picture* CloneSource()
{
    return glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
}

CPoint2D P2(float x, float y)
{
    CPoint2D p;
    p.x = x;
    p.y = y;
    return p;
}
// p + r (vx, vy)
CPoint2D Along(const CPoint2D& p, float r, float vx, float vy)
{
    return P2(p.x + r * vx, p.y + r * vy);
}
bool Finite(const CPoint2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
// A radius of at least 0.5 pixel; what is not a number counts as none.
float Radius(float w)
{
    return std::isfinite(w) ? std::max(0.5f, w) : 0.5f;
}
float Finite01(float o)
{
    return std::isfinite(o) ? o : 0.0f;
}
// A 16.16 weight of a real, ties to even, held to 0..65536.
int32_t Weight(double v)
{
    if (!(v > 0))
        return 0;
    return int32_t(std::min(65536.0, std::nearbyint(v * 65536.0)));
}

// The selection at the pixel's document position: the weight scaled by the
// mask byte (inverted in mask mode 3).
int32_t Masked(int32_t v, picture* below, int16_t x, int16_t y)
{
    if (!below || pBSR->mask_mode == 1 || !glbFunc.load_pixel)
        return v;
    uint32_t k = glbFunc.load_pixel(below, x, y) >> 24;
    if (pBSR->mask_mode == 3)
        k = 255 - k;
    v = int32_t(uint32_t(v) * k);
    return (v + (v >> 8)) >> 8;
}

struct PixelValues
{
    int32_t v;       // 16.16 weight
    uint32_t colour; // colour to paint
    uint32_t pattern;
    bool opacitySource;
};

PixelValues Evaluate(const TMappedStrokeState& s, float x, float y)
{
    const BrushDefinition& var = Variant();
    const float a = std::clamp(std::isfinite(y) ? y : 0.0f, 0.0f, 1.0f);
    const float m = 1 - std::fabs(2 * a - 1);
    double profile;
    const float u = s.startRadius + (s.endRadius - s.startRadius) * x;
    switch (var.profile)
    {
    case kProfileCusp:
        profile = double(m) * m;
        break;
    case kProfileCubic:
        profile = 3.0 * m * m - 2.0 * m * m * m;
        break;
    case kProfileRounded:
        profile = 1 - (1.0 - m) * (1.0 - m);
        break;
    case kProfileWaterColor:
        // A one-pixel ramp at the edge, then falling to 0 at the centre.
        profile = u > 0 && m < 1 / u ? double(m) * u : (1.0 - m) * (1.0 - m);
        break;
    case kProfileTrapezoid:
        profile = u > 0 && m < 1 / u ? double(m) * u : 1.0;
        break;
    default:
        profile = m;
        break;
    }
    PixelValues out{};
    out.v = Weight(profile * (s.startOpacity + (s.endOpacity - s.startOpacity) * x));
    const float t = s.startTexture + (s.endTexture - s.startTexture) * x;
    const float level = s.mipLevelEnd + (s.mipLevelStart - s.mipLevelEnd) * x;
    auto pattern = [&]() { return s.mipEnabled ? PatternLookup(a, t, level) : PatternLookup(a, t); };
    auto ramp = [&]() { return uint32_t(mix(s.startColor, s.endColor, Weight(x))); };
    switch (var.brush_source)
    {
    case kSourceColor:
        out.colour = ramp();
        break;
    case kSourceGradient:
        out.colour = GradientLookup(a);
        break;
    case kSourceGradientRepeat:
        out.colour = GradientLookup(t - std::floor(t));
        break;
    case kSourcePattern:
        out.colour = pattern();
        break;
    case kSourcePatternWithMask:
        out.colour = PatternLookup(a, t);
        out.v = int32_t((int64_t(out.v) * (255 - (out.colour >> 24))) >> 8);
        break;
    case kSourcePatternOpacity:
        out.pattern = pattern();
        out.colour = ramp();
        out.opacitySource = true;
        break;
    default:
        out.colour = 0;
        break;
    }
    return out;
}

// "PatternOpacity": the pattern's blue channel is the coverage of one pixel
// handed to the method's vector procedure (or to the depth).
void PatternOpacityPixel(const PixelValues& p, void* target, bool eightBit, int16_t x, int16_t y, int16_t oh,
                         int16_t ov, picture* below, bool depth)
{
    uint8_t q = uint8_t(((255 - (p.pattern & 0xFF)) * uint32_t(p.v)) >> 16);
    uint8_t g = grain_load_pixel(x, y);
    set_brush_state_cur_color(p.colour);
    uint32_t frisket =
        eightBit ? uint32_t(*static_cast<uint8_t*>(target)) << 24 : *static_cast<uint32_t*>(target);
    const bool loaded = below && pBSR->masked_target && glbFunc.load_pixel;
    if (loaded)
        frisket = glbFunc.load_pixel(below, int16_t(x + oh), int16_t(y + ov));
    VectorBrushMessage message{};
    message.mode = pBSR->mask_mode;
    message.count = 1;
    message.dest = target;
    message.coverage = &q;
    message.grain = &g;
    message.clone = &p.pattern;
    message.frisket = &frisket;
    if (!depth)
    {
        if (cbrush_do_color && vectorproc)
            vectorproc(&message, pBSR);
        return;
    }
    if (!cbrush_do_depth || q == 0 || eightBit)
        return;
    if (pBSR->mask_mode != 1 && !pBSR->masked_target && below && glbFunc.load_pixel)
        frisket = glbFunc.load_pixel(below, int16_t(x + oh), int16_t(y + ov));
    const uint32_t s = frisket >> 24, D = pBSR->depth_8_8;
    uint32_t R;
    switch (pBSR->mask_mode)
    {
    case 1:
        R = (D * 257 * q) >> 15;
        break;
    case 2:
        R = (D * ((s * 257 * q + 128) >> 8)) >> 15;
        break;
    case 3:
        R = (D * (((255 - s) * 257 * q + 128) >> 8)) >> 15;
        break;
    default:
        return;
    }
    uint32_t& cell = *static_cast<uint32_t*>(target);
    const int64_t low = cell & 0xFFFF;
    const int64_t moved = (pBSR->z_drawing_mask & kSubtractDepth) ? low - R : low + R;
    cell = (cell & 0xFFFF0000u) | uint32_t(std::clamp<int64_t>(moved, 0, 65535));
}
} // namespace

CMappedStroke* CMappedStroke::Create(picture* target, canvas* document, mask_entry* mask, uint32_t colour)
{
    CMappedStroke* stroke = new (std::nothrow) CMappedStroke;
    if (!stroke)
        return nullptr;
    stroke->colour = colour;
    stroke->tolerance = 0.1f;
    stroke->state = TMappedStrokeState();
    stroke->renderer = new (std::nothrow) CBilinearWarpRenderer;
    if (!stroke->renderer)
    {
        delete stroke;
        return nullptr;
    }
    stroke->renderer->SetContext(target, document, mask, stroke->tolerance);
    stroke->renderer->SetPixelProc(stroke, WritePixel, WritePixel8);
    return stroke;
}

CMappedStroke::~CMappedStroke()
{
    delete renderer;
}

void CMappedStroke::SetTextureSeed(int32_t seed)
{
    seeded = true;
    textureSeed = seed < 1 ? kRandomSubstituteSeed : seed;
}

float CMappedStroke::TextureStart()
{
    if (!seeded)
    {
        const float r = urand();
        return r >= 1.0f ? 0.0f : r;
    }
    textureSeed = rnd_step(textureSeed);
    return float(double(textureSeed) / 2147483648.0);
}

void CMappedStroke::Quad(const CPoint2D d[4], const CPoint2D s[4], CRect& changed, bool depth)
{
    if (state.mipEnabled)
        ComputeMipLevels(d, s);
    CRect r;
    renderer->Render(d, s, r, depth);
    changed.Add(r);
}

void CMappedStroke::RenderLine(const CPoint2D& p0, const CPoint2D& p1, float w0, float w1, float o0, float o1,
                               const uint32_t& c0, const uint32_t& c1, CRect& changed, bool depth)
{
    changed.Nullify();
    if (!Finite(p0) || !Finite(p1))
        return;
    const float dxRaw = p1.x - p0.x, dyRaw = p1.y - p0.y;
    const float L = float(std::sqrt(double(dxRaw) * dxRaw + double(dyRaw) * dyRaw));
    if (L == 0 || !std::isfinite(L))
        return;
    const float dx = dxRaw / L, dy = dyRaw / L;
    const BrushDefinition& v = Variant();
    if (v.profile == kProfileTrapezoid)
        w0 += 0.5f, w1 += 0.5f;
    const float r0 = Radius(w0), r1 = Radius(w1);
    picture* source = CloneSource();
    const bool patterned = v.brush_source == kSourcePattern || v.brush_source == kSourcePatternWithMask ||
                           v.brush_source == kSourcePatternOpacity;
    // The pattern's height spans the band with its proportions kept; the
    // other sources advance one unit per average band width.
    const float scale = source && patterned && source->width > 0
                            ? float(source->height) / (float(source->width) * (r0 + r1))
                            : 1.0f / (r0 + r1);

    float t0;
    Join join;
    if (state.first)
    {
        state.first = false;
        t0 = v.brush_source == kSourcePatternOpacity ? TextureStart() : 0.0f;
        join.angle = 0;
        join.left.corner = Along(p0, r0, dy, -dx);
        join.right.corner = Along(p0, r0, -dy, dx);
    }
    else
    {
        t0 = state.endTexture;
        const CVector2D e = state.direction;
        float bx = e.x + dx, by = e.y + dy;
        const float bl = std::sqrt(bx * bx + by * by);
        if (bl > 0)
            bx /= bl, by /= bl;
        else
            bx = by = 0;
        const float cross = dx * e.y - dy * e.x;
        // The dot product of two unit vectors may stray past -1 by rounding.
        const float angle = std::fabs(std::acos(std::clamp(dx * e.x + dy * e.y, -1.0f, 1.0f)));
        const CPoint2D& J = p0;
        if (angle == 0 || cross == 0)
        {
            join.left.corner = Along(J, r0, by, -bx);
            join.right.corner = Along(J, r0, -by, bx);
            join.angle = 0;
        }
        else
        {
            join.angle = angle;
            const double k = std::fabs(1.0 / std::cos(angle / 2.0));
            float mitre = float(r0 * k);
            if (k > 2)
                mitre = std::min({mitre, L, state.length});
            const bool sharp = std::fabs(r1 - r0) > L / 4 && angle < 1;
            if (cross < 0)
            {
                join.right.corner = Along(J, mitre, -by, bx);
                if (sharp)
                    join.left.corner = Along(J, r0, by, -bx);
                else
                {
                    join.left.round = true;
                    join.left.perpendicularBefore = Along(J, r0, e.y, -e.x);
                    join.left.bisector = Along(J, r0, by, -bx);
                    join.left.perpendicularAfter = Along(J, r0, dy, -dx);
                }
            }
            else
            {
                join.left.corner = Along(J, mitre, by, -bx);
                if (sharp)
                    join.right.corner = Along(J, r0, -by, bx);
                else
                {
                    join.right.round = true;
                    join.right.perpendicularBefore = Along(J, r0, -e.y, e.x);
                    join.right.bisector = Along(J, r0, -by, bx);
                    join.right.perpendicularAfter = Along(J, r0, -dy, dx);
                }
            }
        }
        DrawPending(join, r0, changed, depth);
    }

    state.start = p0;
    state.end = p1;
    state.startRadius = r0;
    state.endRadius = r1;
    state.startOpacity = Finite01(o0);
    state.endOpacity = Finite01(o1);
    state.startColor = c0;
    state.endColor = c1;
    state.startTexture = t0;
    state.endTexture = t0 + scale * L;
    state.direction.x = dx;
    state.direction.y = dy;
    state.length = L;
    state.joinAngle = join.angle;
    state.leftRound = join.left.round;
    state.rightRound = join.right.round;
    if (join.left.round)
    {
        state.leftBisector = join.left.bisector;
        state.leftPerpendicular = join.left.perpendicularAfter;
    }
    else
        state.leftCorner = join.left.corner;
    if (join.right.round)
    {
        state.rightBisector = join.right.bisector;
        state.rightPerpendicular = join.right.perpendicularAfter;
    }
    else
        state.rightCorner = join.right.corner;
}

void CMappedStroke::DrawPending(const Join& end, float r0, CRect& changed, bool depth)
{
    const TMappedStrokeState s = state;
    const CPoint2D Q0 = s.start, Q1 = s.end;
    const float Lp = s.length;
    // The outer edges' texture x is shared between arcs and edge in
    // proportion to their lengths, the edge counted as the centre line.
    const float aS = s.startRadius * s.joinAngle / 2, aE = r0 * end.angle / 2;
    auto fractions = [&](bool startRound, bool endRound, float& s0, float& s1)
    {
        s0 = startRound ? aS / (Lp + aS + (endRound ? aE : 0)) : 0;
        const float A = startRound ? aS : 0;
        s1 = endRound ? (Lp + A) / (Lp + A + aE) : 1;
    };
    float s0, s1, s0r, s1r;
    fractions(s.leftRound, end.left.round, s0, s1);
    fractions(s.rightRound, end.right.round, s0r, s1r);
    CRect r;

    if (s.leftRound)
    {
        RenderCircularSection(Q0, P2(0, 0.5f), s.startRadius, s.leftBisector, P2(0, 0), s.leftPerpendicular,
                              P2(s0, 0), s.joinAngle / 2, true, r, depth);
        changed.Add(r);
    }
    {
        const CPoint2D d[4] = {s.leftRound ? s.leftPerpendicular : s.leftCorner,
                               end.left.round ? end.left.perpendicularBefore : end.left.corner, Q1, Q0};
        const CPoint2D t[4] = {P2(s0, 0), P2(s1, 0), P2(1, 0.5f), P2(0, 0.5f)};
        Quad(d, t, changed, depth);
    }
    if (end.left.round)
    {
        RenderCircularSection(Q1, P2(1, 0.5f), r0, end.left.perpendicularBefore, P2(s1, 0), end.left.bisector,
                              P2(1, 0), end.angle / 2, true, r, depth);
        changed.Add(r);
    }

    if (s.rightRound)
    {
        RenderCircularSection(Q0, P2(0, 0.5f), s.startRadius, s.rightBisector, P2(0, 1), s.rightPerpendicular,
                              P2(s0r, 1), s.joinAngle / 2, false, r, depth);
        changed.Add(r);
    }
    {
        const CPoint2D d[4] = {Q0, Q1, end.right.round ? end.right.perpendicularBefore : end.right.corner,
                               s.rightRound ? s.rightPerpendicular : s.rightCorner};
        const CPoint2D t[4] = {P2(0, 0.5f), P2(1, 0.5f), P2(s1r, 1), P2(s0r, 1)};
        Quad(d, t, changed, depth);
    }
    if (end.right.round)
    {
        RenderCircularSection(Q1, P2(1, 0.5f), r0, end.right.perpendicularBefore, P2(s1r, 1),
                              end.right.bisector, P2(1, 1), end.angle / 2, false, r, depth);
        changed.Add(r);
    }
}

void CMappedStroke::RenderLineEnd(CRect& changed, bool depth)
{
    changed.Nullify();
    if (state.first)
        return;
    Join end;
    const float dx = state.direction.x, dy = state.direction.y;
    end.angle = 0;
    end.left.corner = Along(state.end, state.endRadius, dy, -dx);
    end.right.corner = Along(state.end, state.endRadius, -dy, dx);
    DrawPending(end, state.startRadius, changed, depth);
    state.first = true;
}

void CMappedStroke::RenderCircularSection(const CPoint2D& centre, const CPoint2D& centreSource, float R,
                                          const CPoint2D& from, const CPoint2D& fromSource, const CPoint2D&,
                                          const CPoint2D& toSource, float A, bool positive, CRect& changed,
                                          bool depth)
{
    changed.Nullify();
    if (A == 0 || !std::isfinite(A) || !(R > 0))
        return;
    // As few chords as keep each within the tolerance of the arc.
    const double c = std::acos(std::clamp(1.0 - tolerance / R, -1.0, 1.0));
    const double steps = c > 0 ? A / (2 * c) : 100.0;
    const int32_t n =
        std::clamp(int32_t(std::clamp(trueround(std::min(steps, 30000.0)), -32768, 32767)), 1, 100);
    const float delta = (positive ? A : -A) / float(n);
    const float du = (toSource.x - fromSource.x) / float(n), dv = (toSource.y - fromSource.y) / float(n);
    float theta = std::atan2(from.y - centre.y, from.x - centre.x);
    CPoint2D u = fromSource;
    for (int32_t i = 0; i < n; ++i)
    {
        const CPoint2D a = P2(centre.x + R * std::cos(theta), centre.y + R * std::sin(theta));
        const CPoint2D b = P2(centre.x + R * std::cos(theta + delta), centre.y + R * std::sin(theta + delta));
        const CPoint2D next = P2(u.x + du, u.y + dv);
        CRect r;
        renderer->RenderTriangle(a, b, centre, u, next, centreSource, r, depth);
        changed.Add(r);
        theta += delta;
        u = next;
    }
}

void CMappedStroke::ComputeMipLevels(const CPoint2D d[4], const CPoint2D s[4])
{
    picture* source = CloneSource();
    auto level = [&](const CPoint2D& a, const CPoint2D& b, const CPoint2D& sa, const CPoint2D& sb)
    {
        const double dst = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
        double src = std::hypot(double(sa.x) - sb.x, double(sa.y) - sb.y);
        if (source)
            src *= source->height;
        if (dst < 0.00001 || !(src > 0))
            return 0.0f;
        return float(std::max(0.0, std::log2(src / dst)));
    };
    state.mipLevelEnd = level(d[1], d[2], s[1], s[2]);
    state.mipLevelStart = level(d[0], d[3], s[0], s[3]);
}

void CMappedStroke::WritePixel(void* stroke, uint32_t* target, float x, float y, int16_t px, int16_t py,
                               int16_t oh, int16_t ov, picture* below, bool depth)
{
    const CMappedStroke& self = *static_cast<CMappedStroke*>(stroke);
    const PixelValues p = Evaluate(self.state, x, y);
    if (p.opacitySource)
    {
        PatternOpacityPixel(p, target, false, px, py, oh, ov, below, depth);
        return;
    }
    const int32_t v = Masked(p.v, below, int16_t(px + oh), int16_t(py + ov));
    *target = NewBrushMix(p.colour, *target, v, depth);
}

void CMappedStroke::WritePixel8(void* stroke, uint8_t* target, float x, float y, int16_t px, int16_t py,
                                int16_t oh, int16_t ov, picture* below, bool)
{
    const CMappedStroke& self = *static_cast<CMappedStroke*>(stroke);
    const PixelValues p = Evaluate(self.state, x, y);
    if (p.opacitySource)
    {
        PatternOpacityPixel(p, target, true, px, py, oh, ov, below, false);
        return;
    }
    const int32_t v = Masked(p.v, below, int16_t(px + oh), int16_t(py + ov));
    *target = NewBrushMaskMix(uint8_t(p.colour & 0xFF), *target, v);
}

#include "CloneMapping.h"

#include "BrushEngineHost.h"
#include "QuadWarp.h"

#include "Source/Variants/BrushDefinition.h"

#include <cmath>

double clone_lxf[6] = {1, 0, 0, 1, 0, 0};
double coef1[9] = {};
double coef2[9] = {};
int bilinear_ccw = 0;

namespace
{
struct Vec
{
    double x, y;
};
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(double k, Vec a)
{
    return {k * a.x, k * a.y};
}
// R(x, y) = (y, -x): a quarter turn.
Vec R(Vec a)
{
    return {a.y, -a.x};
}
// A length below 0.01 counts as 1.0, so coinciding points divide by 1.
double Length(Vec a)
{
    double l = std::sqrt(a.x * a.x + a.y * a.y);
    return l < 0.01 ? 1.0 : l;
}

void ZeroDeltas()
{
    *glbTavrin.clone_delta_h = *glbTavrin.master_clone_delta_h = 0;
    *glbTavrin.clone_delta_v = *glbTavrin.master_clone_delta_v = 0;
}

void IdentityLxf()
{
    static const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        clone_lxf[i] = kIdentity[i];
}

void ResetForMode(int mode)
{
    if (mode <= 1)
        ZeroDeltas();
    else if (mode <= 3)
        IdentityLxf();
}

int Mode()
{
    return *glbTavrin.clone_max;
}

bool Tiling()
{
    return glbTavrin.bdef->clone_flags & kClone4PtTiling;
}

// The affine map of three destination points onto three source points.
void Affine(Vec d0, Vec d1, Vec d2, Vec s0, Vec s1, Vec s2, double* m)
{
    find_affine_map(d0.x, d0.y, d1.x, d1.y, d2.x, d2.y, s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, m);
}

int16_t Clamp16(double x)
{
    if (!(x == x))
        return 0;
    if (x <= -32768.0)
        return -32768;
    if (x >= 32767.0)
        return 32767;
    return int16_t(x);
}
} // namespace

void refigure_clone_mapping()
{
    TavrinGlobalContext& g = glbTavrin;
    const int max = *g.clone_max, count = *g.clone_cnt;
    if (*g.clone_awaiting || count < max)
    {
        ResetForMode(max);
        return;
    }
    if (count == 0 && max == 0)
    {
        ZeroDeltas();
        return;
    }
    Vec D[4], S[4];
    for (int i = 0; i < 4; ++i)
    {
        D[i] = {double(g.clone_dest_h[i]), double(g.clone_dest_v[i])};
        S[i] = {double(g.clone_org_h[i]), double(g.clone_org_v[i])};
    }
    const Vec d = D[1] - D[0], s = S[1] - S[0];
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    switch (glbTavrin.bdef->clone_type)
    {
    case 1:
        *g.clone_delta_h = *g.master_clone_delta_h = int16_t(g.clone_org_h[0] - g.clone_dest_h[0]);
        *g.clone_delta_v = *g.master_clone_delta_v = int16_t(g.clone_org_v[0] - g.clone_dest_v[0]);
        break;
    case 2:
        Affine(D[0], D[1], D[0] + R(d), S[0], S[1], S[0] + R(s), m);
        break;
    case 3:
    {
        double k = Length(s) / Length(d);
        Affine(D[0], D[1], D[0] + R(d), S[0], S[0] + k * d, S[0] + k * R(d), m);
        break;
    }
    case 4:
    {
        double k = Length(d) / Length(s);
        Affine(D[0], D[1], D[0] + R(d), S[0], S[0] + k * s, S[0] + k * R(s), m);
        break;
    }
    case 5:
    {
        // The destination's third point turns the other way: a reflection.
        Vec u = (1.0 / Length(d)) * d, w = (1.0 / Length(s)) * s;
        Affine(D[0], D[0] + u, D[0] - R(u), S[0], S[0] + w, S[0] + R(w), m);
        break;
    }
    case 6:
        Affine(D[0], D[1], D[2], S[0], S[1], S[2], m);
        break;
    case 7:
        setup_bilinear_quad_mapping(g.clone_dest, coef1);
        setup_bilinear_quad_mapping(g.clone_src, coef2);
        bilinear_ccw = is_bilinear_ccw(g.clone_dest);
        break;
    case 8:
        setup_perspective_quad_to_square_mapping(g.clone_dest, coef1);
        setup_perspective_square_to_quad_mapping(g.clone_src, coef2);
        break;
    default:
        ZeroDeltas();
        break;
    }
    if (max == 2 || max == 3)
    {
        clone_lxf[0] = m[0];
        clone_lxf[1] = m[1];
        clone_lxf[2] = m[3];
        clone_lxf[3] = m[4];
        clone_lxf[4] = m[6];
        clone_lxf[5] = m[7];
    }
}

void set_identity_mapping()
{
    ResetForMode(Mode());
}

void map_clone_quad(double x, double y, double* result)
{
    const double in[2] = {x, y};
    if (glbTavrin.bdef->clone_type == 8)
        (Tiling() ? perspective_quad_wrap_map : perspective_quad_map)(coef1, coef2, in, result);
    else
        (Tiling() ? bilinear_quad_wrap_map : bilinear_quad_map)(coef1, coef2, in, result, bilinear_ccw);
}

void map_clone_fixed(const int32_t* in, int32_t* out)
{
    const int32_t h = in[0], v = in[1];
    switch (Mode())
    {
    case 0:
        out[0] = h;
        out[1] = v;
        break;
    case 1:
        // Wraps like the 16.16 sum it is.
        out[0] = int32_t(uint32_t(h) + (uint32_t(int32_t(*glbTavrin.clone_delta_h)) << 16));
        out[1] = int32_t(uint32_t(v) + (uint32_t(int32_t(*glbTavrin.clone_delta_v)) << 16));
        break;
    case 2:
    case 3:
        out[0] = lxf_x(h, v, clone_lxf);
        out[1] = lxf_y(h, v, clone_lxf);
        break;
    case 4:
    {
        double r[2];
        map_clone_quad(h / 65536.0, v / 65536.0, r);
        // Plus one half, truncated toward zero: negatives are not rounded
        // to the nearest.
        for (int i = 0; i < 2; ++i)
        {
            double x = r[i] * 65536.0 + 0.5;
            out[i] = !(x == x)                ? 0
                     : x <= double(INT32_MIN) ? INT32_MIN
                     : x >= double(INT32_MAX) ? INT32_MAX
                                              : int32_t(x);
        }
        break;
    }
    default:
        out[0] = h;
        out[1] = v;
        break;
    }
}

void map_clone_short_short(int16_t h, int16_t v, int16_t* outH, int16_t* outV)
{
    switch (Mode())
    {
    case 1:
        *outH = int16_t(h + *glbTavrin.clone_delta_h);
        *outV = int16_t(v + *glbTavrin.clone_delta_v);
        break;
    case 2:
    case 3:
        *outH = lxf_x_short(h, v, clone_lxf);
        *outV = lxf_y_short(h, v, clone_lxf);
        break;
    case 4:
    {
        // The integer coordinates themselves, no half-pixel offset; held to
        // 16 bits as the affine mode is.
        double r[2];
        map_clone_quad(h, v, r);
        *outH = Clamp16(r[0]);
        *outV = Clamp16(r[1]);
        break;
    }
    default:
        *outH = h;
        *outV = v;
        break;
    }
}

void map_clone_short(int16_t h, int16_t v, Point* out)
{
    map_clone_short_short(h, v, &out->h, &out->v);
}

void map_clone_point(const Point* in, Point* out)
{
    int16_t h = in->h, v = in->v;
    map_clone_short_short(h, v, &out->h, &out->v);
}

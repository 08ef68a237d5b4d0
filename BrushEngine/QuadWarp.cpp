#include "QuadWarp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double kQuadEpsilon = 1e-7;    // every division of the quad maps
constexpr double kAffineEpsilon = 1e-11; // the affine solves

void Identity(double* m)
{
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, kIdentity, sizeof kIdentity);
}

// A double truncated toward zero into [lo, hi]; NaN gives 0.
template <class T> T TruncateClamped(double x, double lo, double hi)
{
    if (!(x == x))
        return T(0);
    if (x <= lo)
        return T(lo);
    if (x >= hi)
        return T(hi);
    return T(x);
}

// x - floor(x), never negative: the tile of the unit square a point is in.
double Wrap(double x)
{
    double w = x - std::floor(x);
    if (w < 0)
        w += 1.0;
    return w;
}
} // namespace

void mat_mul3(double* result, const double* a, const double* b)
{
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(result, r, sizeof r);
}

void vec_mul3(double* result, const double* vector, const double* m)
{
    for (int j = 0; j < 3; ++j)
        result[j] = vector[0] * m[j] + vector[1] * m[3 + j] + vector[2] * m[6 + j];
}

void show_mat3(const double* m)
{
    for (int r = 0; r < 3; ++r)
        std::printf("%6.3f %6.3f %6.3f\n", m[3 * r], m[3 * r + 1], m[3 * r + 2]);
}

void invert_affine_mat(const double* m, double* result)
{
    double det = m[0] * m[4] - m[3] * m[1];
    if (std::fabs(det) < kAffineEpsilon)
    {
        std::memmove(result, m, 9 * sizeof(double));
        return;
    }
    double r0 = m[4] / det, r1 = -m[1] / det, r3 = -m[3] / det, r4 = m[0] / det;
    double r6 = (m[3] * m[7] - m[4] * m[6]) / det, r7 = (m[1] * m[6] - m[0] * m[7]) / det;
    result[0] = r0;
    result[1] = r1;
    result[3] = r3;
    result[4] = r4;
    result[6] = r6;
    result[7] = r7;
}

namespace
{
// One column of the affine solve: the c with [x_i y_i 1] . c = u_i.
void AffineColumn(const double* x, const double* y, const double* u, double det, double* column)
{
    column[0] = (u[2] * (y[0] - y[1]) + u[1] * (y[2] - y[0]) + u[0] * (y[1] - y[2])) / det;
    column[3] = (u[2] * (x[1] - x[0]) + u[1] * (x[0] - x[2]) + u[0] * (x[2] - x[1])) / det;
    column[6] = (u[2] * (x[0] * y[1] - x[1] * y[0]) + u[1] * (x[2] * y[0] - x[0] * y[2]) +
                 u[0] * (x[1] * y[2] - x[2] * y[1])) /
                det;
}

// det = x0 (y1 - y2) + y0 (x2 - x1) + x1 y2 - x2 y1; collinear points make
// it 0, and the solve then keeps the identity rather than dividing by it.
bool AffineSolve(const double* x, const double* y, const double* const* columns, double* result)
{
    double det = x[0] * (y[1] - y[2]) + y[0] * (x[2] - x[1]) + x[1] * y[2] - x[2] * y[1];
    if (!(std::fabs(det) >= kAffineEpsilon))
    {
        Identity(result);
        return false;
    }
    double r[9];
    for (int c = 0; c < 3; ++c)
        AffineColumn(x, y, columns[c], det, r + c);
    std::memcpy(result, r, sizeof r);
    return true;
}
} // namespace

void mat_find_affine_map(const double* p, const double* q, double* result)
{
    const double x[3] = {p[0], p[3], p[6]}, y[3] = {p[1], p[4], p[7]};
    const double c0[3] = {q[0], q[3], q[6]}, c1[3] = {q[1], q[4], q[7]}, c2[3] = {q[2], q[5], q[8]};
    const double* columns[3] = {c0, c1, c2};
    AffineSolve(x, y, columns, result);
}

void find_affine_map(double x0, double y0, double x1, double y1, double x2, double y2, double u0, double v0,
                     double u1, double v1, double u2, double v2, double* result)
{
    const double x[3] = {x0, x1, x2}, y[3] = {y0, y1, y2};
    const double u[3] = {u0, u1, u2}, v[3] = {v0, v1, v2}, one[3] = {1, 1, 1};
    const double* columns[3] = {u, v, one};
    AffineSolve(x, y, columns, result);
}

int32_t lxf_x(int32_t h, int32_t v, const double* c)
{
    return TruncateClamped<int32_t>(double(h) * c[0] + double(v) * c[2] + c[4] * 65536.0, INT32_MIN,
                                    INT32_MAX);
}

int32_t lxf_y(int32_t h, int32_t v, const double* c)
{
    return TruncateClamped<int32_t>(double(h) * c[1] + double(v) * c[3] + c[5] * 65536.0, INT32_MIN,
                                    INT32_MAX);
}

int16_t lxf_x_short(int16_t h, int16_t v, const double* c)
{
    return TruncateClamped<int16_t>(double(h) * c[0] + double(v) * c[2] + c[4], -32768.0, 32767.0);
}

int16_t lxf_y_short(int16_t h, int16_t v, const double* c)
{
    return TruncateClamped<int16_t>(double(h) * c[1] + double(v) * c[3] + c[5], -32768.0, 32767.0);
}

void setup_bilinear_quad_mapping(const double* q, double* c)
{
    c[0] = q[0];
    c[1] = q[2] - q[0];
    c[2] = q[6] - q[0];
    c[3] = q[4] - q[6] - q[2] + q[0];
    c[4] = q[1];
    c[5] = q[3] - q[1];
    c[6] = q[7] - q[1];
    c[7] = q[5] - q[7] - q[3] + q[1];
}

void map_bilinear_square_to_quad(const double* uv, double* result, const double* c)
{
    double u = uv[0], v = uv[1];
    result[0] = (c[3] * v + c[1]) * u + (c[2] * v + c[0]);
    result[1] = (c[7] * v + c[5]) * u + (c[6] * v + c[4]);
}

// v solves k2 v^2 + k1 v + k0 = 0 with X = x - c0, Y = c4 - y; then
// u = (X - c2 v) / (c1 + c3 v). Every division is guarded by 1e-7.
bool map_bilinear_quad_to_square(const double* xy, double* result, const double* c, int root)
{
    const double x = xy[0], y = xy[1];
    const double X = x - c[0], Y = c[4] - y;
    const double k2 = c[6] * c[3] - c[7] * c[2];
    const double k1 = c[1] * c[6] - c[5] * c[2] + c[7] * X + c[3] * Y;
    const double k0 = c[5] * X + c[1] * Y;
    double v;
    if (std::fabs(k2) > kQuadEpsilon)
    {
        double r = std::sqrt(std::fabs(k1 * k1 - 4 * k2 * k0));
        v = root ? -(k1 + r) / (2 * k2) : (r - k1) / (2 * k2);
    }
    else if (std::fabs(k1) > kQuadEpsilon)
        v = -k0 / k1;
    else
    {
        result[0] = x;
        result[1] = y;
        return false;
    }
    const double d = c[1] + c[3] * v;
    if (!(std::fabs(d) > kQuadEpsilon))
    {
        result[0] = x;
        result[1] = y;
        return false;
    }
    result[0] = (X - c[2] * v) / d;
    result[1] = v;
    return true;
}

void setup_perspective_square_to_quad_mapping(const double* q, double* m)
{
    const double ax = q[0], ay = q[1], bx = q[2], by = q[3], cx = q[4], cy = q[5], dx = q[6], dy = q[7];
    const double del = (bx - cx) * (dy - cy) - (dx - cx) * (by - cy);
    if (!(std::fabs(del) > kQuadEpsilon))
    {
        Identity(m);
        return;
    }
    const double px = ax - bx + cx - dx, py = ay - by + cy - dy;
    const double g = ((dy - cy) * px - (dx - cx) * py) / del;
    const double h = ((bx - cx) * py - (by - cy) * px) / del;
    m[0] = bx - ax + g * bx;
    m[1] = by - ay + g * by;
    m[2] = g;
    m[3] = dx - ax + h * dx;
    m[4] = dy - ay + h * dy;
    m[5] = h;
    m[6] = ax;
    m[7] = ay;
    m[8] = 1;
}

void setup_perspective_quad_to_square_mapping(const double* q, double* m)
{
    double s[9];
    setup_perspective_square_to_quad_mapping(q, s);
    // The adjoint: transposed cofactors, no division by the determinant.
    m[0] = s[4] * s[8] - s[5] * s[7];
    m[1] = s[2] * s[7] - s[1] * s[8];
    m[2] = s[1] * s[5] - s[2] * s[4];
    m[3] = s[5] * s[6] - s[3] * s[8];
    m[4] = s[0] * s[8] - s[2] * s[6];
    m[5] = s[2] * s[3] - s[0] * s[5];
    m[6] = s[3] * s[7] - s[4] * s[6];
    m[7] = s[1] * s[6] - s[0] * s[7];
    m[8] = s[0] * s[4] - s[1] * s[3];
}

void map_3x3_norm(const double* xy, double* result, const double* m)
{
    const double x = xy[0], y = xy[1];
    const double w = x * m[2] + y * m[5] + m[8];
    if (!(std::fabs(w) > kQuadEpsilon))
    {
        result[0] = x;
        result[1] = y;
        return;
    }
    result[0] = (x * m[0] + y * m[3] + m[6]) / w;
    result[1] = (x * m[1] + y * m[4] + m[7]) / w;
}

namespace
{
template <bool WrapIt>
void BilinearQuadMap(const double* from, const double* to, const double* xy, double* result, int root)
{
    double uv[2];
    if (!map_bilinear_quad_to_square(xy, uv, from, root))
    {
        // No square point answers: the point comes back as it went in.
        result[0] = xy[0];
        result[1] = xy[1];
        return;
    }
    if (WrapIt)
    {
        uv[0] = Wrap(uv[0]);
        uv[1] = Wrap(uv[1]);
    }
    map_bilinear_square_to_quad(uv, result, to);
}

template <bool WrapIt>
void PerspectiveQuadMap(const double* a, const double* b, const double* xy, double* result)
{
    double uv[2];
    map_3x3_norm(xy, uv, a);
    if (WrapIt)
    {
        uv[0] = Wrap(uv[0]);
        uv[1] = Wrap(uv[1]);
    }
    map_3x3_norm(uv, result, b);
}
} // namespace

void bilinear_quad_map(const double* from, const double* to, const double* xy, double* result, int root)
{
    BilinearQuadMap<false>(from, to, xy, result, root);
}

void bilinear_quad_wrap_map(const double* from, const double* to, const double* xy, double* result, int root)
{
    BilinearQuadMap<true>(from, to, xy, result, root);
}

void perspective_quad_map(const double* a, const double* b, const double* xy, double* result)
{
    PerspectiveQuadMap<false>(a, b, xy, result);
}

void perspective_quad_wrap_map(const double* a, const double* b, const double* xy, double* result)
{
    PerspectiveQuadMap<true>(a, b, xy, result);
}

void single_bilinear_quad_map(const double* fromQuad, const double* toQuad, const double* xy, double* result,
                              int root)
{
    double from[8], to[8];
    setup_bilinear_quad_mapping(fromQuad, from);
    setup_bilinear_quad_mapping(toQuad, to);
    bilinear_quad_map(from, to, xy, result, root);
}

void single_bilinear_quad_wrap_map(const double* fromQuad, const double* toQuad, const double* xy,
                                   double* result, int root)
{
    double from[8], to[8];
    setup_bilinear_quad_mapping(fromQuad, from);
    setup_bilinear_quad_mapping(toQuad, to);
    bilinear_quad_wrap_map(from, to, xy, result, root);
}

void single_perspective_quad_map(const double* fromQuad, const double* toQuad, const double* xy,
                                 double* result)
{
    double a[9], b[9];
    setup_perspective_quad_to_square_mapping(fromQuad, a);
    setup_perspective_square_to_quad_mapping(toQuad, b);
    perspective_quad_map(a, b, xy, result);
}

void single_perspective_quad_wrap_map(const double* fromQuad, const double* toQuad, const double* xy,
                                      double* result)
{
    double a[9], b[9];
    setup_perspective_quad_to_square_mapping(fromQuad, a);
    setup_perspective_square_to_quad_mapping(toQuad, b);
    perspective_quad_wrap_map(a, b, xy, result);
}

int is_bilinear_ccw(const double* q)
{
    // Twice the signed area (shoelace, corners in order).
    const double s =
        q[0] * (q[3] - q[7]) + q[2] * (q[5] - q[1]) + q[4] * (q[7] - q[3]) + q[6] * (q[1] - q[5]);
    return s < 0 ? 1 : 0;
}

int poly_centroid(const double* p, int count, double* cx, double* cy, double* area)
{
    if (count < 3)
        return 1;
    double s = 0, sx = 0, sy = 0;
    for (int i = 0; i < count; ++i)
    {
        const int j = i + 1 == count ? 0 : i + 1;
        const double t = p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
        s += t;
        sx += (p[2 * i] + p[2 * j]) * t;
        sy += (p[2 * i + 1] + p[2 * j + 1]) * t;
    }
    *area = s / 2;
    if (s == 0)
        return 2;
    *cx = sx / (3 * s);
    *cy = sy / (3 * s);
    return 0;
}

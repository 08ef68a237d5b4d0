#include "FixedGeometry.h"

#include "Utility/Bounds.h"
#include "Utility/FixedMath.h"
#include "ZkCore/ZkFastMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
int32_t Saturate(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// trunc(a * b / 65536): the 16.16 product, truncated towards zero.
int64_t MulTrunc(int64_t a, int64_t b)
{
    return a * b / 65536;
}

// Components add with 32-bit wrap-around, as the engine's integer adds do.
int32_t Add32(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t Sub32(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t Neg32(int32_t a)
{
    return int32_t(0u - uint32_t(a));
}

double Plain(int32_t v)
{
    return v / 65536.0;
}
} // namespace

// ---------------------------------------------------------------------------
// Points and vectors.

int32_t CFixedPair::Length() const
{
    double sum = double(x) * double(x) + double(y) * double(y);
    return TruncateToInt32(sqrt_(sum));
}

int32_t CFixedPair::LengthSquared() const
{
    return Saturate(MulTrunc(x, x) + MulTrunc(y, y));
}

void CFixedPair::Normalize()
{
    if (x == 0 && y == 0)
        return;
    if (y == 0)
    {
        x = x > 0 ? 0x10000 : -0x10000;
        return;
    }
    if (x == 0)
    {
        y = y > 0 ? 0x10000 : -0x10000;
        return;
    }
    double k = sqrtinv_(double(x) * double(x) + double(y) * double(y), 1e-38, 0.5, 3.0);
    x = NearestFixed16_16(double(x) * k);
    y = NearestFixed16_16(double(y) * k);
}

int32_t CFixedPair::Normalize(CFixedVector2& out) const
{
    if (x == 0 && y == 0)
    {
        out = CFixedVector2(0, 0);
        return 0;
    }
    double k = sqrtinv_(double(x) * double(x) + double(y) * double(y), 1e-38, 0.5, 3.0);
    out = CFixedVector2(NearestFixed16_16(double(x) * k), NearestFixed16_16(double(y) * k));
    return Length();
}

void CFixedPair::Scale(int32_t s)
{
    x = Saturate(MulTrunc(x, s));
    y = Saturate(MulTrunc(y, s));
}

void CFixedPair::Divide(int32_t s)
{
    if (s == 0)
        return;
    Scale(ZFixDiv(0x10000, s));
}

CFixedVector2& CFixedVector2::operator+=(const CFixedVector2& v)
{
    x = Add32(x, v.x);
    y = Add32(y, v.y);
    return *this;
}

CFixedVector2& CFixedVector2::operator-=(const CFixedVector2& v)
{
    x = Sub32(x, v.x);
    y = Sub32(y, v.y);
    return *this;
}

CFixedVector2 CFixedVector2::operator-() const
{
    return CFixedVector2(Neg32(x), Neg32(y));
}

CFixedVector2 CFixedVector2::operator*(int32_t s) const
{
    CFixedVector2 r = *this;
    r.Scale(s);
    return r;
}

CFixedVector2& CFixedVector2::operator*=(int32_t s)
{
    Scale(s);
    return *this;
}

CFixedVector2 CFixedVector2::operator/(int32_t s) const
{
    CFixedVector2 r = *this;
    r.Divide(s);
    return r;
}

CFixedVector2& CFixedVector2::operator/=(int32_t s)
{
    Divide(s);
    return *this;
}

CFixedPoint2::CFixedPoint2(const CPoint& p)
    : CFixedPair(int32_t(uint32_t(p.x) << 16), int32_t(uint32_t(p.y) << 16))
{
}

CFixedPoint2& CFixedPoint2::operator+=(const CFixedVector2& v)
{
    x = Add32(x, v.x);
    y = Add32(y, v.y);
    return *this;
}

CFixedPoint2 CFixedPoint2::operator-() const
{
    return CFixedPoint2(Neg32(x), Neg32(y));
}

CFixedPoint2 CFixedPoint2::operator*(int32_t s) const
{
    CFixedPoint2 r = *this;
    r.Scale(s);
    return r;
}

CFixedPoint2& CFixedPoint2::operator*=(int32_t s)
{
    Scale(s);
    return *this;
}

CFixedPoint2 CFixedPoint2::operator/(int32_t s) const
{
    CFixedPoint2 r = *this;
    r.Divide(s);
    return r;
}

CFixedPoint2& CFixedPoint2::operator/=(int32_t s)
{
    Divide(s);
    return *this;
}

CFixedPoint2 operator+(const CFixedPoint2& p, const CFixedVector2& v)
{
    return CFixedPoint2(Add32(p.x, v.x), Add32(p.y, v.y));
}

CFixedPoint2 operator+(const CFixedVector2& v, const CFixedPoint2& p)
{
    return p + v;
}

CFixedPoint2 operator+(const CFixedPoint2& a, const CFixedPoint2& b)
{
    return CFixedPoint2(Add32(a.x, b.x), Add32(a.y, b.y));
}

CFixedPoint2 operator-(const CFixedPoint2& p, const CFixedVector2& v)
{
    return CFixedPoint2(Sub32(p.x, v.x), Sub32(p.y, v.y));
}

CFixedVector2 operator-(const CFixedVector2& a, const CFixedVector2& b)
{
    return CFixedVector2(Sub32(a.x, b.x), Sub32(a.y, b.y));
}

int32_t operator&(const CFixedVector2& a, const CFixedVector2& b)
{
    return Saturate((int64_t(a.x) * b.y - int64_t(a.y) * b.x) / 65536);
}

int32_t operator|(const CFixedVector2& a, const CFixedVector2& b)
{
    return Saturate(MulTrunc(a.x, b.x) + MulTrunc(a.y, b.y));
}

void FixedVector2toVector2D(const CFixedVector2& v, Vector2D& out)
{
    out.x = float(v.x) * (1.0f / 65536.0f);
    out.y = float(v.y) * (1.0f / 65536.0f);
}

void FixedPoint2toVector2D(const CFixedPoint2& p, Vector2D& out)
{
    out.x = float(p.x) * (1.0f / 65536.0f);
    out.y = float(p.y) * (1.0f / 65536.0f);
}

void Vector2DtoFixedPoint2(const Vector2D& v, CFixedPoint2& out)
{
    out.x = TruncateToInt32(v.x * 65536.0f);
    out.y = TruncateToInt32(v.y * 65536.0f);
}

// ---------------------------------------------------------------------------
// Affine transforms.

void CAffine2D::Init(int32_t a00, int32_t a10, int32_t a01, int32_t a11, int32_t offsetX, int32_t offsetY)
{
    m00 = a00;
    m10 = a10;
    m01 = a01;
    m11 = a11;
    dx = offsetX;
    dy = offsetY;
}

void CAffine2D::Fetch(int32_t* a00, int32_t* a10, int32_t* a01, int32_t* a11, int32_t* offsetX,
                      int32_t* offsetY) const
{
    *a00 = m00;
    *a10 = m10;
    *a01 = m01;
    *a11 = m11;
    *offsetX = dx;
    *offsetY = dy;
}

void CAffine2D::SetIdentity()
{
    Init(0x10000, 0, 0, 0x10000, 0, 0);
}

void CAffine2D::Translate(const CFixedVector2& v)
{
    dx = Add32(dx, v.x);
    dy = Add32(dy, v.y);
}

void CAffine2D::Transform(CFixedPoint2& p) const
{
    CFixedPoint2 out;
    Transform(p, out);
    p = out;
}

void CAffine2D::Transform(const CFixedPoint2& p, CFixedPoint2& out) const
{
    int32_t x, y;
    if (m10 == 0 && m01 == 0)
    {
        if (m00 == 0x10000 && m11 == 0x10000)
        {
            x = Add32(p.x, dx);
            y = Add32(p.y, dy);
        }
        else
        {
            x = Saturate(MulTrunc(m00, p.x) + dx);
            y = Saturate(MulTrunc(m11, p.y) + dy);
        }
    }
    else
    {
        x = Saturate((int64_t(m00) * p.x + int64_t(m01) * p.y) / 65536 + dx);
        y = Saturate((int64_t(m10) * p.x + int64_t(m11) * p.y) / 65536 + dy);
    }
    out = CFixedPoint2(x, y);
}

void CAffine2D::VecTransform(CFixedVector2& v) const
{
    int32_t x = Saturate(MulTrunc(m00, v.x) + MulTrunc(m01, v.y));
    int32_t y = Saturate(MulTrunc(m10, v.x) + MulTrunc(m11, v.y));
    v = CFixedVector2(x, y);
}

namespace
{
double InverseDeterminant(const CAffine2D& t)
{
    double det = Plain(t.m00) * Plain(t.m11) - Plain(t.m10) * Plain(t.m01);
    return det == 0.0 ? 0.0 : 1.0 / det;
}
} // namespace

void CAffine2D::InverseTransform(CFixedPoint2& p) const
{
    double h = InverseDeterminant(*this);
    double u = Plain(p.x) - Plain(dx);
    double v = Plain(p.y) - Plain(dy);
    p.x = NearestFixed16_16(Plain(m11) * h * u - Plain(m01) * h * v);
    p.y = NearestFixed16_16(-Plain(m10) * h * u + Plain(m00) * h * v);
}

void CAffine2D::InverseTransformVec(CFixedVector2& vector) const
{
    double h = InverseDeterminant(*this);
    double u = Plain(vector.x);
    double v = Plain(vector.y);
    vector.x = NearestFixed16_16(Plain(m11) * h * u - Plain(m01) * h * v);
    vector.y = NearestFixed16_16(-Plain(m10) * h * u + Plain(m00) * h * v);
}

void CAffine2D::Inverse()
{
    double h = InverseDeterminant(*this);
    double a00 = Plain(m11) * h;
    double a10 = -Plain(m10) * h;
    double a01 = -Plain(m01) * h;
    double a11 = Plain(m00) * h;
    double ox = -(a00 * Plain(dx) + a01 * Plain(dy));
    double oy = -(a10 * Plain(dx) + a11 * Plain(dy));
    Init(NearestFixed16_16(a00), NearestFixed16_16(a10), NearestFixed16_16(a01), NearestFixed16_16(a11),
         NearestFixed16_16(ox), NearestFixed16_16(oy));
}

namespace
{
int64_t FixedDeterminant(const CAffine2D& t)
{
    return MulTrunc(t.m00, t.m11) - MulTrunc(t.m10, t.m01);
}
} // namespace

int32_t CAffine2D::GetScale() const
{
    float det = float(FixedDeterminant(*this));
    return NearestFixed16_16(std::sqrt(std::fabs(double(det)) / 65536.0));
}

float CAffine2D::GetScaleSquared() const
{
    float det = float(FixedDeterminant(*this));
    return std::fabs(det) / 65536.0f;
}

void CAffine2D::SetScaling(int32_t s, const CFixedPoint2& centre)
{
    m00 = Saturate(MulTrunc(m00, s));
    m10 = Saturate(MulTrunc(m10, s));
    m01 = Saturate(MulTrunc(m01, s));
    m11 = Saturate(MulTrunc(m11, s));
    dx = Saturate(MulTrunc(int64_t(centre.x) - dx, 0x10000 - int64_t(s)) + dx);
    dy = Saturate(MulTrunc(int64_t(centre.y) - dy, 0x10000 - int64_t(s)) + dy);
}

void CAffine2D::ComposeBefore(const CAffine2D* first)
{
    const CAffine2D& f = *first;
    CAffine2D r;
    r.m00 = Saturate(MulTrunc(m00, f.m00) + MulTrunc(m01, f.m10));
    r.m10 = Saturate(MulTrunc(f.m00, m10) + MulTrunc(f.m10, m11));
    r.m01 = Saturate(MulTrunc(m00, f.m01) + MulTrunc(m01, f.m11));
    r.m11 = Saturate(MulTrunc(f.m01, m10) + MulTrunc(f.m11, m11));
    r.dx = Saturate(int64_t(dx) + MulTrunc(m00, f.dx) + MulTrunc(m01, f.dy));
    r.dy = Saturate(int64_t(dy) + MulTrunc(m10, f.dx) + MulTrunc(m11, f.dy));
    *this = r;
}

namespace
{
template <class MapPoint> void MapBounds(CBounds* bounds, MapPoint map)
{
    if (bounds->IsEmpty())
        return;
    const CFixedPoint2 corners[4] = {
        CFixedPoint2(bounds->left, bounds->top), CFixedPoint2(bounds->right, bounds->top),
        CFixedPoint2(bounds->right, bounds->bottom), CFixedPoint2(bounds->left, bounds->bottom)};
    CBounds box;
    box.Nullify();
    for (CFixedPoint2 corner : corners)
    {
        map(corner);
        CBounds point;
        point.left = point.right = corner.x;
        point.top = point.bottom = corner.y;
        box.Add(point);
    }
    *bounds = box;
}
} // namespace

void CAffine2D::TransformBounds(CBounds* bounds) const
{
    MapBounds(bounds, [this](CFixedPoint2& p) { Transform(p); });
}

void CAffine2D::InverseTransformBounds(CBounds* bounds) const
{
    MapBounds(bounds, [this](CFixedPoint2& p) { InverseTransform(p); });
}

void CAffine2D::Master(const CMasterAffine2D* master)
{
    const CMasterAffine2D& m = *master;
    double s = m.scale * std::sin(m.angle);
    double c = m.scale * std::cos(m.angle);
    double a00 = m.scaleX * c;
    double a10 = -m.scaleX * s;
    double a01 = (m.shear * c + s) * m.scaleY;
    double a11 = (c - s * m.shear) * m.scaleY;
    if (m.flipX)
    {
        a00 = -a00;
        a10 = -a10;
    }
    if (m.flipY)
    {
        a01 = -a01;
        a11 = -a11;
    }
    Init(NearestFixed16_16(a00), NearestFixed16_16(a10), NearestFixed16_16(a01), NearestFixed16_16(a11),
         NearestFixed16_16(m.offsetX), NearestFixed16_16(m.offsetY));
}

void CAffine2D::ComputeMaster(CMasterAffine2D& out) const
{
    out.flipX = 0;
    out.flipY = 0;
    out.scaleX = 1.0;
    out.offsetX = Plain(dx);
    out.offsetY = Plain(dy);
    double a00 = Plain(m00), a10 = Plain(m10), a01 = Plain(m01), a11 = Plain(m11);
    out.scale = std::sqrt(a00 * a00 + a10 * a10);
    if (out.scale == 0.0)
    {
        // No first column: no rotation to recover.
        out.angle = 1.0;
        out.shear = 1.0;
        out.scaleY = 1.0;
        return;
    }
    double cosine = a00 / out.scale;
    double sine = -a10 / out.scale;
    out.angle = std::atan2(sine, cosine);
    double t = a11 * cosine + a01 * sine;
    out.scaleY = t / out.scale;
    if (out.scaleY < 0)
    {
        out.scaleY = -out.scaleY;
        out.flipY = 1;
    }
    if (t == 0.0)
        out.shear = 0.0; // a collapsed second column has no shear
    else if (cosine != 0.0)
        out.shear = (a01 / t - sine) / cosine;
    else
        out.shear = -(a11 / t - cosine) / sine;
    if (std::fabs(out.shear) < 1e-6)
        out.shear = 0.0;
}

// ---------------------------------------------------------------------------

void CMasterAffine2D::Init(bool flipHorizontal, bool flipVertical, double sx, double sy, double shearValue,
                           double scaleValue, double angleValue, const double offset[2])
{
    flipX = flipHorizontal;
    flipY = flipVertical;
    scaleX = sx;
    scaleY = sy;
    shear = shearValue;
    scale = scaleValue;
    angle = angleValue;
    offsetX = offset[0];
    offsetY = offset[1];
}

void CMasterAffine2D::SetIdentity()
{
    flipX = flipY = 0;
    scaleX = scaleY = scale = 1.0;
    shear = angle = offsetX = offsetY = 0.0;
}

bool CMasterAffine2D::Orthonormal() const
{
    return !flipX && !flipY && scaleX == 1.0 && scaleY == 1.0 && shear == 0.0;
}

bool CMasterAffine2D::JustOffset() const
{
    return Orthonormal() && scale == 1.0 && angle == 0.0;
}

void CMasterAffine2D::VecTransform(double vector[2]) const
{
    double x = flipX ? -vector[0] : vector[0];
    double y = flipY ? -vector[1] : vector[1];
    double s = scale * std::sin(angle);
    double c = scale * std::cos(angle);
    vector[0] = scaleX * c * x + (shear * c + s) * scaleY * y;
    vector[1] = -scaleX * s * x + (c - shear * s) * scaleY * y;
}

void CMasterAffine2D::Transform(double point[2]) const
{
    VecTransform(point);
    point[0] += offsetX;
    point[1] += offsetY;
}

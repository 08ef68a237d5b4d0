// Fixed-point points, vectors and affine transforms of the drawing engine
// (16.16), the float transform held as flips, scales, shear, rotation and
// offset, and the small integer and float point types beside them.
#pragma once

#include <cstdint>

class CBounds;

// An integer pixel point and displacement.
struct CPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

struct CVector
{
    int32_t x = 0;
    int32_t y = 0;
};

// Float points and vectors in pixel units.
struct CPoint2D
{
    float x = 0;
    float y = 0;
};

struct Vector2D
{
    float x = 0;
    float y = 0;
};

class CFixedVector2;

// What points and vectors share: two 16.16 components.
class CFixedPair
{
public:
    int32_t x = 0;
    int32_t y = 0;

    // Length in 16.16: trunc(sqrt(x^2 + y^2)) of the raw values.
    int32_t Length() const;
    // trunc(x^2 / 65536) + trunc(y^2 / 65536).
    int32_t LengthSquared() const;
    // Unit length in place; (0, 0) stays and axis vectors become exact.
    void Normalize();
    // The unit vector into out (general computation); returns the length
    // before normalising, 0 for (0, 0).
    int32_t Normalize(CFixedVector2& out) const;

protected:
    constexpr CFixedPair() = default;
    constexpr CFixedPair(int32_t px, int32_t py) : x(px), y(py) {}
    // Each component becomes trunc(component * s / 65536).
    void Scale(int32_t s);
    // s = 0 keeps the value; else multiplies by ZFixDiv(0x10000, s).
    void Divide(int32_t s);
};

class CFixedVector2 : public CFixedPair
{
public:
    constexpr CFixedVector2() = default;
    constexpr CFixedVector2(int32_t px, int32_t py) : CFixedPair(px, py) {}

    CFixedVector2& operator+=(const CFixedVector2& v);
    CFixedVector2& operator-=(const CFixedVector2& v);
    CFixedVector2 operator-() const;
    CFixedVector2 operator*(int32_t s) const;
    CFixedVector2& operator*=(int32_t s);
    CFixedVector2 operator/(int32_t s) const;
    CFixedVector2& operator/=(int32_t s);
    bool operator==(const CFixedVector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const CFixedVector2& v) const { return !(*this == v); }
};

class CFixedPoint2 : public CFixedPair
{
public:
    constexpr CFixedPoint2() = default;
    constexpr CFixedPoint2(int32_t px, int32_t py) : CFixedPair(px, py) {}
    // The pixel point shifted left by 16.
    explicit CFixedPoint2(const CPoint& p);

    CFixedPoint2& operator+=(const CFixedVector2& v);
    CFixedPoint2 operator-() const;
    CFixedPoint2 operator*(int32_t s) const;
    CFixedPoint2& operator*=(int32_t s);
    CFixedPoint2 operator/(int32_t s) const;
    CFixedPoint2& operator/=(int32_t s);
    bool operator==(const CFixedPoint2& p) const { return x == p.x && y == p.y; }
    bool operator!=(const CFixedPoint2& p) const { return !(*this == p); }
};

CFixedPoint2 operator+(const CFixedPoint2& p, const CFixedVector2& v);
CFixedPoint2 operator+(const CFixedVector2& v, const CFixedPoint2& p);
CFixedPoint2 operator+(const CFixedPoint2& a, const CFixedPoint2& b);
CFixedPoint2 operator-(const CFixedPoint2& p, const CFixedVector2& v);
CFixedVector2 operator-(const CFixedVector2& a, const CFixedVector2& b);
// Cross product trunc((x1 y2 - y1 x2) / 65536).
int32_t operator&(const CFixedVector2& a, const CFixedVector2& b);
// Dot product trunc(x1 x2 / 65536) + trunc(y1 y2 / 65536).
int32_t operator|(const CFixedVector2& a, const CFixedVector2& b);

void FixedVector2toVector2D(const CFixedVector2& v, Vector2D& out);
void FixedPoint2toVector2D(const CFixedPoint2& p, Vector2D& out);
// Components times 65536 in single precision, truncated and saturated.
void Vector2DtoFixedPoint2(const Vector2D& v, CFixedPoint2& out);

class CMasterAffine2D;

// x' = m00 x + m01 y + dx, y' = m10 x + m11 y + dy, all 16.16.
class CAffine2D
{
public:
    int32_t m00 = 0x10000;
    int32_t m10 = 0;
    int32_t m01 = 0;
    int32_t m11 = 0x10000;
    int32_t dx = 0;
    int32_t dy = 0;

    void Init(int32_t a00, int32_t a10, int32_t a01, int32_t a11, int32_t offsetX, int32_t offsetY);
    void Fetch(int32_t* a00, int32_t* a10, int32_t* a01, int32_t* a11, int32_t* offsetX,
               int32_t* offsetY) const;
    void SetIdentity();
    void Translate(const CFixedVector2& v);

    void Transform(CFixedPoint2& p) const;
    void Transform(const CFixedPoint2& p, CFixedPoint2& out) const;
    void VecTransform(CFixedVector2& v) const;
    // Through the inverse, rounded to 16.16; a singular transform gives (0, 0).
    void InverseTransform(CFixedPoint2& p) const;
    void InverseTransformVec(CFixedVector2& v) const;
    // Becomes its inverse (all zero when singular).
    void Inverse();

    // sqrt(|determinant|) in 16.16, and |determinant| as a plain number.
    int32_t GetScale() const;
    float GetScaleSquared() const;
    void SetScaling(int32_t s, const CFixedPoint2& centre);
    // This becomes "first, then this".
    void ComposeBefore(const CAffine2D* first);

    void TransformBounds(CBounds* bounds) const;
    void InverseTransformBounds(CBounds* bounds) const;

    void Master(const CMasterAffine2D* master);
    void ComputeMaster(CMasterAffine2D& out) const;
};

// scale * R(angle) * shear * diag(scaleX, scaleY) * flips, then the offset.
class CMasterAffine2D
{
public:
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double shear = 0.0;
    double scale = 1.0;
    double angle = 0.0; // radians
    double offsetX = 0.0;
    double offsetY = 0.0;

    void Init(bool flipHorizontal, bool flipVertical, double sx, double sy, double shearValue,
              double scaleValue, double angleValue, const double offset[2]);
    void SetIdentity();
    bool Orthonormal() const;
    bool JustOffset() const;
    void Transform(double point[2]) const;
    void VecTransform(double vector[2]) const;
};

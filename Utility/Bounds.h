// Axis-aligned rectangles of the drawing engine: CBounds in 16.16, CBounds2D
// in float pixels, CRect in whole pixels (right and bottom exclusive), with
// conversions between them and to the platform's 16-bit rectangle.
//
// A value is empty when right < left or bottom < top. Each type's empty
// sentinel has left = top = the largest value and right = bottom = the
// smallest, so that Add of anything to it gives that thing. Operations
// marked "not on empty" leave an empty value unchanged.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/FixedGeometry.h"

#include <cstdint>

typedef Rect TRect; // top, left, bottom, right

class CRect;

class CBounds
{
public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right < left || bottom < top; }
    void Nullify(); // the empty sentinel
    void Add(const CBounds& other);
    void Intersect(const CBounds& other);
    void Translate(const CFixedVector2& v); // not on empty
    void Inset(int32_t dx, int32_t dy);     // not on empty
    int32_t Width() const;
    int32_t Height() const;

    void TopLeft(CFixedPoint2& p) const;
    void TopRight(CFixedPoint2& p) const;
    void BottomRight(CFixedPoint2& p) const;
    void BottomLeft(CFixedPoint2& p) const;
    void SetTopLeft(const CFixedPoint2& p);
    void SetTopRight(const CFixedPoint2& p);
    void SetBottomRight(const CFixedPoint2& p);
    void SetBottomLeft(const CFixedPoint2& p);
    void Center(CFixedPoint2& p) const;

    // Floor of left and top, ceiling of right and bottom; no emptiness test.
    void ConvertToRect(CRect& out) const;
    void ConvertFromRect(const CRect& r);
    void Scale(int32_t s);            // not on empty
    void ScaleAboutCenter(int32_t s); // not on empty
};

class CBounds2D
{
public:
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    bool IsEmpty() const { return right < left || bottom < top; }
    void Nullify();
    void Add(const CBounds2D& other);
    void Intersect(const CBounds2D& other);
    // Adds the 16.16 components converted to pixels; not on empty.
    void Translate(const CFixedVector2& v);
    void Inset(float dx, float dy);
    float Width() const;
    float Height() const;

    void TopLeft(CPoint2D& p) const;
    void TopRight(CPoint2D& p) const;
    void BottomRight(CPoint2D& p) const;
    void BottomLeft(CPoint2D& p) const;
    void SetTopLeft(const CPoint2D& p);
    void SetTopRight(const CPoint2D& p);
    void SetBottomRight(const CPoint2D& p);
    void SetBottomLeft(const CPoint2D& p);
    void Center(CPoint2D& p) const;

    // truefloor of left and top, trueceiling of right and bottom (16-bit).
    void ConvertToRect(CRect& out) const;
    void ConvertFromRect(const CRect& r);
    void Scale(float s);
    void ScaleAboutCenter(float s);
};

class CRect
{
public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CRect() = default;
    // QuickDraw order: top, left, bottom, right.
    CRect(int32_t t, int32_t l, int32_t b, int32_t r) : left(l), top(t), right(r), bottom(b) {}

    bool IsEmpty() const { return right < left || bottom < top; }
    void Nullify();
    void Add(const CRect& other);
    void Intersect(const CRect& other);
    void Translate(const CVector& v);   // not on empty
    void Inset(int32_t dx, int32_t dy); // not on empty
    CRect& operator+=(const CVector& v);
    CRect& operator-=(const CVector& v);

    void TopLeft(CPoint& p) const;
    void TopRight(CPoint& p) const;
    void BottomRight(CPoint& p) const;
    void BottomLeft(CPoint& p) const;
    void SetTopLeft(const CPoint& p);
    void SetTopRight(const CPoint& p);
    void SetBottomRight(const CPoint& p);
    void SetBottomLeft(const CPoint& p);
    void Center(CPoint& p) const;
    void GetPoints(CPoint& topLeft, CPoint& topRight, CPoint& bottomRight, CPoint& bottomLeft) const;

    void TPut(const TRect& r);
    void TGet(TRect& r) const; // each edge truncated to 16 bits

    bool Inside(const CRect& other) const;
    // False exactly when the two overlap; touching rectangles are outside.
    bool Outside(const CRect& other) const;
    bool PtInside(const CPoint& p) const;
    // Grows to include the pixel at p.
    void AddPoint(const CPoint& p);
};

// False exactly when the two platform rectangles overlap.
bool RectOutsideRect(const Rect* a, const Rect* b);

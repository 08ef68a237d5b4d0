// The core library's integer point and rectangle. A rectangle holds left,
// top, right, bottom with right and bottom exclusive: a point is inside when
// left <= x < right and top <= y < bottom; it is empty when top >= bottom or
// left >= right. Arithmetic on coordinates wraps at 32 bits instead of
// overflowing.
#pragma once

#include <cstdint>

struct TZkPoint
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr TZkPoint() = default;
    constexpr TZkPoint(int32_t h, int32_t v) : x(h), y(v) {}
    friend constexpr bool operator==(const TZkPoint&, const TZkPoint&) = default;
};

class TZkRect
{
public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // All four coordinates 0.
    static const TZkRect kZero;
    // The neutral start of a union: left and top 0x7FFFFFFF, right and bottom -0x7FFFFFFF.
    static constexpr int32_t kInvalidLow = 0x7FFFFFFF;
    static constexpr int32_t kInvalidHigh = -0x7FFFFFFF;

    constexpr TZkRect() = default;
    constexpr TZkRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // Left and top from the first point, right and bottom from the second.
    constexpr TZkRect(const TZkPoint& topLeft, const TZkPoint& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
    {
    }

    void SetEmpty();
    void SetInvalid();
    bool Empty() const;
    int32_t Width() const;
    int32_t Height() const;
    // (bottom - top) * (right - left) in 32 bits.
    int32_t GetArea() const;
    bool Equal(const TZkRect& other) const;
    bool EqualDimensions(const TZkRect& other) const;
    friend bool operator==(const TZkRect& a, const TZkRect& b) { return a.Equal(b); }

    void Offset(int32_t dx, int32_t dy);
    TZkRect& operator+=(const TZkPoint& p);
    TZkRect& operator-=(const TZkPoint& p);
    // Left and right move inwards by dx, top and bottom by dy; negative grows.
    void Inset(int32_t dx, int32_t dy);
    // Each coordinate becomes floor(coordinate * factor + 0.5).
    void Scale(float factor);
    // Keeps the size and centres the rectangle in the other.
    void CenterInside(const TZkRect& other);
    // The other's proportions, as large as fits this rectangle's size, centred
    // in a box of this size at (0, 0). False (and no change) when the other
    // has no extent.
    bool Proportion(const TZkRect& other);
    // The smallest rectangle with both points as corners.
    void PtToRect(const TZkPoint& a, const TZkPoint& b);

    // When this rectangle is not empty each edge is clipped to the other's;
    // true when the result is not empty. Otherwise false, and the rectangle
    // becomes all zero (zeroOnFailure) or the invalid rectangle.
    bool Intersect(const TZkRect& other, bool zeroOnFailure);
    // The outermost edges of both, without testing for emptiness.
    void Union(const TZkRect& other);
    // Union that ignores an empty side.
    void SafeUnion(const TZkRect& other);
    // Widens the edges to the point's coordinates.
    void UnionPt(const TZkPoint& p);

    bool PtInside(const TZkPoint& p) const;
    // The point clamped into left..right-1, top..bottom-1.
    void PinPoint(const TZkPoint& p, TZkPoint& pinned) const;
    // Both are not empty and the other lies within this one (edges may touch).
    bool RectInside(const TZkRect& other) const;
    // The open areas share a point.
    bool RectInRect(const TZkRect& other) const;
    bool RectOverRect(const TZkRect& other) const;

    // Halves towards minus infinity.
    TZkPoint GetCenter() const;
    // These halve towards zero.
    TZkPoint TopCenter() const;
    TZkPoint BottomCenter() const;
    TZkPoint LeftCenter() const;
    TZkPoint RightCenter() const;
};

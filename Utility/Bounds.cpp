#include "Bounds.h"

#include "Utility/FixedMath.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
constexpr int32_t kSmallest = std::numeric_limits<int32_t>::min();
constexpr float kLargestFloat = 1.0e37f;

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, kSmallest, kLargest));
}
int32_t Add32(int32_t a, int64_t b)
{
    return int32_t(uint32_t(a) + uint32_t(uint64_t(b)));
}
int32_t Half(int64_t sum)
{
    return int32_t(sum / 2);
} // towards zero
} // namespace

// ---------------------------------------------------------------------------

void CBounds::Nullify()
{
    left = top = kLargest;
    right = bottom = kSmallest;
}

void CBounds::Add(const CBounds& o)
{
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

void CBounds::Intersect(const CBounds& o)
{
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
}

void CBounds::Translate(const CFixedVector2& v)
{
    if (IsEmpty())
        return;
    left = Add32(left, v.x);
    right = Add32(right, v.x);
    top = Add32(top, v.y);
    bottom = Add32(bottom, v.y);
}

void CBounds::Inset(int32_t dx, int32_t dy)
{
    if (IsEmpty())
        return;
    left = Add32(left, dx);
    right = Add32(right, -int64_t(dx));
    top = Add32(top, dy);
    bottom = Add32(bottom, -int64_t(dy));
}

int32_t CBounds::Width() const
{
    return IsEmpty() ? 0 : Saturate(int64_t(right) - left);
}
int32_t CBounds::Height() const
{
    return IsEmpty() ? 0 : Saturate(int64_t(bottom) - top);
}

void CBounds::TopLeft(CFixedPoint2& p) const
{
    p = CFixedPoint2(left, top);
}
void CBounds::TopRight(CFixedPoint2& p) const
{
    p = CFixedPoint2(right, top);
}
void CBounds::BottomRight(CFixedPoint2& p) const
{
    p = CFixedPoint2(right, bottom);
}
void CBounds::BottomLeft(CFixedPoint2& p) const
{
    p = CFixedPoint2(left, bottom);
}
void CBounds::SetTopLeft(const CFixedPoint2& p)
{
    left = p.x, top = p.y;
}
void CBounds::SetTopRight(const CFixedPoint2& p)
{
    right = p.x, top = p.y;
}
void CBounds::SetBottomRight(const CFixedPoint2& p)
{
    right = p.x, bottom = p.y;
}
void CBounds::SetBottomLeft(const CFixedPoint2& p)
{
    left = p.x, bottom = p.y;
}

void CBounds::Center(CFixedPoint2& p) const
{
    p = CFixedPoint2(Half(int64_t(left) + right), Half(int64_t(top) + bottom));
}

void CBounds::ConvertToRect(CRect& out) const
{
    out.left = left >> 16;
    out.top = top >> 16;
    out.right = int32_t((int64_t(right) + 0xFFFF) >> 16);
    out.bottom = int32_t((int64_t(bottom) + 0xFFFF) >> 16);
}

void CBounds::ConvertFromRect(const CRect& r)
{
    if (r.IsEmpty())
    {
        Nullify();
        return;
    }
    left = int32_t(uint32_t(r.left) << 16);
    top = int32_t(uint32_t(r.top) << 16);
    right = int32_t(uint32_t(r.right) << 16);
    bottom = int32_t(uint32_t(r.bottom) << 16);
}

void CBounds::Scale(int32_t s)
{
    if (IsEmpty())
        return;
    left = Saturate(int64_t(left) * s / 65536);
    top = Saturate(int64_t(top) * s / 65536);
    right = Saturate(int64_t(right) * s / 65536);
    bottom = Saturate(int64_t(bottom) * s / 65536);
}

void CBounds::ScaleAboutCenter(int32_t s)
{
    if (IsEmpty())
        return;
    int64_t cx = (int64_t(left) + right) >> 1;
    int64_t cy = (int64_t(top) + bottom) >> 1;
    left = Saturate((left - cx) * s / 65536 + cx);
    right = Saturate((right - cx) * s / 65536 + cx);
    top = Saturate((top - cy) * s / 65536 + cy);
    bottom = Saturate((bottom - cy) * s / 65536 + cy);
}

// ---------------------------------------------------------------------------

void CBounds2D::Nullify()
{
    left = top = kLargestFloat;
    right = bottom = -kLargestFloat;
}

void CBounds2D::Add(const CBounds2D& o)
{
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

void CBounds2D::Intersect(const CBounds2D& o)
{
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
}

void CBounds2D::Translate(const CFixedVector2& v)
{
    if (IsEmpty())
        return;
    float x = float(v.x) / 65536.0f;
    float y = float(v.y) / 65536.0f;
    left += x;
    right += x;
    top += y;
    bottom += y;
}

void CBounds2D::Inset(float dx, float dy)
{
    if (IsEmpty())
        return;
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
}

float CBounds2D::Width() const
{
    return IsEmpty() ? 0.0f : right - left;
}
float CBounds2D::Height() const
{
    return IsEmpty() ? 0.0f : bottom - top;
}

void CBounds2D::TopLeft(CPoint2D& p) const
{
    p = CPoint2D{left, top};
}
void CBounds2D::TopRight(CPoint2D& p) const
{
    p = CPoint2D{right, top};
}
void CBounds2D::BottomRight(CPoint2D& p) const
{
    p = CPoint2D{right, bottom};
}
void CBounds2D::BottomLeft(CPoint2D& p) const
{
    p = CPoint2D{left, bottom};
}
void CBounds2D::SetTopLeft(const CPoint2D& p)
{
    left = p.x, top = p.y;
}
void CBounds2D::SetTopRight(const CPoint2D& p)
{
    right = p.x, top = p.y;
}
void CBounds2D::SetBottomRight(const CPoint2D& p)
{
    right = p.x, bottom = p.y;
}
void CBounds2D::SetBottomLeft(const CPoint2D& p)
{
    left = p.x, bottom = p.y;
}
void CBounds2D::Center(CPoint2D& p) const
{
    p = CPoint2D{(left + right) * 0.5f, (top + bottom) * 0.5f};
}

void CBounds2D::ConvertToRect(CRect& out) const
{
    out.left = truefloor(left);
    out.top = truefloor(top);
    out.right = trueceiling(right);
    out.bottom = trueceiling(bottom);
}

void CBounds2D::ConvertFromRect(const CRect& r)
{
    if (r.IsEmpty())
    {
        Nullify();
        return;
    }
    left = float(r.left);
    top = float(r.top);
    right = float(r.right);
    bottom = float(r.bottom);
}

void CBounds2D::Scale(float s)
{
    if (IsEmpty())
        return;
    left *= s;
    top *= s;
    right *= s;
    bottom *= s;
}

void CBounds2D::ScaleAboutCenter(float s)
{
    if (IsEmpty())
        return;
    float cx = (left + right) * 0.5f;
    float cy = (top + bottom) * 0.5f;
    left = cx + (left - cx) * s;
    right = cx + (right - cx) * s;
    top = cy + (top - cy) * s;
    bottom = cy + (bottom - cy) * s;
}

// ---------------------------------------------------------------------------

void CRect::Nullify()
{
    left = top = kLargest;
    right = bottom = kSmallest;
}

void CRect::Add(const CRect& o)
{
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

void CRect::Intersect(const CRect& o)
{
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
}

void CRect::Translate(const CVector& v)
{
    if (IsEmpty())
        return;
    left = Add32(left, v.x);
    right = Add32(right, v.x);
    top = Add32(top, v.y);
    bottom = Add32(bottom, v.y);
}

void CRect::Inset(int32_t dx, int32_t dy)
{
    if (IsEmpty())
        return;
    left = Add32(left, dx);
    right = Add32(right, -int64_t(dx));
    top = Add32(top, dy);
    bottom = Add32(bottom, -int64_t(dy));
}

CRect& CRect::operator+=(const CVector& v)
{
    Translate(v);
    return *this;
}

CRect& CRect::operator-=(const CVector& v)
{
    if (!IsEmpty())
    {
        left = Add32(left, -int64_t(v.x));
        right = Add32(right, -int64_t(v.x));
        top = Add32(top, -int64_t(v.y));
        bottom = Add32(bottom, -int64_t(v.y));
    }
    return *this;
}

void CRect::TopLeft(CPoint& p) const
{
    p = CPoint{left, top};
}
void CRect::TopRight(CPoint& p) const
{
    p = CPoint{right, top};
}
void CRect::BottomRight(CPoint& p) const
{
    p = CPoint{right, bottom};
}
void CRect::BottomLeft(CPoint& p) const
{
    p = CPoint{left, bottom};
}
void CRect::SetTopLeft(const CPoint& p)
{
    left = p.x, top = p.y;
}
void CRect::SetTopRight(const CPoint& p)
{
    right = p.x, top = p.y;
}
void CRect::SetBottomRight(const CPoint& p)
{
    right = p.x, bottom = p.y;
}
void CRect::SetBottomLeft(const CPoint& p)
{
    left = p.x, bottom = p.y;
}
void CRect::Center(CPoint& p) const
{
    p = CPoint{Half(int64_t(left) + right), Half(int64_t(top) + bottom)};
}

void CRect::GetPoints(CPoint& topLeft, CPoint& topRight, CPoint& bottomRight, CPoint& bottomLeft) const
{
    TopLeft(topLeft);
    TopRight(topRight);
    BottomRight(bottomRight);
    BottomLeft(bottomLeft);
}

void CRect::TPut(const TRect& r)
{
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

void CRect::TGet(TRect& r) const
{
    r.top = Wrap16(top);
    r.left = Wrap16(left);
    r.bottom = Wrap16(bottom);
    r.right = Wrap16(right);
}

bool CRect::Inside(const CRect& o) const
{
    return o.left <= left && right <= o.right && o.top <= top && bottom <= o.bottom;
}

bool CRect::Outside(const CRect& o) const
{
    return !(o.left < right && o.top < bottom && left < o.right && top < o.bottom);
}

bool CRect::PtInside(const CPoint& p) const
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

void CRect::AddPoint(const CPoint& p)
{
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    if (right <= p.x)
        right = Add32(p.x, 1);
    if (bottom <= p.y)
        bottom = Add32(p.y, 1);
}

bool RectOutsideRect(const Rect* a, const Rect* b)
{
    return !(b->left < a->right && a->left < b->right && b->top < a->bottom && a->top < b->bottom);
}

#include "TZkRect.h"

#include <algorithm>
#include <cmath>

const TZkRect TZkRect::kZero;

namespace
{
int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// A floating coordinate as an integer, truncated towards zero and kept in range.
int32_t Truncate(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}
} // namespace

void TZkRect::SetEmpty()
{
    left = top = right = bottom = 0;
}

void TZkRect::SetInvalid()
{
    left = top = kInvalidLow;
    right = bottom = kInvalidHigh;
}

bool TZkRect::Empty() const
{
    return top >= bottom || left >= right;
}

int32_t TZkRect::Width() const
{
    return Wrap(int64_t(right) - left);
}

int32_t TZkRect::Height() const
{
    return Wrap(int64_t(bottom) - top);
}

int32_t TZkRect::GetArea() const
{
    return Wrap(int64_t(uint64_t(uint32_t(Height())) * uint32_t(Width())));
}

bool TZkRect::Equal(const TZkRect& other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

bool TZkRect::EqualDimensions(const TZkRect& other) const
{
    return Width() == other.Width() && Height() == other.Height();
}

void TZkRect::Offset(int32_t dx, int32_t dy)
{
    left = Wrap(int64_t(left) + dx);
    right = Wrap(int64_t(right) + dx);
    top = Wrap(int64_t(top) + dy);
    bottom = Wrap(int64_t(bottom) + dy);
}

TZkRect& TZkRect::operator+=(const TZkPoint& p)
{
    Offset(p.x, p.y);
    return *this;
}

TZkRect& TZkRect::operator-=(const TZkPoint& p)
{
    Offset(Wrap(-int64_t(p.x)), Wrap(-int64_t(p.y)));
    return *this;
}

void TZkRect::Inset(int32_t dx, int32_t dy)
{
    left = Wrap(int64_t(left) + dx);
    right = Wrap(int64_t(right) - dx);
    top = Wrap(int64_t(top) + dy);
    bottom = Wrap(int64_t(bottom) - dy);
}

void TZkRect::Scale(float factor)
{
    auto scale = [factor](int32_t v) { return Truncate(std::floor(double(v) * factor + 0.5)); };
    left = scale(left);
    top = scale(top);
    right = scale(right);
    bottom = scale(bottom);
}

void TZkRect::CenterInside(const TZkRect& other)
{
    int32_t w = Width(), h = Height();
    double centerX = (double(other.left) + other.right) / 2;
    double centerY = (double(other.top) + other.bottom) / 2;
    left = Truncate(centerX - w / 2.0);
    bottom = Truncate(centerY + h / 2.0);
    right = Wrap(int64_t(left) + w);
    top = Wrap(int64_t(bottom) - h);
}

bool TZkRect::Proportion(const TZkRect& other)
{
    double w = Width(), h = Height();
    double ow = other.Width(), oh = other.Height();
    double otherLargest = std::max(ow, oh);
    if (otherLargest <= 0)
        return false;
    double s = std::max(w, h) / otherLargest;
    top = Truncate((h - s * oh) / 2);
    left = Truncate((w - s * ow) / 2);
    bottom = Truncate(top + s * oh);
    right = Truncate(left + s * ow);
    return true;
}

void TZkRect::PtToRect(const TZkPoint& a, const TZkPoint& b)
{
    left = std::min(a.x, b.x);
    right = std::max(a.x, b.x);
    top = std::min(a.y, b.y);
    bottom = std::max(a.y, b.y);
}

bool TZkRect::Intersect(const TZkRect& other, bool zeroOnFailure)
{
    if (!Empty())
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
        if (!Empty())
            return true;
    }
    if (zeroOnFailure)
        SetEmpty();
    else
        SetInvalid();
    return false;
}

void TZkRect::Union(const TZkRect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void TZkRect::SafeUnion(const TZkRect& other)
{
    if (Empty())
        *this = other;
    else if (!other.Empty())
        Union(other);
}

void TZkRect::UnionPt(const TZkPoint& p)
{
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
}

bool TZkRect::PtInside(const TZkPoint& p) const
{
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

void TZkRect::PinPoint(const TZkPoint& p, TZkPoint& pinned) const
{
    pinned = p;
    if (pinned.x >= right)
        pinned.x = Wrap(int64_t(right) - 1);
    if (pinned.x < left)
        pinned.x = left;
    if (pinned.y >= bottom)
        pinned.y = Wrap(int64_t(bottom) - 1);
    if (pinned.y < top)
        pinned.y = top;
}

bool TZkRect::RectInside(const TZkRect& other) const
{
    return !Empty() && !other.Empty() && other.left >= left && other.top >= top && other.right <= right &&
           other.bottom <= bottom;
}

bool TZkRect::RectInRect(const TZkRect& other) const
{
    return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
}

bool TZkRect::RectOverRect(const TZkRect& other) const
{
    return RectInRect(other);
}

TZkPoint TZkRect::GetCenter() const
{
    return TZkPoint(int32_t((int64_t(left) + right) >> 1), int32_t((int64_t(top) + bottom) >> 1));
}

TZkPoint TZkRect::TopCenter() const
{
    return TZkPoint(int32_t((int64_t(left) + right) / 2), top);
}

TZkPoint TZkRect::BottomCenter() const
{
    return TZkPoint(int32_t((int64_t(left) + right) / 2), bottom);
}

TZkPoint TZkRect::LeftCenter() const
{
    return TZkPoint(left, int32_t((int64_t(top) + bottom) / 2));
}

TZkPoint TZkRect::RightCenter() const
{
    return TZkPoint(right, int32_t((int64_t(top) + bottom) / 2));
}

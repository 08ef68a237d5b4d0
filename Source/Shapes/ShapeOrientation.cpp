#include "ShapeOrientation.h"
#include "ShapeControlPoint.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
using ControlPoint = shape_control_point;

constexpr uint32_t kOpenPath = 0x1;
constexpr uint32_t kSegmentBits = 0xF0000;

// The shape's N points, or none when its storage cannot hold N + 1 records.
ControlPoint* PointsOf(shape* s, int& n)
{
    n = s->last_point;
    if (n < 2 || !s->points || !*s->points || GetHandleSize(s->points) < Size(sizeof(ControlPoint)) * (n + 1))
        return nullptr;
    return reinterpret_cast<ControlPoint*>(*s->points);
}

// 1 when the closed control polygon's signed area is not negative, 0 when
// it is (clockwise on screen).
int AreaSign(const ControlPoint* points, int n)
{
    std::vector<const int32_t*> polygon;
    polygon.reserve(size_t(n) * 3);
    for (int i = 0; i < n; ++i)
    {
        polygon.push_back(points[i].anchor);
        polygon.push_back(points[i].control_a);
        polygon.push_back(points[i].control_b);
    }
    const double y0 = polygon[0][1];
    double sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const int32_t* a = polygon[i];
        const int32_t* b = polygon[(i + 1) % polygon.size()];
        sum += (double(b[0]) - a[0]) * (double(b[1]) + a[1] - 2 * y0);
    }
    return sum < 0 ? 0 : 1;
}

// The same outline walked backwards from point 0: anchors in reverse, each
// segment's controls exchanged, each point keeping its anchor's flags and
// the segment bits of the segment that now leaves it.
void Reverse(ControlPoint* points, int n)
{
    const std::vector<ControlPoint> old(points, points + n);
    for (int j = 0; j < n; ++j)
    {
        const ControlPoint& anchor = old[size_t((n - j) % n)];
        const ControlPoint& segment = old[size_t(n - j - 1)];
        ControlPoint& out = points[j];
        out = anchor;
        out.flags = (anchor.flags & ~kSegmentBits) | (segment.flags & kSegmentBits);
        out.control_a[0] = segment.control_b[0], out.control_a[1] = segment.control_b[1];
        out.control_b[0] = segment.control_a[0], out.control_b[1] = segment.control_a[1];
    }
    points[n] = points[0];
}
} // namespace

void orient_shape(shape* item, int direction)
{
    // A list rather than recursion: nesting comes from files too.
    std::vector<std::pair<shape*, int>> pending;
    if (item)
        pending.emplace_back(item, direction ? 1 : 0);
    while (!pending.empty())
    {
        const auto [s, d] = pending.back();
        pending.pop_back();
        int n = 0;
        if (!(s->flags & kOpenPath))
            if (ControlPoint* points = PointsOf(s, n); points && AreaSign(points, n) != d)
                Reverse(points, n);
        if (s->children.next == nullptr)
            continue;
        for (queue* q = s->children.next; q != &s->children; q = q->next)
            if (auto* child = dynamic_cast<shape*>(queue_cruiser(q)))
                pending.emplace_back(child, 1 - d);
    }
}

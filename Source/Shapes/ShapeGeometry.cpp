#include "ShapeGeometry.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Picture/CanvasTransforms.h"
#include "Source/Picture/Picture.h"
#include "Utility/FixedMath.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

shape* return_shape = nullptr;
int16_t return_cpoint = -1;
int32_t return_t = 0;
flat_point bezarray[kBezierMaxPoints];
int16_t bezcount = 0;

namespace
{
constexpr int32_t kOne = 0x10000;
constexpr int kStackEntries = 9;

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// (a + b) / 2 truncated toward zero, without overflowing.
int32_t Half(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) + b) / 2);
}

struct FixedPoint
{
    int32_t x, y;
};

FixedPoint Half(const FixedPoint& a, const FixedPoint& b)
{
    return {Half(a.x, b.x), Half(a.y, b.y)};
}

struct StackEntry
{
    enum State : uint8_t
    {
        kFresh,
        kLeftPushed,
        kRightPushed
    } state;
    FixedPoint b0, b1, b2, b3;
    int32_t t0, t1;
    // Kept for the right half.
    FixedPoint b23, b123, mid;
    int32_t t_mid;
};

// Distance of m from the chord b0..b3, as the flattener measures it.
double ChordDistance(const FixedPoint& b0, const FixedPoint& b3, const FixedPoint& m)
{
    const int64_t dx = int64_t(b3.x) - b0.x, dy = int64_t(b3.y) - b0.y;
    double length;
    if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX)
        length = FixedVectorLength(int32_t(dx), int32_t(dy));
    else
        length = std::hypot(double(dx), double(dy));
    const double mx = double(m.x) - b0.x, my = double(m.y) - b0.y;
    // Coinciding ends: the distance of m from b0, so the curve is still
    // divided while it bulges.
    if (length <= 0)
        return std::hypot(mx, my);
    const double ux = std::trunc(double(dx) / length * 65536.0);
    const double uy = std::trunc(double(dy) / length * 65536.0);
    return std::fabs(std::trunc(ux / 65536.0 * my) - std::trunc(uy / 65536.0 * mx));
}

void Emit(const FixedPoint& p, int32_t t)
{
    if (bezcount < kBezierMaxPoints)
        bezarray[bezcount++] = flat_point{p.x, p.y, t};
}

// The records of a shape: n + 1 of them, or null when the storage is
// missing or too small for them.
shape_control_point* Records(shape* s, int& n)
{
    n = std::max<int>(s->last_point, 0);
    if (!s->points || !*s->points || GetHandleSize(s->points) < Size(sizeof(shape_control_point)) * (n + 1))
        return nullptr;
    return reinterpret_cast<shape_control_point*>(*s->points);
}

flat_point FlatOf(const int32_t p[2], int32_t t, const shape_procs& procs)
{
    flat_point out{p[0], p[1], t};
    if (!(procs.flags & PROCS_PICTURE_COORDS) && procs.view)
    {
        int32_t window[2];
        procs.view->picture_fixed_to_window_fixed(p, window);
        out.x = window[0];
        out.y = window[1];
    }
    return out;
}

void ToWindow(const int32_t in[2], int32_t out[2], const shape_procs& procs)
{
    if (!(procs.flags & PROCS_PICTURE_COORDS) && procs.view)
        procs.view->picture_fixed_to_window_fixed(in, out);
    else
        out[0] = in[0], out[1] = in[1];
}

std::vector<shape*> Children(shape* s)
{
    std::vector<shape*> out;
    if (!s->children.next)
        return out;
    for (queue* q = s->children.next; q && q != &s->children; q = q->next)
        if (auto* child = dynamic_cast<shape*>(queue_cruiser(q)))
            out.push_back(child);
    return out;
}

// Bounds {min x, min y, max x, max y}; empty is null_bounds.
constexpr int32_t kNullBounds[4] = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};

void NullBounds(int32_t b[4])
{
    std::copy(kNullBounds, kNullBounds + 4, b);
}

void AddPoint(int32_t b[4], int32_t x, int32_t y)
{
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
}

void AddBounds(int32_t b[4], const int32_t other[4])
{
    if (other[0] > other[2] || other[1] > other[3])
        return;
    AddPoint(b, other[0], other[1]);
    AddPoint(b, other[2], other[3]);
}

// The walk callbacks of shape_bounds.
shape* ar_a = nullptr;

void ar_start(shape* s)
{
    ar_a = s;
    NullBounds(s->path_bounds);
}

int16_t ar_point(const flat_point& p, shape_control_point*)
{
    if (ar_a)
        AddPoint(ar_a->path_bounds, p.x, p.y);
    return 0;
}

void ar_up(shape* child, shape* parent)
{
    AddBounds(parent->path_bounds, child->path_bounds);
}

// The miter tips.
const shape_control_point* ob_prev = nullptr;
shape* ob_shape = nullptr;

void ob_first(shape* s, shape_control_point*)
{
    int n = 0;
    shape_control_point* records = Records(s, n);
    ob_prev = records && n >= 1 ? &records[n - 1] : nullptr;
}

int16_t ob_segment(shape_control_point* pt, int32_t* in_wing, int32_t* anchor, int32_t* out_wing)
{
    const shape_control_point* prev = ob_prev;
    ob_prev = pt;
    if (!in_wing || !out_wing || !ob_shape)
        return 0;
    const auto same = [](const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; };
    const auto vec = [](const int32_t* to, const int32_t* from)
    { return std::pair<double, double>{(double(to[0]) - from[0]) / 65536.0, (double(to[1]) - from[1]) / 65536.0}; };
    std::pair<double, double> in, out;
    if (pt->flags & kControlCorner)
    {
        if (same(in_wing, anchor))
        {
            if (!prev)
                return 0;
            in = vec(anchor, prev->control_a);
        }
        else
            in = vec(anchor, in_wing);
        out = same(out_wing, anchor) ? vec(pt->control_b, anchor) : vec(out_wing, anchor);
    }
    else
    {
        // A smooth join has no tip.
        if (!same(in_wing, anchor) || !same(out_wing, anchor) || !prev)
            return 0;
        in = vec(anchor, prev->control_a);
        out = vec(pt->control_b, anchor);
    }
    const double cross = out.second * in.first - out.first * in.second;
    if (cross == 0)
        return 0;
    const double inLength = std::hypot(in.first, in.second);
    const double outLength = std::hypot(out.first, out.second);
    if (inLength == 0)
        return 0;
    // k: the miter's extent along the incoming direction, in half widths.
    const double k = (out.first * in.first + out.second * in.second - outLength * inLength) / cross;
    if (!(double(ob_shape->miter_limit) >= std::trunc(std::sqrt(k * k + 1) * 65536.0 + 0.5)))
        return 0;
    const double s = (ob_shape->stroke_width / 65536.0 * 0.5) / inLength;
    const double wx = std::trunc((in.first * k - in.second) * s * 65536.0 + 0.5);
    const double wy = std::trunc((in.first + in.second * k) * s * 65536.0 + 0.5);
    if (!std::isfinite(wx) || !std::isfinite(wy))
        return 0;
    const double sign = k > 0 ? 1.0 : -1.0;
    AddPoint(ob_shape->path_bounds, Clamp32(int64_t(std::clamp(anchor[0] + sign * wx, -2147483648.0, 2147483647.0))),
             Clamp32(int64_t(std::clamp(anchor[1] + sign * wy, -2147483648.0, 2147483647.0))));
    return 0;
}

// The points and handles of shape_wing_rect.
int32_t ws_bounds[4];

int16_t ws_segment(shape_control_point*, int32_t* in_wing, int32_t* anchor, int32_t* out_wing)
{
    if (in_wing)
        AddPoint(ws_bounds, in_wing[0], in_wing[1]);
    AddPoint(ws_bounds, anchor[0], anchor[1]);
    if (out_wing)
        AddPoint(ws_bounds, out_wing[0], out_wing[1]);
    return 0;
}

int16_t Pixel(int64_t fixed)
{
    return int16_t(std::clamp<int64_t>(fixed >> 16, INT16_MIN, INT16_MAX));
}
} // namespace

shape_procs std_shape_procs(int16_t flags)
{
    shape_procs procs;
    procs.flags = flags;
    return procs;
}

void bezeval_t(const int32_t p0[2], const int32_t p1[2], const int32_t p2[2], const int32_t p3[2], int32_t flatness)
{
    bezcount = 0;
    const FixedPoint b0{p0[0], p0[1]}, b1{p1[0], p1[1]}, b2{p2[0], p2[1]}, b3{p3[0], p3[1]};
    if (b1.x == b0.x && b1.y == b0.y && b2.x == b3.x && b2.y == b3.y)
    {
        Emit(b0, 0);
        Emit(b3, kOne);
        return;
    }
    StackEntry stack[kStackEntries];
    stack[0] = StackEntry{StackEntry::kFresh, b0, b1, b2, b3, 0, kOne, {}, {}, {}, 0};
    Emit(b0, 0);
    int depth = 0;
    while (depth >= 0)
    {
        StackEntry& e = stack[depth];
        const FixedPoint b01 = Half(e.b0, e.b1), b12 = Half(e.b1, e.b2);
        e.b23 = Half(e.b2, e.b3);
        const FixedPoint b012 = Half(b01, b12);
        e.b123 = Half(b12, e.b23);
        e.mid = Half(b012, e.b123);
        e.t_mid = Half(e.t0, e.t1);
        // The whole segment is always divided once.
        const double d = depth == 0 ? double(flatness) : ChordDistance(e.b0, e.b3, e.mid);
        if (d >= double(flatness) && depth + 1 < kStackEntries)
        {
            e.state = StackEntry::kLeftPushed;
            stack[depth + 1] = StackEntry{StackEntry::kFresh, e.b0, b01, b012, e.mid, e.t0, e.t_mid, {}, {}, {}, 0};
            ++depth;
            continue;
        }
        // A leaf: its midpoint and its end.
        Emit(e.mid, e.t_mid);
        Emit(e.b3, e.t1);
        // Down the stack to the next right half still to do.
        --depth;
        while (depth >= 0 && stack[depth].state == StackEntry::kRightPushed)
            --depth;
        if (depth < 0)
            break;
        StackEntry& parent = stack[depth];
        parent.state = StackEntry::kRightPushed;
        stack[depth + 1] =
            StackEntry{StackEntry::kFresh, parent.mid, parent.b123, parent.b23, parent.b3, parent.t_mid, parent.t1,
                       {}, {}, {}, 0};
        ++depth;
    }
}

bool lock_shape(shape* item)
{
    if (!item || (item->flags & kShapePointsLocked))
        return false;
    item->flags |= kShapePointsLocked;
    return true;
}

void unlock_shape(shape* item, bool was_set)
{
    if (item && was_set)
        item->flags &= ~kShapePointsLocked;
}

int16_t proc_edgequeue(shape* item, const shape_procs& procs)
{
    return_t = 0;
    return_cpoint = -1;
    return_shape = nullptr;
    if (!item)
        return 0;
    const bool locked = lock_shape(item);
    const bool stop = procs.flags & PROCS_STOP_ON_HIT;
    const bool flatten = (procs.flags & PROCS_FLATTEN) && procs.flat_next;
    int n = 0;
    shape_control_point* records = Records(item, n);
    if (records)
    {
        if ((procs.flags & PROCS_FLATTEN) && procs.flat_first)
        {
            const int16_t r = procs.flat_first(FlatOf(records[0].anchor, 0, procs), &records[0]);
            if (stop && r)
            {
                return_t = 0;
                return_cpoint = 0;
                return_shape = item;
                unlock_shape(item, locked);
                return r;
            }
        }
        else if (procs.first_point)
            procs.first_point(item, &records[0]);

        int count = n;
        shape_control_point* prev = n >= 1 ? &records[n - 1] : nullptr;
        if (n >= 1 && (records[n - 1].flags & kControlExcluded))
        {
            count = n - 1;
            prev = n >= 2 ? &records[n - 2] : nullptr;
        }
        const bool open = item->flags & kShapeOutlineOpen;
        const bool bySegment = (procs.flags & PROCS_BY_SEGMENT) && procs.segment;
        int current = 0;
        for (int i = 0; i < count; ++i)
        {
            shape_control_point* cur = &records[current];
            if (bySegment)
            {
                int32_t* inWing = i == 0 && open ? nullptr : prev->control_b;
                const int16_t r = procs.segment(cur, inWing, cur->anchor, cur->control_a);
                if (stop && r)
                {
                    return_shape = item;
                    unlock_shape(item, locked);
                    return r;
                }
            }
            else if (flatten)
            {
                // An excluded point ends what the outline reports.
                if (cur->flags & kControlExcluded)
                    continue;
                if (((cur->flags & kControlSegmentKind) >> 16) == 1)
                {
                    int32_t b[4][2];
                    ToWindow(cur->anchor, b[0], procs);
                    ToWindow(cur->control_a, b[1], procs);
                    ToWindow(cur->control_b, b[2], procs);
                    ToWindow(records[current + 1].anchor, b[3], procs);
                    bezeval_t(b[0], b[1], b[2], b[3], procs.flatness);
                    for (int k = 1; k < bezcount; ++k)
                    {
                        const int16_t r = procs.flat_next(bezarray[k], cur);
                        if (stop && r)
                        {
                            return_cpoint = int16_t(i);
                            return_t = bezarray[k].t;
                            return_shape = item;
                            unlock_shape(item, locked);
                            return r;
                        }
                    }
                }
            }
            prev = cur;
            ++current;
        }
        if (open && (procs.flags & PROCS_CLOSE_OPEN) && flatten && count >= 0)
            procs.flat_next(FlatOf(records[count].anchor, kOne, procs), &records[count]);
    }
    unlock_shape(item, locked);
    if (procs.last)
    {
        const int16_t r = procs.last(item);
        if (stop)
        {
            return_shape = item;
            return_cpoint = -1;
            return r;
        }
    }
    return 0;
}

int16_t process_shape(shape* item, const shape_procs& procs)
{
    if (!item)
        return 0;
    const int16_t inv = (procs.flags & PROCS_INVERT) ? 1 : 0;
    const bool stop = procs.flags & PROCS_STOP_ON_HIT;
    if (procs.start)
        procs.start(item);
    if (proc_edgequeue(item, procs) && stop)
        return int16_t(1 - inv);
    if (procs.flags & PROCS_OUTER_ONLY)
        return inv;
    for (shape* child : Children(item))
    {
        if (process_shape(child, procs) && stop)
            return int16_t(1 - inv);
        if (procs.child_done)
            procs.child_done(child, item);
    }
    if (procs.end)
        procs.end(item);
    return inv;
}

void shape_bounds(shape* item)
{
    if (!item)
        return;
    shape_procs procs = std_shape_procs(PROCS_FLATTEN | PROCS_PICTURE_COORDS);
    procs.start = ar_start;
    procs.flat_first = ar_point;
    procs.flat_next = ar_point;
    procs.child_done = ar_up;
    process_shape(item, procs);
    ar_a = nullptr;
    int32_t* b = item->path_bounds;

    int n = 0;
    if (shape_control_point* records = Records(item, n); records && n == 1)
    {
        // One point: its anchor and outgoing wing.
        NullBounds(b);
        AddPoint(b, records[0].anchor[0], records[0].anchor[1]);
        AddPoint(b, records[0].control_a[0], records[0].control_a[1]);
    }
    if (b[0] > b[2] || b[1] > b[3])
    {
        // No points: nothing to cover.
        item->bounds = Rect{0, 0, 0, 0};
        return;
    }

    if (item->flags & kShapeHasStroke)
    {
        int32_t g = item->stroke_width / 2;
        if ((item->flags & kShapeOutlineOpen) && (item->cap_join & 0xF) == 2)
            g += g / 2; // square caps reach further
        b[0] = Clamp32(int64_t(b[0]) - g);
        b[1] = Clamp32(int64_t(b[1]) - g);
        b[2] = Clamp32(int64_t(b[2]) + g);
        b[3] = Clamp32(int64_t(b[3]) + g);
        if (((item->cap_join >> 4) & 0xF) == 0)
        {
            shape_procs miter = std_shape_procs(PROCS_BY_SEGMENT);
            miter.first_point = ob_first;
            miter.segment = ob_segment;
            ob_shape = item;
            process_shape(item, miter);
            ob_shape = nullptr;
            ob_prev = nullptr;
        }
    }

    // Whole pixels around the outline: floor of the minima, ceiling of the
    // maxima.
    item->bounds = Rect{Pixel(b[1]), Pixel(b[0]), Pixel(int64_t(b[3]) + 0xFFFF), Pixel(int64_t(b[2]) + 0xFFFF)};
    item->origin_h = item->bounds.left;
    item->origin_v = item->bounds.top;
}

bool shape_wing_rect(shape* item, int32_t bounds[4])
{
    if (!item || !bounds)
        return false;
    item->SetCacheDirty(true);
    NullBounds(ws_bounds);
    shape_procs procs = std_shape_procs(PROCS_BY_SEGMENT);
    procs.segment = ws_segment;
    process_shape(item, procs);
    std::copy(ws_bounds, ws_bounds + 4, bounds);
    return !(ws_bounds[0] > ws_bounds[2] || ws_bounds[1] > ws_bounds[3]);
}

void InstallShapeGeometry()
{
    layer_list_host.shape_bounds = [](cruiser* item)
    {
        if (auto* s = dynamic_cast<shape*>(item))
            shape_bounds(s);
    };
}

#include "ShapeCreation.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Picture/Picture.h"
#include "Source/Workspace/DisplayNames.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

shape* shape_defaults = nullptr;
ShapeTouchHost shape_touch_host;

namespace
{
shape_control_point* Points(shape* item)
{
    return item->points ? reinterpret_cast<shape_control_point*>(*item->points) : nullptr;
}

void SetPoint(shape_control_point& p, uint32_t flags, int32_t ax, int32_t ay, int32_t bx, int32_t by,
              int32_t cx, int32_t cy)
{
    p.flags = flags;
    p.anchor[0] = ax;
    p.anchor[1] = ay;
    p.control_a[0] = bx;
    p.control_a[1] = by;
    p.control_b[0] = cx;
    p.control_b[1] = cy;
}

// trunc(a m) + trunc(b k), k = 36162 / 65536, m = 29374 / 65536 (k + m = 1):
// the point at fraction k from a to b, on 16.16 values.
int32_t Blend(int32_t a, int32_t b)
{
    constexpr double k = 36162.0 / 65536.0;
    constexpr double m = 29374.0 / 65536.0;
    return int32_t(std::trunc(double(a) * m)) + int32_t(std::trunc(double(b) * k));
}

void WriteRectangle(const int32_t* c, shape* item)
{
    shape_control_point* p = Points(item);
    if (!p)
        return;
    const int32_t x0 = c[0], y0 = c[1], x1 = c[2], y1 = c[3];
    // Each control sits on an end point: every side is straight.
    SetPoint(p[0], kRectanglePointFlags, x0, y0, x0, y0, x0, y1);
    SetPoint(p[1], kRectanglePointFlags, x0, y1, x0, y1, x1, y1);
    SetPoint(p[2], kRectanglePointFlags, x1, y1, x1, y1, x1, y0);
    SetPoint(p[3], kRectanglePointFlags, x1, y0, x1, y0, x0, y0);
    p[4] = p[0];
}

struct TouchedSlot
{
    shape* item;
    bool redo_bounds;
    bool invalidate;
};
constexpr int kTouchedSlots = 3;
TouchedSlot g_touched[kTouchedSlots];
int16_t g_touch_count = 0;
} // namespace

void init_shape_defaults()
{
    if (shape_defaults)
        return;
    shape* d = allocate_shape(0);
    if (!d)
        return;
    d->kind = kCruiserShape;
    d->level = 1;
    d->selected = 0;
    d->shape_word = kShapeGeneral;
    d->flags = kShapeFill;
    d->flatness = 1;
    d->cap_join = 0x11;
    d->stroke_width = 0x30000;
    d->miter_limit = 0x70000;
    d->fill_opacity = 65535;
    d->stroke_opacity = 65535;
    shape_defaults = d;
}

void dispose_shape_defaults()
{
    delete shape_defaults;
    shape_defaults = nullptr;
}

shape* allocate_shape(short)
{
    auto* item = new (std::nothrow) shape();
    if (item)
        item->kind = kCruiserShape;
    return item;
}

int allocate_shape_points(shape* item, unsigned long n)
{
    if (!item)
        return -1;
    const unsigned long count = n + 1;
    Handle block = count <= 32767 ? NewHandleClear(Size(count * sizeof(shape_control_point))) : nullptr;
    if (!block)
    {
        item->last_point = 0;
        return -1;
    }
    item->points = block;
    item->last_point = int16_t(n);
    return 0;
}

void bounds_to_oval_shape(const int32_t* c, shape* item)
{
    shape_control_point* p = item ? Points(item) : nullptr;
    if (!p || !c)
        return;
    std::memset(p, 0, 5 * sizeof(shape_control_point));
    const int32_t x0 = c[0], y0 = c[1], x1 = c[2], y1 = c[3];
    // Halved in 64 bits: two edges near the 16-bit limit overflow a sum of
    // 16.16 values. Still truncated toward zero.
    const auto cx = int32_t((int64_t(x0) + x1) / 2), cy = int32_t((int64_t(y0) + y1) / 2);
    SetPoint(p[0], kOvalPointFlags, cx, y1, Blend(cx, x1), y1, x1, Blend(cy, y1));
    SetPoint(p[1], kOvalPointFlags, x1, cy, x1, Blend(cy, y0), Blend(cx, x1), y0);
    SetPoint(p[2], kOvalPointFlags, cx, y0, Blend(cx, x0), y0, x0, Blend(cy, y0));
    SetPoint(p[3], kOvalPointFlags, x0, cy, x0, Blend(cy, y1), Blend(cx, x0), y1);
    p[4] = p[0];
}

void make_shape_name(canvas* document, shape* item, short type)
{
    if (!item)
        return;
    int16_t counter = 1;
    if (document)
        counter = ++document->shape_name_counter;
    const int16_t entry = type == kShapeRectangle ? 2 : type == kShapeOval ? 3 : type == kShapeOther ? 4 : 1;
    TZkStringUTF8 name;
    GetIndexString(name, kShapeNameList, entry);
    name.Replace(TZkStringUTF8("%d"), TZkStringUTF8(std::to_string(counter).c_str()));
    item->name = name;
}

shape* make_shape(canvas* document, const Rect* rect, short type, unsigned long points, long flags)
{
    shape* item = allocate_shape(0);
    if (!item)
        return nullptr;
    if (const shape* d = shape_defaults)
    {
        item->kind = d->kind;
        item->level = d->level;
        item->flags = d->flags;
        item->cap_join = d->cap_join;
        item->shape_byte = d->shape_byte;
        item->fill_color = d->fill_color;
        item->stroke_color = d->stroke_color;
        item->stroke_width = d->stroke_width;
        item->miter_limit = d->miter_limit;
        item->flatness = d->flatness;
        item->fill_opacity = d->fill_opacity;
        item->stroke_opacity = d->stroke_opacity;
        item->mask_state[0] = d->mask_state[0];
        item->mask_state[1] = d->mask_state[1];
    }
    item->kind = kCruiserShape;
    make_shape_name(document, item, type);
    item->shape_word = type;
    if (flags != -1)
        item->flags = uint32_t(flags);
    if (shape_defaults)
        item->flags |= shape_defaults->flags & (kShapeFill | kShapeStroke | kShapeEvenOdd);
    int32_t corners[4] = {0, 0, 0, 0};
    if (rect)
    {
        corners[0] = int32_t(uint32_t(rect->left) << 16);
        corners[1] = int32_t(uint32_t(rect->top) << 16);
        corners[2] = int32_t(uint32_t(rect->right) << 16);
        corners[3] = int32_t(uint32_t(rect->bottom) << 16);
    }
    // Rectangles and ovals write five points whatever the caller asked.
    if (type == kShapeRectangle || type == kShapeOval)
        points = std::max<unsigned long>(points, 4);
    if (allocate_shape_points(item, points) != 0)
    {
        dispose_cruiser(item);
        return nullptr;
    }
    if (type == kShapeRectangle)
        WriteRectangle(corners, item);
    else if (type == kShapeOval)
        bounds_to_oval_shape(corners, item);
    return item;
}

int16_t plugin_touched_art(shape* item, bool redo_bounds, bool invalidate, bool flush, bool update_groups)
{
    if (flush || g_touch_count >= 2)
    {
        for (int i = 0; i < g_touch_count; ++i)
        {
            TouchedSlot& s = g_touched[i];
            if (!s.item || s.item->kind != kCruiserShape)
                continue;
            if (shape_touch_host.set_path_closed)
                shape_touch_host.set_path_closed(s.item, (s.item->flags & kShapeOpenPath) == 0);
            if (s.redo_bounds && update_groups)
            {
                if (layer_list_host.shape_bounds)
                    layer_list_host.shape_bounds(s.item);
                if (shape_touch_host.update_groups)
                    shape_touch_host.update_groups(s.item);
            }
            if (s.invalidate && shape_touch_host.inval_shape_with_wings)
                shape_touch_host.inval_shape_with_wings(s.item);
            if (shape_touch_host.mark_changed)
                shape_touch_host.mark_changed();
        }
        g_touch_count = 0;
    }
    if (item)
    {
        int i = 0;
        while (i < g_touch_count && g_touched[i].item != item)
            ++i;
        if (i == g_touch_count)
        {
            g_touched[i] = TouchedSlot{item, false, false};
            ++g_touch_count;
        }
        g_touched[i].redo_bounds = g_touched[i].redo_bounds || redo_bounds;
        g_touched[i].invalidate = g_touched[i].invalidate || invalidate;
    }
    return g_touch_count;
}

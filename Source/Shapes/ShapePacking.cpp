#include "ShapePacking.h"

#include "Source/Picture/Picture.h"

#include <cstring>

namespace
{
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
int16_t ChildCount(const shape* item)
{
    int n = 0;
    for (const queue* q = item->children.next; q && q != &item->children && n < INT16_MAX; q = q->next)
        ++n;
    return int16_t(n);
}
} // namespace

void externalize_shape(uint8_t* out, const shape* item, int16_t* length)
{
    std::memset(out, 0, size_t(kPackedShapeHeaderBytes));
    Put16(out + 0, uint16_t(kPackedShapeHeaderBytes));
    Put16(out + 2, uint16_t(item->level));
    Put32(out + 4, item->flags);
    Put16(out + 8, uint16_t(item->origin_h));
    Put16(out + 10, uint16_t(item->origin_v));
    Put16(out + 12, uint16_t(item->bounds.top));
    Put16(out + 14, uint16_t(item->bounds.left));
    Put16(out + 16, uint16_t(item->bounds.bottom));
    Put16(out + 18, uint16_t(item->bounds.right));
    out[20] = item->selected;
    out[21] = item->cap_join;
    Put16(out + 22, uint16_t(item->shape_word));
    Put32(out + 24, item->fill_color);
    Put32(out + 28, item->stroke_color);
    Put32(out + 32, uint32_t(item->stroke_width));
    Put32(out + 36, uint32_t(item->miter_limit));
    Put16(out + 40, uint16_t(item->flatness));
    Put16(out + 42, uint16_t(item->last_point));
    for (int i = 0; i < 4; ++i)
        Put32(out + 44 + 4 * i, uint32_t(item->path_bounds[i]));
    Put16(out + 60, item->fill_opacity);
    Put16(out + 62, item->stroke_opacity);
    out[64] = item->shape_byte;
    Put16(out + 66, uint16_t(ChildCount(item)));
    *length = kPackedShapeHeaderBytes;
}

bool input_shape(shape* item, const uint8_t* packed, int16_t length, int16_t* children)
{
    if (!item || !packed || length < kPackedShapeHeaderBytes || length > kMaxPackedShapeHeader)
        return false;
    const auto last_point = int16_t(Get16(packed + 42));
    const auto count = int16_t(Get16(packed + 66));
    if (last_point < 0 || count < 0)
        return false;
    item->kind = kCruiserShape;
    item->level = int16_t(Get16(packed + 2));
    item->flags = Get32(packed + 4);
    item->origin_h = int16_t(Get16(packed + 8));
    item->origin_v = int16_t(Get16(packed + 10));
    item->bounds = Rect{int16_t(Get16(packed + 12)), int16_t(Get16(packed + 14)), int16_t(Get16(packed + 16)),
                        int16_t(Get16(packed + 18))};
    item->selected = packed[20];
    item->cap_join = packed[21];
    item->shape_word = int16_t(Get16(packed + 22));
    item->fill_color = Get32(packed + 24);
    item->stroke_color = Get32(packed + 28);
    item->stroke_width = int32_t(Get32(packed + 32));
    item->miter_limit = int32_t(Get32(packed + 36));
    item->flatness = int16_t(Get16(packed + 40));
    item->last_point = last_point;
    for (int i = 0; i < 4; ++i)
        item->path_bounds[i] = int32_t(Get32(packed + 44 + 4 * i));
    item->fill_opacity = Get16(packed + 60);
    item->stroke_opacity = Get16(packed + 62);
    item->shape_byte = packed[64];
    *children = count;
    return true;
}

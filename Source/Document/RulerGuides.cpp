#include "RulerGuides.h"

#include "Source/Canvas/Canvas.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Ruler units run from pixels (0) to the last the ruler menu offers.
constexpr int16_t kLastRulerUnit = 15;
} // namespace

Handle pack_ruler_guide_prefs(const canvas* document)
{
    if (!document || !document->guide_prefs)
        return nullptr;
    Handle h = NewHandle(Size(kRulerRecordBytes));
    if (!h)
        return nullptr;
    const ruler_record& r = *document->guide_prefs;
    auto* p = reinterpret_cast<uint8_t*>(*h);
    p[0] = r.shown;
    p[1] = r.snap;
    p[2] = uint8_t(uint16_t(r.unit) >> 8), p[3] = uint8_t(r.unit);
    // The origin is kept in whole pixels; the record holds 16.16.
    const uint32_t origin[2] = {uint32_t(int32_t(r.origin_h)) << 16, uint32_t(int32_t(r.origin_v)) << 16};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            p[4 + 4 * i + b] = uint8_t(origin[i] >> (24 - 8 * b));
    p[12] = document->guides ? document->guides->flags[0] : 0;
    p[13] = document->guides ? document->guides->flags[1] : 0;
    return h;
}

bool unpack_ruler_guide_prefs(canvas* document, const uint8_t* data, size_t bytes)
{
    if (!document || !document->guide_prefs || !data || bytes < kRulerRecordBytes)
        return false;
    const int16_t unit = int16_t(uint16_t(data[2] << 8 | data[3]));
    if (unit < 0 || unit > kLastRulerUnit)
        return false;
    // 16.16 to whole pixels, rounded; values beyond 16 bits are clamped.
    const auto origin = [&](int at)
    {
        const auto fixed = int32_t(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                   uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]));
        const int64_t pixels = (int64_t(fixed) + 0x8000) >> 16;
        return int16_t(std::clamp<int64_t>(pixels, INT16_MIN, INT16_MAX));
    };
    ruler_record& r = *document->guide_prefs;
    r.shown = data[0] ? 1 : 0;
    r.snap = data[1] ? 1 : 0;
    r.unit = unit;
    r.origin_h = origin(4);
    r.origin_v = origin(8);
    if (document->guides)
    {
        document->guides->flags[0] = data[12] ? 1 : 0;
        document->guides->flags[1] = data[13] ? 1 : 0;
    }
    return true;
}

namespace
{
void PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

uint32_t GetBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
} // namespace

Handle pack_guides(const canvas* document)
{
    if (!document || !document->guides)
        return nullptr;
    queue* lists[2] = {&document->guides->guides[0], &document->guides->guides[1]};
    size_t count = 0;
    for (queue* head : lists)
        count += emptyqueue(head) ? 0 : size_t(countqueue(head));
    // The count is a 16-bit value: guides past it are not stored, rather
    // than written past the record.
    count = std::min<size_t>(count, 0xFFFF);
    if (count == 0)
        return nullptr;
    Handle h = NewHandleClear(Size(count * kGuideRecordBytes));
    if (!h)
        return nullptr;
    auto* out = reinterpret_cast<uint8_t*>(*h);
    size_t written = 0;
    for (int list = 0; list < 2; ++list)
    {
        queue* head = lists[list];
        if (emptyqueue(head))
            continue;
        for (queue* q = head->prev; q != head && written < count; q = q->prev, ++written)
        {
            const auto* g = reinterpret_cast<const one_guide_rec*>(q);
            uint8_t* p = out + written * kGuideRecordBytes;
            p[0] = list == 0 ? 1 : 0;
            PutBE32(p + 2, uint32_t(g->position));
            PutBE32(p + 6, g->color);
            p[10] = g->locked ? 1 : 0;
        }
    }
    return h;
}

void unpack_guides(canvas* document, const uint8_t* data, size_t bytes)
{
    if (!document || !document->guides || !data)
        return;
    for (size_t at = 0; at + kGuideRecordBytes <= bytes; at += kGuideRecordBytes)
    {
        const uint8_t* p = data + at;
        auto* g = reinterpret_cast<one_guide_rec*>(NewPtrClear(sizeof(one_guide_rec)));
        if (!g)
            return;
        g->position = int32_t(GetBE32(p + 2));
        g->color = GetBE32(p + 6);
        g->locked = p[10] ? 1 : 0;
        queue* head = &document->guides->guides[p[0] ? 0 : 1];
        if (emptyqueue(head))
            initqueue(head);
        insqueue(head, &g->link);
    }
}

void clear_guides(canvas* document)
{
    if (!document || !document->guides)
        return;
    for (queue& head : document->guides->guides)
    {
        while (!emptyqueue(&head))
        {
            queue* q = head.next;
            remqueue(q);
            DisposePtr(reinterpret_cast<Ptr>(q));
        }
        initqueue(&head);
    }
}

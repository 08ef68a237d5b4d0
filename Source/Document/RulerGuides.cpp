#include "RulerGuides.h"

#include "Source/Canvas/Canvas.h"

#include "Platform/Memory/Memory.h"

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
    const int16_t fields[3] = {r.unit, r.origin_h, r.origin_v};
    for (int i = 0; i < 3; ++i)
        p[2 + 2 * i] = uint8_t(uint16_t(fields[i]) >> 8), p[3 + 2 * i] = uint8_t(fields[i]);
    return h;
}

bool unpack_ruler_guide_prefs(canvas* document, const uint8_t* data, size_t bytes)
{
    if (!document || !document->guide_prefs || !data || bytes < kRulerRecordBytes)
        return false;
    const auto get = [&](int at) { return int16_t(uint16_t(data[at] << 8 | data[at + 1])); };
    const int16_t unit = get(2);
    if (unit < 0 || unit > kLastRulerUnit)
        return false;
    ruler_record& r = *document->guide_prefs;
    r.shown = data[0] ? 1 : 0;
    r.snap = data[1] ? 1 : 0;
    r.unit = unit;
    r.origin_h = get(4);
    r.origin_v = get(6);
    return true;
}

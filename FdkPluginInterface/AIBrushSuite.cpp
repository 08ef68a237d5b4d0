#include "AIBrushSuite.h"

#include <algorithm>
#include <memory>

namespace
{
std::vector<RegisteredPluginBrush>& Brushes()
{
    static std::vector<RegisteredPluginBrush> brushes;
    return brushes;
}

AIBrushSuite* Build(std::unique_ptr<AIBrushSuite>& slot)
{
    if (slot)
        return slot.get();
    if (!BrushSuiteHost::engine_init)
        return nullptr;
    auto suite = std::make_unique<AIBrushSuite>();
    suite->add_brush = add_brush;
    suite->track = track;
    suite->fdkSetBrushEnables = fdkSetBrushEnables;
    BrushSuiteHost::engine_init(suite.get());
    slot = std::move(suite);
    return slot.get();
}
} // namespace

const std::vector<RegisteredPluginBrush>& RegisteredPluginBrushes()
{
    return Brushes();
}

AIBrushSuite* fdkBrushInit()
{
    static std::unique_ptr<AIBrushSuite> gBrushSuite;
    return Build(gBrushSuite);
}

AIBrushSuite* fdkBrushInitCFM()
{
    static std::unique_ptr<AIBrushSuite> gBrushSuiteCFM;
    return Build(gBrushSuiteCFM);
}

int32_t add_brush(int32_t number, const AddBrushData* data)
{
    if (!data)
        return 0;
    RegisteredPluginBrush brush;
    brush.number = number;
    // The name stops at its null or at the end of its 128 characters.
    for (int32_t c : data->menu_name)
    {
        if (c == 0)
            break;
        brush.menu_name.push_back(char32_t(c));
    }
    const size_t length = std::min<size_t>(data->identifier[0], sizeof(data->identifier) - 1);
    brush.identifier.assign(reinterpret_cast<const char*>(data->identifier + 1), length);
    brush.flags = data->flags;
    Brushes().push_back(std::move(brush));
    return 0;
}

int32_t track(void* event, canvas* document, AIBrushProcs::TrackFirstPoint first,
              AIBrushProcs::TrackNextPoint next, AIBrushProcs::TrackEnd end)
{
    if (!document || !BrushSuiteHost::track_stroke)
        return kBrushSuiteNoDocument;
    return BrushSuiteHost::track_stroke(event, document, first, next, end);
}

int32_t fdkSetBrushEnables(void*, int32_t)
{
    if (BrushSuiteHost::unimplemented)
        BrushSuiteHost::unimplemented("SetBrushEnables");
    return 0;
}

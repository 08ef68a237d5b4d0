#include "PluginBrushList.h"

std::deque<plugin_brush_entry> plugin_brushes;

int32_t call_plugin_brush(plugin_brush_entry& brush, const char* selector, void* message)
{
    if (!PluginBrushCalls::call)
        return 0x5041524D; // 'PARM'
    return PluginBrushCalls::call(brush, selector, message);
}

// The registered plug-in brushes: plug-ins that serve a brush variant as a
// pen type (100 and up) or a stroke type (10 and up). The plug-in host
// fills the list at start-up and installs how a selector reaches a brush's
// plug-in.
#pragma once

#include <cstdint>
#include <deque>

struct AI_plugin_instance;

// Bits of plugin_brush_entry::flags.
enum : uint8_t
{
    kPluginBrushPenType = 1,
    kPluginBrushStrokeType = 2,
    kPluginBrushHasOptions = 4,
    kPluginBrushPacksState = 8,
};

struct plugin_brush_entry
{
    unsigned char name[32] = {}; // Pascal, at most 31 characters
    uint8_t flags = 0;
    int16_t type = 0;
    AI_plugin_instance* instance = nullptr;
};

// Entries keep their addresses while more are added.
extern std::deque<plugin_brush_entry> plugin_brushes;

// Sends a selector (with a message whose 12-byte head the host fills, or
// null) to the brush's plug-in; the plug-in's result (0 done). Without an
// installed host nothing is sent and the result is 'PARM'.
struct PluginBrushCalls
{
    static inline int32_t (*call)(plugin_brush_entry& brush, const char* selector, void* message) = nullptr;
};
int32_t call_plugin_brush(plugin_brush_entry& brush, const char* selector, void* message);

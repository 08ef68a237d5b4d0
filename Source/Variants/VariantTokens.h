// The token writers change recording uses. The script recorder lives above
// this library and installs its writers; a null channel means every
// recording channel, as the recorder takes it.
#pragma once

#include <cstdint>

struct session_channel;

struct VariantTokenWriters
{
    void (*long_change)(session_channel*, short parameter, int32_t value) = nullptr;
    void (*short_change)(session_channel*, short parameter, short value) = nullptr;
    void (*pascal_string)(session_channel*, short token, unsigned char* text) = nullptr;
    // Refreshes the plug-in brush in effect and gives its identifier (a
    // Pascal string), or null when none is in effect.
    const unsigned char* (*current_plugin_brush)() = nullptr;
};

void set_variant_token_writers(const VariantTokenWriters& writers);

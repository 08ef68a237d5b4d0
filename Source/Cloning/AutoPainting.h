// Auto-painting as far as documents need it: each document owns a settings
// object that the auto-painting behaviour makes.
#pragma once

#include <cstdint>

class AutoPaintingSettings
{
public:
    virtual ~AutoPaintingSettings() = default;
    int16_t style = 0;
    float stroke_length = 1.0f;
    float pressure = 1.0f;
    bool randomise = true;
};

class AutoPainting
{
public:
    virtual ~AutoPainting() = default;
    static AutoPainting* instance();
    // A new settings object owned by the caller, or null.
    virtual AutoPaintingSettings* CreateAutoPaintingSettings();
    // Stops automatic painting.
    void set_stop_state() { running = false; }
    bool running = false;
};

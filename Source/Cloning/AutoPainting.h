// Auto-painting as far as documents need it: each document owns a settings
// object that the auto-painting behaviour makes.
#pragma once

#include <cstddef>
#include <cstdint>

class AutoPaintingSettings
{
public:
    virtual ~AutoPaintingSettings() = default;

    // The settings as the 11,872-byte record files carry, in memory order:
    // float stroke length at 0, float pressure at 4, int32 style at 11832,
    // int32 randomise at 11840; every other byte zero.
    static constexpr size_t kRecordBytes = 11872;
    void PackRecord(uint8_t* record) const;
    // False, nothing changed, when a value is not one the settings can
    // have (a length or pressure that is not finite or below 0, a negative
    // or too large style).
    bool UnpackRecord(const uint8_t* record);

    int16_t style = 0;
    float stroke_length = 1.0f;
    float pressure = 1.0f;
    bool randomise = true;
};

// The playing state of auto-painting and underpainting ("autopainting-
// playing" on the panel).
extern bool gAutopaintingPlaying;

class AutoPainting
{
public:
    virtual ~AutoPainting() = default;
    static AutoPainting* instance();
    // A new settings object owned by the caller, or null.
    virtual AutoPaintingSettings* CreateAutoPaintingSettings();
    // The application's settings, used for documents without their own.
    AutoPaintingSettings* GetSettings() { return &settings; }
    // A run begins: the playing state is on until set_stop_state.
    void set_play_state() { gAutopaintingPlaying = true; }
    // Stops automatic painting.
    void set_stop_state() { gAutopaintingPlaying = false; }
    // True while auto-painting or underpainting plays; the document window,
    // stroke playback and the quit check ask.
    bool isAutopaintingOrUnderpaintingPlaying() const { return gAutopaintingPlaying; }

private:
    AutoPaintingSettings settings;
};

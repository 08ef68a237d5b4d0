// The thumbnail modes of the layer list and the channel list (none, small,
// medium, large), read from the settings records when the menus are loaded
// and written back at shut-down.
//
// Main thread only.
#pragma once

#include <cstdint>

class CThumbListSettings
{
public:
    virtual ~CThumbListSettings() = default;

    static CThumbListSettings& GetThumbListSettings();

    // Reads both modes (missing or out-of-range records give 1) and allows
    // them to be written back; returns the channel list mode.
    short Init();
    short ReadSettings();
    // The stored value of record id (1 layers, 2 channels), unchecked; 1
    // when there is none.
    int32_t ReadSettings(int16_t id) const;
    // Writes both modes, only once they were read.
    void WriteSettings() const;
    void WriteSettings(int16_t id, int32_t value) const;

    void FloatersThumbnailModeChange(short mode);
    void MasksThumbnailModeChange(short mode);

    short GetFloaterThumbnailSize() const { return SizeOfMode(mLayerListMode); }
    short GetMaskThumbnailSize() const { return SizeOfMode(mChannelListMode); }
    int8_t LayerListMode() const { return mLayerListMode; }
    int8_t ChannelListMode() const { return mChannelListMode; }
    bool SettingsRead() const { return mSettingsRead; }

    // 14, 32, 64, 96 for modes 0 to 3; 14 for any other.
    static short SizeOfMode(int mode);

    // The record type and name the modes are kept under.
    static constexpr uint32_t kRecordType = 0x5468537A; // 'ThSz'
    static constexpr const char* kRecordName = "TRTS";
    static constexpr short kFloaterListUpdate = 191;
    static constexpr short kMaskListUpdate = 221;

private:
    static CThumbListSettings m_ThumbList;

    int8_t mLayerListMode = 1;
    int8_t mChannelListMode = 1;
    bool mSettingsRead = false;
};

#include "ThumbListSettings.h"

#include "Source/Startup/TavrinSettings.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <cstring>
#include <vector>

CThumbListSettings CThumbListSettings::m_ThumbList;

namespace
{
int8_t ReadMode(const CThumbListSettings& settings, int16_t id)
{
    const int32_t value = settings.ReadSettings(id);
    return (value < 0 || value > 3) ? int8_t(1) : static_cast<int8_t>(value);
}
} // namespace

CThumbListSettings& CThumbListSettings::GetThumbListSettings()
{
    return m_ThumbList;
}

short CThumbListSettings::SizeOfMode(int mode)
{
    switch (mode)
    {
    case 1:
        return 32;
    case 2:
        return 64;
    case 3:
        return 96;
    default:
        return 14;
    }
}

short CThumbListSettings::Init()
{
    return ReadSettings();
}

short CThumbListSettings::ReadSettings()
{
    mSettingsRead = true;
    mLayerListMode = ReadMode(*this, 1);
    mChannelListMode = ReadMode(*this, 2);
    return mChannelListMode;
}

int32_t CThumbListSettings::ReadSettings(int16_t id) const
{
    std::vector<uint8_t> data;
    if (!TavrinSettings::GetByOstAndId(kRecordType, id, data) || data.size() < 4)
        return 1;
    // Four bytes in the processor's (little-endian) order.
    uint32_t raw =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    int32_t value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

void CThumbListSettings::WriteSettings() const
{
    // Nothing read, nothing to give back: the stored modes stay.
    if (!mSettingsRead)
        return;
    WriteSettings(1, mLayerListMode);
    WriteSettings(2, mChannelListMode);
}

void CThumbListSettings::WriteSettings(int16_t id, int32_t value) const
{
    uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    const uint8_t bytes[4] = {uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24)};
    // A record that cannot be written is removed, so that the next start
    // reads the default rather than a stale mode.
    if (!TavrinSettings::UpdateByOstAndId(kRecordType, id, kRecordName, bytes, sizeof bytes))
        TavrinSettings::DeleteByOstAndId(kRecordType, id);
}

void CThumbListSettings::FloatersThumbnailModeChange(short mode)
{
    const auto value = static_cast<int8_t>(mode);
    if (value > 3 || value == mLayerListMode)
        return;
    mLayerListMode = value;
    update_void_dispatcher(kFloaterListUpdate, true);
}

void CThumbListSettings::MasksThumbnailModeChange(short mode)
{
    const auto value = static_cast<int8_t>(mode);
    if (value > 3 || value == mChannelListMode)
        return;
    mChannelListMode = value;
    update_void_dispatcher(kMaskListUpdate, true);
}

#include "AutoPainting.h"

#include <cmath>
#include <cstring>
#include <new>

bool gAutopaintingPlaying = false;

AutoPainting* AutoPainting::instance()
{
    static AutoPainting behaviour;
    return &behaviour;
}

AutoPaintingSettings* AutoPainting::CreateAutoPaintingSettings()
{
    return new (std::nothrow) AutoPaintingSettings();
}

namespace
{
constexpr size_t kStyleOffset = 11832, kRandomiseOffset = 11840;
} // namespace

void AutoPaintingSettings::PackRecord(uint8_t* record) const
{
    std::memset(record, 0, kRecordBytes);
    std::memcpy(record, &stroke_length, 4);
    std::memcpy(record + 4, &pressure, 4);
    const int32_t style32 = style, random32 = randomise ? 1 : 0;
    std::memcpy(record + kStyleOffset, &style32, 4);
    std::memcpy(record + kRandomiseOffset, &random32, 4);
}

bool AutoPaintingSettings::UnpackRecord(const uint8_t* record)
{
    float length, amount;
    int32_t style32, random32;
    std::memcpy(&length, record, 4);
    std::memcpy(&amount, record + 4, 4);
    std::memcpy(&style32, record + kStyleOffset, 4);
    std::memcpy(&random32, record + kRandomiseOffset, 4);
    if (!std::isfinite(length) || !std::isfinite(amount) || length < 0.0f || amount < 0.0f || style32 < 0 ||
        style32 > INT16_MAX)
        return false;
    stroke_length = length;
    pressure = amount;
    style = int16_t(style32);
    randomise = random32 != 0;
    return true;
}

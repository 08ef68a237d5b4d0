#include "Preferences.h"

#include <cstring>

preferences_record prefs;

namespace
{
// Offsets of the typed fields in the stored record.
constexpr size_t kVersion = 0, kOptionBits = 1, kConstant = 644, kUnits = 648, kScriptDays = 650,
                 kNoReader653 = 653, kBrushIncrement = 656, kGhost = 660, kEnhancedGhost = 661,
                 kAutoSelect = 662, kCloneOptions = 676, kForeground = 678, kBackground = 682,
                 kMemoryShare = 686, kCursorStyle = 690, kShowWelcome = 696, kFirstWelcome = 697;

template <class T> void Put(uint8_t* bytes, size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}
template <class T> T Get(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}
} // namespace

void prefs_set_defaults(preferences_record& record)
{
    record = preferences_record();
    uint8_t* b = record.raw;
    std::memset(b, 0, kPrefsRecordSize);
    Put<int8_t>(b, kVersion, 9);
    Put<uint8_t>(b, kOptionBits, 13);
    Put<int32_t>(b, kConstant, 81920);
    Put<int16_t>(b, kUnits, 1);
    Put<int16_t>(b, kScriptDays, 1);
    Put<uint8_t>(b, kNoReader653, 1);
    Put<float>(b, kBrushIncrement, 1.0f);
    Put<uint8_t>(b, kGhost, 1);
    Put<uint8_t>(b, kEnhancedGhost, 1);
    Put<uint8_t>(b, kCloneOptions, 0x77);
    Put<uint32_t>(b, kForeground, 0x2A63B5);
    Put<uint32_t>(b, kBackground, 0xFFFFFF);
    Put<uint32_t>(b, kMemoryShare, 80);
    Put<int16_t>(b, kCursorStyle, 1);
    Put<uint8_t>(b, kShowWelcome, 1);
    Put<uint8_t>(b, kFirstWelcome, 1);
    record.units = 1;
    record.show_welcome = 1;
}

void prefs_to_bytes(const preferences_record& record, uint8_t out[kPrefsRecordSize])
{
    std::memcpy(out, record.raw, kPrefsRecordSize);
    Put<int16_t>(out, kUnits, record.units);
    Put<uint8_t>(out, kAutoSelect, record.auto_select_layer);
    Put<uint8_t>(out, kShowWelcome, record.show_welcome);
}

int prefs_memory_share(const preferences_record& record)
{
    const uint32_t share = Get<uint32_t>(record.raw, kMemoryShare);
    return share >= 1 && share <= 100 ? int(share) : 80;
}

bool prefs_from_bytes(preferences_record& record, const uint8_t* bytes, size_t size)
{
    if (!bytes || size != kPrefsRecordSize || Get<int8_t>(bytes, kVersion) < 9)
        return false;
    std::memcpy(record.raw, bytes, kPrefsRecordSize);
    record.units = Get<int16_t>(bytes, kUnits);
    record.auto_select_layer = Get<uint8_t>(bytes, kAutoSelect);
    record.show_welcome = Get<uint8_t>(bytes, kShowWelcome);
    // A stored 0 days of kept recordings is raised to 1.
    if (Get<int16_t>(bytes, kScriptDays) == 0)
        Put<int16_t>(record.raw, kScriptDays, 1);
    return true;
}

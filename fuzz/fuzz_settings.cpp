// The settings records and the preferences record as read back from disk.
// The bytes are the settings file; each of a few records is read, one is
// rewritten and read back. The same bytes, cut or padded to the record's
// size, are taken as a stored preferences record. Oracles: reading ends and
// what it gives reads the same twice; a written record reads back exactly,
// beside every record the file held; a refused preferences record leaves
// the record alone; a taken one stores and takes back to the same bytes,
// and its memory share stays within 1 to 100.
#include "FuzzSupport.h"

#include "Source/Startup/Preferences.h"
#include "Source/Startup/TavrinSettings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("settings", what);
}

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Settings(const uint8_t* data, size_t size)
{
    const std::string path = Fuzz::WriteFile("Settings.dat", data, size);
    TavrinSettings::SetFilePath(path);
    // The first record's key, when the bytes hold one, and a fixed key.
    const uint32_t type = size >= 15 ? Read32(data + 8) : 0x50524546; // 'PREF'
    const int16_t id = size >= 15 ? int16_t(uint16_t(data[12] << 8 | data[13])) : 128;
    std::vector<uint8_t> first, again;
    std::string name, nameAgain;
    const bool found = TavrinSettings::GetByOstAndId(type, id, first, &name);
    Check(TavrinSettings::GetByOstAndId(type, id, again, &nameAgain) == found && again == first &&
              nameAgain == name,
          "a record reads differently the second time");
    std::vector<uint8_t> other;
    const bool otherFound = TavrinSettings::GetByOstAndId(0x54455354, 7, other); // 'TEST'

    static const uint8_t kFresh[] = {1, 2, 3, 0, 255};
    Check(TavrinSettings::UpdateByOstAndId(0x54455354, 7, "fresh", kFresh, sizeof kFresh),
          "a record can't be written");
    std::vector<uint8_t> back;
    std::string backName;
    Check(TavrinSettings::GetByOstAndId(0x54455354, 7, back, &backName) && backName == "fresh" &&
              back == std::vector<uint8_t>(kFresh, kFresh + sizeof kFresh),
          "a written record reads back differently");
    // Records of a readable file survive the write of another.
    if (found && otherFound && !(type == 0x54455354 && id == 7))
    {
        std::vector<uint8_t> kept;
        Check(TavrinSettings::GetByOstAndId(type, id, kept) && kept == first, "a record was lost by a write");
    }
    Check(TavrinSettings::DeleteByOstAndId(0x54455354, 7), "a record can't be deleted");
    Check(!TavrinSettings::GetByOstAndId(0x54455354, 7, back), "a deleted record reads back");
    TavrinSettings::SetFilePath(std::string());
}

void Preferences(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + std::min(size, kPrefsRecordSize));
    // The stored size is fixed: shorter inputs are taken as they are and
    // padded, so both the refusal and the reading are reached.
    preferences_record record;
    prefs_set_defaults(record);
    uint8_t before[kPrefsRecordSize];
    prefs_to_bytes(record, before);
    for (const std::vector<uint8_t>& stored : {bytes, [&]
                                               {
                                                   std::vector<uint8_t> padded(bytes);
                                                   padded.resize(kPrefsRecordSize);
                                                   return padded;
                                               }()})
    {
        preferences_record r = record;
        if (!prefs_from_bytes(r, stored.data(), stored.size()))
        {
            uint8_t after[kPrefsRecordSize];
            prefs_to_bytes(r, after);
            Check(std::memcmp(before, after, kPrefsRecordSize) == 0,
                  "a refused record changed the preferences");
            continue;
        }
        const int share = prefs_memory_share(r);
        Check(share >= 1 && share <= 100, "a memory share of " + std::to_string(share));
        uint8_t out[kPrefsRecordSize];
        prefs_to_bytes(r, out);
        preferences_record again;
        prefs_set_defaults(again);
        Check(prefs_from_bytes(again, out, kPrefsRecordSize), "a stored record is refused");
        uint8_t outAgain[kPrefsRecordSize];
        prefs_to_bytes(again, outAgain);
        Check(std::memcmp(out, outAgain, kPrefsRecordSize) == 0, "a stored record reads back differently");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = std::min<size_t>(size, 1 << 20);
    Settings(data, size);
    Preferences(data, size);
    return 0;
}

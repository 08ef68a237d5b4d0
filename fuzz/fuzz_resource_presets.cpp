// The preset store's file, read as the store opens it, and the grid records
// kept in it. Oracle: a file is either taken whole or set aside unchanged;
// a taken file writes back byte for byte and every record keeps the limits;
// 'GRST' and 'TGPS' records unpack only at their exact lengths.
#include "FuzzSupport.h"

#include "Source/Picture/GridSettings.h"
#include "Source/Workspace/ResourcePresets.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* harness = "resource_presets";
    const std::vector<uint8_t> input(data, data + size);
    std::vector<ResourcePresets::Record> records;
    const bool whole = ResourcePresets::Decode(data, size, &records);
    if (whole)
    {
        if (ResourcePresets::Encode(records) != input)
            Fuzz::Fail(harness, "a store taken whole writes back other bytes");
        for (const auto& r : records)
            if (r.name.empty() || r.name.size() > ResourcePresets::kMaxNameBytes ||
                r.data.size() > ResourcePresets::kMaxDataBytes)
                Fuzz::Fail(harness, "a record past the limits was taken");
    }

    const std::string path = Fuzz::WriteFile("store", data, size);
    std::remove((path + ".damaged").c_str());
    const bool opened = ResourcePresets::Open(path);
    if (opened != whole)
        Fuzz::Fail(harness, "opening disagrees with reading");
    if (!opened && Read(path + ".damaged") != input)
        Fuzz::Fail(harness, "a refused file was not set aside unchanged");

    for (const auto& r : records)
    {
        grid_def grid;
        if (r.type == kGridSettingsType &&
            grid_def_unpacker(r.data.data(), r.data.size(), &grid) != (r.data.size() == kGridDefBytes))
            Fuzz::Fail(harness, "a grid record unpacked at the wrong length");
        if (r.type == kGridPresetType &&
            perspective_grid_preset_unpacker(r.data.data(), r.data.size(), &grid) !=
                (r.data.size() == kGridPresetBytes))
            Fuzz::Fail(harness, "a perspective preset unpacked at the wrong length");
    }
    restore_grid_settings();
    for (const std::string& name : PB_grid_preset_names())
        PB_select_grid_preset(name);
    ResourcePresets::Close();
    *global_grid_data() = grid_def();
    return 0;
}

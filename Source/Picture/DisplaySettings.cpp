#include "DisplaySettings.h"

#include "RasterizeTile.h"
#include "ThreadBuffers.h"

#include "DataBinding/DataSource.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/ITileManager.h"
#include "UXUtility/StringTable.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace Halvane::Tavrin::DataBinding;

PictureDisplayHost picture_display_host;
int16_t sZoomFactorCached = 16;

namespace
{
constexpr int16_t kToolText = 15;
constexpr int16_t kKindText = 6;
constexpr int16_t kMouseDown = 1;
constexpr int16_t kKeyDown = 3;

class HighQualityDisplayListener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource*) override
    {
        if (picture_display_host.redraw_whole_edit_area)
            picture_display_host.redraw_whole_edit_area();
    }
};

class CacheLevelsListener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource* source) override
    {
        if (auto* typed = dynamic_cast<const TypedDataSource<float>*>(source))
            sZoomFactorCached = int16_t(std::pow(2.0, 5.0 - double(typed->getValue())));
    }
};

// The rasteriser reads a plain switch; the preference drives it.
class AreaAveragingListener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource* source) override
    {
        if (auto* typed = dynamic_cast<const TypedDataSource<bool>*>(source))
            rasterize_settings.area_averaging = typed->getValue();
    }
};

struct DisplaySettings
{
    DataSource<bool> sHighQualityDisplay{"high-quality-display", true, true};
    DataSource<float> sCacheLevels{"cache-levels", 4.0f, true};
    DataSource<bool> sAreaAveraging{"area-averaging", true, true};
    HighQualityDisplayListener highQualityListener;
    CacheLevelsListener cacheLevelsListener;
    AreaAveragingListener areaAveragingListener;

    DisplaySettings()
    {
        sHighQualityDisplay.registerForChangeNotifications(&highQualityListener, true);
        sCacheLevels.registerForChangeNotifications(&cacheLevelsListener, true);
        sAreaAveraging.registerForChangeNotifications(&areaAveragingListener, true);
    }
};

DisplaySettings& Settings()
{
    static DisplaySettings settings;
    return settings;
}

// Made at start-up, as the module's static objects.
[[maybe_unused]] const bool kSettingsMade = (Settings(), true);

// The first occurrence of marker replaced by the number's decimal text.
std::string ReplaceMarker(std::wstring text, const wchar_t* marker, long long number)
{
    const std::wstring::size_type at = text.find(marker);
    if (at != std::wstring::npos)
    {
        TZkStringUTF8 value;
        value.FromInt(number);
        text.replace(at, std::wcslen(marker), std::wstring(value.GetWide()));
    }
    return TZkStringUTF8(text).GetUTF8();
}
} // namespace

bool high_quality_display()
{
    return Settings().sHighQualityDisplay.getValue();
}

void set_high_quality_display(bool on)
{
    Settings().sHighQualityDisplay = on;
}

bool area_averaging()
{
    return Settings().sAreaAveraging.getValue();
}

void set_area_averaging(bool on)
{
    Settings().sAreaAveraging = on;
}

float cache_levels()
{
    return Settings().sCacheLevels.getValue();
}

void set_cache_levels(float levels)
{
    Settings().sCacheLevels = levels;
}

void memory_info_texts(char texts[4][256])
{
    const RIPInfo info = RIP_instance()->GetRIPInfo();
    const struct
    {
        const wchar_t* key;
        const wchar_t* marker;
        long long number;
    } rows[4] = {
        {L"109_5", L"^0", info.tileCount},
        {L"109_3", L"^1", info.lockedTiles},
        {L"109_6", L"^2", info.freeUnlockedTiles},
        {L"109_4", L"^3", (long long)(RIP_instance()->GetTotalMemForApp() >> 10)},
    };
    Halvane::Tavrin::Utility::String::Table* strings = Halvane::Tavrin::Utility::String::Table::instance();
    for (int i = 0; i < 4; ++i)
    {
        // A missing text is the table's placeholder, with nothing replaced.
        std::wstring text = strings ? strings->getString(L"Str#", rows[i].key) : std::wstring(rows[i].key);
        std::snprintf(texts[i], 256, "%s", ReplaceMarker(text, rows[i].marker, rows[i].number).c_str());
    }
}

void memory_info()
{
    char texts[4][256];
    memory_info_texts(texts);
    static const char* const names[4] = {"Memory-Info-Dialog-Total-Tiles", "Memory-Info-Dialog-Locked-Tiles",
                                         "Memory-Info-Dialog-Free-Tiles", "Memory-Info-Dialog-Free-Heap"};
    // Named, they are registered for the dialog; destroyed, they leave.
    std::unique_ptr<DataSource<std::wstring>> sources[4];
    for (int i = 0; i < 4; ++i)
    {
        TZkStringUTF8 text;
        text.FromUTF8(texts[i]);
        sources[i] =
            std::make_unique<DataSource<std::wstring>>(names[i], std::wstring(text.GetWide()), false);
    }
    if (picture_display_host.run_modal_dialog)
        picture_display_host.run_modal_dialog("Memory Info");
}

void resume_mem_with_mainbuf()
{
    if (ITileManager* manager = ITileManager::instance())
        manager->memory_prep(manager->GetDesiredFreeMem());
}

bool test_view_abort()
{
    const PictureDisplayHost& host = picture_display_host;
    if (!host.peek_view_event)
        return false;
    int16_t what = 0;
    uint32_t message = 0;
    while (host.peek_view_event(&what, &message))
    {
        const bool space = what == kKeyDown && (message & 0xFF) == ' ';
        if (!space || what == kMouseDown)
            return true;
        // A space typed into a text layer is typing, not a request to stop.
        if (host.active_tool && host.active_tool() == kToolText && host.current_layer_kind &&
            host.current_layer_kind() == kKindText)
            return true;
        if (!host.drop_view_event)
            return false;
        host.drop_view_event();
    }
    return false;
}

void deinitializeDisplayCode()
{
    // The display's compositing tiles go back to the tile manager; the pools
    // themselves are freed with the rest. Arrays never made are passed over.
    ITileManager* manager = ITileManager::instance();
    for (ITile** array : {wet_tiles, marker_tiles, combine_tiles})
    {
        if (!array || !manager)
            continue;
        for (int i = 0; i < max_tiles; ++i)
            if (array[i])
            {
                manager->ungrab_tile(array[i]);
                array[i] = nullptr;
            }
    }
    dispose_per_thread_buffers();
}

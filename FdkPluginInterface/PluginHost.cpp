#include "PluginHost.h"

#include "DataBinding/ListDataSource.h"
#include "FdkPluginInterface/PluginBrushList.h"
#include "Source/Cocoa/MenuHandleDatasource.h"

#include <cstring>

using Halvane::Tavrin::DataBinding::ListDataSource;

std::deque<AI_plugin_entry> plugin_acquires;
std::deque<AI_plugin_entry> plugin_exports;
std::deque<AI_plugin_entry> plugin_output_previews;
int16_t nacquires = 0;
int16_t nexports = 0;
int16_t npoutput_previews = 0;
std::array<std::deque<AI_plugin_entry>, kFilterLists> plugin_filters;
std::array<int16_t, kFilterLists> nfilt_menu{};
std::deque<AI_code_module> code_modules;
BasicSuite gBasicSuite;
BasicSuite gBasicSuiteCFM;

ListDataSource<short>& AquireMenuDS()
{
    // The name's spelling is the framework's.
    static auto* source = new ListDataSource<short>("Aquire-Plugins-List-Datasource", -1, false);
    return *source;
}

ListDataSource<short>& ExportMenuDS()
{
    static auto* source = new ListDataSource<short>("Export-Plugins-List-Datasource", -1, false);
    return *source;
}

std::array<SuiteRow, kSuiteCount>& suite_table()
{
    static std::array<SuiteRow, kSuiteCount> table = {{
        {"AI Mac Plugin Suite", 2, nullptr, nullptr},    {"AI Plugin Suite", 2, nullptr, nullptr},
        {"AI Art Suite", 2, nullptr, nullptr},           {"AI Matching Art Suite", 2, nullptr, nullptr},
        {"Fdk Art Material Suite", 1, nullptr, nullptr}, {"AI Path Suite", 2, nullptr, nullptr},
        {"AI Path Style Suite", 2, nullptr, nullptr},    {"Fdk Plugin Floater Suite", 1, nullptr, nullptr},
        {"Fdk Go Plugin Brush", 2, nullptr, nullptr},    {"Fdk Output Preview", 1, nullptr, nullptr},
        {"Fdk Picture Suite", 2, nullptr, nullptr},      {"AI Block Suite", 2, nullptr, nullptr},
        {"AI Document View Suite", 2, nullptr, nullptr}, {"AI File Format Suite", 4, nullptr, nullptr},
        {"AI Group Suite", 2, nullptr, nullptr},         {"AI Mac File Format Suite", 2, nullptr, nullptr},
        {"AI Layer Suite", 4, nullptr, nullptr},         {"AI User Suite", 2, nullptr, nullptr},
        {"AI Mac User Suite", 3, nullptr, nullptr},      {"AI Fdk User Suite", 1, nullptr, nullptr},
        {"Fdk Tavrin Pack Suite", 1, nullptr, nullptr},
    }};
    return table;
}

bool install_suite_builders(const char* name, SuiteBuilder build, SuiteBuilder buildCFM)
{
    if (!name)
        return false;
    for (SuiteRow& row : suite_table())
        if (std::strcmp(row.name, name) == 0)
        {
            row.build = build;
            row.buildCFM = buildCFM;
            return true;
        }
    return false;
}

namespace
{
// The first row of that name whose highest version reaches the request;
// names compare byte for byte.
const SuiteRow* FindSuite(const char* name, int32_t version)
{
    if (!name)
        return nullptr;
    for (const SuiteRow& row : suite_table())
        if (std::strcmp(row.name, name) == 0 && row.highestVersion >= version)
            return &row;
    return nullptr;
}

int32_t Acquire(const void* table, const void** suite)
{
    *suite = table;
    return table ? 0 : kFdkSuiteNotFound;
}
} // namespace

const void* get_suite(const char* name, int32_t version)
{
    const SuiteRow* row = FindSuite(name, version);
    return row && row->build ? row->build() : nullptr;
}

const void* get_suiteCFM(const char* name, int32_t version)
{
    const SuiteRow* row = FindSuite(name, version);
    return row && row->buildCFM ? row->buildCFM() : nullptr;
}

int32_t fdkAcquireSuite(const char* name, int32_t version, const void** suite)
{
    if (!suite)
        return kFdkBadParameter;
    *suite = nullptr;
    return Acquire(get_suite(name, version), suite);
}

int32_t fdkAcquireSuiteCFM(const char* name, int32_t version, const void** suite)
{
    if (!suite)
        return kFdkBadParameter;
    *suite = nullptr;
    return Acquire(get_suiteCFM(name, version), suite);
}

// Tables are shared and live to the end of the run: nothing to release.
int32_t fdkReleaseSuite(const void*)
{
    return 0;
}

int32_t fdkReleaseSuiteCFM(const void*)
{
    return 0;
}

void init_plugins_menu()
{
    plugin_acquires.clear();
    plugin_exports.clear();
    nacquires = nexports = 0;
    // The listed entries and the menu items correspond one to one, so a
    // second start-up in the same process empties the items as well.
    AquireMenuDS().clear();
    ExportMenuDS().clear();
    MenuHandleDatasource::bridge("Aquire-Plugins-List-Datasource", "MenuFile|Acquire",
                                 "MenuFile|ClickAcquire");
    MenuHandleDatasource::bridge("Export-Plugins-List-Datasource", "MenuFile|Export", "MenuFile|ClickExport");
}

void before_install_plugins()
{
    init_plugins_menu();
    plugin_brushes.clear();
    plugin_output_previews.clear();
    npoutput_previews = 0;
    plugin_filters[0].clear();
    nfilt_menu[0] = 0;
    gBasicSuite = {fdkAcquireSuite, fdkReleaseSuite};
    // Code-fragment pointers are the functions themselves on this platform.
    gBasicSuiteCFM = {fdkAcquireSuiteCFM, fdkReleaseSuiteCFM};
    code_modules.clear();
}

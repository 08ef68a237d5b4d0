// The plug-in host's lists and its basic suite, prepared at start-up before
// any plug-in is installed: the acquire and export formats (shown in the
// File menu's Acquire and Export lists), the output previews, the filters
// by category, the code modules and the two basic suites a plug-in asks
// every other suite through.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace Halvane::Tavrin::DataBinding
{
template <class K> class ListDataSource;
}

// An entry a plug-in registered: its menu name, its kind and whether it is
// shown in its menu list (hidden entries follow every listed one).
struct AI_plugin_entry
{
    std::string name;
    int16_t kind = 0;
    uint8_t listed = 0;
};

// A plug-in's code as installed; kind 6 for one compiled into the program.
struct AI_code_module
{
    int16_t kind = 0;
    int32_t (*entry)(const char* selector, void* message) = nullptr;
};

extern std::deque<AI_plugin_entry> plugin_acquires;
extern std::deque<AI_plugin_entry> plugin_exports;
extern std::deque<AI_plugin_entry> plugin_output_previews;
extern int16_t nacquires;
extern int16_t nexports;
extern int16_t npoutput_previews;
// List 0 holds the filters without a category, 1 to 19 the categories.
constexpr int kFilterLists = 20;
extern std::array<std::deque<AI_plugin_entry>, kFilterLists> plugin_filters;
extern std::array<int16_t, kFilterLists> nfilt_menu;
extern std::deque<AI_code_module> code_modules;

// The File menu's acquire and export lists.
Halvane::Tavrin::DataBinding::ListDataSource<short>& AquireMenuDS();
Halvane::Tavrin::DataBinding::ListDataSource<short>& ExportMenuDS();

// The basic suite: how a plug-in acquires and releases every other suite.
typedef int32_t (*AcquireSuiteProc)(const char* name, int32_t version, const void** suite);
typedef int32_t (*ReleaseSuiteProc)(const void* suite);
struct BasicSuite
{
    AcquireSuiteProc AcquireSuite = nullptr;
    ReleaseSuiteProc ReleaseSuite = nullptr;
};
extern BasicSuite gBasicSuite;
extern BasicSuite gBasicSuiteCFM;

constexpr int32_t kFdkBadParameter = 0x5041524D;  // 'PARM'
constexpr int32_t kFdkSuiteNotFound = 0x5354453F; // 'STE?'

// The suites by name with their highest versions, in look-up order; each
// suite's owner installs the builders of its table and its twin (null:
// the table cannot be had yet, and the look-up answers none).
typedef const void* (*SuiteBuilder)();
struct SuiteRow
{
    const char* name;
    int32_t highestVersion;
    SuiteBuilder build;
    SuiteBuilder buildCFM;
};
constexpr int kSuiteCount = 21;
std::array<SuiteRow, kSuiteCount>& suite_table();
// False for a name that is not in the table.
bool install_suite_builders(const char* name, SuiteBuilder build, SuiteBuilder buildCFM);

const void* get_suite(const char* name, int32_t version);
const void* get_suiteCFM(const char* name, int32_t version);
int32_t fdkAcquireSuite(const char* name, int32_t version, const void** suite);
int32_t fdkReleaseSuite(const void* suite);
int32_t fdkAcquireSuiteCFM(const char* name, int32_t version, const void** suite);
int32_t fdkReleaseSuiteCFM(const void* suite);

// Empties the acquire and export lists and their data sources, and binds
// the two lists to the File menu's Acquire and Export items.
void init_plugins_menu();
// Start-up, once before any plug-in is installed: the menus, the empty
// lists, the basic suites, no code modules.
void before_install_plugins();

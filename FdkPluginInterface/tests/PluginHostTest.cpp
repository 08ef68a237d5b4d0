#include "FdkPluginInterface/PluginHost.h"

#include "DataBinding/ListDataSource.h"
#include "FdkPluginInterface/PluginBrushList.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Source/Cocoa/MenuHandleDatasource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const int kFileFormatTable = 1;
const int kFileFormatTwin = 2;
const void* BuildFileFormat()
{
    return &kFileFormatTable;
}
const void* BuildFileFormatCFM()
{
    return &kFileFormatTwin;
}
} // namespace

TEST(PluginHost, BeforeInstallEmptiesTheListsAndBindsTheFileMenus)
{
    Halvane::Tavrin::Framework::ResetSCKManager();
    plugin_acquires.push_back({"Old", 2, 1});
    nacquires = 1;
    plugin_exports.push_back({"Old", 3, 1});
    plugin_output_previews.push_back({"Preview", 8, 0});
    npoutput_previews = 1;
    plugin_filters[0].push_back({"Blur", 1, 1});
    nfilt_menu[0] = 1;
    plugin_brushes.emplace_back();
    code_modules.push_back({6, nullptr});
    AquireMenuDS().addBack(0, L"Old");
    ExportMenuDS().addBack(0, L"Old");

    before_install_plugins();

    EXPECT_TRUE(plugin_acquires.empty());
    EXPECT_TRUE(plugin_exports.empty());
    EXPECT_EQ(nacquires, 0);
    EXPECT_TRUE(plugin_output_previews.empty());
    EXPECT_EQ(npoutput_previews, 0);
    EXPECT_TRUE(plugin_filters[0].empty());
    EXPECT_EQ(nfilt_menu[0], 0);
    EXPECT_TRUE(plugin_brushes.empty());
    EXPECT_TRUE(code_modules.empty());
    EXPECT_EQ(AquireMenuDS().count(), 0u);
    EXPECT_EQ(ExportMenuDS().count(), 0u);

    EXPECT_TRUE(MenuHandleDatasource::isBridged("Aquire-Plugins-List-Datasource"));
    EXPECT_TRUE(MenuHandleDatasource::isBridged("Export-Plugins-List-Datasource"));
    EXPECT_EQ(AquireMenuDS().getItemCommand(), "MenuFile|ClickAcquire");
    EXPECT_EQ(ExportMenuDS().getItemCommand(), "MenuFile|ClickExport");
    const std::vector<std::string> announced = {"MenuFile|Acquire", "MenuFile|Export"};
    EXPECT_EQ(Halvane::Tavrin::Framework::AnnouncedMenus(), announced);

    EXPECT_EQ(gBasicSuite.AcquireSuite, &fdkAcquireSuite);
    EXPECT_EQ(gBasicSuite.ReleaseSuite, &fdkReleaseSuite);
    EXPECT_EQ(gBasicSuiteCFM.AcquireSuite, &fdkAcquireSuiteCFM);
    EXPECT_EQ(gBasicSuiteCFM.ReleaseSuite, &fdkReleaseSuiteCFM);
    Halvane::Tavrin::Framework::ResetSCKManager();
}

TEST(PluginHost, SuitesAreFoundByNameUpToTheirHighestVersion)
{
    ASSERT_TRUE(install_suite_builders("AI File Format Suite", BuildFileFormat, BuildFileFormatCFM));
    EXPECT_FALSE(install_suite_builders("AI Nothing Suite", BuildFileFormat, BuildFileFormatCFM));
    const struct
    {
        const char* name;
        int32_t version;
        bool found;
    } cases[] = {{"AI File Format Suite", 4, true},  {"AI File Format Suite", 1, true},
                 {"AI File Format Suite", 0, true},  {"AI File Format Suite", -5, true},
                 {"AI File Format Suite", 5, false}, {"ai file format suite", 1, false},
                 {"AI File Format", 1, false},       {nullptr, 1, false}};
    for (const auto& c : cases)
    {
        const void* suite = &kFileFormatTwin;
        EXPECT_EQ(fdkAcquireSuite(c.name, c.version, &suite), c.found ? 0 : kFdkSuiteNotFound)
            << (c.name ? c.name : "null") << " " << c.version;
        EXPECT_EQ(suite, c.found ? static_cast<const void*>(&kFileFormatTable) : nullptr);
    }
    // The twin table through the code-fragment basic suite.
    const void* twin = nullptr;
    EXPECT_EQ(fdkAcquireSuiteCFM("AI File Format Suite", 2, &twin), 0);
    EXPECT_EQ(twin, &kFileFormatTwin);
    // A suite whose owner has installed no builder yet is not found.
    const void* material = &kFileFormatTable;
    EXPECT_EQ(fdkAcquireSuite("Fdk Art Material Suite", 1, &material), kFdkSuiteNotFound);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(fdkAcquireSuite("AI File Format Suite", 1, nullptr), kFdkBadParameter);
    EXPECT_EQ(fdkReleaseSuite(nullptr), 0);
    EXPECT_EQ(fdkReleaseSuiteCFM(&kFileFormatTable), 0);
    install_suite_builders("AI File Format Suite", nullptr, nullptr);
}

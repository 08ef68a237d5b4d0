#include "Source/Workspace/ContentsManager.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

#include <string>

using Halvane::Tavrin::ContentsManager;
using Halvane::Tavrin::Utility::String::Table;

namespace
{

class ContentsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        std::string path = folder.Write("Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                                       "<category key=\"Str#\">"
                                                       "<string key=\"3_3\" value=\"Tavrin Papers\"/>"
                                                       "<string key=\"3_5\" value=\"Selections\"/>"
                                                       "<string key=\"3_6\" value=\"Tavrin Selections\"/>"
                                                       "<string key=\"1003_4\" value=\"Tavrin Looks\"/>"
                                                       "<string key=\"3_108\" value=\"Flow Maps\"/>"
                                                       "</category></strings>");
        ASSERT_TRUE(strings.load(path.c_str(), false, false));
    }

    TestFolder folder;
    Table strings;
};

TEST_F(ContentsManagerTest, DefaultNamesByTypeAndPlatform)
{
    const struct
    {
        int type;
        int platform;
        const char* name;
    } cases[] = {
        {ContentsManager::kUserPrefsFile, 0, "UserPrefs.xml"},
        {ContentsManager::kWorkspaceFile, 0, "Workspace.xml"},
        {ContentsManager::kColorSetLibrary, 1, "Tavrin Colors"},
        {ContentsManager::kMixerPads, 0, "Mixer Pads"},
        {ContentsManager::kPaperLibrary, 0, "Tavrin Papers"},
        // No entry of its own for the common platform.
        {ContentsManager::kPaperLibrary, 1, "Tavrin Papers"},
        {ContentsManager::kSelectionPortfolioLibrary, 0, "Tavrin Selections"},
        {ContentsManager::kSelectionPortfolioLibrary, 1, "Selections"},
        // Other platform numbers take the platform's own names.
        {ContentsManager::kSelectionPortfolioLibrary, 2, "Tavrin Selections"},
        {ContentsManager::kLookLibrary, 0, "Tavrin Looks"},
        {ContentsManager::kFlowMapLibrary, 0, "Flow Maps"},
        // The table lacks the entry.
        {ContentsManager::kNozzleLibrary, 0, ""},
        {ContentsManager::kImagePortfolioLibrary, 1, ""},
        // No name at all.
        {0, 0, ""},
        {5, 0, ""},
        {11, 0, ""},
        {30, 0, ""},
        {33, 0, ""},
        {-1, 0, ""},
        {127, 0, ""},
        {1000, 0, ""},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.type) + "/" + std::to_string(entry.platform));
        EXPECT_EQ(ContentsManager::GetDefaultFileName(entry.type, entry.platform, strings),
                  TZkStringUTF8(entry.name));
    }
}

// Literal and empty names never read the shared table, which needs the
// application services: the preferences file is named before they exist.
TEST(ContentsManagerNoServices, LiteralNamesWithoutTheSharedTable)
{
    Halvane::Tavrin::Framework::SetAppServicesFactory(nullptr);
    EXPECT_EQ(
        ContentsManager::GetDefaultFileName(ContentsManager::kUserPrefsFile, ContentsManager::kPlatformMac),
        TZkStringUTF8("UserPrefs.xml"));
    for (int type : {5, 11, 30, 40})
        EXPECT_EQ(ContentsManager::GetDefaultFileName(type, ContentsManager::kPlatformMac), TZkStringUTF8())
            << type;
}

} // namespace

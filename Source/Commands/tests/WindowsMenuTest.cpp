#include "Source/Commands/WindowsMenu.h"
#include "DataBinding/tests/TestServices.h"
#include "Source/DataSources/ApplicationDefaults.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using Halvane::Tavrin::Framework::ApplicationDefaults;

// Three stand-in documents: the hooks only compare and name the addresses.
struct FakeDocuments
{
    static inline int storage[3];
    static inline EditArea* current = nullptr;
    static inline std::vector<EditArea*> activated;
    static inline int matchColorRebuilds = 0;
    static inline bool toolAccepts = true;
    static inline std::vector<std::string> opened;

    static EditArea* area(int i) { return reinterpret_cast<EditArea*>(&storage[i]); }
};

class WindowsMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        FakeDocuments::current = nullptr;
        FakeDocuments::activated.clear();
        FakeDocuments::matchColorRebuilds = 0;
        FakeDocuments::toolAccepts = true;
        FakeDocuments::opened.clear();
        WindowsMenuHooks& hooks = windows_menu_hooks();
        hooks = WindowsMenuHooks();
        hooks.fileName = [](EditArea* area)
        {
            for (int i = 0; i < 3; ++i)
                if (area == FakeDocuments::area(i))
                    return L"Doc" + std::to_wstring(i + 1) + L".rif";
            return std::wstring(L"?");
        };
        hooks.current = [] { return FakeDocuments::current; };
        hooks.makeActive = [](EditArea* area) { FakeDocuments::activated.push_back(area); };
        hooks.redoMatchColorMenu = [] { ++FakeDocuments::matchColorRebuilds; };
        hooks.acceptToolStateChange = [](int command)
        { return command == 849 && FakeDocuments::toolAccepts; };
        hooks.openTemplate = [](const std::string& path)
        {
            FakeDocuments::opened.push_back(path);
            return true;
        };
        ApplicationDefaults::Instance().LoadText("<defaults/>");
    }
    void TearDown() override
    {
        windows_on_menu.clear();
        template_vector.clear();
        windows_menu_hooks() = WindowsMenuHooks();
        redo_windows_menu();
        build_templates_menu();
        ApplicationDefaults::Instance().Reset();
    }
};

TEST_F(WindowsMenuTest, NoDocumentGivesAnEmptyListAndNoColourMatchRebuild)
{
    mWindowsMenuDS.addBack(0, L"stale");
    redo_windows_menu();
    EXPECT_EQ(mWindowsMenuDS.count(), 0u);
    EXPECT_EQ(FakeDocuments::matchColorRebuilds, 0);
}

TEST_F(WindowsMenuTest, DocumentsFollowASeparatorAndTheCurrentOneIsSelected)
{
    windows_on_menu = {FakeDocuments::area(0), nullptr, FakeDocuments::area(1), FakeDocuments::area(2)};
    FakeDocuments::current = FakeDocuments::area(2);
    redo_windows_menu();
    ASSERT_EQ(mWindowsMenuDS.count(), 4u);
    EXPECT_EQ(mWindowsMenuDS.getValueAtIndex(0), L"MenuFile|(-");
    EXPECT_EQ(mWindowsMenuDS.getValueAtIndex(1), L"Doc1.rif");
    EXPECT_EQ(mWindowsMenuDS.getValueAtIndex(2), L"Doc2.rif");
    EXPECT_EQ(mWindowsMenuDS.getValueAtIndex(3), L"Doc3.rif");
    for (unsigned long i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(mWindowsMenuDS.getIsEnabledAtIndex(i));
        EXPECT_EQ(mWindowsMenuDS.getKeyAtIndex(i), 0);
    }
    EXPECT_EQ(mWindowsMenuDS.getSelectedIndex(), 3u);
    EXPECT_EQ(FakeDocuments::matchColorRebuilds, 1);
}

TEST_F(WindowsMenuTest, ChoosingAnItemActivatesItsDocumentOnly)
{
    windows_on_menu = {FakeDocuments::area(0), FakeDocuments::area(1), FakeDocuments::area(2)};
    FakeDocuments::current = FakeDocuments::area(0);
    redo_windows_menu();
    ASSERT_EQ(mWindowsMenuDS.count(), 4u);

    mWindowsMenuDS.setSelectedIndex(2);
    ASSERT_EQ(FakeDocuments::activated.size(), 1u);
    EXPECT_EQ(FakeDocuments::activated[0], FakeDocuments::area(1));

    // The separator and the current document's own item do nothing.
    mWindowsMenuDS.setSelectedIndex(0);
    mWindowsMenuDS.setSelectedIndex(1);
    EXPECT_EQ(FakeDocuments::activated.size(), 1u);
}

TEST_F(WindowsMenuTest, TemplateNamesAreShortenedToTheLimit)
{
    template_vector = {{L"Short.rif", "/t/Short.rif"},
                       {L"A template name well beyond the limit.rif", "/t/Long.rif"}};
    build_templates_menu();
    ASSERT_EQ(mTemplatesMenuDS.count(), 2u);
    EXPECT_EQ(mTemplatesMenuDS.getValueAtIndex(0), L"Short.rif");
    EXPECT_EQ(mTemplatesMenuDS.getKeyAtIndex(0), 0);
    EXPECT_EQ(mTemplatesMenuDS.getKeyAtIndex(1), 1);
    const std::wstring shortened = mTemplatesMenuDS.getValueAtIndex(1);
    EXPECT_EQ(shortened.size(), 25u);
    EXPECT_EQ(shortened, L"A template ...e limit.rif");
    EXPECT_EQ(mTemplatesMenuDS.getSelectedIndex(), static_cast<unsigned long>(-1));

    ApplicationDefaults::Instance().LoadText(
        "<defaults><default key=\"Maximum-Template-Name-Length\" value=\"10\"/></defaults>");
    build_templates_menu();
    EXPECT_EQ(mTemplatesMenuDS.getValueAtIndex(0), L"Short.rif");
    EXPECT_EQ(mTemplatesMenuDS.getValueAtIndex(1), L"A te...rif");
}

TEST_F(WindowsMenuTest, ChoosingATemplateOpensItAndClearsTheSelection)
{
    template_vector = {{L"One.rif", "/t/One.rif"}, {L"Two.rif", "/t/Two.rif"}};
    build_templates_menu();

    mTemplatesMenuDS.setSelectedIndex(1);
    EXPECT_EQ(mTemplatesMenuDS.getSelectedIndex(), static_cast<unsigned long>(-1));
    mTemplatesMenuDS.setSelectedIndex(1);
    EXPECT_EQ(FakeDocuments::opened, (std::vector<std::string>{"/t/Two.rif", "/t/Two.rif"}));

    // A tool that will not end its state keeps the template shut, and the
    // selection still returns to none.
    FakeDocuments::toolAccepts = false;
    mTemplatesMenuDS.setSelectedIndex(0);
    EXPECT_EQ(FakeDocuments::opened.size(), 2u);
    EXPECT_EQ(mTemplatesMenuDS.getSelectedIndex(), static_cast<unsigned long>(-1));
}

TEST(TruncateFileName, KeepsBothEndsAroundDots)
{
    struct Case
    {
        const wchar_t* name;
        unsigned limit;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"abcdef", 6, L"abcdef"},
        {L"abcdefg", 6, L"ab...g"},
        {L"abcdefghij", 7, L"ab...ij"},
        {L"abcdefghij", 8, L"abc...ij"},
        {L"abcdefghij", 3, L"..."},
        {L"abcdefghij", 1, L"."},
        {L"", 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(truncate_file_name(c.name, c.limit), c.expected) << "limit " << c.limit;
}
} // namespace

#include "Platform/Bundles/Bundles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

using namespace Platform;

namespace
{
// Sets or clears the language variables for one test and puts them back.
class LanguageEnvironment
{
public:
    LanguageEnvironment()
    {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name))
                saved[name] = value;
            else
                saved[name] = std::nullopt;
        for (const char* name : kNames)
            unsetenv(name);
    }
    ~LanguageEnvironment()
    {
        for (auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    void Set(const char* name, const char* value) { setenv(name, value, 1); }

    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::map<std::string, std::optional<std::string>> saved;
};

class BundleFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        SetBundleResourcesFolder(root + "/");
    }
    void TearDown() override
    {
        SetBundleResourcesFolder("");
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void Folder(const std::string& relative) { ASSERT_EQ(mkdir((root + "/" + relative).c_str(), 0700), 0); }
    void File(const std::string& relative) { std::ofstream(root + "/" + relative) << "x"; }

    std::string root;
    LanguageEnvironment environment;
};
} // namespace

TEST(BundlesPreferredLocalizations, MatchesThePreferencesInOrder)
{
    struct Case
    {
        std::vector<std::string> offered;
        std::vector<std::string> preferences;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"English", "French", "German"}, {"fr_FR.UTF-8"}, {"French"}},
        {{"en", "fr", "fr_CA"}, {"fr_CA.UTF-8@euro"}, {"fr_CA"}},
        {{"en", "pt-BR", "pt"}, {"pt_BR"}, {"pt-BR"}},
        {{"en", "pt"}, {"pt_BR"}, {"pt"}},
        {{"en", "zh_TW"}, {"zh"}, {"zh_TW"}},
        {{"English", "German", "Japanese"}, {"ja", "de_DE"}, {"Japanese", "German"}},
        {{"en", "de"}, {"de_AT", "de_DE"}, {"de"}},
        // Nothing matches: the development localisation.
        {{"English", "French"}, {"ko_KR.UTF-8"}, {"English"}},
        {{"French", "en"}, {}, {"en"}},
        {{"French", "German"}, {"ko"}, {"French"}},
        {{}, {"fr"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferredLocalizations(c.offered, c.preferences), c.expected)
            << "first preference " << (c.preferences.empty() ? "(none)" : c.preferences[0]);
}

TEST(BundlesUserLanguagePreferences, ReadsTheVariablesInPosixOrder)
{
    struct Case
    {
        std::map<std::string, std::string> variables;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, {"fr_FR"}},
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP"}}, {"ja_JP"}},
        {{{"LANGUAGE", "pt_BR:pt::en"}, {"LANG", "de_DE"}}, {"pt_BR", "pt", "en", "de_DE"}},
        {{{"LANG", "C.UTF-8"}}, {}},
        {{{"LC_ALL", "POSIX"}, {"LANG", "fr_FR"}}, {}},
    };
    for (const Case& c : cases)
    {
        LanguageEnvironment environment;
        for (const auto& [name, value] : c.variables)
            environment.Set(name.c_str(), value.c_str());
        EXPECT_EQ(UserLanguagePreferences(), c.expected) << c.variables.size() << " variables";
    }
}

TEST_F(BundleFolder, ListsTheLocalisationFoldersOnly)
{
    Folder("fr.lproj");
    Folder("English.lproj");
    Folder("Images");
    File("Stray.lproj"); // a file, not a localisation
    EXPECT_EQ(BundleLocalizations(), (std::vector<std::string>{"English", "fr"}));
}

TEST_F(BundleFolder, SearchesTheLocalisationsThenTheDevelopmentOneThenThePlainFolder)
{
    Folder("English.lproj");
    Folder("French.lproj");
    File("English.lproj/Both.txt");
    File("French.lproj/Both.txt");
    File("English.lproj/EnglishOnly.txt");
    File("Plain.txt");
    File("French.lproj/Plain.txt");
    Folder("Framework");
    environment.Set("LANG", "fr_FR.UTF-8");

    EXPECT_EQ(BundleResourcePath("Both.txt"), root + "/French.lproj/Both.txt");
    EXPECT_EQ(BundleResourcePath("EnglishOnly.txt"), root + "/English.lproj/EnglishOnly.txt");
    EXPECT_EQ(BundleResourcePath("Plain.txt"), root + "/French.lproj/Plain.txt");
    EXPECT_EQ(BundleResourcePath("Framework"), root + "/Framework");
    EXPECT_EQ(BundleResourcePath("Missing.txt"), "");
    for (const char* bad : {"", ".", "..", "English.lproj/Both.txt"})
        EXPECT_EQ(BundleResourcePath(bad), "") << '"' << bad << '"';
}

TEST(BundlesResourcesFolder, DefaultsToShareBesideTheExecutable)
{
    SetBundleResourcesFolder("");
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    std::string executable(path, size_t(n));
    EXPECT_EQ(BundleResourcesFolder(), executable.substr(0, executable.rfind('/')) + "/share");
}

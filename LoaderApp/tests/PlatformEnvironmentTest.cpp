#include "LoaderApp/PlatformEnvironment.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin;

TEST(PlatformEnvironment, AKeyNobodySetReadsEmptyAndIsThenPresent)
{
    setPlatformEnviroment({{"GeneralProductName", "Tavrin"}});
    std::string& first = getEnvVariable("NeverSet");
    EXPECT_EQ(first, "");
    first = "filled later";
    EXPECT_EQ(&getEnvVariable("NeverSet"), &first) << "the same entry on the next lookup";
    EXPECT_EQ(getEnvVariable("NeverSet"), "filled later");
}

TEST(PlatformEnvironment, SettingAgainKeepsOnlyTheSecondMap)
{
    setPlatformEnviroment({{"A", "1"}, {"B", "2"}});
    setPlatformEnviroment({{"B", "3"}});
    EXPECT_EQ(getEnvVariable("A"), "");
    EXPECT_EQ(getEnvVariable("B"), "3");
}

TEST(PlatformEnvironment, WideLookupTakesTheValueInTheSystemEncoding)
{
    setPlatformEnviroment(
        {{"GeneralProductName", "Tavrin"}, {"FullProductName", "Halvane\u00ae Tavrin\u2122 13"}});
    EXPECT_EQ(getEnvVariableW("GeneralProductName"), L"Tavrin");
    EXPECT_EQ(getEnvVariableW("FullProductName"), L"Halvane\u00ae Tavrin\u2122 13");
    EXPECT_EQ(getEnvVariableW("Missing"), L"");
}

TEST(PlatformEnvironment, TheLoadersSixteenEntries)
{
    const std::map<std::string, std::string> environment = loaderEnvironment();
    EXPECT_EQ(environment.size(), 16u);
    setPlatformEnviroment(environment);
    EXPECT_EQ(getEnvVariable("MenuProductName"), getEnvVariable("SimpleProductName"));
    EXPECT_EQ(getEnvVariable("DAXO_PRODUCT_ID"), getEnvVariable("DAXO_DTA_FILENAME"));
    EXPECT_EQ(getEnvVariable("DAXO_PRODUCT_ID").size(), 4u);
    EXPECT_EQ(getEnvVariableW("GeneralProductName"), L"Tavrin");
    const struct
    {
        const char* key;
        const char* value;
    } fixed[] = {
        {"TAVRIN_REGISTRY_KEY", "SOFTWARE\\Halvane\\Tavrin\\13.0"},
        {"kResourceFolder", "Resources\\13.0\\"},
        {"FileVersionStr", "13.0.1.1111"},
        {"ResourcesVersion", "13.0"},
        {"MajorVersionStr", "13"},
        {"CopyrightYearStr", "2013"},
        {"MacBundleIdentifier", "com.halvane.Tavrin13"},
        {"DAXO_DEFAULT_LANG", "EN"},
    };
    for (const auto& f : fixed)
        EXPECT_EQ(getEnvVariable(f.key), f.value) << f.key;
    // Plain ASCII throughout.
    for (const auto& [key, value] : environment)
        for (unsigned char ch : value)
            EXPECT_LT(ch, 0x80) << key;
}

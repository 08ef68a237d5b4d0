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

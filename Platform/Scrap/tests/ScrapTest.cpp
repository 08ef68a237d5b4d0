#include "Platform/Scrap/Scrap.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Scrap, FlavorsArePutAndTaken)
{
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    Size size = -1;
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noTypeErr);
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 5, "hello"), noErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 2, "no"), duplicateScrapFlavorErr);
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
    EXPECT_EQ(size, 5);
    char buffer[8] = {};
    size = 3;
    ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer), noErr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(buffer, 3), "hel");

    ASSERT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), badScrapRefErr); // an old scrap
    ScrapRef fresh = nullptr;
    ASSERT_EQ(GetCurrentScrap(&fresh), noErr);
    EXPECT_EQ(GetScrapFlavorSize(fresh, kScrapFlavorTypeText, &size), noTypeErr);
    EXPECT_EQ(GetCurrentScrap(nullptr), paramErr);
    EXPECT_EQ(PutScrapFlavor(fresh, kScrapFlavorTypeText, 0, 4, nullptr), paramErr);
}

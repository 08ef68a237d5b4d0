#include "LoaderApp/LeopardBundle.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::BuiltInPlugInsFolder;
using Halvane::Tavrin::LeopardBundle;

TEST(LeopardBundle, OffersTheBrowserOnlyWhenLoadedAndInitialised)
{
    struct Case
    {
        const char* name;
        bool loaded;
        bool initialized;
        bool browser;
    };
    const Case cases[] = {
        {"ZovezudReady.bundle", true, true, true},
        {"ZovezudRefuses.bundle", true, false, false},
        {"ZovezudNoInit.bundle", true, false, false},
        {"NoSuch.bundle", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases)
    {
        LeopardBundle bundle(c.name);
        EXPECT_EQ(bundle.isLoaded(), c.loaded) << c.name;
        EXPECT_EQ(bundle.isInitialized(), c.initialized) << c.name;
        EXPECT_EQ(bundle.imageBrowser() != nullptr, c.browser) << c.name;
    }
    LeopardBundle none(nullptr);
    EXPECT_FALSE(none.isLoaded());
}

TEST(LeopardBundle, WithoutTheShippedBundleTheOneInstanceOffersNothing)
{
    ASSERT_FALSE(BuiltInPlugInsFolder().empty());
    LeopardBundle::finalize();
    LeopardBundle* first = LeopardBundle::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LeopardBundle::GetInstance(), first);
    EXPECT_EQ(LeopardBundle::s_cocoaBundle, first);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_FALSE(first->isInitialized());
    EXPECT_EQ(first->imageBrowser(), nullptr);
    LeopardBundle::finalize();
    EXPECT_EQ(LeopardBundle::s_cocoaBundle, nullptr);
    LeopardBundle::finalize();
    EXPECT_EQ(LeopardBundle::s_cocoaBundle, nullptr);
}

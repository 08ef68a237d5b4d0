#include "Platform/Ostrand/AppServices.h"

#include "Platform/MacTypes/MacTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Halvane::Tavrin::Framework::ICombinedServices;
using Halvane::Tavrin::Framework::SetAppServicesFactory;

namespace
{
// Services that record what they are asked.
class RecordingServices : public ICombinedServices
{
public:
    std::vector<std::string> log;
    Rect monitor{0, 0, 768, 1024};

    void addLogLine(const std::string& line) override { log.push_back(line); }
    bool checkOS() override { return true; }
    bool memoryPrepare(unsigned long bytes) override { return bytes < 100; }
    std::wstring getShortProductName() override { return L"Tavrin"; }
    std::wstring getSimpleProductName() override { return L"Tavrin"; }
    std::wstring getFullProductName() override { return L"Tavrin Test"; }
    std::wstring getCopyrightYear() override { return L"2024"; }
    std::wstring getBetaTag() override { return L""; }
    Rect* getMainMonitorRect(bool) override { return &monitor; }
    void adjustRectForScrollBars(Halvane::Tavrin::Utility::Rect&) const override {}
    bool getLocalizedResource(const TZkStringUTF8&, TZkStringUTF8&, bool) override { return false; }
    bool FileExists(const TZkStringUTF8&) override { return false; }
    std::wstring getUserPresetsPath() override { return L"/presets"; }
    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::string&, bool) override
    {
        return nullptr;
    }
};

int gMade = 0;
ICombinedServices* MakeServices()
{
    ++gMade;
    return new RecordingServices;
}
ICombinedServices* MakeNothing()
{
    return nullptr;
}
} // namespace

TEST(AppServices, TheInstalledMakerRunsOnceAndItsObjectServes)
{
    gMade = 0;
    SetAppServicesFactory(MakeServices);
    ICombinedServices* services = _AppServices();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(_AppServices(), services);
    EXPECT_EQ(gMade, 1);

    // Every facet of the one object answers through its base.
    services->addLogLine("hello");
    EXPECT_EQ(static_cast<RecordingServices*>(services)->log, std::vector<std::string>{"hello"});
    EXPECT_TRUE(services->memoryPrepare(10));
    EXPECT_FALSE(services->memoryPrepare(1000));
    EXPECT_EQ(services->getFullProductName(), L"Tavrin Test");
    EXPECT_EQ(services->getMainMonitorRect(true)->right, 1024);
    EXPECT_EQ(services->getUserPresetsPath(), L"/presets");

    // Installing again forgets the object made: the next call makes anew.
    SetAppServicesFactory(MakeServices);
    ICombinedServices* again = _AppServices();
    EXPECT_EQ(gMade, 2);
    EXPECT_EQ(_AppServices(), again);
    delete services;
}

TEST(AppServicesDeathTest, UsingThemBeforeInstallingOrWithoutAnObjectAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetAppServicesFactory(nullptr);
            _AppServices();
        },
        "used before they were installed");
    EXPECT_DEATH(
        {
            SetAppServicesFactory(MakeNothing);
            _AppServices();
        },
        "could not be made");
}

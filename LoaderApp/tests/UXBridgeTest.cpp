#include "LoaderApp/AppServicesImpl.h"
#include "LoaderApp/UXBridge.h"

#include "Platform/Bundles/Bundles.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Platform/Ostrand/UserExperience.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using Halvane::Tavrin::UXBridge;
using Halvane::Tavrin::Framework::AppServicesImpl;
using Halvane::Tavrin::Framework::ICombinedServices;

namespace
{
// What the loader wrote to its report stream.
struct Report
{
    FILE* file = std::tmpfile();
    ~Report() { std::fclose(file); }
    std::string text() const
    {
        std::string out;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            out += char(c);
        return out;
    }
};

// The framework writes "alert_log.txt" in the working folder: run in a
// folder of the test's own.
class UXBridgeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/uxbridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        oldFolder = previous;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override
    {
        UXBridge::ShutdownOstrand();
        EXPECT_EQ(chdir(oldFolder.c_str()), 0);
        std::remove((folder + "/alert_log.txt").c_str());
        rmdir(folder.c_str());
    }
    std::string folder, oldFolder;
    AppServicesImpl services;
    const std::string bin = Platform::ExecutableFolder();
};
} // namespace

TEST_F(UXBridgeTest, MissingFrameworkFolderReportsOneLineAndMakesNoObject)
{
    Report report;
    UXBridge::LoadFramework(bin, "Absent", &services, report.file);
    EXPECT_EQ(report.text(), "Unable to load [../Frameworks/Absent.framework]: \"\"\n");
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_FALSE(UXBridge::IsBundleLoaded());
}

TEST_F(UXBridgeTest, BundleWithoutCreateEntryIsSilentAndKeepsTheBundle)
{
    Report report;
    UXBridge::LoadFramework(bin, "NoEntry", &services, report.file);
    EXPECT_EQ(report.text(), "");
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_TRUE(UXBridge::IsBundleLoaded());
    UXBridge::ShutdownOstrand();
    EXPECT_FALSE(UXBridge::IsBundleLoaded());
}

TEST_F(UXBridgeTest, HeadlessFrameworkLoadsGetsTheServicesAndEndsWithNullInstance)
{
    Report report;
    UXBridge::LoadFramework(bin, "Ostrand", &services, report.file);
    ASSERT_NE(UXBridge::sInstance, nullptr) << report.text();
    EXPECT_EQ(report.text(), "");
    EXPECT_EQ(UXBridge::sInstance->services(), static_cast<ICombinedServices*>(&services));

    // Unanswered boxes take the choice that writes and discards nothing.
    auto* box = UXBridge::sInstance->messageBox();
    EXPECT_EQ(box->showKeyButtons("SaveChanges", 1, "DontSave", "Save", "Cancel"), 3);
    UXBridge::sInstance->driver()->setMessageBoxAnswer(L"SaveChanges", 2);
    EXPECT_EQ(box->showKeyButtons("SaveChanges", 1, "DontSave", "Save", "Cancel"), 2);
    std::ifstream alerts(folder + "/alert_log.txt");
    std::stringstream alertText;
    alertText << alerts.rdbuf();
    EXPECT_EQ(alertText.str(), "Alert: SaveChanges\nAlert: SaveChanges\n");
    UXBridge::sInstance->postMessage("application-loaded");
    EXPECT_EQ(UXBridge::sInstance->driver()->log().back(), L"message: application-loaded");

    // Start-up's order: hold, refresh, release; the log shows what a user
    // would have seen.
    auto* ui = UXBridge::sInstance;
    ui->animation()->HoldAnimation(true);
    ui->animation()->HoldAnimation(true);
    ui->systemAccess()->refresh();
    ui->animation()->HoldAnimation(false);
    ui->animation()->HoldAnimation(false);
    ui->animation()->HoldAnimation(false);
    ui->cursor()->setCursor(-1);
    ui->systemAccess()->setWelcomeBookCallback(nullptr);
    const std::vector<std::wstring>& log = ui->driver()->log();
    ASSERT_GE(log.size(), 8u);
    const std::vector<std::wstring> tail(log.end() - 8, log.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"animation held", L"animation held", L"refresh",
                                               L"animation held", L"animation running", L"animation running",
                                               L"cursor -1", L"welcome book cleared"}));

    UXBridge::ShutdownOstrand();
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_FALSE(UXBridge::IsBundleLoaded());
}

// A framework whose executable is no library: the system's description,
// which names the non-ASCII path, is printed whole on one line, and the
// bundle is not kept.
TEST_F(UXBridgeTest, DamagedBundleReportsTheSystemsWholeDescription)
{
    const std::string name = "Br\xC3\xB6ken\xE2\x80\x94\xE6\xBC\xA2";
    const std::string bundle = folder + "/Frameworks/" + name + ".framework";
    ASSERT_EQ(mkdir((folder + "/bin").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder + "/Frameworks").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(bundle.c_str(), 0700), 0);
    {
        std::ofstream executable(bundle + "/" + name, std::ios::binary);
        executable << "not a shared object";
    }
    Report report;
    UXBridge::LoadFramework(folder + "/bin/", name, &services, report.file);
    const std::string text = report.text();
    const std::string head = "Unable to load [../Frameworks/" + name + ".framework]: \"";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    ASSERT_GE(text.size(), head.size() + 2);
    EXPECT_EQ(text.substr(text.size() - 2), "\"\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    const std::string description = text.substr(head.size(), text.size() - head.size() - 2);
    EXPECT_NE(description.find(name), std::string::npos) << description;
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_FALSE(UXBridge::IsBundleLoaded());

    std::remove((bundle + "/" + name).c_str());
    rmdir(bundle.c_str());
    rmdir((folder + "/Frameworks").c_str());
    rmdir((folder + "/bin").c_str());
}

TEST_F(UXBridgeTest, FrameworkRefusingNullServicesLeavesNoObject)
{
    Report report;
    UXBridge::LoadFramework(bin, "Ostrand", nullptr, report.file);
    EXPECT_EQ(UXBridge::sInstance, nullptr);
    EXPECT_TRUE(UXBridge::IsBundleLoaded());
}

TEST_F(UXBridgeTest, ShutdownWithoutLoadIsHarmless)
{
    UXBridge::ShutdownOstrand();
    EXPECT_EQ(UXBridge::sInstance, nullptr);
}

// The parts through the accessor template: the loaded object's parts while
// it lives, the in-process ones always; the item factory's messages reach
// the loaded interface.
TEST_F(UXBridgeTest, TheOstrandTemplateReachesEachPartAndMessagesReachTheInterface)
{
    using namespace Halvane::Tavrin::Framework;
    using Halvane::Tavrin::Ostrand;
    EXPECT_EQ(Ostrand<IMessageBox>(), nullptr) << "nothing loaded yet";
    EXPECT_EQ(Ostrand<IAnimation>(), nullptr);
    EXPECT_EQ(Ostrand<IItemFactory>(), ItemFactory());
    EXPECT_EQ(Ostrand<ISCKManager>(), SCKManager());
    EXPECT_EQ(Ostrand<IPanelManager>(), PanelManager());

    Report report;
    UXBridge::LoadFramework(bin, "Ostrand", &services, report.file);
    auto* ui = UXBridge::sInstance;
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Ostrand<IMessageBox>(), ui->messageBox());
    EXPECT_EQ(Ostrand<IAnimation>(), ui->animation());
    EXPECT_EQ(Ostrand<ICursor>(), ui->cursor());
    EXPECT_EQ(Ostrand<ISystemAccess>(), ui->systemAccess());
    EXPECT_EQ(Ostrand<IProgress>(), ui->progress());
    Ostrand<IItemFactory>()->PostMessage("show-modal");
    EXPECT_EQ(ui->driver()->log().back(), L"message: show-modal");

    UXBridge::ShutdownOstrand();
    EXPECT_EQ(Ostrand<IMessageBox>(), nullptr);
    EXPECT_EQ(Ostrand<IProgress>(), nullptr);
    // After shut-down a posted message goes to the log alone.
    Ostrand<IItemFactory>()->PostMessage("close-modal");
    EXPECT_EQ(InterfaceLog().back(), "message: close-modal");
    ResetInterface();
}

#include "DataBinding/DataSourceRegistry.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/IDataSource.h"
#include "Platform/Files/tests/TestFolder.h"
#include "TestServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// A named text value that keeps a log of its life cycle calls.
class LoggingSource : public IDataSourceSerializable, public TypedDataSource<std::wstring>
{
public:
    LoggingSource(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    // As every named source does, it leaves the registry when it goes.
    ~LoggingSource() override { DataSourceRegistry::instance()->remove(this); }
    std::string getName() const override { return mName; }
    void initialize() override
    {
        mLog.push_back("init " + mName);
        if (failInitialize)
            throw HlvPref::Detail::BadConversion();
    }
    void finalize() override
    {
        mLog.push_back("final " + mName);
        DataSourceRegistry::instance()->remove(this);
    }
    void toString(std::wstring& text) override { text = getValue(); }
    void fromString(const std::wstring& text) override { setValue(text, nullptr); }
    bool isSerializable() const override { return true; }

    bool failInitialize = false;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class Listener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource* source) override { heard.push_back(source); }
    std::vector<const IDataSource*> heard;
};

class Registry : public ::testing::Test
{
protected:
    void SetUp() override { services = &TestServices::Install(); }
    void TearDown() override
    {
        DataSourceRegistry::instance()->finalize();
        DataSourceRegistry::setLegacyLinkerFactory(nullptr);
    }
    DataSourceRegistry* registry() { return DataSourceRegistry::instance(); }

    TestServices* services = nullptr;
    std::vector<std::string> log;
};
} // namespace

TEST_F(Registry, FindsByNarrowAndWideName)
{
    LoggingSource source("brush.size", log);
    registry()->add(&source);
    IDataSource* found = registry()->find("brush.size");
    EXPECT_EQ(found, static_cast<IDataSource*>(&source));
    EXPECT_EQ(registry()->find(std::wstring(L"brush.size")), found);
    EXPECT_EQ(dynamic_cast<IDataSourceSerializable*>(found), &source);
    EXPECT_EQ(registry()->find("missing"), nullptr);
    // The services forward one to one.
    EXPECT_EQ(_AppServices()->findDataSource("brush.size", true), found);
    EXPECT_EQ(_AppServices()->findDataSource(std::wstring(L"brush.size"), false), found);
}

TEST_F(Registry, LastAddedWinsAndRemovingEitherDropsTheName)
{
    LoggingSource first("same", log), second("same", log);
    registry()->add(&first);
    registry()->add(&second);
    EXPECT_EQ(registry()->find("same"), static_cast<IDataSource*>(&second));
    registry()->remove(&first);
    EXPECT_EQ(registry()->find("same"), nullptr);
}

TEST_F(Registry, InitialisesEachSourceOnceWhenEverItWasAdded)
{
    LoggingSource early("b", log), late("a", log), unnamed("", log);
    registry()->add(&early);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(_AppServices()->isRegistryInitialized());
    registry()->initialize();
    EXPECT_TRUE(registry()->isInitialized());
    EXPECT_TRUE(_AppServices()->isRegistryInitialized());
    registry()->add(&late);
    registry()->add(&unnamed);
    EXPECT_EQ(log, (std::vector<std::string>{"init b", "init a", "init "}));
    EXPECT_EQ(registry()->find(""), nullptr);
}

// A stored value that can't be read must not end start-up, nor leave a
// half-made source in the registry.
TEST_F(Registry, ASourceThatCannotRestoreKeepsItsValueAndStartUpGoesOn)
{
    LoggingSource bad("bad", log), good("good", log);
    bad.failInitialize = true;
    registry()->add(&bad);
    registry()->add(&good);
    EXPECT_NO_THROW(registry()->initialize());
    EXPECT_EQ(log, (std::vector<std::string>{"init bad", "init good"}));
    LoggingSource lateBad("late", log);
    lateBad.failInitialize = true;
    EXPECT_NO_THROW(registry()->add(&lateBad));
    ASSERT_EQ(services->logLines.size(), 2u);
    EXPECT_NE(services->logLines[0].find("\"bad\""), std::string::npos);
}

TEST_F(Registry, FinalizeReachesEverySourceOnceAndStartsAfresh)
{
    LoggingSource a("a", log), b("b", log), c("c", log);
    registry()->add(&c);
    registry()->add(&a);
    registry()->add(&b);
    registry()->finalize();
    EXPECT_EQ(log, (std::vector<std::string>{"final a", "final b", "final c"}));
    EXPECT_EQ(registry()->find("a"), nullptr);
    EXPECT_FALSE(registry()->isInitialized());
}

TEST_F(Registry, AWaitingListenerIsRegisteredAndToldWhenItsSourceArrives)
{
    Listener first, second;
    registry()->wait("later", &first);
    _AppServices()->wait("later", &second);
    DataSource<int> source("later", 5);
    // Only the second waiter is registered, and was told at once.
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(first.getDataSource(), nullptr);
    EXPECT_EQ(second.heard, std::vector<const IDataSource*>{&source});
    source = 6;
    EXPECT_EQ(second.heard.size(), 2u);

    // A second source of the name has no waiter left.
    DataSource<int> again("later", 1);
    EXPECT_EQ(second.heard.size(), 2u);
}

TEST_F(Registry, WaitingForARegisteredNameDoesNothing)
{
    DataSource<int> source("here", 5);
    Listener listener;
    registry()->wait("here", &listener);
    EXPECT_TRUE(listener.heard.empty());
    source = 1;
    EXPECT_TRUE(listener.heard.empty());
    registry()->wait("here", nullptr);
}

// A listener destroyed while it waits must not be registered later.
TEST_F(Registry, ADestroyedWaiterIsForgotten)
{
    {
        Listener listener;
        registry()->wait("late", &listener);
        EXPECT_TRUE(registry()->isWaiting("late"));
    }
    EXPECT_FALSE(registry()->isWaiting("late"));
    // Under ASan: the source arriving touches no dead listener.
    DataSource<int> source("late", 1);
    source = 2;
}

namespace
{
std::vector<std::string> gFactoryLog;
DataSource<int>* gMade = nullptr;

IDataSource* ProxyFactory(const std::string& name)
{
    gFactoryLog.push_back("proxy " + name);
    return name.rfind("proxy", 0) == 0 ? static_cast<IDataSource*>(gMade) : nullptr;
}
IDataSource* AutomaticFactory(const std::string& name)
{
    gFactoryLog.push_back("automatic " + name);
    return name.rfind("auto", 0) == 0 ? static_cast<IDataSource*>(gMade) : nullptr;
}
} // namespace

TEST_F(Registry, UnknownNamesGoToTheFactoriesByRankNotByOrderOfRegistration)
{
    DataSource<int> made("", 0);
    gMade = &made;
    gFactoryLog.clear();
    DataSourceRegistry::addNameFactory(DataSourceRegistry::kProxySourcesRank, ProxyFactory);
    DataSourceRegistry::addNameFactory(DataSourceRegistry::kAutomaticSourcesRank, AutomaticFactory);
    DataSourceRegistry::addNameFactory(DataSourceRegistry::kAutomaticSourcesRank, AutomaticFactory);

    EXPECT_EQ(registry()->find("auto:x"), static_cast<IDataSource*>(&made));
    EXPECT_EQ(registry()->find("proxy:y"), static_cast<IDataSource*>(&made));
    EXPECT_EQ(registry()->find(std::wstring(L"nothing")), nullptr);
    EXPECT_EQ(gFactoryLog, (std::vector<std::string>{"automatic auto:x", "automatic proxy:y", "proxy proxy:y",
                                                     "automatic nothing", "proxy nothing"}));
    // A registered name never reaches them.
    gFactoryLog.clear();
    DataSource<int> named("auto:registered", 0);
    EXPECT_EQ(registry()->find("auto:registered"), static_cast<IDataSource*>(&named));
    EXPECT_TRUE(gFactoryLog.empty());

    DataSourceRegistry::removeNameFactory(ProxyFactory);
    DataSourceRegistry::removeNameFactory(AutomaticFactory);
    EXPECT_EQ(registry()->find("auto:x"), nullptr);
    EXPECT_TRUE(gFactoryLog.empty());
}

namespace
{
// What the registry keeps as a legacy link: the registry never looks inside
// one, it only owns it until finalize.
struct LinkRecord
{
    std::wstring target, legacy;
    std::vector<std::string>* destroyed;
    ~LinkRecord() { destroyed->push_back(w_to_utf8(target)); }
};
std::vector<std::pair<std::wstring, std::wstring>> gLinksMade;
std::vector<std::string> gLinksDestroyed;

std::shared_ptr<LegacyDataSourceLinker> RecordingLinker(const std::wstring& target,
                                                        const std::wstring& legacy)
{
    gLinksMade.emplace_back(target, legacy);
    if (target == L"refused")
        return nullptr;
    auto record = std::make_shared<LinkRecord>();
    record->target = target;
    record->legacy = legacy;
    record->destroyed = &gLinksDestroyed;
    // Shares the record's ownership; never dereferenced as a linker.
    return std::shared_ptr<LegacyDataSourceLinker>(record,
                                                   reinterpret_cast<LegacyDataSourceLinker*>(record.get()));
}

class LegacyLinks : public Registry
{
protected:
    void SetUp() override
    {
        Registry::SetUp();
        gLinksMade.clear();
        gLinksDestroyed.clear();
        DataSourceRegistry::setLegacyLinkerFactory(RecordingLinker);
    }
    void WriteTable(const std::string& text)
    {
        std::filesystem::create_directories(folder.Path() + "/data-sources");
        std::ofstream(folder.Path() + "/data-sources/legacy.links.xml") << text;
        services->frameworkFolder = folder.Path();
    }
    TestFolder folder;
};
} // namespace

TEST_F(LegacyLinks, AreReadInFileOrderAndKeptUntilFinalize)
{
    WriteTable("<links>"
               "<legacy-data-source-link legacy=\"old.grain\" data-source=\"Grain List\"/>"
               "<something-else legacy=\"x\" data-source=\"y\"/>"
               "<legacy-data-source-link legacy=\"old.paper\"/>"
               "<legacy-data-source-link legacy=\"old.none\" data-source=\"refused\"/>"
               "<legacy-data-source-link legacy=\"caf\xC3\xA9\" data-source=\"Method\"/>"
               "</links>");
    registry()->initialize();
    EXPECT_EQ(gLinksMade, (std::vector<std::pair<std::wstring, std::wstring>>{
                              {L"Grain List", L"old.grain"},
                              {L"", L"old.paper"},
                              {L"refused", L"old.none"},
                              {L"Method", L"caf\u00e9"},
                          }));
    EXPECT_TRUE(gLinksDestroyed.empty());
    registry()->finalize();
    EXPECT_EQ(gLinksDestroyed, (std::vector<std::string>{"Grain List", "", "Method"}));
}

TEST_F(LegacyLinks, AMissingOrBrokenTableLeavesNoLinks)
{
    struct Case
    {
        const char* what;
        const char* table;
    };
    for (const Case& test : {Case{"truncated", "<links><legacy-data-source-link legacy=\"a\""},
                             Case{"not XML", "\x01\x02"}, Case{"empty", ""}})
    {
        SCOPED_TRACE(test.what);
        WriteTable(test.table);
        EXPECT_NO_THROW(registry()->initialize());
        EXPECT_TRUE(gLinksMade.empty());
        registry()->finalize();
        DataSourceRegistry::setLegacyLinkerFactory(RecordingLinker);
    }
    // No table file in the folder.
    std::filesystem::remove(folder.Path() + "/data-sources/legacy.links.xml");
    registry()->initialize();
    EXPECT_TRUE(gLinksMade.empty());
}

// Without the framework's "data-sources" folder the table is not looked for
// elsewhere, least of all as "/legacy.links.xml".
TEST_F(LegacyLinks, WithoutTheFrameworkFolderTheTableIsSkipped)
{
    services->frameworkFolder.clear();
    registry()->initialize();
    EXPECT_EQ(services->frameworkPathCalls, 1);
    EXPECT_TRUE(gLinksMade.empty());
}

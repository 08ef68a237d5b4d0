#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/IDataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// A named text value that keeps a log of its life cycle calls.
class LoggingSource : public IDataSourceSerializable
{
public:
    LoggingSource(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    // As every named source does, it leaves the registry when it goes.
    ~LoggingSource() override { DataSourceRegistry::instance()->remove(this); }
    std::string getName() const override { return mName; }
    void initialize() override { mLog.push_back("init " + mName); }
    void finalize() override
    {
        mLog.push_back("final " + mName);
        DataSourceRegistry::instance()->remove(this);
    }
    void toString(std::wstring& text) override { text = mValue; }
    void fromString(const std::wstring& text) override { mValue = text; }
    bool isSerializable() const override { return true; }

private:
    std::string mName;
    std::vector<std::string>& mLog;
    std::wstring mValue;
};

class Registry : public ::testing::Test
{
protected:
    void TearDown() override { DataSourceRegistry::instance()->finalize(); }
    DataSourceRegistry* registry() { return DataSourceRegistry::instance(); }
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
    registry()->initialize();
    EXPECT_TRUE(registry()->isInitialized());
    registry()->add(&late);
    registry()->add(&unnamed);
    EXPECT_EQ(log, (std::vector<std::string>{"init b", "init a", "init "}));
    EXPECT_EQ(registry()->find(""), nullptr);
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

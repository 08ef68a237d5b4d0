#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "TestServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// Writes its name into a shared log each time it hears from a source, and
// may do one more thing then.
class LoggingListener : public IDataListener
{
public:
    LoggingListener(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    void onSourceChanged(const IDataSource* source) override
    {
        mLog.push_back(mName);
        lastSource = source;
        if (onChange)
            onChange();
    }
    const IDataSource* lastSource = nullptr;
    std::function<void()> onChange;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class DataSources : public ::testing::Test
{
protected:
    void SetUp() override { services = &TestServices::Install(); }
    void TearDown() override { DataSourceRegistry::instance()->finalize(); }

    TestServices* services = nullptr;
    std::vector<std::string> log;
};
} // namespace

// Change listeners a, b (twice) and has-changed listeners c, a: every
// listener but the sender is called, change listeners first, in the order
// they registered, once per entry.
TEST_F(DataSources, NotificationTableBySender)
{
    LoggingListener a("a", log), b("b", log), c("c", log);
    struct Case
    {
        const char* what;
        const IDataListener* sender;
        std::vector<std::string> called;
    };
    const Case cases[] = {
        {"no sender: everyone", nullptr, {"a", "b", "b", "c", "a"}},
        {"a wrote: skipped in both lists", &a, {"b", "b", "c"}},
        {"b wrote: both of its entries skipped", &b, {"a", "c", "a"}},
        {"c wrote", &c, {"a", "b", "b", "a"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        TypedDataSource<int> source(0);
        source.registerForChangeNotifications(&a, false);
        source.registerForChangeNotifications(&b, false);
        source.registerForChangeNotifications(&b, false);
        source.registerForHasChangedNotifications(&c, false);
        source.registerForHasChangedNotifications(&a, false);
        log.clear();
        source.setValue(7, test.sender);
        EXPECT_EQ(log, test.called);
        EXPECT_EQ(a.lastSource, static_cast<const IDataSource*>(&source));
        // The same value again is no change: nobody hears of it.
        log.clear();
        source.setValue(7, nullptr);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(DataSources, FloatingValuesCountNaNAsAlwaysChangedAndSignedZerosAsEqual)
{
    LoggingListener a("a", log);
    TypedDataSource<double> source(0.0);
    source.registerForChangeNotifications(&a, false);
    source = -0.0;
    EXPECT_TRUE(log.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    source = nan;
    source = nan;
    EXPECT_EQ(log.size(), 2u);
    source = 1.5;
    source = 1.5;
    EXPECT_EQ(log.size(), 3u);

    TypedDataSource<float> single(1.0f);
    single.registerForChangeNotifications(&a, false);
    single = std::numeric_limits<float>::quiet_NaN();
    single = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(DataSources, ListsAndMapsCompareByContent)
{
    LoggingListener a("a", log);
    TypedDataSource<std::vector<WString>> list(std::vector<WString>{L"x", L"y"});
    list.registerForChangeNotifications(&a, false);
    list = std::vector<WString>{L"x", L"y"};
    EXPECT_TRUE(log.empty());
    list = std::vector<WString>{L"x"};
    EXPECT_EQ(log.size(), 1u);

    std::map<TZkStringUTF8, TZkStringUTF8> entries{{TZkStringUTF8("k"), TZkStringUTF8("v")}};
    TypedDataSource<std::map<TZkStringUTF8, TZkStringUTF8>> map(entries);
    map.registerForChangeNotifications(&a, false);
    map = entries;
    EXPECT_EQ(log.size(), 1u);
    entries[TZkStringUTF8("k")] = TZkStringUTF8("w");
    map = entries;
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(DataSources, RegisteringWithNotifyNowCallsOnceBeforeReturning)
{
    LoggingListener a("a", log), b("b", log);
    TypedDataSource<int> source(3);
    source.registerForChangeNotifications(&a, true);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(a.getDataSource(), static_cast<IDataSource*>(&source));
    source.registerForHasChangedNotifications(&b, true);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(DataSources, OneUnregistrationRemovesEveryEntryFromBothLists)
{
    LoggingListener a("a", log), b("b", log);
    TypedDataSource<int> source(0);
    source.registerForChangeNotifications(&a, false);
    source.registerForChangeNotifications(&b, false);
    source.registerForChangeNotifications(&a, false);
    source.registerForHasChangedNotifications(&a, false);
    source.unregisterForChangeNotifications(&a);
    EXPECT_EQ(a.getDataSource(), nullptr);
    source = 1;
    EXPECT_EQ(log, std::vector<std::string>{"b"});

    // Unregistering one that is not there changes nothing.
    LoggingListener stranger("s", log);
    source.unregisterForChangeNotifications(&stranger);
    source.unregisterForChangeNotifications(nullptr);
    source = 2;
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b"}));
}

TEST_F(DataSources, DirectChangesNotifyNobodyAndReadsSeeThem)
{
    LoggingListener a("a", log);
    TypedDataSource<int> source(1);
    source.registerForChangeNotifications(&a, false);
    source.getValueDirect() = 5;
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(source.getValue(), 5);
    EXPECT_EQ(static_cast<int>(source), 5);
    source.notify(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"a"});

    TypedDataSource<int> other(9);
    source = other;
    EXPECT_EQ(source.getValue(), 9);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(DataSources, ADestroyedListenerLeavesItsSource)
{
    TypedDataSource<int> source(0);
    LoggingListener stays("stays", log);
    {
        LoggingListener goes("goes", log);
        source.registerForChangeNotifications(&goes, false);
        source.registerForHasChangedNotifications(&goes, false);
        source.registerForChangeNotifications(&stays, false);
    }
    source = 1;
    EXPECT_EQ(log, std::vector<std::string>{"stays"});
}

TEST_F(DataSources, ADestroyedSourceDetachesItsListeners)
{
    LoggingListener a("a", log);
    {
        TypedDataSource<int> source(0);
        source.registerForChangeNotifications(&a, false);
    }
    EXPECT_EQ(a.getDataSource(), nullptr);
}

// A listener on two sources is attached to the later one. The earlier one
// going away must not detach it from the later one, or the listener's
// destruction would leave the later one with a dead entry.
TEST_F(DataSources, ASourceGoingAwayLeavesAListenerAttachedElsewhere)
{
    TypedDataSource<int> later(0);
    {
        auto listener = std::make_unique<LoggingListener>("a", log);
        {
            TypedDataSource<int> earlier(0);
            earlier.registerForChangeNotifications(listener.get(), false);
            later.registerForChangeNotifications(listener.get(), false);
        }
        EXPECT_EQ(listener->getDataSource(), static_cast<IDataSource*>(&later));
    }
    later = 1;
    EXPECT_TRUE(log.empty());
}

TEST_F(DataSources, RemoveNotifyDetachesEveryone)
{
    LoggingListener a("a", log), b("b", log);
    TypedDataSource<int> source(0);
    source.registerForChangeNotifications(&a, false);
    source.registerForHasChangedNotifications(&b, false);
    source.removeNotify();
    EXPECT_EQ(a.getDataSource(), nullptr);
    EXPECT_EQ(b.getDataSource(), nullptr);
    source = 1;
    EXPECT_TRUE(log.empty());
}

TEST_F(DataSources, EnumDataSourcesHandsOverTheAttachedSource)
{
    struct Collection : IDataSourceCollection
    {
        std::vector<IDataSource*> sources;
        void add(IDataSource* source) override { sources.push_back(source); }
    } collection;
    LoggingListener a("a", log);
    TypedDataSource<int> source(0);
    source.registerForChangeNotifications(&a, false);
    a.enumDataSources(&collection);
    a.enumDataSources(nullptr);
    EXPECT_EQ(collection.sources, std::vector<IDataSource*>{&source});
}

// Changes of the lists while a pass runs over them: run under ASan.
TEST_F(DataSources, AListenerRemovedDuringAPassIsNotCalledAfterwards)
{
    TypedDataSource<int> source(0);
    LoggingListener first("first", log), removed("removed", log), last("last", log);
    first.onChange = [&] { source.unregisterForChangeNotifications(&removed); };
    source.registerForChangeNotifications(&first, false);
    source.registerForChangeNotifications(&removed, false);
    source.registerForHasChangedNotifications(&removed, false);
    source.registerForHasChangedNotifications(&last, false);
    source = 1;
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
    // The blanks are gone after the pass: the next one calls the rest once.
    log.clear();
    source = 2;
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
}

TEST_F(DataSources, AListenerDestroyedDuringAPassIsNotCalled)
{
    TypedDataSource<int> source(0);
    LoggingListener first("first", log);
    auto doomed = std::make_unique<LoggingListener>("doomed", log);
    auto self = std::make_unique<LoggingListener>("self", log);
    first.onChange = [&] { doomed.reset(); };
    self->onChange = [&] { self.reset(); };
    source.registerForChangeNotifications(&first, false);
    source.registerForChangeNotifications(self.get(), false);
    source.registerForChangeNotifications(doomed.get(), false);
    source.registerForHasChangedNotifications(self.get(), false);
    source = 1;
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self"}));
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(doomed, nullptr);
}

TEST_F(DataSources, AListenerRegisteredDuringAPassIsCalledInIt)
{
    TypedDataSource<int> source(0);
    LoggingListener first("first", log), added("added", log);
    bool once = true;
    first.onChange = [&]
    {
        if (std::exchange(once, false))
            source.registerForChangeNotifications(&added, false);
    };
    source.registerForChangeNotifications(&first, false);
    source = 1;
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST_F(DataSources, ASourceDestroyedDuringItsOwnPassStopsThePass)
{
    auto source = std::make_unique<TypedDataSource<int>>(0);
    LoggingListener killer("killer", log), after("after", log), hasChanged("hasChanged", log);
    killer.onChange = [&] { source.reset(); };
    source->registerForChangeNotifications(&killer, false);
    source->registerForChangeNotifications(&after, false);
    source->registerForHasChangedNotifications(&hasChanged, false);
    *source = 1;
    EXPECT_EQ(log, std::vector<std::string>{"killer"});
    EXPECT_EQ(after.getDataSource(), nullptr);
    EXPECT_EQ(hasChanged.getDataSource(), nullptr);
}

TEST_F(DataSources, NestedPassesKeepTheListsSound)
{
    TypedDataSource<int> source(0);
    LoggingListener outer("outer", log), inner("inner", log), removed("removed", log);
    // The first pass starts a second from inside; the second removes a
    // listener that the first has not reached yet.
    outer.onChange = [&]
    {
        if (source.getValue() == 1)
            source = 2;
    };
    inner.onChange = [&] { source.unregisterForChangeNotifications(&removed); };
    source.registerForChangeNotifications(&outer, false);
    source.registerForChangeNotifications(&inner, false);
    source.registerForChangeNotifications(&removed, false);
    source = 1;
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer", "inner", "inner"}));
    log.clear();
    source = 3;
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DataSources, AThrowingListenerLeavesTheSourceUsable)
{
    TypedDataSource<int> source(0);
    LoggingListener thrower("thrower", log), removed("removed", log);
    thrower.onChange = [&]
    {
        source.unregisterForChangeNotifications(&removed);
        throw HlvPref::Detail::BadConversion();
    };
    source.registerForChangeNotifications(&thrower, false);
    source.registerForChangeNotifications(&removed, false);
    EXPECT_THROW(source = 1, HlvPref::Detail::BadConversion);
    thrower.onChange = nullptr;
    source = 2;
    EXPECT_EQ(log, (std::vector<std::string>{"thrower", "thrower"}));
}

TEST_F(DataSources, NamedSourcesRegisterThroughTheServicesAndLeaveWhenDestroyed)
{
    {
        DataSource<int> source("brush.size", 4);
        EXPECT_EQ(services->addCalls, 1);
        EXPECT_EQ(DataSourceRegistry::instance()->find("brush.size"), static_cast<IDataSource*>(&source));
        EXPECT_EQ(source.getName(), "brush.size");
        DataSource<int> unnamed("", 1);
        EXPECT_EQ(services->addCalls, 1);
    }
    EXPECT_EQ(services->removeCalls, 1);
    EXPECT_EQ(DataSourceRegistry::instance()->find("brush.size"), nullptr);
}

// Static initialisers make sources before main installs the services: the
// source then goes to the registry directly instead of aborting.
TEST_F(DataSources, SourcesMadeBeforeTheServicesAreInstalledStillRegister)
{
    Halvane::Tavrin::Framework::SetAppServicesFactory(nullptr);
    {
        DataSource<bool> early("early", true, true);
        EXPECT_EQ(DataSourceRegistry::instance()->find("early"), static_cast<IDataSource*>(&early));
    }
    EXPECT_EQ(DataSourceRegistry::instance()->find("early"), nullptr);
    services = &TestServices::Install();
}

TEST_F(DataSources, TextFormsAndMalformedText)
{
    DataSource<int> number("n", 12);
    std::wstring text;
    number.toString(text);
    EXPECT_EQ(text, L"12");
    LoggingListener a("a", log);
    number.registerForChangeNotifications(&a, false);
    number.fromString(L"-3");
    EXPECT_EQ(number.getValue(), -3);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_THROW(number.fromString(L"3x"), HlvPref::Detail::BadConversion);
    EXPECT_EQ(number.getValue(), -3);
    EXPECT_TRUE(number.isSerializable());

    struct Formatter
    {
    } formatter;
    DataSource<Formatter*> pointer("p", &formatter);
    EXPECT_FALSE(pointer.isSerializable());
    pointer.toString(text);
    EXPECT_EQ(text, L"");
    pointer.fromString(L"anything");
    EXPECT_EQ(pointer.getValue(), nullptr);
}

TEST_F(DataSources, FinalizeDetachesOnceAndLeavesTheRegistry)
{
    LoggingListener a("a", log);
    DataSource<int> source("once", 0);
    source.registerForChangeNotifications(&a, false);
    source.finalize();
    EXPECT_EQ(a.getDataSource(), nullptr);
    EXPECT_EQ(DataSourceRegistry::instance()->find("once"), nullptr);
    EXPECT_EQ(services->removeCalls, 1);
    source.finalize();
    EXPECT_EQ(services->removeCalls, 1);
}

TEST_F(DataSources, AReferenceForwardsOnceLinked)
{
    DataSource<float> target("target", 1.0f);
    RefDataSource<float> reference("reference");
    EXPECT_EQ(DataSourceRegistry::instance()->find("reference"), static_cast<IDataSource*>(&reference));
    // Unlinked, it holds a value of its own.
    reference = 2.0f;
    EXPECT_EQ(reference.getValue(), 2.0f);
    EXPECT_EQ(target.getValue(), 1.0f);

    LoggingListener viewer("viewer", log), targetViewer("targetViewer", log);
    reference.registerForChangeNotifications(&viewer, false);
    target.registerForChangeNotifications(&targetViewer, false);
    reference.link(&target);
    EXPECT_EQ(log, std::vector<std::string>{"viewer"});
    EXPECT_EQ(reference.getValue(), 1.0f);

    // Writes reach the target; the target's changes reach the viewers.
    log.clear();
    reference = 3.0f;
    EXPECT_EQ(target.getValue(), 3.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"targetViewer", "viewer"}));
    log.clear();
    target = 4.0f;
    EXPECT_EQ(reference.getValue(), 4.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"targetViewer", "viewer"}));
    reference.getValueDirect() = 5.0f;
    EXPECT_EQ(target.getValue(), 5.0f);

    // A write through the typed interface (as a binding writes back) goes
    // to the target too, not to the reference's unused value.
    TypedDataSource<float>& typed = reference;
    typed.setValue(6.0f, &viewer);
    EXPECT_EQ(target.getValue(), 6.0f);
    EXPECT_EQ(reference.getValue(), 6.0f);
}

TEST_F(DataSources, AReferenceForwardsInitializeAndFinalizeToANamedTarget)
{
    struct Named : DataSource<bool>
    {
        using DataSource<bool>::DataSource;
        void initialize() override { ++initialized; }
        int initialized = 0;
    };
    Named target("named", false);
    RefDataSource<bool> reference("ref");
    reference.initialize();
    reference.link(&target);
    reference.initialize();
    EXPECT_EQ(target.initialized, 1);
    reference.finalize();
    EXPECT_EQ(DataSourceRegistry::instance()->find("named"), nullptr);

    // An unnamed target has nothing to initialise.
    TypedDataSource<bool> plain(false);
    RefDataSource<bool> other("");
    other.link(&plain);
    other.initialize();
    other.finalize();
}

TEST_F(DataSources, RelinkingLeavesTheOldTargetAndCyclesAreRefused)
{
    TypedDataSource<bool> first(false), second(true);
    RefDataSource<bool> reference("r"), outer("o");
    LoggingListener viewer("viewer", log);
    reference.registerForChangeNotifications(&viewer, false);
    reference.link(&first);
    reference.link(&second);
    log.clear();
    first = true;
    EXPECT_TRUE(log.empty());
    second = false;
    EXPECT_EQ(log, std::vector<std::string>{"viewer"});

    // o -> r -> second; linking r to o would send notices round for ever.
    outer.link(&reference);
    reference.link(&outer);
    reference.link(&reference);
    EXPECT_EQ(reference.getValue(), second.getValue());
    log.clear();
    second = true;
    EXPECT_EQ(log, std::vector<std::string>{"viewer"});
}

TEST_F(DataSources, AReferenceOutlivingItsTargetFallsBackOnItsOwnValue)
{
    RefDataSource<float> reference("r");
    reference = 7.0f;
    {
        TypedDataSource<float> target(1.0f);
        reference.link(&target);
        EXPECT_EQ(reference.getValue(), 1.0f);
    }
    EXPECT_EQ(reference.getValue(), 7.0f);
    reference = 8.0f;
    EXPECT_EQ(reference.getValue(), 8.0f);
}

TEST_F(DataSources, AReferenceDestroyedWhileLinkedLeavesItsTargetClean)
{
    TypedDataSource<bool> target(false);
    LoggingListener viewer("viewer", log), targetViewer("targetViewer", log);
    {
        RefDataSource<bool> reference("r");
        reference.link(&target);
        reference.registerForChangeNotifications(&viewer, false);
    }
    EXPECT_EQ(viewer.getDataSource(), nullptr);
    target.registerForChangeNotifications(&targetViewer, false);
    target = true;
    EXPECT_EQ(log, std::vector<std::string>{"targetViewer"});
    EXPECT_EQ(DataSourceRegistry::instance()->find("r"), nullptr);
}

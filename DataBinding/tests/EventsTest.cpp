// Events, responders and the binding objects: subscription on both sides,
// firing order while responders come and go, and the bindings' forwarding.
#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/Events.h"
#include "TestServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// Records its calls in a shared log and runs an optional action on each.
class Recorder : public EventResponder
{
public:
    Recorder(std::string tag, std::vector<std::string>& log, const std::string& name = std::string())
        : EventResponder(name), mTag(std::move(tag)), mLog(log)
    {
    }
    void onEvent(const IEvent* event, const IEventSender* sender, const IEventArguments* arguments) override
    {
        mLog.push_back(mTag);
        EventResponder::onEvent(event, sender, arguments);
        // Last: the action may destroy the event or this responder.
        if (action)
            action();
    }
    void onClick(const IEventSender*, const IEventArguments*) override { mLog.push_back(mTag + " click"); }
    void unregisterAsSubscriber(IEvent* event) override
    {
        mLog.push_back(mTag + " dropped");
        EventResponder::unregisterAsSubscriber(event);
    }

    std::function<void()> action;

private:
    std::string mTag;
    std::vector<std::string>& mLog;
};

class Target
{
public:
    void onEvent(const IEventSender* sender, const IEventArguments*) { senders.push_back(sender); }
    void onFinish(const IEvent* event) { finished.push_back(event); }
    void onChange(const IDataSource* source) { changes.push_back(source); }

    std::vector<const IEventSender*> senders;
    std::vector<const IEvent*> finished;
    std::vector<const IDataSource*> changes;
    bool flag = false;
    short number = 0;
};

class Events : public ::testing::Test
{
protected:
    void SetUp() override { TestServices::Install(); }
    void TearDown() override { DataSourceRegistry::instance()->finalize(); }
    std::vector<std::string> log;
};
} // namespace

TEST_F(Events, RespondersAreCalledInSubscriptionOrderOnceEach)
{
    Event event;
    Recorder a("a", log), b("b", log);
    event.registerForEvent(&a);
    event.registerForEvent(&b);
    event.registerForEvent(&a);
    EXPECT_EQ(event.subscriberCount(), 2u);
    EXPECT_TRUE(a.isSubscribedTo(&event));
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Events, AResponderUnsubscribedDuringAPassIsNotCalledAndOneAddedWaits)
{
    Event event;
    Recorder a("a", log), b("b", log), c("c", log), late("late", log);
    event.registerForEvent(&a);
    event.registerForEvent(&b);
    event.registerForEvent(&c);
    a.action = [&]
    {
        event.unregisterForEvent(&b, true);
        event.registerForEvent(&late);
    };
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b dropped", "c"}));
    log.clear();
    a.action = nullptr;
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "late"}));
}

// Under ASan: a responder destroyed by an earlier one in the same pass, and
// one that destroys itself, must not be called or touched again.
TEST_F(Events, RespondersDestroyedDuringAPassAreSkipped)
{
    Event event;
    Recorder a("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    auto c = std::make_unique<Recorder>("c", log);
    Recorder d("d", log);
    for (IEventResponder* responder :
         {static_cast<IEventResponder*>(&a), static_cast<IEventResponder*>(b.get()),
          static_cast<IEventResponder*>(c.get()), static_cast<IEventResponder*>(&d)})
        event.registerForEvent(responder);
    a.action = [&] { c.reset(); };
    b->action = [&] { b.reset(); };
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(event.subscriberCount(), 2u);
}

// A responder that leaves and subscribes again during a pass is a newcomer
// to that pass.
TEST_F(Events, AResponderThatLeavesAndReturnsDuringAPassWaitsForTheNext)
{
    Event event;
    Recorder a("a", log), b("b", log);
    event.registerForEvent(&a);
    event.registerForEvent(&b);
    a.action = [&]
    {
        event.unregisterForEvent(&b, false);
        event.registerForEvent(&b);
    };
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    a.action = nullptr;
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(Events, AnEventDestroyedDuringItsOwnPassStops)
{
    auto event = std::make_unique<Event>();
    Recorder a("a", log), b("b", log);
    event->registerForEvent(&a);
    event->registerForEvent(&b);
    a.action = [&] { event.reset(); };
    Event* raw = event.get();
    raw->fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a dropped", "b dropped"}));
    EXPECT_FALSE(a.isSubscribedTo(raw));
}

TEST_F(Events, NestedPassesEachSkipAResponderThatLeft)
{
    Event event;
    Recorder a("a", log), b("b", log);
    event.registerForEvent(&a);
    event.registerForEvent(&b);
    int depth = 0;
    a.action = [&]
    {
        if (depth++ == 0)
            event.fireEvent(nullptr);
        else
            event.unregisterForEvent(&b, false);
    };
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

// A responder that throws ends the pass; the event stays usable and a
// responder leaving afterwards touches no finished pass.
TEST_F(Events, AThrowingResponderLeavesTheEventSound)
{
    Event event;
    Recorder a("a", log);
    auto b = std::make_unique<Recorder>("b", log);
    event.registerForEvent(&a);
    event.registerForEvent(b.get());
    a.action = [] { throw std::runtime_error("responder failed"); };
    EXPECT_THROW(event.fireEvent(nullptr), std::runtime_error);
    b.reset();
    a.action = nullptr;
    event.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

TEST_F(Events, DestroyingAnEventTellsEachResponderOnceAndDestroyingAResponderLeavesEveryEvent)
{
    Recorder a("a", log);
    {
        Event first;
        first.registerForEvent(&a);
        auto b = std::make_unique<Recorder>("b", log);
        Event second;
        first.registerForEvent(b.get());
        second.registerForEvent(b.get());
        b.reset();
        EXPECT_EQ(first.subscriberCount(), 1u);
        EXPECT_EQ(second.subscriberCount(), 0u);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a dropped"}));
}

TEST_F(Events, TheEventTypeSelectsTheClickProcedure)
{
    Recorder a("a", log);
    Event plain;
    EventClick click;
    EventDoubleClick doubleClick;
    plain.registerForEvent(&a);
    click.registerForEvent(&a);
    doubleClick.registerForEvent(&a);
    plain.fireEvent(nullptr);
    click.fireEvent(nullptr);
    doubleClick.fireEvent(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a click", "a"}));
}

TEST_F(Events, NamedRespondersJoinAndLeaveTheRegistry)
{
    {
        Recorder named("n", log, "events-test-responder");
        EXPECT_EQ(EventResponderRegistry::instance()->find("events-test-responder"), &named);
        named.clear();
        EXPECT_EQ(EventResponderRegistry::instance()->find("events-test-responder"), nullptr);
        Recorder again("n2", log, "events-test-responder");
    }
    EXPECT_EQ(EventResponderRegistry::instance()->find("events-test-responder"), nullptr);
}

TEST_F(Events, AHandlerCallsItsTargetAndItsFinishProcedureOnce)
{
    Target target;
    EventHandler<Target> handler("", &target, &Target::onEvent, &Target::onFinish);
    Event kept;
    kept.registerForEvent(&handler);
    IEvent* gone = nullptr;
    {
        Event event;
        gone = &event;
        event.registerForEvent(&handler);
        event.fireEvent(reinterpret_cast<const IEventSender*>(&target));
        EXPECT_EQ(target.senders.size(), 1u);
    }
    EXPECT_EQ(target.finished, (std::vector<const IEvent*>{gone}));
    kept.unregisterForEvent(&handler, true);
    EXPECT_EQ(target.finished.size(), 1u);

    EventHandler<Target> empty("", nullptr, &Target::onEvent);
    Event event;
    event.registerForEvent(&empty);
    event.fireEvent(nullptr);
}

TEST_F(Events, ARelayerUnsubscribesItsHandlersWithoutFinishing)
{
    Target target;
    Event event;
    {
        VirtualEventRelayer relayer;
        relayer.bind(&event, &target, &Target::onEvent, &Target::onFinish);
        relayer.bind<Target>(nullptr, &target, &Target::onEvent);
        EXPECT_EQ(relayer.handlerCount(), 1u);
        event.fireEvent(nullptr);
        EXPECT_EQ(target.senders.size(), 1u);
    }
    EXPECT_EQ(event.subscriberCount(), 0u);
    EXPECT_TRUE(target.finished.empty());
}

TEST_F(Events, AReflectBindingCallsItsTargetAndLeavesWhenDestroyed)
{
    Target target;
    DataSource<int> source("events-test-int", 1);
    {
        ReflectBinding<Target> binding;
        EXPECT_TRUE(binding.bind(&source, &target, &Target::onChange, true));
        EXPECT_EQ(target.changes.size(), 1u);
        source = 2;
        EXPECT_EQ(target.changes.size(), 2u);
        ReflectBinding<Target> unbound;
        EXPECT_FALSE(unbound.bind(nullptr, &target, &Target::onChange, true));
    }
    source = 3;
    EXPECT_EQ(target.changes.size(), 2u);
}

TEST_F(Events, AnAttributeBindingFindsItsSourceInABindingText)
{
    EXPECT_EQ(BoundDataSourceName("style; data-source: current-color ; x"), "current-color");
    EXPECT_EQ(BoundDataSourceName("current-color"), "current-color");
    EXPECT_EQ(BoundDataSourceName("data-source: current-color"), "data-source: current-color");
    EXPECT_EQ(BoundDataSourceName("data-source:  ;"), "data-source:  ;");

    Target target;
    DataSource<bool> flag("events-test-flag", true);
    AttributeBinding<bool, Target> binding;
    EXPECT_TRUE(binding.bind("x; data-source: events-test-flag ;", &target.flag, &target, &Target::onChange));
    EXPECT_TRUE(target.flag);
    EXPECT_EQ(target.changes.size(), 1u);
    flag = false;
    EXPECT_FALSE(target.flag);
    EXPECT_EQ(binding.getDataSource(), static_cast<IDataSource*>(&flag));

    // A source of another type calls the procedure but leaves the attribute.
    DataSource<int> number("events-test-number", 5);
    AttributeBinding<short, Target> mismatched;
    EXPECT_TRUE(mismatched.bind("events-test-number", &target.number, &target, &Target::onChange));
    EXPECT_EQ(target.number, 0);
    EXPECT_EQ(mismatched.getDataSource(), nullptr);
    AttributeBinding<short, Target> missing;
    EXPECT_FALSE(missing.bind("events-test-nothing", &target.number, &target, &Target::onChange));
}

TEST_F(Events, ManyBindingsAreReleasedTogether)
{
    Target target;
    DataSource<int> a("events-test-a", 1), b("events-test-b", 1);
    {
        VirtualReflectManyBindings bindings;
        EXPECT_TRUE(bindings.bind(&a, &target, &Target::onChange, false));
        EXPECT_TRUE(bindings.bind<Target>("events-test-b", &target, &Target::onChange, false));
        EXPECT_FALSE(bindings.bind<Target>("events-test-none", &target, &Target::onChange, false));
        ReflectManySources<Target> many(&target, &Target::onChange);
        EXPECT_TRUE(many.bind(&a, false));
        a = 2;
        b = 2;
        EXPECT_EQ(target.changes.size(), 3u);
    }
    a = 3;
    b = 3;
    EXPECT_EQ(target.changes.size(), 3u);
}

namespace
{
int gFiredUp = 0;
struct FiredUp
{
    FiredUp() { ++gFiredUp; }
};
FireUpOnes<FiredUp> gFireUp;
} // namespace

TEST_F(Events, ActivateRunsEveryInitializerOnce)
{
    int before = gFiredUp;
    GeneralInitializer::Activate();
    EXPECT_EQ(gFiredUp, before + 1);
}

// Finding and binding responders by name and by binding string.
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/Events.h"
#include "DataBinding/SharedNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
class Named : public EventResponder
{
public:
    explicit Named(const std::string& name) : EventResponder(name) {}
    void onClick(const IEventSender*, const IEventArguments*) override { ++clicks; }
    int clicks = 0;
};

IEventResponder* gMade = nullptr;
std::string gAsked;
IEventResponder* Factory(const std::string& name)
{
    gAsked = name;
    return gMade;
}

class ResponderRegistry : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EventResponderRegistry::setNameFactory(nullptr);
        gMade = nullptr;
        gAsked.clear();
    }
    EventResponderRegistry* registry = EventResponderRegistry::instance();
};
} // namespace

TEST_F(ResponderRegistry, BindingStringsBindTheirResponder)
{
    Named responder("pick-test");
    struct Case
    {
        const char* binding;
        bool binds;
    };
    const Case cases[] = {
        {"event-responder:pick-test;", true},
        {"event-responder:  pick-test  ;", true},
        {"style; event-responder:pick-test; more", true},
        {"event-responder:pick-test", true},
        {"pick-test", true},
        {"event-responder:pick-test2;", false},
        {"event-responder:   ;", false},
        {"Pick-Test", false},
    };
    for (const Case& c : cases)
    {
        EventClick click;
        EXPECT_EQ(registry->bind(c.binding, &click), c.binds) << c.binding;
        EXPECT_EQ(click.isSubscribed(&responder), c.binds) << c.binding;
    }
    EXPECT_FALSE(registry->bind("pick-test", nullptr));
}

// Only a leading tag is dropped: a name with the tag inside it used to lose
// its first 16 characters and could find another responder.
TEST_F(ResponderRegistry, OnlyALeadingTagIsDropped)
{
    Named inner("panel-event-responder:x");
    Named wrong("responder:x");
    EXPECT_EQ(registry->find("panel-event-responder:x"), &inner);
    EXPECT_EQ(registry->find(std::string(kEventResponderTag) + "responder:x"), &wrong);
    EXPECT_EQ(registry->find("event-responder:panel-event-responder:x"), &inner);
    Named other("xx-event-responder:");
    EXPECT_EQ(registry->find("xx-event-responder:"), &other);
}

TEST_F(ResponderRegistry, TheLastOfOneNameWinsAndRemovingEitherEmptiesTheEntry)
{
    Named first("twice-test");
    {
        Named second("twice-test");
        EXPECT_EQ(registry->find("twice-test"), &second);
    }
    EXPECT_EQ(registry->find("twice-test"), nullptr);
    Named unnamed("");
    EXPECT_EQ(registry->find(""), nullptr);
}

TEST_F(ResponderRegistry, UnknownNamesGoToTheFactoryWithoutTheTag)
{
    EXPECT_EQ(registry->find("unknown-test"), nullptr);
    Named made("");
    gMade = &made;
    EventResponderRegistry::setNameFactory(&Factory);
    EventClick click;
    EXPECT_TRUE(registry->bind("event-responder: proxy:thing ;", &click));
    EXPECT_EQ(gAsked, "proxy:thing");
    click.fireEvent(nullptr);
    EXPECT_EQ(made.clicks, 1);
    // An empty token: the whole string, less its leading tag.
    EXPECT_TRUE(registry->bind("event-responder:  ;", &click));
    EXPECT_EQ(gAsked, "  ;");
}

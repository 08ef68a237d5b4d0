#include "Platform/Events/CarbonEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Heard
{
    std::vector<int> order;
};

OSStatus First(EventHandlerCallRef, EventRef, void* data)
{
    static_cast<Heard*>(data)->order.push_back(1);
    return eventNotHandledErr;
}

OSStatus Second(EventHandlerCallRef, EventRef, void* data)
{
    static_cast<Heard*>(data)->order.push_back(2);
    return noErr;
}
} // namespace

TEST(CarbonEvents, ParametersComeBackAsStoredOrSayWhyNot)
{
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &event), noErr);
    EXPECT_EQ(GetEventClass(event), kEventClassMouse);
    EXPECT_EQ(GetEventKind(event), UInt32(kEventMouseWheelMoved));
    const SInt32 delta = -3;
    ASSERT_EQ(SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta), noErr);
    SInt32 read = 0;
    UInt32 type = 0, size = 0;
    EXPECT_EQ(
        GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, &type, sizeof read, &size, &read),
        noErr);
    EXPECT_EQ(read, -3);
    EXPECT_EQ(type, UInt32(typeSInt32));
    EXPECT_EQ(size, sizeof delta);
    EXPECT_EQ(GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &read),
              eventParameterNotFoundErr);
    EXPECT_EQ(GetEventParameter(event, kEventParamMouseWheelDelta, typeUInt32, nullptr, 4, nullptr, &read),
              eventParameterTypeErr);
    uint16_t small = 0;
    EXPECT_EQ(GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof small, nullptr,
                                &small),
              paramErr)
        << "a buffer smaller than the value";
    EXPECT_EQ(CreateEvent(nullptr, 0, 0, 0, 0, nullptr), paramErr);
    ReleaseEvent(event);
}

TEST(CarbonEvents, HandlersAreAskedNewestFirstUntilOneHandlesTheEvent)
{
    Heard heard;
    const EventTypeSpec menuOpening{kEventClassMenu, kEventMenuOpening};
    EventHandlerRef second = nullptr, first = nullptr;
    EventTargetRef target = GetApplicationEventTarget();
    ASSERT_EQ(InstallEventHandler(target, Second, 1, &menuOpening, &heard, &second), noErr);
    ASSERT_EQ(InstallEventHandler(target, First, 1, &menuOpening, &heard, &first), noErr);
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMenu, kEventMenuOpening, 0, 0, &event);
    EXPECT_EQ(SendEventToEventTarget(event, target), noErr);
    EXPECT_EQ(heard.order, (std::vector<int>{1, 2}));

    EventRef other = nullptr;
    CreateEvent(nullptr, kEventClassMenu, kEventMenuPopulate, 0, 0, &other);
    heard.order.clear();
    EXPECT_EQ(SendEventToEventTarget(other, target), eventNotHandledErr) << "nobody listens for it";
    EXPECT_TRUE(heard.order.empty());

    EXPECT_EQ(RemoveEventHandler(second), noErr);
    EXPECT_EQ(SendEventToEventTarget(event, target), eventNotHandledErr) << "the first passes it on";
    EXPECT_EQ(heard.order, (std::vector<int>{1}));
    EXPECT_EQ(RemoveEventHandler(first), noErr);
    ReleaseEvent(event);
    ReleaseEvent(other);
}

#include "Platform/AppleEvents/AppleEvents.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Processes/ProcessManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
constexpr AEEventClass kClass = FOUR_CHAR_CODE("TEST");
constexpr AEEventID kID = FOUR_CHAR_CODE("ping");

int gCalls = 0;
pid_t gSender = 0;
OSErr Ping(const AppleEvent* event, AppleEvent* reply, SRefCon)
{
    ++gCalls;
    gSender = Platform::AppleEventSender(event);
    SInt32 value = 42;
    return AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &value, sizeof value);
}

class AppleEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Platform::ClearAppleEventHandlers();
        Platform::ClearPendingAppleEvents();
        Platform::FlushQueuedEvents();
        gCalls = 0;
        ASSERT_EQ(AEInstallEventHandler(kClass, kID, Ping, nullptr, false), noErr);
    }
    void TearDown() override
    {
        Platform::ClearPendingAppleEvents();
        Platform::FlushQueuedEvents();
        Platform::ClearAppleEventHandlers();
    }

    AppleEvent MakeEvent(ProcessSerialNumber target)
    {
        AEAddressDesc address;
        EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &target, sizeof target, &address), noErr);
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent(kClass, kID, &address, kAutoGenerateReturnID, kAnyTransactionID, &event),
                  noErr);
        AEDisposeDesc(&address);
        return event;
    }
};
} // namespace

TEST_F(AppleEventsTest, EventSentToOwnProcessArrivesAsHighLevelEvent)
{
    AppleEvent event = MakeEvent(ProcessSerialNumber{0, UInt32(getpid())});
    EXPECT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr), noErr);
    AEDisposeDesc(&event);
    EXPECT_EQ(gCalls, 0) << "delivery waits for the event loop";

    EventRecord record;
    ASSERT_TRUE(Platform::TakeQueuedEvent(record));
    EXPECT_EQ(record.what, kHighLevelEvent);
    EXPECT_EQ(record.message, kClass);
    EXPECT_EQ(AEProcessAppleEvent(&record), noErr);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gSender, getpid());
    EXPECT_EQ(Platform::PendingAppleEventCount(), 0u);
}

TEST_F(AppleEventsTest, OtherProcessesCannotBeReachedAndOtherUsersAreRefused)
{
    AppleEvent event = MakeEvent(ProcessSerialNumber{0, UInt32(getpid()) + 1});
    EXPECT_EQ(AESend(&event, nullptr, kAENoReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr),
              procNotFound);
    EXPECT_EQ(Platform::ReceiveAppleEventFromProcess(&event, 4242, geteuid() + 1), errAEPrivilegeError);
    EXPECT_EQ(Platform::PendingAppleEventCount(), 0u);
    EXPECT_EQ(Platform::ReceiveAppleEventFromProcess(&event, 4242, geteuid()), noErr);
    AEDisposeDesc(&event);
    EventRecord record;
    ASSERT_TRUE(Platform::TakeQueuedEvent(record));
    EXPECT_EQ(AEProcessAppleEvent(&record), noErr);
    EXPECT_EQ(gSender, 4242);
}

TEST_F(AppleEventsTest, MissedKeywordNamesTheFirstUnreadParameter)
{
    AppleEvent event = MakeEvent(ProcessSerialNumber{0, 2});
    AEKeyword missed = 0;
    EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, sizeof missed,
                                nullptr),
              errAEDescNotFound);
    UInt8 flag = 1;
    ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeBoolean, &flag, 1), noErr);
    ASSERT_EQ(AEPutParamPtr(&event, FOUR_CHAR_CODE("xtra"), typeBoolean, &flag, 1), noErr);
    UInt8 read = 0;
    Size size = 0;
    ASSERT_EQ(AEGetParamPtr(&event, keyDirectObject, typeBoolean, nullptr, &read, 1, &size), noErr);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, sizeof missed,
                                nullptr),
              noErr);
    EXPECT_EQ(missed, FOUR_CHAR_CODE("xtra"));
    EXPECT_EQ(AEGetParamPtr(&event, keyDirectObject, typeSInt32, nullptr, &read, 1, &size),
              errAECoercionFail);
    AEDisposeDesc(&event);
}

TEST_F(AppleEventsTest, ListsCountAndIndexFromOne)
{
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    SInt32 values[] = {7, 8};
    for (SInt32& value : values)
        ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &value, sizeof value), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 2);
    SInt32 got = 0;
    EXPECT_EQ(AEGetNthPtr(&list, 2, typeSInt32, nullptr, nullptr, &got, sizeof got, nullptr), noErr);
    EXPECT_EQ(got, 8);
    EXPECT_EQ(AEGetNthPtr(&list, 0, typeSInt32, nullptr, nullptr, &got, sizeof got, nullptr),
              errAEIllegalIndex);
    EXPECT_EQ(AEGetNthPtr(&list, 3, typeSInt32, nullptr, nullptr, &got, sizeof got, nullptr),
              errAEIllegalIndex);

    AppleEvent event = MakeEvent(ProcessSerialNumber{0, 2});
    ASSERT_EQ(AEPutParamDesc(&event, keyDirectObject, &list), noErr);
    AEDisposeDesc(&list);
    AEDescList fetched;
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeAEList, &fetched), noErr);
    ASSERT_EQ(AECountItems(&fetched, &count), noErr);
    EXPECT_EQ(count, 2);
    AEDisposeDesc(&fetched);
    AEDisposeDesc(&event);
}

TEST_F(AppleEventsTest, EventWithoutHandlerIsNotHandled)
{
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent(kClass, FOUR_CHAR_CODE("none"), nullptr, 0, 0, &event), noErr);
    EXPECT_EQ(Platform::DispatchAppleEvent(&event, nullptr), errAEEventNotHandled);
    AEDisposeDesc(&event);
}

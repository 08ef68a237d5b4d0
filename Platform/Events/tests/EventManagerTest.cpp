#include "Platform/Events/EventManager.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Events/Ticks.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Windows/Windows.h"

#include <gtest/gtest.h>

namespace
{
class EventManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Platform::FlushQueuedEvents();
        Platform::UseVirtualTicks(500);
    }
    void TearDown() override
    {
        Platform::SetEventDriver(nullptr);
        Platform::FlushQueuedEvents();
        Platform::UseRealTicks();
    }
};

// Posts one key the first time it is asked.
class OneKeyDriver : public Platform::EventDriver
{
public:
    bool Pump(UInt32 sleep) override
    {
        lastSleep = sleep;
        ++asked;
        if (asked > 1)
            return false;
        PostEvent(keyDown, 'a');
        return true;
    }
    int asked = 0;
    UInt32 lastSleep = 0;
};
} // namespace

TEST_F(EventManagerTest, EmptyQueueGivesANullEventAfterTheSleep)
{
    EventRecord event;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 30, nullptr));
    EXPECT_EQ(event.what, nullEvent);
    EXPECT_EQ(TickCount(), 530u);
    EXPECT_EQ(event.when, 530u);
}

TEST_F(EventManagerTest, QueuedEventsComeFirstInOrderAndByMask)
{
    PostEvent(keyDown, 1);
    PostEvent(mouseDown, 2);
    PostEvent(keyDown, 3);
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(mDownMask, &event, 30, nullptr));
    EXPECT_EQ(event.message, 2u);
    EXPECT_EQ(TickCount(), 500u) << "no sleep when an event is there";
    ASSERT_TRUE(EventAvail(everyEvent, &event));
    EXPECT_EQ(event.message, 1u);
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.message, 1u);
    FlushEvents(everyEvent, 0);
    EXPECT_FALSE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, nullEvent);
}

TEST_F(EventManagerTest, FlushStopsAtTheStopMask)
{
    PostEvent(keyDown, 1);
    PostEvent(mouseDown, 2);
    PostEvent(keyDown, 3);
    FlushEvents(keyDownMask, mDownMask);
    EXPECT_EQ(Platform::QueuedEventCount(), 2u);
}

TEST_F(EventManagerTest, DriverIsAskedWhenTheQueueIsEmpty)
{
    OneKeyDriver driver;
    Platform::SetEventDriver(&driver);
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 12, nullptr));
    EXPECT_EQ(event.what, keyDown);
    EXPECT_EQ(driver.lastSleep, 12u);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 12, nullptr));
    EXPECT_EQ(driver.asked, 2);
}

TEST_F(EventManagerTest, ButtonFollowsTheDriver)
{
    Platform::SetMouseButton(true);
    EXPECT_TRUE(Button());
    Platform::SetMouseButton(false);
    EXPECT_FALSE(Button());
}

TEST_F(EventManagerTest, HighLevelEventsHaveTheirOwnMaskBit)
{
    PostEvent(kHighLevelEvent, 7);
    EventRecord event;
    EXPECT_FALSE(GetNextEvent(everyEvent & ~highLevelEventMask, &event));
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &event));
    EXPECT_EQ(event.message, 7u);
}

TEST_F(EventManagerTest, LeavingTheTrackingRegionGivesMouseMoved)
{
    RgnHandle region = NewRgn();
    Rect inside{0, 0, 100, 100};
    RectRgn(region, &inside);
    Platform::SetGlobalMouse(Point{50, 50});
    EventRecord event;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 10, region)) << "inside: the loop sleeps";
    EXPECT_EQ(TickCount(), 510u);

    Platform::SetGlobalMouse(Point{150, 50});
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 10, region));
    EXPECT_EQ(event.what, osEvt);
    EXPECT_EQ(event.message >> 24, uint32_t(mouseMovedMessage));
    EXPECT_EQ(event.where.v, 150);
    EXPECT_EQ(TickCount(), 510u) << "no sleep when the mouse moved out";
    Platform::SetGlobalMouse(Point{0, 0});
    DisposeRgn(region);
}

// A window with areas to redraw gives update events after the queued
// events, until it has been redrawn; hidden windows and masks without
// updates give none.
TEST_F(EventManagerTest, InvalidatedWindowsGiveUpdateEventsAfterQueuedOnes)
{
    WindowRef back = NewHeadlessWindow(Rect{100, 100, 200, 200}, "back");
    WindowRef front = NewHeadlessWindow(Rect{120, 120, 220, 220}, "front");
    Rect area{0, 0, 10, 10};
    InvalWindowRect(back, &area);
    PostEvent(keyDown, 'a');

    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 30, nullptr));
    EXPECT_EQ(event.what, keyDown) << "queued events first";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 30, nullptr));
    EXPECT_EQ(event.what, updateEvt);
    EXPECT_EQ(WindowFromNumber(event.message), back);
    EXPECT_TRUE(EventAvail(updateMask, &event)) << "again until redrawn";
    EXPECT_FALSE(GetNextEvent(keyDownMask, &event)) << "not for a mask without updates";

    InvalWindowRect(front, &area);
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(WindowFromNumber(event.message), front) << "the front window first";
    BeginUpdate(front);
    EndUpdate(front);
    HideWindow(back);
    uint32_t before = TickCount();
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 30, nullptr));
    EXPECT_EQ(event.what, nullEvent);
    EXPECT_EQ(TickCount(), before + 30);
    DisposeWindow(front);
    DisposeWindow(back);
}

// A title-bar drag moves the window by the mouse's way to the release and
// brings it to the front; a release outside the limit leaves it in place,
// and the command key keeps it behind.
TEST_F(EventManagerTest, DragWindowMovesByTheWayToTheReleaseWithinTheLimit)
{
    struct Case
    {
        const char* what;
        Point release; // v, h
        EventModifiers modifiers;
        int16_t left, top; // of the content afterwards
        bool front;
    };
    const Rect limit{30, 4, 500, 700};
    const Case cases[] = {
        {"inside", {70, 120}, 0, 120, 120, true},
        {"outside the limit", {10, 120}, 0, 100, 100, true},
        {"command held", {90, 90}, cmdKey, 90, 140, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WindowRef dragged = NewHeadlessWindow(Rect{100, 100, 200, 300}, "dragged");
        WindowRef other = NewHeadlessWindow(Rect{300, 300, 400, 400}, "other");
        ASSERT_EQ(FrontWindow(), other);
        EventRecord up{};
        up.what = mouseUp;
        up.where = c.release;
        up.modifiers = c.modifiers;
        PostEventRecord(up);
        DragWindow(dragged, Point{50, 100}, &limit);
        Rect content;
        ASSERT_EQ(GetWindowBounds(dragged, kWindowContentRgn, &content), noErr);
        EXPECT_EQ(content.left, c.left);
        EXPECT_EQ(content.top, c.top);
        EXPECT_EQ(content.right - content.left, 200);
        EXPECT_EQ(FrontWindow() == dragged, c.front);
        EXPECT_EQ(Platform::QueuedEventCount(), 0u) << "the release is taken";
        DisposeWindow(other);
        DisposeWindow(dragged);
    }
}

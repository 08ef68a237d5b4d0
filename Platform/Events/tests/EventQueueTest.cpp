#include "Platform/Events/EventQueue.h"

#include <gtest/gtest.h>

TEST(EventQueue, PostedEventsComeBackInOrder)
{
    Platform::FlushQueuedEvents();
    EventRecord taken{};
    EXPECT_FALSE(Platform::TakeQueuedEvent(taken));
    for (EventKind what : {mouseUp, osEvt})
        EXPECT_EQ(PostEventRecord(EventRecord{what, 0, 0, Point{1, 2}, 0}), noErr);
    EXPECT_EQ(Platform::QueuedEventCount(), 2u);
    ASSERT_TRUE(Platform::TakeQueuedEvent(taken));
    EXPECT_EQ(taken.what, mouseUp);
    ASSERT_TRUE(Platform::TakeQueuedEvent(taken));
    EXPECT_EQ(taken.what, osEvt);
    EXPECT_EQ(taken.where.h, 2);
    EXPECT_FALSE(Platform::TakeQueuedEvent(taken));
}

TEST(EventQueue, PointerIsWhereTheDriverPutIt)
{
    Platform::SetGlobalMouse(Point{30, 40});
    Point where{0, 0};
    GetGlobalMouse(&where);
    EXPECT_EQ(where.v, 30);
    EXPECT_EQ(where.h, 40);
    GetGlobalMouse(nullptr);
}

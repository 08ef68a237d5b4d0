#include "Platform/Tablet/Tablet.h"

#include "Platform/AppleEvents/AEDataModel.h"
#include "Platform/Events/Events.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Recorder
{
    std::vector<TabletEventKind> seen;
    OSStatus answer = eventNotHandledErr;
};

OSStatus Record(const TabletEvent& event, void* userData)
{
    auto* recorder = static_cast<Recorder*>(userData);
    recorder->seen.push_back(event.kind);
    return recorder->answer;
}

TabletEvent Make(TabletEventKind kind)
{
    TabletEvent e;
    e.kind = kind;
    return e;
}

class TabletSource : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Tablet::Reset(); }
    void TearDown() override { Platform::Tablet::Reset(); }
};
} // namespace

TEST_F(TabletSource, HandlersSeeTheKindsTheyAskedFor)
{
    using namespace Platform::Tablet;
    Recorder mice, all;
    HandlerRef miceRef = nullptr;
    ASSERT_EQ(InstallHandler(Record, KindBit(TabletEventKind::MouseDown) | KindBit(TabletEventKind::MouseUp),
                             &mice, &miceRef),
              noErr);
    ASSERT_EQ(InstallHandler(Record, ~0u, &all, nullptr), noErr);
    DispatchEvent(Make(TabletEventKind::MouseDown));
    DispatchEvent(Make(TabletEventKind::MouseMoved));
    EXPECT_EQ(mice.seen, (std::vector<TabletEventKind>{TabletEventKind::MouseDown}));
    EXPECT_EQ(all.seen.size(), 2u);

    // A handler that answers "handled" stops the event (newest first).
    all.answer = noErr;
    DispatchEvent(Make(TabletEventKind::MouseUp));
    EXPECT_EQ(mice.seen.size(), 1u);
    RemoveHandler(miceRef);
    EXPECT_EQ(InstallHandler(nullptr, 0, nullptr, nullptr), paramErr);
}

TEST_F(TabletSource, QueuedMouseEvents)
{
    using namespace Platform::Tablet;
    PostEvent(Make(TabletEventKind::MouseMoved));
    PostEvent(Make(TabletEventKind::MouseUp));
    PostEvent(Make(TabletEventKind::MouseDragged));
    TabletEvent e;
    ASSERT_TRUE(PeekMouseEvent(&e));
    EXPECT_EQ(e.kind, TabletEventKind::MouseUp);
    EXPECT_EQ(PendingEventCount(), 3u);
    ASSERT_TRUE(TakeMouseDragged(&e));
    EXPECT_EQ(PendingEventCount(), 2u);
    EXPECT_FALSE(TakeMouseDragged(&e));
    ASSERT_TRUE(TakeNextEvent(&e));
    EXPECT_EQ(e.kind, TabletEventKind::MouseMoved);
}

TEST_F(TabletSource, DriverResendsTheLastProximity)
{
    using namespace Platform::Tablet;
    Recorder recorder;
    InstallHandler(Record, KindBit(TabletEventKind::TabletProximity), &recorder, nullptr);
    EXPECT_EQ(DriverResendLastEvent(kTabletResendProximity), procNotFound);
    EXPECT_EQ(DriverAnswerOtherRequest(), procNotFound);
    SetDriverAvailable(true);
    EXPECT_EQ(DriverResendLastEvent(kTabletResendProximity), noErr); // nothing seen yet
    EXPECT_TRUE(recorder.seen.empty());

    TabletEvent enter = Make(TabletEventKind::TabletProximity);
    enter.data = TabletEventData::Proximity;
    enter.proximity.deviceID = 7;
    DispatchEvent(enter);
    EXPECT_EQ(DriverResendLastEvent(kTabletResendProximity), noErr);
    EXPECT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(DriverResendLastEvent(FOUR_CHAR_CODE("Othr")), errAEEventNotHandled);
    EXPECT_EQ(DriverAnswerOtherRequest(), errAEEventNotHandled);
}

#include "Source/Events/MainDispatcher.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Events/Ticks.h"
#include "Source/Canvas/Canvas.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/UIUpdate/tests/QuietPaletteObject.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::Events;

namespace
{
int gDocumentWindow;

class FakeHost : public DispatcherHost
{
public:
    void eraseGhost() override { ++ghostErases; }
    void tabletProximity(EventRecord&) override { ++proximityRuns; }
    void resume(bool) override { ++resumes; }
    void suspend() override { ++suspends; }
    void highLevelEvent(EventRecord&) override { ++highLevel; }
    bool isFullPlayback() override { return false; }
    void playbackMouseEvent(EventRecord&) override {}
    void mouseDown(EventRecord&) override { ++mouseDowns; }
    void mouseUp(EventRecord&) override {}
    void keyDown(EventRecord&) override { ++keys; }
    bool update(EventRecord&) override
    {
        if (!editAreaWantsIdle)
            ++redraws;
        return editAreaWantsIdle;
    }
    void activate(EventRecord&) override {}
    bool scriptStep() override { return playing; }
    const void* frontWindow() override { return &gDocumentWindow; }
    bool isApplicationWindow(const void*) override { return true; }
    WindowHit findWindow(Point where) override
    {
        if (where.h >= 100)
            return WindowHit{inContent, &gDocumentWindow};
        return WindowHit{inDesk, nullptr};
    }
    bool hasEditArea() override { return true; }
    const void* editAreaWindow() override { return &gDocumentWindow; }
    bool hasSelection() override { return selection; }
    void drawMarquee(bool) override { ++marquees; }
    bool isCropTool() override { return crop; }
    bool animateCrop() override { return crop; }
    void removeCropRect() override {}
    void trackCursorIn(const void*, EventRecord&) override { ++windowTracks; }
    void idleUpkeep() override { ++idleUpkeeps; }
    bool backgroundWork() override
    {
        ++backgroundRuns;
        return backgroundDidWork;
    }
    bool documentOpen() override { return document; }
    void caretStep() override { ++carets; }
    void keyboardScriptCheck() override { ++scriptChecks; }

    bool editAreaWantsIdle = false, playing = false, selection = false, crop = false,
         backgroundDidWork = false, document = true;
    int ghostErases = 0, proximityRuns = 0, resumes = 0, suspends = 0, highLevel = 0, mouseDowns = 0,
        keys = 0, redraws = 0, marquees = 0, windowTracks = 0, idleUpkeeps = 0, backgroundRuns = 0,
        carets = 0, scriptChecks = 0;
};

EventRecord Null(Point where = {0, 0})
{
    EventRecord event{};
    event.what = nullEvent;
    event.where = where;
    return event;
}

EventRecord Key()
{
    EventRecord event{};
    event.what = keyDown;
    return event;
}

class MainDispatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Platform::UseVirtualTicks(1000);
        MainDispatcher::SetHost(&host);
        active_layer = true;
        were_done = false;
        marquee_animate = false;
        last_tracked_window = nullptr;
    }
    void TearDown() override
    {
        MainDispatcher::SetHost(nullptr);
        Platform::UseRealTicks();
    }
    int At(uint32_t tick, EventRecord event)
    {
        Platform::UseVirtualTicks(tick);
        return MainDispatcher::instance()->Dispatch(event, &params);
    }
    FakeHost host;
    IdleStateParams params;
};
} // namespace

TEST_F(MainDispatcherTest, NullEventBeforeTheSleepRanOutAsksForTheRest)
{
    params.waitStartTick = 1000;
    params.waitSleep = 30;
    EXPECT_EQ(At(1010, Null()), 1);
    EXPECT_EQ(params.sleepTicks, 20u);
    EXPECT_EQ(host.idleUpkeeps, 0) << "no idle work on an early wake";

    EXPECT_EQ(At(1030, Null()), 0);
    EXPECT_EQ(host.idleUpkeeps, 1);
    EXPECT_EQ(params.sleepTicks, 30u);
}

// The tick counter wraps after about 2.27 years of uptime; waits and the
// idle delay that span the wrap keep their lengths.
TEST_F(MainDispatcherTest, SleepsAndTheIdleDelayAcrossTheTickCountersWrap)
{
    struct Case
    {
        uint32_t start, sleep, now;
        int result;
        uint32_t sleepTicks;
    } cases[] = {
        {0xFFFFFFF0u, 30, 0xFFFFFFF5u, 1, 25}, // early, before the wrap
        {0xFFFFFFF0u, 30, 5, 1, 9},            // early, after it
        {0xFFFFFF00u, 30, 10, 0, 30},          // long over: idle work, not years of sleep
        {0xFFFFFFF0u, 30, 14, 0, 30},          // the sleep ran out exactly
    };
    for (const Case& c : cases)
    {
        params.waitStartTick = c.start;
        params.waitSleep = c.sleep;
        EXPECT_EQ(At(c.now, Null()), c.result) << c.now;
        EXPECT_EQ(params.sleepTicks, c.sleepTicks) << c.now;
    }

    params.waitSleep = 0;
    At(0xFFFFFFA0u, Key());
    host.backgroundRuns = 0;
    At(0xFFFFFFA0u, Null());
    At(0xFFFFFFB0u, Null());
    EXPECT_EQ(host.backgroundRuns, 0) << "16 ticks after the last activity";
    At(0xFFFFFFA0u + 150, Null());
    EXPECT_EQ(host.backgroundRuns, 0);
    At(0xFFFFFFA0u + 151, Null());
    EXPECT_EQ(host.backgroundRuns, 1);
}

TEST_F(MainDispatcherTest, TrackedStateBoundsTheNextSleep)
{
    struct Case
    {
        bool selection;
        bool crop;
        int16_t mouseH;
        uint32_t sleep;
    };
    const Case cases[] = {
        {false, false, 0, 30}, // nothing animates
        {true, false, 0, 3},   // marquee shown, mouse elsewhere
        {true, false, 150, 2}, // mouse over the document's content
        {false, true, 0, 1},   // crop rectangle on screen
        {false, false, 150, 2},
    };
    for (const Case& c : cases)
    {
        host.selection = c.selection;
        host.crop = c.crop;
        EXPECT_EQ(At(2000, Null(Point{10, c.mouseH})), 0);
        EXPECT_EQ(params.sleepTicks, c.sleep) << c.selection << c.crop << c.mouseH;
    }
    EXPECT_EQ(cursor_point.h, 150);
}

TEST_F(MainDispatcherTest, BackgroundWorkStartsOneHundredFiftyTicksAfterTheLastActivity)
{
    EXPECT_EQ(At(1000, Key()), 0);
    EXPECT_EQ(params.lastActivityTick, 1000u);
    EXPECT_EQ(params.sleepTicks, 0u) << "after an activity the loop polls again";
    // The first event after an activity still counts the activity's end.
    At(1001, Null());
    EXPECT_EQ(params.lastActivityTick, 1001u);
    At(1151, Null());
    EXPECT_EQ(host.backgroundRuns, 0);
    EXPECT_FALSE(params.idleWorkDue);
    At(1152, Null());
    EXPECT_EQ(host.backgroundRuns, 1);
    EXPECT_TRUE(params.idleWorkDue);
    At(1153, Null());
    EXPECT_EQ(host.backgroundRuns, 2) << "runs on every null event until the next activity";
    At(1154, Key());
    EXPECT_FALSE(params.idleWorkDue);
    At(1155, Null());
    At(1156, Null());
    EXPECT_EQ(host.backgroundRuns, 2);
}

TEST_F(MainDispatcherTest, InTheBackgroundTheWorkRunsAtOnce)
{
    At(1000, Key());
    EventRecord suspend{};
    suspend.what = osEvt;
    suspend.message = uint32_t(suspendResumeMessage) << 24;
    At(1001, suspend);
    EXPECT_FALSE(active_layer);
    EXPECT_EQ(host.suspends, 1);
    host.backgroundDidWork = true;
    At(1002, Null());
    EXPECT_EQ(host.backgroundRuns, 1);
    EXPECT_EQ(params.sleepTicks, 30u) << "no immediate poll in the background";

    EventRecord resume = suspend;
    resume.message |= 1;
    At(1003, resume);
    EXPECT_TRUE(active_layer);
    At(1004, Null());
    At(1200, Null());
    EXPECT_EQ(params.sleepTicks, 0u) << "foreground work that did something polls again at once";
}

TEST_F(MainDispatcherTest, MouseMovedDuringASleepTracksAtOnce)
{
    params.waitStartTick = 1000;
    params.waitSleep = 30;
    host.playing = true;
    EventRecord moved{};
    moved.what = osEvt;
    moved.message = uint32_t(mouseMovedMessage) << 24;
    moved.where = Point{5, 150};
    EXPECT_EQ(At(1005, moved), 0);
    EXPECT_EQ(host.idleUpkeeps, 1) << "no early return and no script step";
    EXPECT_EQ(params.sleepTicks, 2u);
    EXPECT_EQ(host.proximityRuns, 1);
}

TEST_F(MainDispatcherTest, UpdateOfAnIdleWantingEditAreaIsANullEvent)
{
    host.editAreaWantsIdle = true;
    EventRecord update{};
    update.what = updateEvt;
    At(1500, update);
    EXPECT_EQ(host.redraws, 0);
    EXPECT_EQ(host.idleUpkeeps, 1);
    EXPECT_EQ(host.proximityRuns, 0) << "no tablet proximity loop for updates";
    host.editAreaWantsIdle = false;
    At(1501, update);
    EXPECT_EQ(host.redraws, 1);
}

TEST_F(MainDispatcherTest, WithoutParamsEveryNullEventDoesItsIdleWork)
{
    EventRecord event = Null();
    Platform::UseVirtualTicks(5000);
    EXPECT_EQ(MainDispatcher::instance()->Dispatch(event, nullptr), 0);
    EXPECT_EQ(host.idleUpkeeps, 1);
    EXPECT_EQ(host.backgroundRuns, 0);
    EXPECT_EQ(host.carets, 0);
}

TEST_F(MainDispatcherTest, ScriptStepEndsNullProcessing)
{
    host.playing = true;
    EXPECT_EQ(At(3000, Null()), 0);
    EXPECT_EQ(host.idleUpkeeps, 0);
}

TEST_F(MainDispatcherTest, EveryDispatchClearsCanQuitAndActivitiesEraseTheGhost)
{
    can_quit = true;
    At(1000, Key());
    EXPECT_FALSE(can_quit);
    EXPECT_EQ(host.keys, 1);
    EXPECT_EQ(host.ghostErases, 1);
}

TEST_F(MainDispatcherTest, AfterAnAcceptedQuitNoTrackingNorCaret)
{
    were_done = true;
    host.selection = true;
    At(4000, Null());
    EXPECT_EQ(host.marquees, 0);
    EXPECT_EQ(host.carets, 0);
    EXPECT_EQ(host.idleUpkeeps, 1);
}

// The keyboard script is looked at after every event that reaches the end
// of the dispatch, and only with a document open.
TEST_F(MainDispatcherTest, WithoutADocumentTheKeyboardScriptIsNotLookedAt)
{
    At(1000, Key());
    EXPECT_EQ(host.scriptChecks, 1);
    host.document = false;
    At(1001, Key());
    At(1100, Null());
    EXPECT_EQ(host.scriptChecks, 1);
    EXPECT_EQ(host.carets, 0) << "no caret without a document either";
}

namespace
{
// Counts the refreshes sent to the update ids it is registered under.
class RefreshCounter : public QuietPaletteObject
{
public:
    void Update(bool) override { ++updates; }
    int updates = 0;
};
} // namespace

// A document change is shown in the panels on the next update event once
// the button is up: the layer and channel lists only when the change was
// not painting, the Info preview always; the flags are cleared then.
TEST_F(MainDispatcherTest, AnUpdateAfterADocumentChangeRefreshesThePanelsOnce)
{
    RefreshCounter floaters, masks, preview;
    update_table_manager(true, kFloaterListUpdate, &floaters);
    update_table_manager(true, kMaskListUpdate, &masks);
    update_table_manager(true, kInfoPreviewUpdate, &preview);
    struct Case
    {
        const char* what;
        bool changed, button, painting;
        int lists, previews;
        bool flagsLeft;
    };
    const Case cases[] = {
        {"no change", false, false, false, 0, 0, false},
        {"a change", true, false, false, 1, 1, false},
        {"a painted change", true, false, true, 0, 1, false},
        {"the button still down", true, true, false, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        floaters.updates = masks.updates = preview.updates = 0;
        CChangesBool::m_MainLoopChange = c.changed;
        CChangesBool::m_WasTracking = c.painting;
        Platform::SetMouseButton(c.button);
        EventRecord update{};
        update.what = updateEvt;
        At(1000, update);
        EXPECT_EQ(floaters.updates, c.lists);
        EXPECT_EQ(masks.updates, c.lists);
        EXPECT_EQ(preview.updates, c.previews);
        EXPECT_EQ(CChangesBool::m_MainLoopChange, c.flagsLeft);
        EXPECT_EQ(host.redraws, 1) << "the window is redrawn as ever";
        host.redraws = 0;
        Platform::SetMouseButton(false);
        update_thumbnails();
        EXPECT_FALSE(CChangesBool::m_MainLoopChange) << "the next pass with the button up clears it";
    }
    update_table_manager(false, kFloaterListUpdate, &floaters);
    update_table_manager(false, kMaskListUpdate, &masks);
    update_table_manager(false, kInfoPreviewUpdate, &preview);

    // Marking a document changed is what raises the flag.
    canvas document(false);
    CChangesBool::m_MainLoopChange = false;
    document.changed = false;
    EXPECT_FALSE(CChangesBool::m_MainLoopChange);
    document.changed = true;
    EXPECT_TRUE(CChangesBool::m_MainLoopChange);
    CChangesBool::m_MainLoopChange = false;
}

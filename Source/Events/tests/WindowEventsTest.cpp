#include "Source/Events/MainDispatcher.h"
#include "Source/Events/WindowEvents.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Windows/Windows.h"
#include "Source/Scripts/Playback.h"
#include "Source/Startup/WindowObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Halvane::Tavrin::Events;

namespace
{
// What each object's procedures saw, by object.
struct Seen
{
    int downs = 0, ups = 0, goAways = 0, drags = 0, updates = 0, activates = 0;
    Point lastDown{0, 0};
    bool invalidateAgain = false;
};
std::vector<std::pair<window_obj*, Seen>> gSeen;

Seen& SeenBy(window_obj* object)
{
    for (auto& [who, seen] : gSeen)
        if (who == object)
            return seen;
    gSeen.emplace_back(object, Seen{});
    return gSeen.back().second;
}

class WindowEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gSeen.clear();
        Platform::FlushQueuedEvents();
        head = window_obj{};
        blessD(&head, kPlainObjectKind);
        head.InitQueue(&head, &head);
        windows = &head;
        mouse_up_object = nullptr;
        left = Make(Rect{100, 100, 200, 200});
        right = Make(Rect{100, 300, 200, 400});
    }
    void TearDown() override
    {
        Platform::FlushQueuedEvents();
        for (auto& object : objects)
            DisposeWindow(object->window);
        windows = nullptr;
        mouse_up_object = nullptr;
    }
    window_obj* Make(const Rect& content)
    {
        objects.push_back(std::make_unique<window_obj>());
        window_obj* object = objects.back().get();
        blessD(object, kWindowObjectKind);
        object->Init(object, NewHeadlessWindow(content, "w"));
        head.InsQueue(&head, &head, object);
        object->mouse_down_event = [](window_obj* self, EventRecord* event)
        {
            ++SeenBy(self).downs;
            SeenBy(self).lastDown = event->where;
        };
        object->mouse_up_event = [](window_obj* self, EventRecord*) { ++SeenBy(self).ups; };
        object->go_away = [](window_obj* self) { ++SeenBy(self).goAways; };
        object->drag = [](window_obj* self, EventRecord*) { ++SeenBy(self).drags; };
        object->activate_event = [](window_obj* self, EventRecord*) { ++SeenBy(self).activates; };
        object->update_event = [](window_obj* self, EventRecord*)
        {
            ++SeenBy(self).updates;
            if (SeenBy(self).invalidateAgain)
            {
                Rect all{0, 0, 10, 10};
                InvalWindowRect(self->window, &all);
            }
        };
        return object;
    }
    static EventRecord At(EventKind what, Point where)
    {
        EventRecord event{};
        event.what = what;
        event.where = where;
        return event;
    }
    // A point of the window's title bar, its close box or its content.
    static Point CloseBox(window_obj* object)
    {
        Rect structure;
        GetWindowBounds(object->window, kWindowStructureRgn, &structure);
        return Point{int16_t(structure.top + 2), int16_t(structure.left + 2)};
    }
    static Point TitleBar(window_obj* object)
    {
        Rect structure;
        GetWindowBounds(object->window, kWindowStructureRgn, &structure);
        return Point{int16_t(structure.top + 2), int16_t(structure.left + Platform::kCloseBoxWidth + 10)};
    }
    window_obj head;
    std::vector<std::unique_ptr<window_obj>> objects;
    window_obj* left = nullptr;
    window_obj* right = nullptr;
};
} // namespace

// A content click goes to the window's object in its local coordinates and
// makes it the receiver of mouse-ups until the next mouse-down, also when
// the button comes up over another window.
TEST_F(WindowEventsTest, MouseUpsGoToTheObjectOfTheLastContentClick)
{
    EventRecord down = At(mouseDown, Point{130, 150});
    do_mouse_down(&down, false);
    EXPECT_EQ(SeenBy(left).downs, 1);
    EXPECT_EQ(SeenBy(left).lastDown.v, 30);
    EXPECT_EQ(SeenBy(left).lastDown.h, 50);
    EXPECT_EQ(mouse_up_object, left);

    EventRecord up = At(mouseUp, Point{130, 350});
    window_mouse_up(up);
    window_mouse_up(up);
    EXPECT_EQ(SeenBy(left).ups, 2);
    EXPECT_EQ(SeenBy(right).ups, 0);

    // The title bar drags and takes no mouse-ups.
    EventRecord drag = At(mouseDown, TitleBar(right));
    do_mouse_down(&drag, false);
    EXPECT_EQ(SeenBy(right).drags, 1);
    EXPECT_EQ(mouse_up_object, nullptr);
    window_mouse_up(up);
    EXPECT_EQ(SeenBy(left).ups, 2);

    EventRecord desk = At(mouseDown, Point{500, 700});
    do_mouse_down(&desk, false);
    EXPECT_EQ(mouse_up_object, nullptr);
}

TEST_F(WindowEventsTest, TheCloseBoxClosesOnlyWhenReleasedInsideIt)
{
    struct Case
    {
        const char* what;
        bool releaseInBox;
        int goAways;
    };
    const Case cases[] = {{"released outside", false, 0}, {"released inside", true, 1}};
    for (const Case& c : cases)
    {
        SeenBy(right).goAways = 0;
        EventRecord down = At(mouseDown, CloseBox(right));
        PostEventRecord(At(mouseUp, c.releaseInBox ? CloseBox(right) : Point{500, 700}));
        do_mouse_down(&down, false);
        EXPECT_EQ(SeenBy(right).goAways, c.goAways) << c.what;
        EXPECT_EQ(Platform::QueuedEventCount(), 0u) << "the release is taken by the tracking";
    }
    // The release in another window's close box closes nothing either.
    EventRecord down = At(mouseDown, CloseBox(right));
    PostEventRecord(At(mouseUp, CloseBox(left)));
    do_mouse_down(&down, false);
    EXPECT_EQ(SeenBy(right).goAways + SeenBy(left).goAways, 1);
}

TEST_F(WindowEventsTest, UpdatesAndActivatesReachTheWindowsObject)
{
    Rect all{0, 0, 10, 10};
    InvalWindowRect(left->window, &all);
    EventRecord update = At(updateEvt, Point{0, 0});
    update.message = GetWindowNumber(left->window);
    EXPECT_FALSE(window_update_is_idle(update, true)) << "not a document edit window";
    window_update(update, false);
    EXPECT_EQ(SeenBy(left).updates, 1);
    EXPECT_TRUE(GetInvalidatedRects(left->window).empty());
    window_update(update, true);
    EXPECT_EQ(SeenBy(left).updates, 1) << "nothing is drawn after the quit";

    EventRecord activate = At(activateEvt, Point{0, 0});
    activate.message = GetWindowNumber(right->window);
    window_activate(activate);
    EXPECT_EQ(SeenBy(right).activates, 1);
    EXPECT_EQ(SeenBy(left).activates, 0);
}

TEST_F(WindowEventsTest, PendingUpdatesAreDrawnAndAWindowComingBackEndsTheWalk)
{
    Rect all{0, 0, 10, 10};
    InvalWindowRect(left->window, &all);
    InvalWindowRect(right->window, &all);
    MainDispatcher::HandleOldUpdateEvents();
    EXPECT_EQ(SeenBy(left).updates, 1);
    EXPECT_EQ(SeenBy(right).updates, 1);

    SeenBy(left).invalidateAgain = true;
    SeenBy(right).invalidateAgain = true;
    InvalWindowRect(left->window, &all);
    MainDispatcher::HandleOldUpdateEvents();
    EXPECT_EQ(SeenBy(left).updates + SeenBy(right).updates, 3) << "one redraw, then the same window again";
    ClearInvalidatedRects(left->window);
    ClearInvalidatedRects(right->window);
}

// The cursor over a window is its object's to set, with the point in the
// window's own coordinates; the tracking answers what lies under a point.
TEST_F(WindowEventsTest, CursorTrackingReachesTheObjectUnderTheMouse)
{
    static Point seen{-1, -1};
    left->track_cursor = [](window_obj*, EventRecord* event) { seen = event->where; };
    const WindowHit hit = window_under(Point{150, 120});
    EXPECT_EQ(hit.part, ::inContent);
    EXPECT_EQ(hit.window, left->window);
    EXPECT_TRUE(is_application_window(hit.window));
    EventRecord moved = At(nullEvent, Point{150, 120});
    window_track_cursor(hit.window, moved);
    EXPECT_EQ(seen.v, 50);
    EXPECT_EQ(seen.h, 20);
    EXPECT_EQ(window_under(Point{500, 700}).window, nullptr);
    SetWindowKind(right->window, -1);
    EXPECT_FALSE(is_application_window(right->window));
}

// During a full playback the user's cancel keys stop it, and no key goes
// further; other keys leave it playing.
TEST(KeyDown, CommandPeriodOrEscapeStopsAFullPlayback)
{
    struct Case
    {
        const char* what;
        EventKind kind;
        EventModifiers modifiers;
        unsigned char character;
        bool stops;
    };
    const Case cases[] = {
        {"Escape", keyDown, 0, 27, true},
        {"command-period", keyDown, cmdKey, '.', true},
        {"a repeated Escape", autoKey, 0, 27, true},
        {"a plain period", keyDown, 0, '.', false},
        {"command-A", keyDown, cmdKey, 'a', false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        setFullPlayback(true);
        EventRecord event{};
        event.what = c.kind;
        event.modifiers = c.modifiers;
        event.message = (53u << 8) | c.character;
        handleKeyDownEvent(event);
        EXPECT_EQ(isFullPlayback(), !c.stops);
        setFullPlayback(false);
    }
}

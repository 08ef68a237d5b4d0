// The main event dispatcher: every event the loop gets, null events
// included, goes through MainDispatcher::Dispatch, which routes it and
// keeps the idle timing that lets the loop sleep.
//
// The routing ends in other parts of the program (windows, tools, scripts,
// the tile manager): the dispatcher reaches them through DispatcherHost,
// which start-up installs. What stays here is the decision of what runs
// when and how long the loop may sleep.
#pragma once

#include "Platform/Events/Events.h"

#include <cstdint>

namespace Halvane::Tavrin::Events
{
// The loop's idle timing, handed to every Dispatch call.
struct IdleStateParams
{
    bool idleWorkDue = false;      // background work may run
    bool lastWasActivity = false;  // the previous event was an activity
    uint32_t lastActivityTick = 0; // TickCount at the last activity
    uint32_t sleepTicks = 0;       // out: the sleep of the next wait
    uint32_t waitSleep = 0;        // the sleep of the wait that gave this event
    uint32_t waitStartTick = 0;    // TickCount when that wait began
};

// Window parts of FindWindow.
enum : short
{
    inDesk = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8
};

struct WindowHit
{
    short part = inDesk;
    const void* window = nullptr;
};

class DispatcherHost
{
public:
    virtual ~DispatcherHost() = default;
    // The active tool erases its brush ghost.
    virtual void eraseGhost() = 0;
    // Pending tablet proximity changes go to the tablet handling.
    virtual void tabletProximity(EventRecord& event) = 0;
    virtual void resume(bool clipboardChanged) = 0;
    virtual void suspend() = 0;
    virtual void highLevelEvent(EventRecord& event) = 0;
    virtual bool isFullPlayback() = 0;
    virtual void playbackMouseEvent(EventRecord& event) = 0;
    virtual void mouseDown(EventRecord& event) = 0;
    virtual void mouseUp(EventRecord& event) = 0;
    virtual void keyDown(EventRecord& event) = 0;
    // Redraws the event's window, or answers true when its edit area wants
    // idle events instead (the window is then redrawn by a later update).
    virtual bool update(EventRecord& event) = 0;
    virtual void activate(EventRecord& event) = 0;
    // Plays the next script step; false when no full playback runs.
    virtual bool scriptStep() = 0;

    // Cursor tracking.
    virtual const void* frontWindow() = 0;
    virtual bool isApplicationWindow(const void* window) = 0;
    virtual WindowHit findWindow(Point where) = 0;
    virtual bool hasEditArea() = 0;
    virtual const void* editAreaWindow() = 0;
    virtual bool hasSelection() = 0;
    virtual void drawMarquee(bool animate) = 0;
    virtual bool isCropTool() = 0;
    // Draws the animated crop rectangle; true when it is on screen.
    virtual bool animateCrop() = 0;
    virtual void removeCropRect() = 0;
    // The window's own cursor tracking (where in its local coordinates).
    virtual void trackCursorIn(const void* window, EventRecord& event) = 0;

    // Idle upkeep: tile-server alerts and the flow of wet paint.
    virtual void idleUpkeep() = 0;
    // Memory upkeep; true when it did work (mask bounds or dirty tiles) so
    // that the loop should poll again at once.
    virtual bool backgroundWork() = 0;
    virtual bool documentOpen() = 0;
    virtual void caretStep() = 0;
    virtual void keyboardScriptCheck() = 0;
};

// Globals of the event loop the dispatcher reads and writes.
extern bool can_quit;        // cleared by every dispatch
extern bool active_layer;    // the application is in the foreground
extern bool were_done;       // a quit has been accepted
extern bool marquee_animate; // the marquee was drawn since the last activity
extern const void* last_tracked_window;
extern Point cursor_point;

class Dispatcher
{
public:
    virtual ~Dispatcher() = default;
    virtual int Dispatch(EventRecord& event, IdleStateParams* params, bool unused) = 0;
};

class MainDispatcher final : public Dispatcher
{
public:
    static MainDispatcher* instance();
    static void finalize();
    // Installs what the dispatcher reaches (start-up; tests).
    static void SetHost(DispatcherHost* host);

    // 1 when a null event came before the loop's sleep ran out (the loop
    // waits again for sleepTicks); 0 otherwise.
    int Dispatch(EventRecord& event, IdleStateParams* params, bool unused = false) override;

    // The cursor-tracking step: the longest sleep the tracked state allows
    // (1 crop rectangle shown, 2 over the document, 3 marquee, else 100).
    static unsigned long track_cursor(EventRecord* event);
    // Redraws every window with a pending update event, now (mouse-tracking
    // loops); a window whose update comes straight back ends the walk.
    static void HandleOldUpdateEvents();

private:
    void NullProcessing(EventRecord& event, IdleStateParams* params, int& result, bool& done);
    void IdleWork(EventRecord& event, IdleStateParams* params);
    static MainDispatcher* sInstance;
};

// The update ids the thumbnail refresh sends: the layer list ("Floater
// List"), the channel list ("Mask List") and the Info panel's preview.
enum : short
{
    kFloaterListUpdate = 191,
    kMaskListUpdate = 221,
    kInfoPreviewUpdate = 357
};
// After a document change, once the mouse button is up: the layer and
// channel lists are refreshed unless the change was painting, then the Info
// preview; the change flags are cleared. Also the first step of an update
// event's handling.
void update_thumbnails();

// Activity: every event but null events and mouse-moved OS events.
bool IsActivityEvent(const EventRecord& event);
} // namespace Halvane::Tavrin::Events

#include "MainDispatcher.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Events/Ticks.h"
#include "Source/Canvas/Canvas.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <algorithm>

namespace Halvane::Tavrin::Events
{
bool active_layer = true;
bool were_done = false;
bool marquee_animate = false;
const void* last_tracked_window = nullptr;
Point cursor_point = {0, 0};

namespace
{
DispatcherHost* gHost = nullptr;

// The sleep between null events when nothing animates.
constexpr uint32_t kIdleSleep = 30;
// Background work waits this long after the last activity.
constexpr uint32_t kBackgroundDelay = 150;

uint32_t MessageHighByte(const EventRecord& event)
{
    return event.message >> 24;
}
} // namespace

MainDispatcher* MainDispatcher::sInstance = nullptr;

MainDispatcher* MainDispatcher::instance()
{
    if (!sInstance)
        sInstance = new MainDispatcher;
    return sInstance;
}

void MainDispatcher::finalize()
{
    delete sInstance;
    sInstance = nullptr;
}

void MainDispatcher::SetHost(DispatcherHost* host)
{
    gHost = host;
}

void update_thumbnails()
{
    // While the button is down a stroke or a drag is still changing the
    // document: one refresh follows once it is up.
    if (!CChangesBool::m_MainLoopChange || Button())
        return;
    if (!CChangesBool::m_WasTracking)
    {
        update_void_dispatcher(kFloaterListUpdate, false);
        update_void_dispatcher(kMaskListUpdate, false);
    }
    update_void_dispatcher(kInfoPreviewUpdate, false);
    CChangesBool::m_MainLoopChange = false;
    CChangesBool::m_WasTracking = false;
}

bool IsActivityEvent(const EventRecord& event)
{
    if (event.what == nullEvent)
        return false;
    return !(event.what == osEvt && MessageHighByte(event) == mouseMovedMessage);
}

int MainDispatcher::Dispatch(EventRecord& event, IdleStateParams* params, bool)
{
    can_quit = false;
    if (!gHost)
        return 0;
    if (params)
    {
        bool previousWasActivity = params->lastWasActivity;
        params->sleepTicks = 0;
        params->lastWasActivity = IsActivityEvent(event);
        if (params->lastWasActivity || previousWasActivity)
        {
            if (event.what != nullEvent && event.what != updateEvt && event.what != osEvt)
                gHost->eraseGhost();
            params->idleWorkDue = false;
            marquee_animate = false;
            params->lastActivityTick = TickCount();
        }
    }

    int result = 0;
    bool done = false;
    switch (event.what)
    {
    case kHighLevelEvent:
        gHost->highLevelEvent(event);
        break;
    case osEvt:
        if (MessageHighByte(event) == suspendResumeMessage)
        {
            if (event.message & 1)
            {
                active_layer = true;
                gHost->resume((event.message & 2) != 0);
            }
            else
            {
                active_layer = false;
                gHost->suspend();
            }
        }
        else if (MessageHighByte(event) == mouseMovedMessage)
        {
            gHost->tabletProximity(event);
            if (params && params->waitSleep == 0)
                NullProcessing(event, params, result, done);
            else
            {
                // Mouse moved during a sleep: track the cursor at once,
                // without the script step or the early return.
                if (params)
                    params->sleepTicks = kIdleSleep;
                IdleWork(event, params);
            }
            if (done)
                return result;
        }
        break;
    case nullEvent:
        gHost->tabletProximity(event);
        NullProcessing(event, params, result, done);
        if (done)
            return result;
        break;
    case mouseDown:
        if (gHost->isFullPlayback())
            gHost->playbackMouseEvent(event);
        else
            gHost->mouseDown(event);
        break;
    case mouseUp:
        gHost->mouseUp(event);
        break;
    case keyDown:
    case autoKey:
        gHost->keyDown(event);
        break;
    case updateEvt:
        update_thumbnails();
        if (gHost->update(event))
        {
            NullProcessing(event, params, result, done);
            if (done)
                return result;
        }
        break;
    case activateEvt:
        gHost->activate(event);
        break;
    default:
        break;
    }
    if (gHost->documentOpen())
        gHost->keyboardScriptCheck();
    return 0;
}

void MainDispatcher::NullProcessing(EventRecord& event, IdleStateParams* params, int& result, bool& done)
{
    if (params)
        params->sleepTicks = kIdleSleep;
    if (gHost->scriptStep())
        return;
    if (params)
    {
        // Elapsed ticks, not absolute ones: the counter wraps after about
        // 2.27 years of uptime, and a sum taken across that would ask the
        // loop to sleep for years.
        const uint32_t elapsed = TickCount() - params->waitStartTick;
        if (elapsed < params->waitSleep)
        {
            // Woke before the sleep ran out: wait again for the rest.
            params->sleepTicks = params->waitSleep - elapsed;
            result = 1;
            done = true;
            return;
        }
        params->sleepTicks = kIdleSleep;
    }
    IdleWork(event, params);
}

void MainDispatcher::IdleWork(EventRecord& event, IdleStateParams* params)
{
    if (!were_done && active_layer)
    {
        auto bound = uint32_t(track_cursor(&event));
        if (params)
            params->sleepTicks = std::min(params->sleepTicks, bound);
    }
    gHost->idleUpkeep();
    if (params)
    {
        bool due = params->idleWorkDue;
        if (!active_layer || TickCount() - params->lastActivityTick > kBackgroundDelay)
        {
            params->idleWorkDue = true;
            due = true;
        }
        if (due && gHost->backgroundWork() && active_layer)
            params->sleepTicks = 0;
    }
    if (!were_done && params && params->sleepTicks > 0 && gHost->documentOpen())
        gHost->caretStep();
}

unsigned long MainDispatcher::track_cursor(EventRecord* event)
{
    const void* front = gHost->frontWindow();
    if (front && !gHost->isApplicationWindow(front) && front == last_tracked_window)
        return 100;
    unsigned long bound = 100;
    if (gHost->hasSelection())
    {
        gHost->drawMarquee(marquee_animate);
        marquee_animate = true;
        bound = 3;
    }
    WindowHit hit = gHost->findWindow(event->where);
    bool inAreaWindow = false;
    if (gHost->hasEditArea())
    {
        inAreaWindow = hit.window && hit.window == gHost->editAreaWindow();
        if (!(inAreaWindow && hit.part == inContent))
            gHost->eraseGhost();
        if (gHost->isCropTool())
        {
            if (gHost->animateCrop())
                bound = 1;
        }
        else
            gHost->removeCropRect();
    }
    cursor_point = event->where;
    if (hit.part == inContent || hit.part == inGrow)
    {
        if (inAreaWindow)
            bound = 2;
        if (hit.window)
            gHost->trackCursorIn(hit.window, *event);
    }
    last_tracked_window = hit.window;
    return bound;
}
} // namespace Halvane::Tavrin::Events

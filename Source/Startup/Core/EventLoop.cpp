#include "Application.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Menus/Menus.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Windows/Windows.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Events/MainDispatcher.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Scripts/Playback.h"
#include "Source/Shapes/ShapeCreation.h"
#include "Source/Startup/WindowObjects.h"

using Halvane::Tavrin::Events::IdleStateParams;
using Halvane::Tavrin::Events::MainDispatcher;

namespace
{
IdleStateParams idleParams;
} // namespace

Rect desktop_bounds()
{
    Rect bounds{0, 0, 768, 1024};
    if (auto* services = _AppServices())
        if (Rect* monitor = services->getMainMonitorRect(true))
            bounds = *monitor;
    return bounds;
}

void set_tracking_region(Point where)
{
    if (!tracking_rgn || !outRgn)
        return;
    WindowRef under = nullptr;
    FindWindow(where, &under);
    SetEmptyRgn(outRgn);
    Point local = where;
    if (under)
    {
        Rect content;
        GetWindowBounds(under, kWindowContentRgn, &content);
        local.h = int16_t(local.h - content.left);
        local.v = int16_t(local.v - content.top);
    }
    // outRectRgn is the scratch for each window's visible region.
    if (windows && outRectRgn)
        for (window_obj* object = windows->next; object && object != windows; object = object->next)
        {
            if (!object->cursor_region || EmptyRgn(GetPortVisibleRegion(object->window, outRectRgn)))
                continue;
            const int16_t answer =
                object->cursor_region(object, local, object->window == under, &tracking_rgn);
            if (answer >= 1)
            {
                Point origin{0, 0};
                LocalToGlobal(object->window, &origin);
                OffsetRgn(tracking_rgn, origin.h, origin.v);
            }
            // A window's region alone is the tracking region.
            if (answer == 2)
                return;
            if (answer == 1)
                UnionRgn(outRgn, tracking_rgn, outRgn);
        }
    DiffRgn(GetGrayRgn(), outRgn, tracking_rgn);
}

bool (*frisket_backup_can_reselect)(const struct frisket_backup* backup) = nullptr;

bool can_reselect()
{
    canvas* document = canvas::main_buffer;
    // A selection in force blocks Reselect: there is nothing to bring back.
    if (!document || document->selection_active)
        return false;
    if (document->frisket_backup)
        return !frisket_backup_can_reselect || frisket_backup_can_reselect(document->frisket_backup);
    // Without a backup, the paths or the rendered mask that Select None
    // left behind come back.
    return !emptyqueue(&document->selection_paths) || document->selection_rendered;
}

void run_event_loop()
{
    using namespace Halvane::Tavrin::Events;
    EventRecord event{};
    while (!gDoneTavrin)
    {
        event.what = nullEvent;
        if (isFullPlayback())
            idleParams.sleepTicks = 0;
        // A progress meter belongs to the operation that opened it: back in
        // the loop that operation has ended, so its meter ends too instead
        // of holding the loop in a pass that neither waits nor dispatches.
        if (ProgressMeter::Current().shown)
            wk_done();
        // Menu updates during the last dispatch asked for one redraw.
        if (need_DrawMenuBar)
        {
            need_DrawMenuBar = false;
            DrawMenuBar();
        }
        if (!were_done && idleParams.sleepTicks != 0)
            set_tracking_region(cursor_point);
        int answer;
        do
        {
            idleParams.waitStartTick = TickCount();
            idleParams.waitSleep = idleParams.sleepTicks;
            can_quit = true;
            WaitNextEvent(everyEvent, &event, idleParams.sleepTicks, tracking_rgn);
            answer = MainDispatcher::instance()->Dispatch(event, &idleParams, false);
        } while (answer == 1 && !gDoneTavrin);
    }
}

void free_event_loop_state()
{
    for (OpaqueRgnHandle** region : {&save_GrayRgn, &outRgn, &outRectRgn, &tracking_rgn})
        if (*region)
        {
            DisposeRgn(*region);
            *region = nullptr;
        }
    dispose_shape_defaults();
}

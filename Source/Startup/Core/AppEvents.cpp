#include "AppEvents.h"

#include "Application.h"
#include "LoaderApp/UXBridge.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Scripts/Spooler.h"
#include "Source/Startup/Preferences.h"
#include "ZkCore/TMAC_ZkTablet.h"
#include "ZkCore/TZkTablet.h"

#include <cstdlib>

bool g_ResolutionChangeInProgress = false;
bool wacom_available = false;
bool gShowWelcome = true;

namespace
{
AppEventParts& Parts()
{
    static AppEventParts* parts = new AppEventParts;
    return *parts;
}

const EventTypeSpec sAppEvents[] = {
    {kEventClassMenu, kEventMenuOpening},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassMenu, kEventMenuPopulate},
    {kEventClassApplication, kEventAppActivated},
    {kEventClassApplication, kEventAppAvailableWindowBoundsChanged},
};

EventHandlerRef myAppEventHandler = nullptr;

OSStatus MenuEvent(EventRef event)
{
    MenuRef menu = nullptr;
    const OSStatus status =
        GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr, &menu);
    if (status != noErr)
        return status;
    const UInt32 kind = GetEventKind(event);
    if ((kind == kEventMenuOpening || kind == kEventMenuPopulate) && !applicationTerminateIssued)
    {
        const UInt16 count = CountMenuItems(menu);
        for (UInt16 item = 1; item <= count; ++item)
        {
            const std::string command = Platform::MenuItemCommand(menu, item);
            if (command.empty())
                continue;
            // A menu being torn off shows every command it carries.
            if (Halvane::Tavrin::Events::tearing_off_menu)
                EnableMenuItem(menu, item);
            else if (Parts().updateCommand)
                Parts().updateCommand(command, menu, item);
        }
    }
    // The system's own handling goes on.
    return eventNotHandledErr;
}

OSStatus WheelEvent(EventRef event)
{
    UInt32 modifiers = 0;
    OSStatus status = GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                                        nullptr, &modifiers);
    if (status != noErr)
        return status;
    Point where{0, 0};
    if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                          &where) != noErr)
        where = Point{0, 0};
    SInt32 delta = 0;
    status = GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr,
                               &delta);
    if (status != noErr)
        return status;
    if (Parts().handleMouseWheel)
        Parts().handleMouseWheel(where, modifiers, delta);
    return noErr;
}
} // namespace

void SetAppEventParts(const AppEventParts& parts)
{
    Parts() = parts;
}

OSStatus InstallApplicationEventHandlerOnAppTarget()
{
    // Once a run: a second start-up in the same process keeps the first.
    if (myAppEventHandler)
        return noErr;
    return InstallEventHandler(GetApplicationEventTarget(), AppEventHandler, UInt32(std::size(sAppEvents)),
                               sAppEvents, nullptr, &myAppEventHandler);
}

void RemoveApplicationEventHandler()
{
    if (myAppEventHandler)
        RemoveEventHandler(myAppEventHandler);
    myAppEventHandler = nullptr;
}

OSStatus AppEventHandler(EventHandlerCallRef, EventRef event, void*)
{
    const UInt32 eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassMenu)
        return MenuEvent(event);
    if (eventClass == kEventClassMouse && kind == kEventMouseWheelMoved)
        return WheelEvent(event);
    if (eventClass == kEventClassApplication && kind == kEventAppAvailableWindowBoundsChanged)
    {
        UInt32 reason = 0;
        if (GetEventParameter(event, kEventParamReason, typeUInt32, nullptr, sizeof reason, nullptr,
                              &reason) == noErr)
            ResolutionChanged(reason == kAvailBoundsChangedForDisplay);
    }
    return eventNotHandledErr;
}

void ResolutionChanged(bool displayChange)
{
    using namespace Halvane::Tavrin;
    if (g_ResolutionChangeInProgress)
        return;
    g_ResolutionChangeInProgress = true;
    if (displayChange)
    {
        Ostrand<Framework::IPanelManager>()->savePanelState();
        if (Parts().saveAndCloseCustomPalettes)
            Parts().saveAndCloseCustomPalettes();
        Ostrand<Framework::IItemFactory>()->tearDown();
    }
    // The monitors are measured again: the desktop follows the main one.
    Platform::SetDesktopRects({desktop_bounds()});
    if (displayChange)
    {
        Ostrand<Framework::IItemFactory>()->reload();
        if (Parts().refreshLayersPanel)
            Parts().refreshLayersPanel();
        // Document windows keep their places: this edition has the legacy
        // document window.
    }
    g_ResolutionChangeInProgress = false;
}

void test_wacom()
{
    wacom_available = false;
    delete tablet;
    tablet = TZkTablet::Create(250, 10000);
    if (!tablet)
    {
        void (*exit_to_shell)(int) = core_entry_hooks.exit_to_shell;
        if (exit_to_shell)
            exit_to_shell(1);
        else
            std::exit(1);
        return;
    }
    if (TMAC_ZkTablet::mTabletInstalled)
        wacom_available = true;
}

void DisplayWelcomeBook()
{
    if (prefs.show_welcome && gShowWelcome && Parts().showWelcome)
        Parts().showWelcome(0, true);
}

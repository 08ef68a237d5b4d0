// The application's Carbon event handler (a menu opening brings its items
// up to date, the mouse wheel scrolls, a display change rebuilds the
// interface), the search for a tablet, and the welcome book's callback.
//
// Main thread only.
#pragma once

#include "Platform/Events/CarbonEvents.h"
#include "Platform/Menus/Menus.h"

#include <functional>
#include <string>

// Set while ResolutionChanged runs: a change it causes itself is ignored.
extern bool g_ResolutionChangeInProgress;
// A tablet is present (test_wacom).
extern bool wacom_available;
// The welcome book may be shown.
extern bool gShowWelcome;

// What the handler reaches above this library, installed by start-up (or
// a test). An unset part is not in this build: its step does nothing.
struct AppEventParts
{
    // The command's update for this item (enable, check, caption).
    std::function<void(const std::string& command, MenuRef menu, MenuItemIndex item)> updateCommand;
    std::function<void(Point where, UInt32 modifiers, SInt32 delta)> handleMouseWheel;
    // The custom palettes are saved to their file and closed.
    std::function<void()> saveAndCloseCustomPalettes;
    // The Layers panel's model is initialised again for the current
    // document.
    std::function<void()> refreshLayersPanel;
    // The welcome window (kind, at start-up).
    std::function<void(short kind, bool startup)> showWelcome;
};
void SetAppEventParts(const AppEventParts& parts);

// The five kinds the handler hears, in order: menu opening, mouse wheel,
// menu populate, application activated, available window bounds changed.
OSStatus InstallApplicationEventHandlerOnAppTarget();
void RemoveApplicationEventHandler();
OSStatus AppEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
// displayChange: the displays changed (false: only the Dock did).
void ResolutionChanged(bool displayChange);
// Looks for a tablet; the process ends when no tablet object can be made.
void test_wacom();
// The welcome book, when the preference and gShowWelcome allow it.
void DisplayWelcomeBook();

// The application's side of the Apple Event Manager: the handlers of the
// core events ('oapp', 'odoc', 'pdoc', 'quit'), the display notice, the
// do-script event and the application's own 'JNPC' events, and the sending
// of events to the own process.
//
// What the handlers do to documents, the welcome window and the quit
// sequence belongs to other parts of the program: they reach it through
// AppleEventHost, which start-up installs.
#pragma once

#include "Platform/AppleEvents/AppleEvents.h"
#include "Platform/PowerManagement/PowerManagement.h"

#include <cstdint>

struct FSRef;
// An alias of a file system item, kept in a handle.
struct AliasRecord;

namespace Halvane::Tavrin::Events
{
class AppleEventHost
{
public:
    virtual ~AppleEventHost() = default;
    virtual void bringToFront() = 0;
    // Opens (or prints) one document. atLaunch while the launch's own
    // documents are being opened; firstDocument is the event's flag for
    // its first printed document, which the opener clears.
    virtual void autoOpenFile(const FSRef& file, bool print, bool atLaunch, bool* firstDocument) = 0;
    // The whole quit sequence; false when refused (a save was cancelled).
    virtual bool quitCheck() = 0;
    // Closes every open document; with ask, a document with unsaved changes
    // asks first and the user may keep it.
    virtual void closeAllDocuments(bool ask) = 0;
    virtual void showWelcomeScreen() = 0;
    virtual void disposeWelcomeScreen() = 0;
    // The preference byte "show the welcome window at start-up".
    virtual void setShowWelcomeAtStartup(uint8_t show) = 0;
    virtual void recalculateMonitors() = 0;
    virtual void doQueuedAction() = 0;
    virtual bool featureEnabled(const char* name) = 0;
};

// Whether a quit may proceed now (the event loop sets it before each wait).
extern bool can_quit;
// The first open-application, open-documents or print-documents event has
// been handled; until then opened documents count as opened at launch.
extern bool first_apple_event;
// A 'welc' request may show the welcome window now.
extern bool can_show_welcome_screen;

constexpr AEEventClass kCoreEventClass = FOUR_CHAR_CODE("aevt");
constexpr AEEventClass kAppEventClass = FOUR_CHAR_CODE("JNPC");

// Installs the ten handlers (the host must outlive them).
void InstallAppleEventHandlers(AppleEventHost* host);
// Sends one event to a process without waiting for a reply; dataType
// 'null' sends no direct object. Nothing is sent when a step fails.
void SendAppleEvent(unsigned long eventClass, unsigned long eventID, const ProcessSerialNumber& target,
                    unsigned long dataType, const void* data, long dataSize);
// Asks the running Finder to update the item of an alias record (a
// handle): the result of looking the Finder up, procNotFound where none
// runs; the send itself reports nothing.
OSErr SendFinderSyncAppleEvent(AliasRecord** item);
// False only when every parameter of the event was read.
bool MissedAnyParameters(const AppleEvent* event);
OSErr do_open_and_print(const AppleEvent* event, AppleEvent* reply, bool print);
// The application's special-key hook: handles no key.
bool AppHandleSpecialKey(char key, bool, bool, bool, bool);
// Back to the start values (tests).
void ResetAppleEventState();

// The connection of the power notifications (0: none); made by
// InstallAppleEventHandlers.
extern io_connect_t root_port;
// The power callback: the system may sleep at once, also when it announces
// that it will.
void sleep_callback(void* refCon, io_service_t service, unsigned messageType, void* messageArgument);
} // namespace Halvane::Tavrin::Events

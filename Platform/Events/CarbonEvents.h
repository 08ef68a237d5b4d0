// Carbon events as the application's event handlers see them: an event of
// a class and a kind carrying typed parameters, sent to the application's
// event target, whose installed handlers are asked newest first until one
// handles it. Nothing here comes from a window system: the program (or a
// test, or the front door) makes and sends the events.
#pragma once

#include "Platform/Events/Events.h"
#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct OpaqueEventRef;
typedef OpaqueEventRef* EventRef;
struct OpaqueEventHandlerCallRef;
typedef OpaqueEventHandlerCallRef* EventHandlerCallRef;
struct OpaqueEventTargetRef;
typedef OpaqueEventTargetRef* EventTargetRef;
struct OpaqueEventHandlerRef;
typedef OpaqueEventHandlerRef* EventHandlerRef;

typedef OSStatus (*EventHandlerUPP)(EventHandlerCallRef call, EventRef event, void* userData);

struct EventTypeSpec
{
    UInt32 eventClass;
    UInt32 eventKind;
};

enum : UInt32
{
    kEventClassMouse = FOUR_CHAR_CODE("mous"),
    kEventClassMenu = FOUR_CHAR_CODE("menu"),
    kEventClassApplication = FOUR_CHAR_CODE("appl"),

    kEventAppActivated = 1,
    kEventMenuOpening = 4,
    kEventMenuPopulate = 9,
    kEventMouseWheelMoved = 10,
    kEventAppAvailableWindowBoundsChanged = 110,

    kEventParamDirectObject = FOUR_CHAR_CODE("----"),
    kEventParamKeyModifiers = FOUR_CHAR_CODE("kmod"),
    kEventParamMouseLocation = FOUR_CHAR_CODE("mloc"),
    kEventParamMouseWheelDelta = FOUR_CHAR_CODE("mwdd"),
    kEventParamReason = FOUR_CHAR_CODE("why?"),

    typeMenuRef = FOUR_CHAR_CODE("menu"),
    typeQDPoint = FOUR_CHAR_CODE("QDpt"),

    // The reason of a bounds change that comes from the displays (others
    // come from the Dock).
    kAvailBoundsChangedForDisplay = 2
};

enum : OSStatus
{
    eventParameterNotFoundErr = -9870,
    // A parameter of another type than the one asked for.
    eventParameterTypeErr = -1700
};

// A new event with no parameters; paramErr for a null out pointer.
OSStatus CreateEvent(void* allocator, UInt32 eventClass, UInt32 kind, double when, UInt32 attributes,
                     EventRef* outEvent);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
// Stores a copy of size bytes under the name (replacing one stored before).
OSStatus SetEventParameter(EventRef event, UInt32 name, UInt32 type, UInt32 size, const void* data);
// Copies the parameter into data: eventParameterNotFoundErr when absent,
// eventParameterTypeErr when stored as another type, paramErr when the
// buffer is smaller than the value. actualType and actualSize may be null.
OSStatus GetEventParameter(EventRef event, UInt32 name, UInt32 desiredType, UInt32* actualType,
                           UInt32 bufferSize, UInt32* actualSize, void* data);

EventTargetRef GetApplicationEventTarget();
// The handler hears events of the listed classes and kinds sent to the
// target; outRef may be null.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);
// Asks the target's handlers for the event, newest first, until one
// answers other than eventNotHandledErr; that answer, or
// eventNotHandledErr when none handled it.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

// Tablet input as the platform delivers it: mouse events that may carry a
// tablet point or a proximity record, pure tablet events, and application
// activation, all going to handlers installed on the application's event
// target. The window layer (and tests) feed the events in; the tablet object
// of the core library installs its handlers here.
//
// The tablet driver is reached through DriverResendLastEvent and friends: it
// answers only the request to send its last proximity event again ('WePx'),
// which re-dispatches the last proximity record seen.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>

// The platform's tablet point record.
struct TabletPointRec
{
    SInt32 absX;
    SInt32 absY;
    SInt32 absZ;
    UInt16 buttons;
    UInt16 pressure; // 0 to 65535
    SInt16 tiltX;    // -32767 to 32767
    SInt16 tiltY;
    UInt16 rotation;           // degrees in 10.6 fixed point
    SInt16 tangentialPressure; // -32767 to 32767
    UInt16 deviceID;
    SInt16 vendor1;
    SInt16 vendor2;
    SInt16 vendor3;
};

// The platform's proximity record.
struct TabletProximityRec
{
    UInt16 vendorID;
    UInt16 tabletID;
    UInt16 pointerID;
    UInt16 deviceID;
    UInt16 systemTabletID;
    UInt16 vendorPointerType;
    UInt32 pointerSerialNumber;
    UInt64 uniqueID;
    UInt32 capabilityMask;
    UInt8 pointerType;
    UInt8 enterProximity;
};

enum : UInt32
{
    kTransducerAbsZBitMask = 0x0200,
    kTransducerPressureBitMask = 0x0400,
    kTransducerTangentialPressureBitMask = 0x0800,
    kTransducerOrientInfoBitMask = 0x1000
};

enum : UInt8
{
    kTabletPointerUnknown = 0,
    kTabletPointerPen = 1,
    kTabletPointerCursor = 2,
    kTabletPointerEraser = 3
};

constexpr UInt16 kWacomVendorID = 0x056A;
constexpr FourCharCode kTabletDriverSignature = FOUR_CHAR_CODE("WaCM");
constexpr FourCharCode kTabletResendProximity = FOUR_CHAR_CODE("WePx");

enum class TabletEventKind : uint8_t
{
    MouseDown,
    MouseUp,
    MouseMoved,
    MouseDragged,
    TabletPoint,
    TabletProximity,
    ApplicationActivated
};

enum class TabletEventData : uint8_t
{
    None,
    Point,
    Proximity
};

struct TabletEvent
{
    TabletEventKind kind = TabletEventKind::MouseMoved;
    int32_t x = 0; // global position in whole pixels
    int32_t y = 0;
    bool hasFloatPosition = false;
    float fx = 0;
    float fy = 0;
    double timeSeconds = 0; // event time, seconds since start-up
    TabletEventData data = TabletEventData::None;
    TabletPointRec point{};
    TabletProximityRec proximity{};
};

namespace Platform::Tablet
{
typedef OSStatus (*Handler)(const TabletEvent& event, void* userData);
typedef struct HandlerEntry* HandlerRef;

// Bit (1 << kind) for each TabletEventKind the handler takes.
constexpr uint32_t KindBit(TabletEventKind kind)
{
    return 1u << uint32_t(kind);
}

// Handlers are called newest first; each answers eventNotHandledErr to let
// the others see the event too.
OSStatus InstallHandler(Handler handler, uint32_t kinds, void* userData, HandlerRef* outRef);
void RemoveHandler(HandlerRef ref);

// Delivers an event to the handlers at once (the platform's dispatch).
void DispatchEvent(const TabletEvent& event);
// Queues an event that has not been dispatched yet. Mouse-dragged and
// mouse-up events waiting here can be looked at and taken by a stroke loop.
void PostEvent(const TabletEvent& event);
// The first queued mouse-dragged or mouse-up event, left in the queue.
bool PeekMouseEvent(TabletEvent* event);
// Removes the first queued mouse-dragged event.
bool TakeMouseDragged(TabletEvent* event);
// Removes the oldest queued event, for the event loop.
bool TakeNextEvent(TabletEvent* event);
size_t PendingEventCount();

// The state of the mouse button as the window layer last reported it.
void SetMouseButtonDown(bool down);
bool IsMouseButtonDown();
// Whether the window system merges successive mouse-moved events.
void SetMouseCoalescingEnabled(bool enabled);
bool IsMouseCoalescingEnabled();

// Whether a tablet driver runs; without one, driver requests answer procNotFound.
void SetDriverAvailable(bool available);
bool IsDriverAvailable();
// The driver's answer to "send your last event of this type": for 'WePx' the
// last proximity record seen is dispatched again (noErr, also when there is
// none yet); other types answer errAEEventNotHandled.
OSErr DriverResendLastEvent(FourCharCode type);
// The driver's answer to every other request it is sent.
OSErr DriverAnswerOtherRequest();

// Back to the start-up state: no handlers, no queue, no driver (for tests).
void Reset();
} // namespace Platform::Tablet

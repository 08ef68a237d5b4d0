// The system's power notifications as the application registers for them:
// a callback that hears that the system asks to sleep or is about to, and
// the answer that lets it go on. Headless there is no power source: the
// messages come from whoever stands for the system (a test, or a future
// bridge to the session's sleep signal), on the main thread.
#pragma once

#include <cstdint>
#include <vector>

typedef uint32_t io_connect_t;
typedef uint32_t io_object_t;
typedef uint32_t io_service_t;
struct IONotificationPort;
typedef IONotificationPort* IONotificationPortRef;
typedef void (*IOServiceInterestCallback)(void* refCon, io_service_t service, uint32_t messageType,
                                           void* messageArgument);

// Message types of the power callback.
enum : uint32_t
{
    kIOMessageCanSystemSleep = 0xE0000270,
    kIOMessageSystemWillSleep = 0xE0000280,
    kIOMessageSystemHasPoweredOn = 0xE0000300
};

// Registers the callback; the connection to answer with (never 0), or 0
// when no more can be registered. The port and notifier are filled.
io_connect_t IORegisterForSystemPower(void* refCon, IONotificationPortRef* port,
                                      IOServiceInterestCallback callback, io_object_t* notifier);
// Lets the power change of that message argument go on; 0 on success, an
// error for a connection that was never made.
int32_t IOAllowPowerChange(io_connect_t connection, intptr_t notificationID);

namespace Platform
{
// What the system does: hands the message to every registered callback,
// each with its own reference value.
void SendSystemPowerMessage(uint32_t messageType, void* messageArgument);
struct PowerChangeAnswer
{
    io_connect_t connection;
    intptr_t notificationID;
};
// The answers given so far, in order.
const std::vector<PowerChangeAnswer>& AllowedPowerChanges();
// Forgets every registration and answer (tests).
void ResetSystemPower();
} // namespace Platform

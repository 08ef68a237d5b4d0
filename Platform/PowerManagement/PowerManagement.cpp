#include "PowerManagement.h"

namespace
{
struct Registration
{
    void* refCon;
    IOServiceInterestCallback callback;
};
std::vector<Registration> gRegistrations;
std::vector<Platform::PowerChangeAnswer> gAnswers;

constexpr int32_t kIOReturnBadArgument = int32_t(0xE00002C2);
} // namespace

io_connect_t IORegisterForSystemPower(void* refCon, IONotificationPortRef* port,
                                      IOServiceInterestCallback callback, io_object_t* notifier)
{
    if (port)
        *port = nullptr;
    if (notifier)
        *notifier = 0;
    if (!callback)
        return 0;
    gRegistrations.push_back({refCon, callback});
    // A connection is its registration's place plus one.
    const auto connection = io_connect_t(gRegistrations.size());
    if (notifier)
        *notifier = connection;
    return connection;
}

int32_t IOAllowPowerChange(io_connect_t connection, intptr_t notificationID)
{
    if (connection == 0 || connection > gRegistrations.size())
        return kIOReturnBadArgument;
    gAnswers.push_back({connection, notificationID});
    return 0;
}

namespace Platform
{
void SendSystemPowerMessage(uint32_t messageType, void* messageArgument)
{
    // A callback may register another; it hears the next message.
    const std::vector<Registration> registered = gRegistrations;
    for (const Registration& r : registered)
        r.callback(r.refCon, 0, messageType, messageArgument);
}

const std::vector<PowerChangeAnswer>& AllowedPowerChanges()
{
    return gAnswers;
}

void ResetSystemPower()
{
    gRegistrations.clear();
    gAnswers.clear();
}
} // namespace Platform

#include "Platform/PowerManagement/PowerManagement.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Heard
{
    void* refCon;
    uint32_t type;
    void* argument;
};
std::vector<Heard> gHeard;
void Listen(void* refCon, io_service_t, uint32_t type, void* argument)
{
    gHeard.push_back({refCon, type, argument});
}
} // namespace

// Every registered callback hears each message with its own reference
// value; only a connection that was made may answer.
TEST(PowerManagement, RegisteredCallbacksHearTheSystemAndAnswerByConnection)
{
    Platform::ResetSystemPower();
    gHeard.clear();
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    EXPECT_EQ(IORegisterForSystemPower(nullptr, &port, nullptr, &notifier), 0u) << "no callback, no connection";
    int mine = 0;
    const io_connect_t connection = IORegisterForSystemPower(&mine, &port, Listen, &notifier);
    ASSERT_NE(connection, 0u);
    int argument = 0;
    Platform::SendSystemPowerMessage(kIOMessageCanSystemSleep, &argument);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].refCon, &mine);
    EXPECT_EQ(gHeard[0].type, kIOMessageCanSystemSleep);
    EXPECT_EQ(gHeard[0].argument, &argument);

    EXPECT_EQ(IOAllowPowerChange(connection, 7), 0);
    EXPECT_NE(IOAllowPowerChange(connection + 1, 8), 0);
    EXPECT_NE(IOAllowPowerChange(0, 9), 0);
    ASSERT_EQ(Platform::AllowedPowerChanges().size(), 1u);
    EXPECT_EQ(Platform::AllowedPowerChanges()[0].connection, connection);
    EXPECT_EQ(Platform::AllowedPowerChanges()[0].notificationID, 7);
    Platform::ResetSystemPower();
    EXPECT_TRUE(Platform::AllowedPowerChanges().empty());
}

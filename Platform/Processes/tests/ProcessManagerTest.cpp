#include "Platform/Processes/ProcessManager.h"

#include "Platform/Files/FileManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

TEST(ProcessManager, TheWalkFindsThisProcess)
{
    ProcessSerialNumber process{0, kNoProcess};
    bool found = false;
    int steps = 0;
    while (GetNextProcess(&process) == noErr && ++steps < 100000)
        if (process.lowLongOfPSN == UInt32(getpid()))
            found = true;
    EXPECT_TRUE(found);

    ProcessSerialNumber self{0, UInt32(getpid())};
    unsigned char name[32];
    FSSpec spec;
    ProcessInfoRec info{};
    info.processInfoLength = 60;
    info.processName = name;
    info.processAppSpec = &spec;
    ASSERT_EQ(GetProcessInformation(&self, &info), noErr);
    EXPECT_EQ(info.processType, FOUR_CHAR_CODE("APPL"));
    EXPECT_GT(name[0], 0);
    EXPECT_GT(spec.name[0], 0);
    EXPECT_EQ(info.processSignature, 0u); // a test program has no creator code

    info.processInfoLength = 12;
    EXPECT_EQ(GetProcessInformation(&self, &info), paramErr);
    info.processInfoLength = 60;
    ProcessSerialNumber gone{0, 0x7FFFFFF0};
    EXPECT_EQ(GetProcessInformation(&gone, &info), procNotFound);
    ProcessSerialNumber last{0, 0xFFFFFFF0};
    EXPECT_EQ(GetNextProcess(&last), procNotFound);
}

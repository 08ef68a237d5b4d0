#include "Platform/SystemConfiguration/Reachability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Reachability, TheLookUpDecides)
{
    std::vector<std::string> asked;
    Platform::SetHostLookupForTesting(
        [&asked](const std::string& host)
        {
            asked.push_back(host);
            return host == "up.example";
        });
    EXPECT_TRUE(Platform::IsHostReachable("up.example"));
    EXPECT_FALSE(Platform::IsHostReachable("down.example"));
    EXPECT_EQ(asked, (std::vector<std::string>{"up.example", "down.example"}));
    Platform::SetHostLookupForTesting(nullptr);
}

TEST(Reachability, NoNameNoHost)
{
    // Refused before any look-up, so no network is needed.
    EXPECT_FALSE(Platform::IsHostReachable(""));
    EXPECT_FALSE(Platform::IsHostReachable(std::string("a\0b", 3)));
}

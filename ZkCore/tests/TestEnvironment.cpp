// Every test of this program starts in the same locale, whatever the
// machine's settings; tests that need another choose it themselves.
#include "Platform/CoreFoundation/CFLocale.h"

#include <gtest/gtest.h>

namespace
{
class FixedLocale : public ::testing::Environment
{
public:
    void SetUp() override { Platform::SetCurrentLocale("en_US"); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FixedLocale);
} // namespace

// Every test of this program runs with the test application services
// installed, since image buffers ask them for room before they allocate;
// tests that need other answers install a fresh object themselves.
#include "TestAppServices.h"

#include <gtest/gtest.h>

namespace
{
class InstalledServices : public ::testing::Environment
{
public:
    void SetUp() override { TestAppServices::Install(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new InstalledServices);
} // namespace

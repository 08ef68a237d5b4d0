// A test fixture with a private folder of its own, made before the test and
// removed with everything in it after.
#pragma once

#include "Platform/Files/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

class TestWithFolder : public ::testing::Test
{
protected:
    // A failed mkdtemp leaves the path empty: the test stops rather than
    // write into the working folder.
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no temporary folder"; }

private:
    TestFolder made;

protected:
    const std::filesystem::path folder{made.Path()};
};

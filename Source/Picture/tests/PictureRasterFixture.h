// A raster core of its own for each test: a private cache folder for the
// swap file and a small tile budget; ended with RIP_terminate.
#pragma once

#include <gtest/gtest.h>

#include <string>

class PictureRasterTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string folder;

private:
    std::string savedCacheHome;
    bool hadCacheHome = false;
};

#include "PictureRasterFixture.h"

#include "Source/Picture/ThreadBuffers.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"

#include "Platform/Memory/Memory.h"

#include <cstdlib>

void PictureRasterTest::SetUp()
{
    std::string pattern = ::testing::TempDir() + "picture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    if (const char* value = std::getenv("XDG_CACHE_HOME"))
        savedCacheHome = value, hadCacheHome = true;
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    IRIP* rip = RIP_instance();
    rip->SetSystemPreferences("");
    rip->SetTileServerToMemorySwap(true);
    TileServerController::SetServerClientFactory(nullptr);
    ASSERT_TRUE(rip->init());
    Platform::SetPhysicalMemoryOverride(uint64_t(512) << 20);
    rip->SetPhysicalMemoryUsage(80);
}

void PictureRasterTest::TearDown()
{
    // The pools hold tiles of this raster core.
    dispose_per_thread_buffers();
    RIP_terminate();
    Platform::SetPhysicalMemoryOverride(0);
    hadCacheHome ? setenv("XDG_CACHE_HOME", savedCacheHome.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    std::system(("rm -rf '" + folder + "'").c_str());
}

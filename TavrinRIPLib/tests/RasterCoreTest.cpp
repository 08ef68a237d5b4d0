// The raster-core object: host settings, statistics, start and end.
#include "RIPTestSupport.h"

#include "RIPCombineKernels.h"
#include "RRandomData.h"

#include "Utility/MemoryPrepHook.h"

#include <omp.h>

#include <cstring>
#include <string>

using RasterCoreObjectTest = RasterCoreTest;

namespace
{
bool NoFreeing()
{
    return false;
}
void NoAlert(short) {}
void NoPath(const FSRef*, char*) {}
} // namespace

TEST_F(RasterCoreObjectTest, RIPInstanceIsOneObject)
{
    EXPECT_NE(RIP_instance(), nullptr);
    EXPECT_EQ(RIP_instance(), RIP_instance());
    EXPECT_EQ(RIP_instance()->GetTileManager(), ITileManager::instance());
    EXPECT_EQ(RIP_instance()->GetRandomData(), RIP::RRandomData::instance());
}

TEST_F(RasterCoreObjectTest, SettersStoreAndReturnTheHostsFunctions)
{
    IRIP* rip = RIP_instance();
    EXPECT_EQ(rip->SetFreeMemoryRequestCallback(NoFreeing), &NoFreeing);
    EXPECT_EQ(HostInfoStorage::pfnAppFreeMemCallback, &NoFreeing);
    EXPECT_EQ(rip->SetReportRipErrorCallback(NoAlert), &NoAlert);
    EXPECT_EQ(HostInfoStorage::pfnAppStopAlertCallback, &NoAlert);
    EXPECT_EQ(rip->SetGivenFSRefReturnUnicodeCharCallback(NoPath), &NoPath);
    EXPECT_EQ(HostInfoStorage::pfnAppGivenFSRefReturnUnicodeChar, &NoPath);
    short absorption[256] = {};
    unsigned char density[16] = {};
    rip->SetAbsorbtionDensityTables(absorption, density);
    EXPECT_EQ(HostInfoStorage::absorption_table, absorption);
    EXPECT_EQ(HostInfoStorage::density_table, density);
    rip->SetAbsorbtionDensityTables(nullptr, nullptr);
    rip->SetGivenFSRefReturnUnicodeCharCallback(nullptr);
}

TEST_F(RasterCoreObjectTest, TheTemporaryVolumeKeepsAtMost255Bytes)
{
    std::string name(300, 'v');
    RIP_instance()->SetSystemPreferences(name.c_str());
    EXPECT_EQ(std::strlen(HostInfoStorage::tempFileLocation), 255u);
    EXPECT_EQ(HostInfoStorage::tempFileLocation[255], 0);
    RIP_instance()->SetSystemPreferences(nullptr);
    EXPECT_EQ(HostInfoStorage::tempFileLocation[0], 0);
}

TEST_F(RasterCoreObjectTest, AFreshManagerReportsNothing)
{
    RIPInfo info = RIP_instance()->GetRIPInfo();
    EXPECT_EQ(info.tileCount, 0);
    EXPECT_EQ(info.lockedTiles, 0);
    EXPECT_EQ(info.freeUnlockedTiles, 0);
    EXPECT_EQ(RIP_instance()->GetTotalMemForApp(), 8u * 230456);
    EXPECT_EQ(RIP_instance()->GetSystemReservedMemory(), 0u) << "until the budget is computed";
}

TEST_F(RasterCoreObjectTest, InitPreparesOneCompositingEntryPerThread)
{
    ASSERT_NE(IRIP::float_combine_proc, nullptr);
    ASSERT_NE(IRIP::float_combine_opacity, nullptr);
    ASSERT_NE(IRIP::set_combine_coords, nullptr);
    for (int i = 0; i < omp_get_max_threads(); ++i)
    {
        // never null: a thread that composites before any setup changes nothing
        EXPECT_EQ(IRIP::float_combine_proc[i], &RIP_fc_zero_opacity);
        EXPECT_EQ(IRIP::float_combine_opacity[i], 0);
    }
    IRIP::float_combine_setup(0, false, 8, false, false, false, false, false, false);
    RIPCombineProc kernel = IRIP::GetFloatCombineProc();
    ASSERT_NE(kernel, nullptr);
    uint32_t destination[2] = {1, 2}, source[2] = {3, 4};
    kernel(destination, source, 2);
    EXPECT_EQ(destination[0], 1u) << "opacity 0 leaves the destination unchanged";
    EXPECT_TRUE(RIP_setup_transfer_tables());
    EXPECT_EQ(IRIP::get_view_tracing(1), nullptr);
}

TEST_F(RasterCoreObjectTest, AllocatorsReachTheTileManagerThroughTheHook)
{
    StartRasterCore();
    LimitTiles(4);
    for (int i = 0; i < 4; ++i)
    {
        ITile* t = Manager()->get_free_tile(gft_use, 0);
        ASSERT_NE(t, nullptr);
        t->lruStamp = 1;
    }
    CallMemoryPrep(230456);
    EXPECT_EQ(Manager()->tileCount.load(), 3u) << "one tile gave way";
    RIP_terminate();
    CallMemoryPrep(1 << 30); // after the end the hook is gone
}

TEST_F(RasterCoreObjectTest, TerminatingEndsEverything)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 480);
    WritePattern(db, 1, 480, 480);
    EXPECT_TRUE(db->dispose_database());
    databases.clear();
    RIP_terminate();
    EXPECT_EQ(ITileManager::m_instance.load(), nullptr);
    EXPECT_EQ(TileServerController::pInstance, nullptr);
    EXPECT_EQ(TileServerController::pClient, nullptr);
    EXPECT_EQ(IRIP::float_combine_proc, nullptr);
    // The raster core can start again.
    ASSERT_TRUE(RIP_instance()->init());
    StartRasterCore();
    IPictureDatabase* again = NewDatabase(480, 480);
    WritePattern(again, 2, 480, 480);
    EXPECT_EQ(CountPatternMismatches(again, 2, 480, 480), 0);
}

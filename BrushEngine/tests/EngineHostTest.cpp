// The host records and the engine's start-up.
#include "TestBrushHost.h"

#include "BrushEngine/Bristles.h"
#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushEngineInit.h"
#include "BrushEngine/DabShapes.h"
#include "BrushEngine/ObjectBrushes.h"
#include "BrushEngine/StoreContexts.h"

#include "Platform/Memory/AllocationFailures.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Resources/Resources.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <omp.h>

TEST_F(BrushEngineTest, BEInitPointsTheBrushStateAtSlot62)
{
    EXPECT_EQ(pBSR, &Host().BSR);
    EXPECT_EQ(glbTavrin.BSR, &Host().BSR);
    pBSR->cur_color = 0xABCDEF;
    EXPECT_EQ(Host().BSR.cur_color, 0xABCDEFu) << "a write through pBSR is the host's";
    // The reserved slots held garbage all along.
    EXPECT_EQ(glbTavrin.reserved0, reinterpret_cast<void*>(uintptr_t(0xBAD0BAD0)));
}

TEST_F(BrushEngineTest, ASecondBEInitReplacesBothRecordsWhole)
{
    static int alerts = 0;
    BrushStateRec other;
    int16_t otherRadiusSteps = 0;
    TavrinGlobalContext context = Host().Context();
    context.BSR = &other;
    context.n_rad_steps = &otherRadiusSteps;
    TavrinGlobalFunctions functions = TestBrushHost::Functions();
    functions.stop_alert = [](int16_t) { ++alerts; };
    BEInit(context, functions);
    EXPECT_EQ(pBSR, &other);
    EXPECT_EQ(glbTavrin.n_rad_steps, &otherRadiusSteps);
    glbFunc.stop_alert(11);
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(Host().alerts.empty());
    BEInit(Host().Context(), TestBrushHost::Functions());
    EXPECT_EQ(pBSR, &Host().BSR);
}

TEST_F(BrushEngineTest, StartUpResetsTheVariantAndMakesTheBristlesAndObjectBrushes)
{
    Variant().radius = 30;
    Variant().dab_type = kDabAirbrush;
    Variant().pen_type = 25;
    ASSERT_TRUE(BrushEngine_brush_init(*RIP_instance()));
    EXPECT_EQ(Variant().radius, 4.0f);
    EXPECT_EQ(Variant().dab_type, 0);
    EXPECT_EQ(Variant().radius_log, 1.01f);
    EXPECT_EQ(Variant().min_radius_fraction, 1.0f);
    EXPECT_FALSE(Variant().wet);
    for (bristle* row : bristles)
        EXPECT_NE(row, nullptr);
    ASSERT_NE(Host().fBrushGlobals, nullptr);
    EXPECT_TRUE(Host().fBrushGlobals->initFlag);
    ASSERT_NE(Host().fBrushes, nullptr);
    EXPECT_GT(npoints, 100) << "the bristle point set of the application's resources";
    EXPECT_GT(avgmindist, 0);
    EXPECT_DOUBLE_EQ(s_scale * s_scale, double(npoints));
}

TEST_F(BrushEngineTest, StartUpStopsWithoutTheBristlePointSet)
{
    Handle points = Get1Resource(kBristlePointsType, kBristlePointsID);
    ASSERT_NE(points, nullptr);
    std::vector<char> saved(*points, *points + GetHandleSize(points));
    ReleaseResource(points);

    Platform::RemoveApplicationResource(kBristlePointsType, kBristlePointsID);
    EXPECT_FALSE(BrushEngine_brush_init(*RIP_instance()));
    EXPECT_EQ(npoints, 0);
    // A set that claims more points than it holds is refused too.
    std::vector<char> truncated(saved.begin(), saved.begin() + 2 + 12 * 10);
    Platform::SetApplicationResource(kBristlePointsType, kBristlePointsID, truncated.data(),
                                     truncated.size());
    EXPECT_FALSE(install_speckle_fpu());
    const char empty[2] = {0, 0};
    Platform::SetApplicationResource(kBristlePointsType, kBristlePointsID, empty, 2);
    EXPECT_FALSE(install_speckle_fpu()) << "no points: no average distance";

    Platform::SetApplicationResource(kBristlePointsType, kBristlePointsID, saved.data(), saved.size());
    EXPECT_TRUE(BrushEngine_brush_init(*RIP_instance()));
}

// Memory running out at any block the start-up asks for: the start-up says
// so, and nothing of the engine is left half made (no bristle array, point
// set, object brush, store context or random table; the variant untouched).
TEST_F(BrushEngineTest, StartUpShortOfMemoryFailsAndLeavesNothingMade)
{
    // From nothing, so that every array is asked for again.
    BrushEngine_brush_terminate();
    dispose_bristles();
    Variant().radius = 30;
    int failures = 0;
    bool started = false;
    for (long granted = 0; granted < 400 && !started; ++granted)
    {
        SCOPED_TRACE(granted);
        Platform::FailAllocationsAfter(granted);
        started = BrushEngine_brush_init(*RIP_instance());
        Platform::StopFailingAllocations();
        if (started)
            break;
        ++failures;
        for (bristle* row : bristles)
            ASSERT_EQ(row, nullptr);
        EXPECT_EQ(npoints, 0);
        EXPECT_EQ(pointbuf, nullptr);
        EXPECT_EQ(Host().fBrushGlobals, nullptr);
        EXPECT_EQ(Host().fBrushes, nullptr);
        EXPECT_EQ(regtilecontext_array, nullptr);
        EXPECT_EQ(g_max_num_threads, 0);
        EXPECT_FALSE(jitterRandomHelper.Built());
        EXPECT_FALSE(beRandomHelper.Built());
        EXPECT_EQ(Variant().radius, 30.0f);
    }
    EXPECT_TRUE(started);
    // Each of the 24 bristle arrays and the two blocks of each random table.
    EXPECT_GE(failures, 24 + 4);
    EXPECT_TRUE(jitterRandomHelper.Built());
    EXPECT_TRUE(beRandomHelper.Built());
    for (bristle* row : bristles)
        EXPECT_NE(row, nullptr);
    EXPECT_EQ(Variant().radius, 4.0f);
}

TEST_F(BrushEngineTest, NoParallelRegionOutgrowsTheEngineThreadCount)
{
    int fixed = BrushEngineThreadCount();
    int saved = omp_get_max_threads();
    omp_set_num_threads(fixed + 5);
    EXPECT_EQ(BrushEngineThreadCount(), fixed) << "fixed at start-up";
    EXPECT_EQ(BrushEngineTeamSize(), fixed);
    omp_set_num_threads(1);
    EXPECT_EQ(BrushEngineTeamSize(), 1);
    omp_set_num_threads(saved);
}

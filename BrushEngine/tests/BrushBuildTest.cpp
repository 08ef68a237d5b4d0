// The brush build: steps, progress and cancel, refusals, and masks that do
// not depend on the number of threads.
#include "TestBrushHost.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/CloneStores.h"
#include "BrushEngine/DirGrainStore.h"
#include "BrushEngine/Pens.h"

#include "TavrinRIPLib/ITileManager.h"
#include "Utility/Allocators.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <vector>

namespace
{
constexpr Fixed kOne = 0x10000;

// Every mask byte of every pen of the built vector, with the headers.
std::vector<uint8_t> AllMasks()
{
    std::vector<uint8_t> bytes;
    aa_pen** vector = Host().pen_vector;
    for (int i = 0; vector && i < Host().nvector; ++i)
    {
        const aa_pen* step = vector[i];
        const uint8_t* fields = reinterpret_cast<const uint8_t*>(step);
        bytes.insert(bytes.end(), fields, fields + offsetof(aa_pen, pens));
        for (int p = 0; p < step->grid * step->grid; ++p)
        {
            pen_header* pen = PenOf(step->pens[p]);
            const uint8_t* block = reinterpret_cast<const uint8_t*>(pen);
            bytes.insert(bytes.end(), block,
                         block + sizeof(pen_header) + size_t(pen->height) * size_t(pen->width));
        }
    }
    return bytes;
}

class BrushBuildTest : public BrushEngineTest
{
protected:
    void TearDown() override
    {
        UtilityTesting::SetNewPtrFunction(nullptr);
        omp_set_num_threads(savedThreads);
        BrushEngineTest::TearDown();
    }
    int savedThreads = omp_get_max_threads();
};

Ptr FailingNewPtr(Size)
{
    return nullptr;
}
} // namespace

TEST_F(BrushBuildTest, OneStepIsBuiltOnTheCallingThread)
{
    Variant().radius = 3;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    EXPECT_EQ(Host().nvector, 1);
    EXPECT_EQ(Host().n_rad_steps, 1);
    EXPECT_EQ(Host().n_ang_steps, 1);
    EXPECT_EQ(Host().n_squeeze_steps, 1);
    ASSERT_NE(Host().pen_vector, nullptr);
    const aa_pen* step = Host().pen_vector[0];
    EXPECT_EQ(step->radius, 3 * kOne);
    EXPECT_EQ(step->grid, 4);
    EXPECT_EQ(step->backwards[0], 0) << "one angle step: not written";
    pen_header* pen = PenOf(step->pens[0]);
    EXPECT_EQ(pen->width, 10);
    EXPECT_EQ(PenMask(pen)[5 * 10 + 5], 255);
    EXPECT_EQ(Host().built_bdef.radius, 3.0f) << "recorded as built";
    EXPECT_EQ(Host().clone_buf_width, 10);
    EXPECT_EQ(Host().clone_buf_height, 10);
    EXPECT_TRUE(test_brush_buffers_allocated());
    EXPECT_NE(clone_buf2, nullptr);
    EXPECT_TRUE(Host().alerts.empty());
}

TEST_F(BrushBuildTest, SinglePixelPensAreOneByteOf255)
{
    Variant().dab_type = kDabSinglePixel;
    Variant().radius = 1;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    const aa_pen* step = Host().pen_vector[0];
    EXPECT_EQ(step->grid, 8);
    for (int p = 0; p < 64; ++p)
    {
        pen_header* pen = PenOf(step->pens[p]);
        ASSERT_EQ(pen->width, 1);
        EXPECT_EQ(PenMask(pen)[0], 255);
    }
}

TEST_F(BrushBuildTest, PenlessVariantsReturnAtOnceAndKeepThePens)
{
    Variant().radius = 3;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    aa_pen** pens = Host().pen_vector;
    struct Case
    {
        int32_t dabType;
        int16_t strokeType;
    } cases[] = {
        {kDabAirbrush, 0}, {kDabCamelHair, 0}, {kDabDigitalOilTool, 0}, {kDabCircular, kStrokeImageHose}};
    for (const Case& c : cases)
    {
        Variant().dab_type = c.dabType;
        Variant().stroke_type = c.strokeType;
        Variant().radius = 50;
        EXPECT_EQ(build_brush(nullptr, L"Building"), kBuildDone);
        EXPECT_EQ(Host().pen_vector, pens) << "the pens of the earlier build stay";
        EXPECT_EQ(Host().built_bdef.dab_type, c.dabType) << "recorded as built";
        EXPECT_EQ(Host().built_bdef.radius, 50.0f);
        EXPECT_TRUE(Host().meterTitles.empty());
    }
}

TEST_F(BrushBuildTest, TwoOrMoreAngleStepsWriteTheBackwardsMatrix)
{
    Variant().radius = 12;
    Variant().delta_angle = 0.5f;
    Variant().min_angle = 0.25f;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    ASSERT_EQ(Host().n_ang_steps, 3);
    for (int j = 0; j < 3; ++j)
    {
        const aa_pen* step = Host().pen_vector[j];
        Fixed angle = j * 16384;
        EXPECT_NEAR(step->backwards[0], std::cos(angle / 65536.0) * 65536, 4) << j;
        EXPECT_NEAR(step->backwards[1], std::sin(angle / 65536.0) * 65536, 4) << j;
    }
}

TEST_F(BrushBuildTest, ProgressIsReportedAndTheMeterEnded)
{
    // The size loop is the parallel one: the meter is asked after each angle.
    Variant().radius = 20;
    Variant().min_radius_fraction = 0.1f;
    Variant().radius_log = 1.05f;
    Variant().delta_angle = 1.0f;
    Variant().min_angle = 0.1f;
    ASSERT_EQ(build_brush(nullptr, L"Building brush"), kBuildDone);
    ASSERT_EQ(Host().meterTitles.size(), 1u);
    EXPECT_EQ(Host().meterTitles[0], L"Building brush");
    EXPECT_EQ(Host().metersEnded, 1);
    ASSERT_EQ(Host().progress.size(), 11u) << "once after each of 11 angle steps";
    for (size_t i = 0; i < Host().progress.size(); ++i)
        EXPECT_NEAR(Host().progress[i], (i + 1) / 11.0, 1e-5);
    ASSERT_FALSE(Host().cursors.empty());
    EXPECT_EQ(Host().cursors.front(), "wait");
    EXPECT_EQ(Host().cursors.back(), "arrow");
}

// The meter answers "cancel" at a chosen call: the build stops, leaves no
// pens, and the next build runs again. The meter is asked on the calling
// thread between the parallel loops over the sizes.
TEST_F(BrushBuildTest, CancelAtAChosenFractionLeavesNoPens)
{
    Variant().radius = 20;
    Variant().min_radius_fraction = 0.1f;
    Variant().radius_log = 1.05f;
    Variant().delta_angle = 3.0f;
    Variant().min_angle = 0.1f; // 48 sizes by 31 angles
    for (int cancelAt : {0, 5, 20})
    {
        SCOPED_TRACE(cancelAt);
        Host().ClearRecords();
        Host().cancelAnswers.assign(size_t(cancelAt + 1), false);
        Host().cancelAnswers[size_t(cancelAt)] = true;
        EXPECT_EQ(build_brush(nullptr, L"Building"), kBuildCancelled);
        EXPECT_EQ(Host().pen_vector, nullptr);
        EXPECT_EQ(Host().built_bdef.radius, 0.0f) << "marked as not built";
        EXPECT_EQ(Host().built_bdef.min_radius_fraction, 0.0f);
        EXPECT_TRUE(Host().alerts.empty());
        EXPECT_EQ(Host().metersEnded, 1);
        ASSERT_EQ(Host().progress.size(), size_t(cancelAt + 1)) << "no angle step after the cancel";
        EXPECT_NEAR(Host().progress.back(), (cancelAt + 1) / 31.0, 1e-5);
    }
    Host().ClearRecords();
    EXPECT_EQ(build_brush(nullptr, L"Building"), kBuildDone);
    EXPECT_NE(Host().pen_vector, nullptr);
    EXPECT_EQ(Host().built_bdef.radius, 20.0f);
}

// Cancel from a build whose parallel loop is over the angles: whichever
// thread takes the steps, the calling thread hears the answer.
TEST_F(BrushBuildTest, CancelDuringAParallelAngleLoop)
{
    Variant().radius = 10;
    Variant().delta_angle = 3.0f;
    Variant().min_angle = 0.1f;
    Host().cancelAnswers.assign(1, true);
    EXPECT_EQ(build_brush(nullptr, L"Building"), kBuildCancelled);
    EXPECT_EQ(Host().pen_vector, nullptr);
    EXPECT_EQ(Host().built_bdef.radius, 0.0f);
}

TEST_F(BrushBuildTest, OverTheMemoryBudgetKeepsTheOldPens)
{
    Variant().radius = 3;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    aa_pen** pens = Host().pen_vector;
    int16_t width = Host().clone_buf_width;
    Rect well = Host().wellbuf_rect;

    // A variant whose pens need more than 80 % of the budget.
    ITileManager::instance()->maxTiles.store(40);
    Variant().radius = 500;
    Variant().min_radius_fraction = 0.01f;
    EXPECT_EQ(build_brush(nullptr, L"Building"), kBuildNoMemory);
    ASSERT_EQ(Host().alerts, std::vector<int16_t>{kAlertNoMemory});
    EXPECT_EQ(Host().pen_vector, pens);
    EXPECT_TRUE(Host().meterTitles.empty());
    // The buffers stay sized for the pens that stay.
    EXPECT_EQ(Host().clone_buf_width, width);
    EXPECT_EQ(Host().wellbuf_rect.right, well.right);
    EXPECT_EQ(Host().built_bdef.radius, 3.0f);
}

TEST_F(BrushBuildTest, MoreThan32767StepsAreRefused)
{
    Variant().radius = 3;
    Variant().min_radius_fraction = 0.5f;
    Variant().radius_log = 1.0005f; // 1,387 sizes
    Variant().delta_angle = 6.28f;
    Variant().min_angle = 0.0349f; // 181 angles
    EXPECT_EQ(build_brush(nullptr, nullptr), kBuildNoMemory);
    EXPECT_EQ(Host().alerts, std::vector<int16_t>{kAlertNoMemory});
}

TEST_F(BrushBuildTest, NoPenVectorMeansNoPensAndAnAlert)
{
    Variant().radius = 3;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    UtilityTesting::SetNewPtrFunction(FailingNewPtr);
    Variant().radius = 4;
    EXPECT_EQ(build_brush(nullptr, nullptr), kBuildNoMemory);
    UtilityTesting::SetNewPtrFunction(nullptr);
    EXPECT_EQ(Host().pen_vector, nullptr);
    EXPECT_EQ(Host().built_bdef.radius, 0.0f);
    EXPECT_EQ(Host().alerts, std::vector<int16_t>{kAlertNoMemory});
}

TEST_F(BrushBuildTest, ACapturedVariantWithoutItsPictureBecomesCircular)
{
    Variant().dab_type = kDabCaptured;
    Variant().radius = 3;
    EXPECT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    EXPECT_EQ(Host().reuseDabRequests, 1);
    EXPECT_EQ(Host().alerts, std::vector<int16_t>{kAlertCapturedDabMissing});
    EXPECT_EQ(Variant().dab_type, kDabCircular);
    EXPECT_NE(Host().pen_vector, nullptr);
}

TEST_F(BrushBuildTest, AStoredLogOfTheRadiusBuildsTwoSizesInsteadOfDividingByZero)
{
    Variant().radius = 20;
    Variant().min_radius_fraction = 0.1f;
    Variant().radius_log = 177475.0f;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    EXPECT_EQ(Host().n_rad_steps, 2);
    EXPECT_NEAR(Host().pen_vector[0]->radius / 65536.0, 2, 0.01);
    EXPECT_NEAR(Host().pen_vector[1]->radius / 65536.0, 20, 0.1);
}

// The same pens from one thread and from all: one variant per form of the
// parallel loop (largest over squeezes, angles, sizes) and per dab shape.
TEST_F(BrushBuildTest, MasksAreTheSameForAnyThreadCount)
{
    struct Case
    {
        const char* what;
        int32_t dabType;
        int32_t profile;
        float radius, fraction, delta, minAngle, minX, squeezeLog, thinness;
    } cases[] = {
        {"sizes largest, cubic", kDabCircular, kProfileCubic, 12, 0.1f, 0.3f, 0.15f, 1, 1.01f, 1},
        {"angles largest, thin pencil", kDabCircular, kProfilePencil, 6, 1, 3.0f, 0.1f, 1, 1.01f, 0.4f},
        {"squeezes largest, watercolour", kDabCircular, kProfileWaterColor, 5, 1, 0, 0, 0.2f, 1.05f, 1},
        {"elliptic sizes", kDabComputedElliptic, kProfileCubic, 8, 0.2f, 0.5f, 0.25f, 1, 1.01f, 0.5f},
        {"static bristles", kDabStaticBristle, kProfileCubic, 6, 0.5f, 0, 0, 1, 1.01f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant() = BrushDefinition();
        Variant().dab_type = c.dabType;
        Variant().profile = c.profile;
        Variant().radius = c.radius;
        Variant().min_radius_fraction = c.fraction;
        Variant().radius_log = 1.05f;
        Variant().delta_angle = c.delta;
        Variant().min_angle = c.minAngle;
        Variant().min_x_squeeze = c.minX;
        Variant().squeeze_log = c.squeezeLog;
        Variant().thinness = c.thinness;
        Variant().hardness = 0.5f;
        omp_set_num_threads(1);
        ASSERT_EQ(build_brush(nullptr, L"one thread"), kBuildDone);
        std::vector<uint8_t> single = AllMasks();
        EXPECT_GT(Host().nvector, 1);
        omp_set_num_threads(BrushEngineThreadCount());
        ASSERT_EQ(build_brush(nullptr, L"all threads"), kBuildDone);
        EXPECT_EQ(AllMasks(), single);
    }
}

// Per-thread buffers are made for the engine's thread count, and no team
// of the engine is larger: raising the runtime's count after start-up must
// not let a thread index past them.
TEST_F(BrushBuildTest, PerThreadBuffersCoverEveryThreadOfAnEngineTeam)
{
    Variant().radius = 3;
    omp_set_num_threads(1);
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    omp_set_num_threads(BrushEngineThreadCount() + 8);
    std::vector<int> used(size_t(BrushEngineThreadCount()), 0);
#pragma omp parallel num_threads(BrushEngineTeamSize())
    {
        int t = omp_get_thread_num();
        clone_buffers[t][0] = uint32_t(t);
        grain_buffers[t][0] = uint8_t(t);
        clone_composite_buffers[t][0] = uint8_t(t);
        used[size_t(t)] = 1;
    }
    EXPECT_EQ(BrushEngineTeamSize(), BrushEngineThreadCount());
    EXPECT_EQ(used.back(), 1) << "the last thread had its own buffers";
}

// The buffer estimate: w h + (w + 2)(h + 2) + 384 well pixels + 4 w h + 384;
// and which variants can paint without any buffer.
TEST_F(BrushBuildTest, BufferEstimateAndWhoNeedsBuffers)
{
    Host().clone_buf_width = 10;
    Host().clone_buf_height = 20;
    Host().wellbuf_rect = {-6, -5, 6, 5}; // 12 rows of 10
    EXPECT_EQ(compute_brush_buffers_size(), uint64_t(200 + 12 * 22 + 384 * 120 + 800 + 384));

    deallocate_brush_buffers();
    ASSERT_EQ(clone_buffers, nullptr);
    ASSERT_EQ(clone_buf2, nullptr);
    struct Case
    {
        const char* what;
        int32_t dabType;
        int16_t strokeType;
        BEStoreProc store;
        uint8_t maskedTarget;
        bool allocated;
    } cases[] = {
        {"a circular Opacity dab needs none", kDabCircular, 0, nullptr, 0, true},
        {"a clone dab needs the clone buffers", kDabCircular, 0, clone_store, 0, false},
        {"a clone depth dab too", kDabCircular, 0, clone_depth_store, 0, false},
        {"directional grain needs them", kDabCircular, 0, dirgrain_store, 0, false},
        {"an object brush never", kDabCamelHair, 0, clone_store, 1, true},
        {"an image hose never", kDabCircular, kStrokeImageHose, dirgrain_store, 1, true},
    };
    const BEStoreProc saved = Host().storeproc;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant().dab_type = c.dabType;
        Variant().stroke_type = c.strokeType;
        Host().storeproc = c.store ? c.store : saved;
        pBSR->masked_target = c.maskedTarget;
        EXPECT_EQ(test_brush_buffers_allocated(), c.allocated);
    }
    Host().storeproc = saved;
    pBSR->masked_target = 0;
    Variant().dab_type = kDabCircular;
    Variant().stroke_type = 0;
}

// Angle steps of a variant whose base angle and angle range are far out of
// range: the two saturated terms are added without overflow, and wrap.
TEST_F(BrushBuildTest, AngleStepOfSaturatedTermsWraps)
{
    Variant().base_angle = -1e30f;
    Fixed angle = 1, forwards[4] = {}, backwards[4] = {};
    do_angular_step(1, 0x10000, INT32_MIN, false, 0x10000, 0x10000, &angle, forwards, backwards);
    EXPECT_EQ(angle, 0) << "INT32_MIN + INT32_MIN, wrapped";
    Variant().base_angle = 0.5f;
    do_angular_step(2, 0x10000, 1000, false, 0x10000, 0x10000, &angle, forwards, backwards);
    EXPECT_EQ(angle, 2000 + 32768);
    Variant().base_angle = 0;
}

// dispose_brush frees the pens and clears the vector, leaving the step
// counts and the record of the built variant; on no vector it changes nothing.
TEST_F(BrushBuildTest, DisposeBrushClearsTheVectorAndKeepsTheCounts)
{
    Variant().radius = 3;
    Variant().delta_angle = 0.349f;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    ASSERT_NE(Host().pen_vector, nullptr);
    const int16_t steps = Host().nvector, angles = Host().n_ang_steps;
    ASSERT_GT(angles, 1);
    const float builtRadius = Host().built_bdef.radius;
    dispose_brush();
    EXPECT_EQ(Host().pen_vector, nullptr);
    EXPECT_EQ(Host().nvector, steps);
    EXPECT_EQ(Host().n_ang_steps, angles);
    EXPECT_EQ(Host().built_bdef.radius, builtRadius);
    dispose_brush();
    EXPECT_EQ(Host().pen_vector, nullptr);
    EXPECT_EQ(Host().nvector, steps);
}

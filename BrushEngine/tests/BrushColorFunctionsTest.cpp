// The object brushes' colour functions: the pixel, depth and mask mixes,
// the gradient lookup from worker threads, the random colour variation.
#include "TestBrushHost.h"

#include "BrushEngine/BrushClasses.h"
#include "BrushEngine/BrushColorFunctions.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/ColorVariability.h"
#include "Source/Canvas/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <omp.h>
#include <thread>
#include <vector>

namespace
{
class BrushColorFunctionsTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        saved = glbFunc;
        pBSR->mask_mode = 1;
        pBSR->layer_alpha = 0;
        pBSR->z_drawing_mask = 0;
        pBSR->smoothing = 0;
    }
    void TearDown() override
    {
        glbFunc = saved;
        pBSR->mask_mode = 1;
        pBSR->layer_alpha = 0;
        BrushEngineTest::TearDown();
    }
    TavrinGlobalFunctions saved{};
};

std::atomic<int> gRampRebuilds{0}, gRampRebuildsOffMain{0};
std::thread::id gMainThread;
void CountingRampUpdate()
{
    ++gRampRebuilds;
    if (std::this_thread::get_id() != gMainThread)
        ++gRampRebuildsOffMain;
}

bool Inactive(int16_t message, BrushTrackingState*, uint32_t*)
{
    return message == 1; // works on HSV, but never active
}
bool InvertRgb(int16_t message, BrushTrackingState*, uint32_t* colour)
{
    if (message == 2)
        return true;
    if (message == 3)
        *colour ^= 0x00FFFFFF;
    return false;
}
} // namespace

TEST_F(BrushColorFunctionsTest, ColourMixTable)
{
    struct Case
    {
        const char* what;
        uint8_t maskMode, layerAlpha;
        uint32_t paint, existing;
        int32_t weight;
        uint32_t expected;
    } cases[] = {
        {"full weight gives the paint, keeps the mask byte", 1, 0, 0x00102030, 0x7FFFFFFF, 65536, 0x7F102030},
        {"zero weight keeps the pixel", 1, 0, 0x00102030, 0x12FFFFFF, 0, 0x12FFFFFF},
        {"half weight: 255 + floor((-255 x 32768 + 32768) / 65536)", 1, 0, 0x00000000, 0x00FFFFFF, 32768,
         0x00808080},
        {"normal mask over mask byte 0 leaves the pixel", 2, 0, 0x00000000, 0x00FFFFFF, 65536, 0x00FFFFFF},
        {"inverted mask over mask byte 255 leaves the pixel", 3, 0, 0x00000000, 0xFFFFFFFF, 65536,
         0xFFFFFFFF},
        {"normal mask over 255 paints fully", 2, 0, 0x00000000, 0xFFFFFFFF, 65536, 0xFF000000},
        {"transparent pixel at full weight becomes opaque paint", 1, 1, 0x00336699, 0xFF000000, 65536,
         0x00336699},
        {"weight below 256 on the transparent path changes nothing", 1, 1, 0x00336699, 0x80123456, 255,
         0x80123456},
        {"opaque pixel, full weight", 1, 1, 0x00336699, 0x00FFFFFF, 65536, 0x00336699},
        // t = 127, m' = 128 - 64 = 64; white blended half to black is 128;
        // mn = 64, s = 8355840 / 191 = 43747, (128 - 64) s + 16384 >> 15 = 85.
        {"half cover over half transparency pulls the colour out of white", 1, 1, 0x00000000, 0x80FFFFFF,
         32768, 0x40555555},
        {"full cover over half transparency is opaque paint", 1, 1, 0x00336699, 0x80FFFFFF, 65536,
         0x00336699},
    };
    for (const Case& c : cases)
    {
        pBSR->mask_mode = c.maskMode;
        pBSR->layer_alpha = c.layerAlpha;
        EXPECT_EQ(NewBrushMix(c.paint, c.existing, c.weight, false), c.expected) << c.what;
    }
}

TEST_F(BrushColorFunctionsTest, TransparentPathKeepsChannelsWithinBytes)
{
    pBSR->layer_alpha = 1;
    for (uint32_t m : {1u, 64u, 128u, 254u})
        for (int32_t w : {256, 4096, 30000, 65535, 65536})
            for (uint32_t paint : {0x00000000u, 0x00FFFFFFu, 0x00804020u})
            {
                const uint32_t existing = (m << 24) | 0x00406080;
                const uint32_t r = NewBrushMix(paint, existing, w, false);
                // More coverage never leaves more transparency.
                EXPECT_LE(r >> 24, m) << m << " " << w << " " << paint;
            }
}

TEST_F(BrushColorFunctionsTest, DepthNeverLeavesItsRange)
{
    pBSR->depth_8_8 = 0xFFFF;
    for (uint8_t mask : {uint8_t(0), uint8_t(8)})
    {
        pBSR->z_drawing_mask = mask;
        for (uint32_t e : {0u, 100u, 30000u, 65000u, 65535u})
            for (int32_t w : {0, 1, 32768, 65536})
            {
                const uint32_t r = NewBrushMix(40000, e, w, true);
                EXPECT_LE(r, 65535u);
                if (w == 0)
                    EXPECT_EQ(r, e);
                else if (mask)
                    EXPECT_LE(r, e);
                else
                    EXPECT_GE(r, e);
            }
    }
    pBSR->z_drawing_mask = 0;
    pBSR->depth_8_8 = 0x100; // 1.0: k = 65536 x 256 >> 15 = 512
    EXPECT_EQ(NewBrushMix(0, 1000, 65536, true), 1512u);
    pBSR->z_drawing_mask = 8;
    EXPECT_EQ(NewBrushMix(0, 1000, 65536, true), 488u);
    EXPECT_EQ(NewBrushMix(0, 100, 65536, true), 0u);
}

TEST_F(BrushColorFunctionsTest, DepthSmoothingOnlyForTheSmoothedDabTypes)
{
    // e + ((s ((p - e) d >> 16)) >> 8) with s = 0.5 in 8.8: 1000 + 39000 / 2.
    pBSR->depth_8_8 = 0;
    pBSR->smoothing = 32768;
    pBSR->smoothing_8_8 = 128;
    const int32_t dabType = glbTavrin.bdef->dab_type;
    struct Case
    {
        int32_t dabType;
        uint32_t expected;
    } cases[] = {{kDabFlat, 20500}, {kDabCamelHair, 20500}, {kDabBlendFlat, 20500}, {kDabCircular, 1000}};
    for (const Case& c : cases)
    {
        glbTavrin.bdef->dab_type = c.dabType;
        EXPECT_EQ(NewBrushMix(40000, 1000, 65536, true), c.expected) << c.dabType;
    }
    pBSR->smoothing = 0;
    glbTavrin.bdef->dab_type = kDabFlat;
    EXPECT_EQ(NewBrushMix(40000, 1000, 65536, true), 1000u);
    glbTavrin.bdef->dab_type = dabType;
    pBSR->smoothing_8_8 = 0;
}

TEST_F(BrushColorFunctionsTest, MaskMix)
{
    EXPECT_EQ(NewBrushMaskMix(255, 0, 65536), 255);
    EXPECT_EQ(NewBrushMaskMix(0, 255, 65536), 0);
    EXPECT_EQ(NewBrushMaskMix(200, 100, 0), 100);
    EXPECT_EQ(NewBrushMaskMix(200, 100, 32768), 150);
}

TEST_F(BrushColorFunctionsTest, GradientLookupNeverRebuildsTheRampOnWorkerThreads)
{
    // Before, every lookup called test_update_ramp, from the workers of the
    // parallel bristle loops too, racing their readers with a rebuild. The
    // ramp is now refreshed once at stroke set-up on the main thread.
    std::vector<uint32_t> ramp(4097);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint32_t(i);
    Host().sample_ramp = ramp.data();
    glbFunc.test_update_ramp = CountingRampUpdate;
    gMainThread = std::this_thread::get_id();
    gRampRebuilds = 0;
    gRampRebuildsOffMain = 0;

    std::vector<uint32_t> got(1000);
#pragma omp parallel for num_threads(4)
    for (int i = 0; i < 1000; ++i)
        got[size_t(i)] = GradientLookup(float(i) / 1000.0f);
    EXPECT_EQ(gRampRebuildsOffMain.load(), 0);
    EXPECT_EQ(gRampRebuilds.load(), 0);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(got[size_t(i)], uint32_t(int32_t(float(i) / 1000.0f * 65536.0f) >> 4)) << i;
    EXPECT_EQ(GradientLookup(-1.0f), 0u);
    EXPECT_EQ(GradientLookup(2.0f), 4096u);

    // A stroke set-up refreshes it once, on the calling thread.
    canvas document(false);
    Host().fBrushes[0][kBrushFlat]->SetUpStroke(&document, &document, nullptr);
    EXPECT_EQ(gRampRebuilds.load(), 1);
    EXPECT_EQ(gRampRebuildsOffMain.load(), 0);
    Host().sample_ramp = nullptr;
}

TEST_F(BrushColorFunctionsTest, RandomColorAsksTheStandardProcedure)
{
    Host().standard_colormodifyproc = nullptr;
    EXPECT_EQ(GetRandomColor(0x00123456), 0x00123456u);
    Host().standard_colormodifyproc = Inactive;
    EXPECT_EQ(GetRandomColor(0x00123456), 0x00123456u);
    Host().standard_colormodifyproc = InvertRgb;
    EXPECT_EQ(GetRandomColor(0x00123456), 0x00EDCBA9u);
    Host().standard_colormodifyproc = nullptr;
}

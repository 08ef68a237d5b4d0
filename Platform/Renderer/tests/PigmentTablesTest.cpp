#include "Platform/Renderer/PigmentTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace Renderer;

// Near white two neighbouring channels can share an absorption; the density
// table gives the darker of them, so the round trip is exact up to 164 and
// one lower for 26 channels from 165 on.
TEST(PigmentTablesTest, EveryChannelComesBackThroughTheDensityTable)
{
    const short* absorption = getAbsorptionTable();
    const unsigned char* density = getDensityTable();
    int lower = 0;
    for (int c = 0; c < kAbsorptionTableSize; ++c)
    {
        SCOPED_TRACE(c);
        ASSERT_GE(absorption[c], 0);
        ASSERT_LT(absorption[c], kDensityTableSize);
        const int back = density[absorption[c]];
        if (c < 165)
            EXPECT_EQ(back, c);
        else
            EXPECT_TRUE(back == c || back == c - 1) << back;
        // The channel given back absorbs exactly as much.
        EXPECT_EQ(absorption[back], absorption[c]);
        lower += back != c;
    }
    EXPECT_EQ(lower, 26);
    const struct
    {
        int channel, back;
    } cases[] = {{164, 164}, {165, 164}, {173, 172}, {200, 200}, {253, 253}, {254, 253}, {255, 255}};
    for (const auto& k : cases)
        EXPECT_EQ(density[absorption[k.channel]], k.back) << "channel " << k.channel;
}

TEST(PigmentTablesTest, WhiteAbsorbsNothingAndBlackTheMost)
{
    const short* absorption = getAbsorptionTable();
    EXPECT_EQ(absorption[255], 0);
    EXPECT_EQ(absorption[0], kMaxAbsorption);
    // round(1024 / 3 * log10(255 / c)):
    const struct
    {
        int channel, absorption;
    } cases[] = {
        {1, 821},   // 1024 / 3 * 2.40654 = 821.43
        {25, 344},  // 1024 / 3 * 1.00860 = 344.27
        {64, 205},  // 1024 / 3 * 0.60035 = 204.92
        {128, 102}, // 1024 / 3 * 0.29933 = 102.17
        {164, 65},  // 1024 / 3 * 0.19170 = 65.43
        {165, 65},  // 1024 / 3 * 0.18905 = 64.53
        {253, 1},   // 1024 / 3 * 0.00342 = 1.17
        {254, 1},   // 1024 / 3 * 0.00171 = 0.58
    };
    for (const auto& k : cases)
        EXPECT_EQ(absorption[k.channel], k.absorption) << "channel " << k.channel;
}

TEST(PigmentTablesTest, BothTablesAreMonotone)
{
    const short* absorption = getAbsorptionTable();
    const unsigned char* density = getDensityTable();
    for (int c = 1; c < kAbsorptionTableSize; ++c)
        EXPECT_LE(absorption[c], absorption[c - 1]) << "channel " << c;
    for (int i = 1; i < kDensityTableSize; ++i)
        ASSERT_LE(density[i], density[i - 1]) << "index " << i;
    EXPECT_EQ(density[0], 255);
    EXPECT_EQ(density[kMaxAbsorption], 0);
    EXPECT_EQ(density[kDensityTableSize - 1], 0);
}

TEST(PigmentTablesTest, AddingAbsorptionsMultipliesReflectances)
{
    const short* absorption = getAbsorptionTable();
    const unsigned char* density = getDensityTable();
    // Reflectances a / 255 and b / 255 multiply to the channel a * b / 255.
    const struct
    {
        int a, b, mixed;
    } cases[] = {
        {128, 128, 64}, // 102 + 102 = 204, halfway between 64's 205 and 65's 203: the darker
        {255, 40, 40},  {120, 100, 47}, {64, 255, 64}, {0, 200, 0}, {32, 32, 4},
    };
    for (const auto& k : cases)
        EXPECT_EQ(density[absorption[k.a] + absorption[k.b]], k.mixed) << k.a << " with " << k.b;
    // Every pair within the quantisation of the 10-bit scale, which near
    // white is coarser than the channels.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_NEAR(density[absorption[a] + absorption[b]], a * b / 255.0, 2.5) << a << " with " << b;
}

// The largest index each mix can form stays inside the density table and
// within a signed 16-bit value.
TEST(PigmentTablesTest, TheDensityTableCoversEveryIndexTheMixesForm)
{
    const short* absorption = getAbsorptionTable();
    int largest = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            for (int t : {0, 1, 0x8000, 0xFFFF})
            {
                largest = std::max(largest, absorption[a] + ((t * absorption[b]) >> 16)); // colormix1
                largest = std::max(largest, absorption[a] + ((t * absorption[b]) >> 13)); // colormix3
            }
    EXPECT_LT(largest, kDensityTableSize);
    EXPECT_LE(largest, 32767);

    // Premultiplied dye and gel cover, the darkest pigments over every pair of
    // alphas: ((A_d Da + A_s Sa) P + A_d Da (1 - Sa) + A_s Sa (1 - Da)) / Ra.
    float premultiplied = 0;
    const float ad = kMaxAbsorption, as = kMaxAbsorption;
    for (int md = 0; md < 256; ++md)
        for (int ms = 0; ms < 256; ++ms)
        {
            float da = 1.0f - md / 255.0f, sa = 1.0f - ms / 255.0f;
            float p = sa * da, ra = sa + da - p;
            if (ra <= 0.0f)
                continue;
            float index = ((ad * da + as * sa) * p + ad * da * (1 - sa) + as * sa * (1 - da)) / ra;
            premultiplied = std::max(premultiplied, index);
        }
    EXPECT_LE(premultiplied, 2.0f * kMaxAbsorption + 1.0f);
    EXPECT_LT(int(premultiplied), kDensityTableSize);
}

TEST(PigmentTablesTest, OneTableForTheWholeProcess)
{
    std::vector<short*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = getAbsorptionTable(); });
    for (std::thread& t : threads)
        t.join();
    for (short* table : seen)
        EXPECT_EQ(table, getAbsorptionTable());
    EXPECT_EQ(getDensityTable(), getDensityTable());
    EXPECT_EQ(getAbsorptionTableSize(), 256);
    EXPECT_EQ(getDensityTableSize(), 10000);
}

// The watercolour and digital-wet cells read the tables as 10-bit densities:
// 1023 for black, 0 for white, and sums of up to 1530 (a full wet cell's 1023
// and half again) must land inside the table and show as black.
TEST(PigmentTablesTest, DensitiesAreTenBitAndLargeSumsShowBlack)
{
    const short* absorption = getAbsorptionTable();
    const unsigned char* density = getDensityTable();
    for (int c = 0; c < kAbsorptionTableSize; ++c)
    {
        ASSERT_GE(absorption[c], 0) << c;
        ASSERT_LE(absorption[c], 1023) << c;
    }
    struct Case
    {
        int index, channel;
    } cases[] = {{0, 255}, {1, 253}, {1023, 0}, {1024, 0}, {1530, 0}, {9207, 0}, {9999, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(density[k.index], k.channel) << "index " << k.index;
}

#include "Platform/Renderer/PigmentTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace Renderer;

TEST(PigmentTablesTest, EveryChannelComesBackThroughTheDensityTable)
{
    const short* absorption = getAbsorptionTable();
    const unsigned char* density = getDensityTable();
    for (int c = 0; c < kAbsorptionTableSize; ++c)
    {
        SCOPED_TRACE(c);
        ASSERT_GE(absorption[c], 0);
        ASSERT_LT(absorption[c], kDensityTableSize);
        EXPECT_EQ(density[absorption[c]], c);
    }
}

TEST(PigmentTablesTest, WhiteAbsorbsNothingAndBlackTheMost)
{
    const short* absorption = getAbsorptionTable();
    EXPECT_EQ(absorption[255], 0);
    EXPECT_EQ(absorption[0], kMaxAbsorption);
    // Worked values: round(1023 * ln(256 / 128) / ln(256)) = round(127.875) = 128, and for
    // c = 63 round(255.75) = 256; c = 1 absorbs round(1023 * 7 / 8) = 895.
    EXPECT_EQ(absorption[127], 128);
    EXPECT_EQ(absorption[63], 256);
    EXPECT_EQ(absorption[1], 895);
    // Lighter than 127 the scale is finer than the channels: each absorbs one
    // more than the next lighter, so 254 absorbs 1 and 200 absorbs 55 (not
    // the model's 45).
    EXPECT_EQ(absorption[254], 1);
    EXPECT_EQ(absorption[200], 55);
}

TEST(PigmentTablesTest, BothTablesAreMonotone)
{
    const short* absorption = getAbsorptionTable();
    const unsigned char* density = getDensityTable();
    for (int c = 1; c < kAbsorptionTableSize; ++c)
        EXPECT_LT(absorption[c], absorption[c - 1]) << "channel " << c; // strictly: no two channels share one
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
    struct Case
    {
        int a, b;
    } cases[] = {{127, 127}, {255, 40}, {120, 100}, {63, 255}, {0, 200}, {31, 31}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.a << " with " << k.b);
        // (a + 1) / 256 * (b + 1) / 256 as a channel value.
        double expected = (k.a + 1.0) * (k.b + 1.0) / 256.0 - 1.0;
        int mixed = density[absorption[k.a] + absorption[k.b]];
        EXPECT_NEAR(mixed, std::max(0.0, expected), 1.0);
    }
    // Every pair, the light ones too: never lighter than the product (the
    // light channels' absorptions are at least the model's).
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
        {
            double expected = (a + 1.0) * (b + 1.0) / 256.0 - 1.0;
            ASSERT_LE(density[absorption[a] + absorption[b]], std::max(0.0, expected) + 0.5)
                << a << " with " << b;
        }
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
    } cases[] = {{0, 255}, {1, 254}, {1023, 0}, {1024, 0}, {1530, 0}, {9207, 0}, {9999, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(density[k.index], k.channel) << "index " << k.index;
}

#include "Utility/Random.h"

#include "Platform/Events/Ticks.h"

#include <gtest/gtest.h>

class RandomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        random_going = false;
        eng_rnd_reset();
    }
    void TearDown() override { Platform::UseRealTicks(); }
};

TEST_F(RandomTest, MinimalStandardCheckValue)
{
    EXPECT_EQ(rnd_step(1), 16807);
    int32_t s = 1;
    for (int i = 0; i < 10000; ++i)
        s = rnd_step(s);
    EXPECT_EQ(s, 1043618065);
    EXPECT_EQ(rnd_step(0), 0x7FFFFFFF);
    EXPECT_EQ(rnd_step(0x7FFFFFFF), 0x7FFFFFFF);
}

TEST_F(RandomTest, SharedSequenceSeedsFromTicks)
{
    Platform::UseVirtualTicks(0);
    int32_t first = start_rnd();
    EXPECT_EQ(first, kRandomSubstituteSeed);
    EXPECT_EQ(start_rnd(), first); // no step
    EXPECT_EQ(rnd(), rnd_step(kRandomSubstituteSeed));

    seed = 1;
    EXPECT_EQ(FixRand(), 0); // 16807 >> 15

    random_going = false;
    Platform::UseVirtualTicks(777);
    EXPECT_EQ(start_rnd(), 777);
}

TEST_F(RandomTest, EngineSequence)
{
    Platform::UseVirtualTicks(0);
    EXPECT_EQ(eng_rnd(), rnd_step(kRandomSubstituteSeed));
    for (int i = 0; i < 1000; ++i)
    {
        float u = urand();
        EXPECT_GT(u, 0.0f);
        EXPECT_LE(u, 1.0f);
    }
    eng_seed = 0x7FFFFFFF; // sticks at the top state, which rounds to 1.0
    EXPECT_EQ(urand(), 1.0f);
}

TEST_F(RandomTest, CRandomSeedAndReset)
{
    Platform::UseVirtualTicks(5);
    CRandom r;
    EXPECT_EQ(r.index, 0);
    int32_t s = 5;
    for (int i = 0; i < 191; ++i)
        s = rnd_step(s);
    EXPECT_EQ(r.state, s);
    for (float entry : r.table)
    {
        EXPECT_GE(entry, -0.3333333f);
        EXPECT_LE(entry, 0.3333334f);
    }

    int32_t saved = r.state;
    int32_t a = r.Random(), b = r.Random();
    r.SetSeed(saved);
    EXPECT_EQ(r.Random(), a);
    EXPECT_EQ(r.Random(), b);

    r.SetSeed(0);
    EXPECT_EQ(r.state, kRandomSubstituteSeed);
    r.Reset(0);
    EXPECT_EQ(r.state, 0x7FFFFFFF);
    for (float entry : r.table)
        EXPECT_FLOAT_EQ(entry, 0.3333334f);
    EXPECT_EQ(r.Random(), 2147483647);
}

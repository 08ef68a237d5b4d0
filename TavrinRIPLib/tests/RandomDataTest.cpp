// The raster core's random table.
#include "RRandomData.h"

#include "Utility/Random.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

namespace
{
class RandomDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedThreads = omp_get_max_threads();
        RIP::RRandomData::finalize();
    }
    void TearDown() override
    {
        RIP::RRandomData::finalize();
        omp_set_num_threads(savedThreads);
    }
    int savedThreads = 1;
};
} // namespace

TEST_F(RandomDataTest, ThreadCursorsStartEvenlySpread)
{
    omp_set_num_threads(4);
    RIP::RRandomData* data = RIP::RRandomData::instance();
    ASSERT_EQ(data->CursorCount(), 4);
    EXPECT_EQ(data->cursors[0] - data->values, 0);
    EXPECT_EQ(data->cursors[1] - data->values, 47);
    EXPECT_EQ(data->cursors[2] - data->values, 94);
    EXPECT_EQ(data->cursors[3] - data->values, 141);
    EXPECT_EQ(data->get_airrand_token(2), data->values[94]);
}

TEST_F(RandomDataTest, ValuesLieInRangeAndRepeatAfter191Draws)
{
    RIP::RRandomData* data = RIP::RRandomData::instance();
    std::vector<int> first;
    for (int i = 0; i < 191; ++i)
    {
        int v = data->get_airrand_token(0);
        EXPECT_GE(v, 5461);
        EXPECT_LE(v, 27306);
        first.push_back(v);
    }
    for (int i = 0; i < 191; ++i)
        ASSERT_EQ(data->get_airrand_token(0), first[size_t(i)]) << "draw " << i;
}

TEST_F(RandomDataTest, TheSameSeedBuildsTheSameTable)
{
    RIP::RRandomData* data = RIP::RRandomData::instance();
    data->Reset(12345);
    std::vector<int32_t> one(data->Table(), data->Table() + 191);
    data->Reset(12345);
    std::vector<int32_t> two(data->Table(), data->Table() + 191);
    EXPECT_EQ(one, two);
    data->Reset(999);
    std::vector<int32_t> three(data->Table(), data->Table() + 191);
    EXPECT_NE(one, three);
    int spread = 0;
    for (int v : one)
        spread |= v ^ one[0];
    EXPECT_NE(spread, 0) << "not a constant table";
}

TEST_F(RandomDataTest, ASeedTheGeneratorCannotLeaveStartsFromTheSubstituteSeed)
{
    // 0, all ones and its negative step to all ones and stay there, where
    // every draw is thrown back: the fill would never end.
    RIP::RRandomData* data = RIP::RRandomData::instance();
    data->Reset(kRandomSubstituteSeed);
    const std::vector<int32_t> substitute(data->Table(), data->Table() + 191);
    for (int32_t stuck : {0, 0x7FFFFFFF, -0x7FFFFFFF})
    {
        SCOPED_TRACE(stuck);
        data->Reset(stuck);
        EXPECT_EQ(std::vector<int32_t>(data->Table(), data->Table() + 191), substitute);
    }
    // Other seeds below 1 are states the generator leaves: kept as given.
    data->Reset(-5);
    EXPECT_NE(std::vector<int32_t>(data->Table(), data->Table() + 191), substitute);
}

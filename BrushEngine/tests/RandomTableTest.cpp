// The engine's random tables, shared in code with the raster core's.
#include "TestBrushHost.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushEngineHost.h"

#include "TavrinRIPLib/RRandomData.h"
#include "Utility/Random.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

namespace
{
std::vector<int32_t> Values(const RIP::RandomCursorTable& table)
{
    return std::vector<int32_t>(table.values, table.end);
}
} // namespace

TEST(BERandomDataTest, TwentyFourCursorsStartSevenApart)
{
    BERandomData table(true, 24);
    ASSERT_EQ(table.CursorCount(), 24);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(table.cursors[k] - table.values, 7 * k) << "cursor " << k;
    EXPECT_EQ(table.cursors[23] - table.values, 161);
    EXPECT_EQ(table.end - table.values, 191);
}

TEST(BERandomDataTest, RangesOfTheTwoKinds)
{
    BERandomData airbrush(false, 4), jitter(true, 4);
    bool jitterHigh = false;
    for (int i = 0; i < 191; ++i)
    {
        EXPECT_GE(airbrush.values[i], 5461);
        EXPECT_LE(airbrush.values[i], 27306);
        EXPECT_GE(jitter.values[i], 0);
        EXPECT_LE(jitter.values[i], 65535);
        jitterHigh = jitterHigh || jitter.values[i] > 27306;
    }
    EXPECT_TRUE(jitterHigh) << "the full range reaches above the airbrush range";
}

TEST(BERandomDataTest, ACursorWrapsAndThreadsDrawApart)
{
    BERandomData table(false, 2);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 191; ++i)
        drawn.push_back(table.Next(1));
    EXPECT_EQ(drawn[0], table.values[95]);
    EXPECT_EQ(drawn[96], table.values[0]) << "from the last value back to the first";
    EXPECT_EQ(table.Next(1), drawn[0]);
    EXPECT_EQ(table.Next(0), table.values[0]);
    // A thread number past the cursors folds onto them, never past the array.
    EXPECT_EQ(table.Next(7), table.values[96]);
}

TEST(BERandomDataTest, TheSameSeedGivesTheSameTableEveryRun)
{
    BERandomData table(false, 3);
    table.Reset(4242);
    std::vector<int32_t> first = Values(table);
    table.Reset(4242);
    EXPECT_EQ(Values(table), first);
    table.Reset(4243);
    EXPECT_NE(Values(table), first);
}

TEST_F(BrushEngineTest, EngineTablesAreBuiltAtStartUpFromTheSeedThenSet)
{
    ASSERT_TRUE(jitterRandomHelper.Built());
    ASSERT_TRUE(beRandomHelper.Built());
    EXPECT_TRUE(jitterRandomHelper.fullRange);
    EXPECT_FALSE(beRandomHelper.fullRange);
    seed.store(777);
    BuildEngineRandomTables();
    std::vector<int32_t> jitter = Values(jitterRandomHelper), airbrush = Values(beRandomHelper);
    FixRand(); // the generator moves on between the runs
    seed.store(777);
    BuildEngineRandomTables();
    EXPECT_EQ(Values(jitterRandomHelper), jitter);
    EXPECT_EQ(Values(beRandomHelper), airbrush);
}

TEST_F(BrushEngineTest, EngineTablesHaveACursorForEachEngineThreadWhateverTheRuntimeSaysLater)
{
    int saved = omp_get_max_threads();
    omp_set_num_threads(BrushEngineThreadCount() + 3);
    BuildEngineRandomTables();
    EXPECT_EQ(jitterRandomHelper.CursorCount(), BrushEngineThreadCount());
    EXPECT_EQ(beRandomHelper.CursorCount(), BrushEngineThreadCount());
    omp_set_num_threads(saved);
}

TEST(RasterCoreRandomDataTest, UsesTheSharedTableCode)
{
    RIP::RRandomData* data = RIP::RRandomData::instance();
    data->Reset(99);
    std::vector<int32_t> core = Values(*data);
    BERandomData engine(false, data->CursorCount());
    engine.Reset(99);
    EXPECT_EQ(Values(engine), core) << "one table rule for both";
    RIP::RRandomData::finalize();
}

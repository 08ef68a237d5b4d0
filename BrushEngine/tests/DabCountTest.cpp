// The dab counter: every thread's dabs, those of ended threads included,
// and one count for each dab a stroke stores.
#include "StrokeFixture.h"

#include "BrushEngine/DabCount.h"

#include <thread>
#include <vector>

namespace
{
TEST(DabCountTest, SumsEveryThreadsCountsAfterTheyEnd)
{
    const uint64_t before = DabCount::Total();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 1000 + t; ++i)
                    DabCount::Add();
            });
    for (std::thread& t : threads)
        t.join();
    // The four threads have ended: their counts stay in the total.
    EXPECT_EQ(DabCount::Total() - before, uint64_t(4006));
    DabCount::Add();
    EXPECT_EQ(DabCount::Total() - before, uint64_t(4007));
}

TEST_F(StrokeTest, EveryStoredDabIsCounted)
{
    UsePens(2, 1);
    Variant().advance = 2.0f;
    Variant().radius_animator = kAnimatorPressure;
    const uint64_t before = DabCount::Total();
    First(Sample(10, 20));
    Next(Sample(20, 20));
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(DabCount::Total() - before, uint64_t(stored().size()));
}
} // namespace

// The random store: its noise is repeatable from the seed, the same on one
// thread and on four, and reaches pixels of no coverage.
#include "CloneFixture.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/DropStores.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"

#include <omp.h>

namespace
{
void PatternGrain(int32_t row, int32_t column, int32_t count, uint8_t* bytes)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = uint8_t((row * 37 + (column + i) * 11) & 0xFF);
}

class RandomStoreTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        Host().clone_buf_width = 64;
        Host().clone_buf_height = 64;
        Host().wellbuf_rect = {-32, -32, 32, 32};
        ASSERT_TRUE(allocate_brush_buffers());
        glbFunc.GetGrain = PatternGrain;
        Variant().use_multicore = 1;
        set_brush_state_grain_direct(0x10000);
        set_random_brush_type();
    }
    void TearDown() override
    {
        deallocate_brush_buffers();
        CloneTest::TearDown();
    }
    // Grey 100 under a round 41-wide pen at (100, 100); three dabs from the
    // given seed; the pixels of the pen square after them.
    std::vector<uint32_t> Stroke(uint32_t seed, int threads)
    {
        std::vector<uint32_t> grey(480, 0x00646464u);
        for (int r = 60; r < 140; ++r)
            Host().pixels->pb_put(int16_t(r), 0, 480, grey.data());
        PenPtr pen = MakeTestPen(41, 41, true);
        picture target;
        int saved = omp_get_max_threads();
        int32_t savedPixels = gParallelSpanPixels;
        omp_set_num_threads(threads);
        gParallelSpanPixels = threads > 1 ? 0 : 1 << 30;
        set_random_store_seed(seed);
        for (int dab = 0; dab < 3; ++dab)
            Host().storeproc(pen.get(), Point{100, 100}, nullptr, &target, pBSR);
        omp_set_num_threads(saved);
        gParallelSpanPixels = savedPixels;
        std::vector<uint32_t> out;
        for (int r = 80; r < 121; ++r)
            for (int c = 80; c < 121; ++c)
                out.push_back(Host().pixels->GetPixel(short(r), short(c)));
        return out;
    }
};

TEST_F(RandomStoreTest, SameSeedSamePixelsOnOneAndFourThreads)
{
    std::vector<uint32_t> one = Stroke(7, 1);
    EXPECT_EQ(Stroke(7, 1), one);
    EXPECT_EQ(Stroke(7, 4), one);
    EXPECT_NE(Stroke(8, 1), one);
    // The noise changed pixels; outside the pen's circle (no coverage) a
    // pixel moves by at most two levels a dab.
    int changed = 0;
    for (size_t i = 0; i < one.size(); ++i)
    {
        changed += one[i] != 0x00646464u;
        int r = int(i) / 41 - 20, c = int(i) % 41 - 20;
        if (r * r + c * c > 21 * 21)
        {
            int blue = int(one[i] & 0xFF);
            EXPECT_GE(blue, 100 - 6) << i;
            EXPECT_LE(blue, 100) << i;
        }
    }
    EXPECT_GT(changed, 0);
}
} // namespace

namespace
{
// The random store needs no stroke direction: the first dab of a stroke
// (direction 100.0) is painted like any other.
TEST_F(RandomStoreTest, FirstDabOfAStrokeIsPainted)
{
    const int32_t saved = Host().stroke_direc;
    Host().stroke_direc = 0x640000;
    std::vector<uint32_t> first = Stroke(7, 1);
    Host().stroke_direc = saved;
    int changed = 0;
    for (uint32_t p : first)
        changed += p != 0x00646464u;
    EXPECT_GT(changed, 0);
}
} // namespace

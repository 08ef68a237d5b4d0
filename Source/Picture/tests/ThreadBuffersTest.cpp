#include "PictureRasterFixture.h"
#include "ThreadBuffers.h"

#include "TavrinRIPLib/ITile.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

namespace
{
class ThreadBuffers : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        savedThreads = omp_get_max_threads();
        savedDynamic = omp_get_dynamic();
        omp_set_dynamic(0);
    }
    void TearDown() override
    {
        omp_set_num_threads(savedThreads);
        omp_set_dynamic(savedDynamic);
        PictureRasterTest::TearDown(); // gives the pools back
    }

    // What each of n threads of a parallel region gets from call.
    template <class Call> auto PerThread(int n, Call call)
    {
        std::vector<decltype(call())> got(static_cast<size_t>(n));
        std::vector<int> numbers(static_cast<size_t>(n), -1);
#pragma omp parallel num_threads(n)
        {
            const int t = omp_get_thread_num();
            numbers[size_t(t)] = t;
            got[size_t(t)] = call();
        }
        for (int t = 0; t < n; ++t)
            EXPECT_EQ(numbers[size_t(t)], t) << "the region did not get " << n << " threads";
        return got;
    }

    int savedThreads = 1, savedDynamic = 0;
};
} // namespace

TEST_F(ThreadBuffers, FourPixmapsPerThread)
{
    omp_set_num_threads(8);
    ASSERT_TRUE(picture_init());
    EXPECT_EQ(max_tr_pixmaps, 32);
    ASSERT_NE(redraw_pixmap, nullptr);
    EXPECT_EQ((*redraw_pixmap)->baseAddr, nullptr);
    for (int i = 0; i < 32; ++i)
    {
        ASSERT_NE(tr_pixmap[i], nullptr);
        EXPECT_EQ((*tr_pixmap[i])->bounds.bottom, 240);
        EXPECT_EQ((*tr_pixmap[i])->bounds.right, 240);
    }
    auto slot2 = PerThread(8, [] { return get_tr_pixmap(2); });
    EXPECT_EQ(slot2[3], tr_pixmap[14]); // thread 3's slot 2
    EXPECT_EQ(slot2[0], tr_pixmap[2]);
    EXPECT_EQ(get_tr_pixmap(4), nullptr);
    EXPECT_EQ(get_tr_pixmap(-1), nullptr);
}

TEST_F(ThreadBuffers, ScanBuffersAreOneBlockPerThread)
{
    omp_set_num_threads(4);
    EXPECT_EQ(get_ppof_buf(), nullptr); // none before the first allocation
    EXPECT_EQ(get_ppof_pixel_cnt(), 0);
    ASSERT_TRUE(reallocate_ppof_buffer(100));
    EXPECT_EQ(max_buffers, 4);
    EXPECT_EQ(get_ppof_pixel_cnt(), 100);
    for (int i = 0; i < 4; ++i)
    {
        // Four buffers of 100 pixels, 400 bytes apart.
        EXPECT_EQ(reinterpret_cast<char*>(ppof_buf2[i]) - reinterpret_cast<char*>(ppof_buf[i]), 400);
        EXPECT_EQ(reinterpret_cast<char*>(ppof_buf3[i]) - reinterpret_cast<char*>(ppof_buf2[i]), 400);
        EXPECT_EQ(reinterpret_cast<char*>(ppof_buf4[i]) - reinterpret_cast<char*>(ppof_buf3[i]), 400);
    }
    auto firsts = PerThread(4,
                            []
                            {
                                uint32_t* b = get_ppof_buf4();
                                for (int k = 0; k < 100; ++k)
                                    b[k] = uint32_t(omp_get_thread_num()); // its own, whole
                                return get_ppof_buf();
                            });
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ(firsts[size_t(t)], ppof_buf[t]);
        EXPECT_EQ(ppof_buf4[t][99], uint32_t(t));
    }
    // Smaller again: the old blocks go (LeakSanitizer), new ones come.
    ASSERT_TRUE(reallocate_ppof_buffer(10));
    EXPECT_EQ(ppof_buf2[1] - ppof_buf[1], 10);
}

TEST_F(ThreadBuffers, AThreadBeyondThePoolsGetsNothingUntilTheyGrow)
{
    omp_set_num_threads(2);
    ASSERT_TRUE(picture_init());
    ASSERT_TRUE(make_per_thread_buffers());
    ASSERT_TRUE(reallocate_ppof_buffer(16));
    EXPECT_EQ(bufferGuardCount, 2);
    EXPECT_EQ(max_tiles, 8);

    // Before, a thread numbered past the pools read beyond their ends.
    omp_set_num_threads(6);
    auto scan = PerThread(6, [] { return get_ppof_buf3(); });
    auto guards = PerThread(6, [] { return get_buffer_guard(); });
    auto pixmaps = PerThread(6, [] { return get_tr_pixmap(3); });
    for (int t = 0; t < 6; ++t)
    {
        EXPECT_EQ(scan[size_t(t)] != nullptr, t < 2) << t;
        EXPECT_EQ(guards[size_t(t)] != nullptr, t < 2) << t;
        EXPECT_EQ(pixmaps[size_t(t)] != nullptr, t < 2) << t;
    }

    // Grown on the main thread before the region: every thread has its own.
    ASSERT_TRUE(picture_init());
    ASSERT_TRUE(make_per_thread_buffers());
    ASSERT_TRUE(reallocate_ppof_buffer(16));
    EXPECT_EQ(max_buffers, 6);
    EXPECT_EQ(bufferGuardCount, 6);
    EXPECT_EQ(max_tiles, 24);
    EXPECT_EQ(max_tr_pixmaps, 24);
    scan = PerThread(6, [] { return get_ppof_buf3(); });
    guards = PerThread(6, [] { return get_buffer_guard(); });
    for (int t = 0; t < 6; ++t)
    {
        EXPECT_EQ(scan[size_t(t)], ppof_buf3[t]);
        ASSERT_NE(guards[size_t(t)], nullptr);
        for (int k = 0; k < 5; ++k)
        {
            ASSERT_NE(guards[size_t(t)]->tiles[k], nullptr);
            EXPECT_EQ(guards[size_t(t)]->pixels[k], guards[size_t(t)]->tiles[k]->pixels);
        }
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(combine_tiles[i], nullptr);

    // Fewer threads later: the pools stay as large as they grew.
    omp_set_num_threads(3);
    ASSERT_TRUE(make_per_thread_buffers());
    EXPECT_EQ(bufferGuardCount, 6);
    // Never made inside a parallel region.
    bool madeInside = true;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        madeInside = reallocate_ppof_buffer(8) || make_per_thread_buffers() || picture_init();
    }
    EXPECT_FALSE(madeInside);
    EXPECT_EQ(get_ppof_pixel_cnt(), 16);
}

// The liquid-ink work buffers: one set per thread, the same on every call
// of a thread, as large as they say (the sanitizer checks every byte).
#include "Source/WetLayers/WetLayerClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
struct Buffers
{
    void *row1, *row2, *scan, *soften;
    int32_t rowSize, softenSize;
};

Buffers Take()
{
    return {liquid_ink_layer::getRowVal1(), liquid_ink_layer::getRowVal2(),
            liquid_ink_layer::getScanBuf(), liquid_ink_layer::getSoftenBuf(),
            liquid_ink_layer::getRowSize(), liquid_ink_layer::getSoftenBufSize()};
}

void Fill(const Buffers& b, int value)
{
    std::memset(b.row1, value, size_t(b.rowSize) * 4);
    std::memset(b.row2, value, size_t(b.rowSize) * 4);
    std::memset(b.scan, value, size_t(b.rowSize) * 4);
    std::memset(b.soften, value, size_t(b.softenSize));
}

TEST(LiquidInkBuffers, EachThreadHasItsOwnWholeSet)
{
    const Buffers here = Take();
    ASSERT_NE(here.row1, nullptr);
    ASSERT_NE(here.row2, nullptr);
    ASSERT_NE(here.scan, nullptr);
    ASSERT_NE(here.soften, nullptr);
    EXPECT_GE(here.rowSize, 32767); // a row of the widest picture
    // Room for the cells and scratch of a soften rectangle of 512 x 512.
    EXPECT_GE(here.softenSize, 2 * 512 * 512 * 4);
    const Buffers again = Take();
    EXPECT_EQ(again.row1, here.row1);
    EXPECT_EQ(again.soften, here.soften);
    Fill(here, 1);

    constexpr int kThreads = 4;
    std::vector<Buffers> theirs(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&theirs, t]
            {
                theirs[size_t(t)] = Take();
                Fill(theirs[size_t(t)], t + 2); // at once with the others
            });
    for (std::thread& t : threads)
        t.join();
    std::set<void*> distinct = {here.row1, here.row2, here.scan, here.soften};
    for (const Buffers& b : theirs)
    {
        ASSERT_NE(b.soften, nullptr);
        distinct.insert({b.row1, b.row2, b.scan, b.soften});
    }
    EXPECT_EQ(distinct.size(), size_t(4 * (kThreads + 1)));
    // This thread's cells were not touched by the others.
    const uint8_t* mine = static_cast<const uint8_t*>(here.soften);
    EXPECT_EQ(mine[0], 1);
    EXPECT_EQ(mine[here.softenSize - 1], 1);
}
} // namespace

// A cyclic table of 191 pre-drawn random values with one read cursor per
// thread, so that threads draw from different places without locking. The
// raster core's airbrush table and the brush engine's two tables are built
// and read by this one piece of code.
#pragma once

#include <cstdint>

namespace RIP
{
class RandomCursorTable
{
public:
    static constexpr int kTableSize = 191;
    // The airbrush range: one twelfth to five twelfths of 65536.
    static constexpr int32_t kLowest = 5461;
    static constexpr int32_t kHighest = 27306;

    RandomCursorTable() = default;
    RandomCursorTable(const RandomCursorTable&) = delete;
    RandomCursorTable& operator=(const RandomCursorTable&) = delete;
    ~RandomCursorTable() { FreeTable(); }

    // Replaces the table: 191 draws of FixRand (the shared generator, so the
    // table is as repeatable as its seed), either the whole 0..65535 or the
    // airbrush range, and threadCount cursors, cursor k at k * (191 / count).
    // False (and no table) when memory runs out or the count is below 1.
    bool BuildTable(bool fullRange, int threadCount);
    void FreeTable();
    // Sets the shared generator's seed, then builds the table as above: the
    // same seed gives the same table on every run.
    bool RebuildFromSeed(int32_t seed, bool fullRange, int threadCount);

    // The value under the thread's cursor; the cursor moves on, from the
    // last value back to the first. A thread number beyond the cursors is
    // folded onto them (never read past the array); without a table the
    // answer is fallback.
    int32_t NextValue(int thread, int32_t fallback);

    int CursorCount() const { return cursorCount; }
    bool Built() const { return values != nullptr; }

    int32_t* values = nullptr;
    int32_t** cursors = nullptr;
    int32_t* end = nullptr;

private:
    int cursorCount = 0;
};
} // namespace RIP

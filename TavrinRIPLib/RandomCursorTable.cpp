#include "RandomCursorTable.h"

#include "Platform/Memory/Memory.h"
#include "Utility/Random.h"

namespace RIP
{
bool RandomCursorTable::BuildTable(bool fullRange, int threadCount)
{
    FreeTable();
    if (threadCount < 1)
        return false;
    // Platform blocks, so that a failure at start-up can be shown.
    values = reinterpret_cast<int32_t*>(NewPtr(Size(kTableSize * sizeof(int32_t))));
    cursors = reinterpret_cast<int32_t**>(NewPtr(Size(size_t(threadCount) * sizeof(int32_t*))));
    if (!values || !cursors)
    {
        FreeTable();
        return false;
    }
    cursorCount = threadCount;
    for (int t = 0; t < threadCount; ++t)
        cursors[t] = values + t * (kTableSize / threadCount);
    end = values + kTableSize;
    // A shared state the generator cannot leave (0 or all ones, which a
    // script may set) would throw back every draw below for ever: it starts
    // again from the substitute seed instead.
    if (!fullRange && random_going.load(std::memory_order_relaxed) &&
        rnd_step(seed.load(std::memory_order_relaxed)) == 0x7FFFFFFF)
        seed.store(kRandomSubstituteSeed, std::memory_order_relaxed);
    for (int i = 0; i < kTableSize; ++i)
    {
        if (fullRange)
        {
            values[i] = FixRand();
            continue;
        }
        // Uniform over 5,461 to 27,306: draws above 21,845 are thrown back.
        int32_t v;
        do
            v = FixRand() & 0x7FFF;
        while (v > kHighest - kLowest);
        values[i] = v + kLowest;
    }
    return true;
}

bool RandomCursorTable::RebuildFromSeed(int32_t newSeed, bool fullRange, int threadCount)
{
    // The seed must hold: a generator that has not started yet would
    // otherwise seed itself from the clock on the first draw.
    seed.store(newSeed, std::memory_order_relaxed);
    random_going.store(true, std::memory_order_relaxed);
    return BuildTable(fullRange, threadCount);
}

void RandomCursorTable::FreeTable()
{
    DisposePtr(reinterpret_cast<Ptr>(values));
    DisposePtr(reinterpret_cast<Ptr>(cursors));
    values = end = nullptr;
    cursors = nullptr;
    cursorCount = 0;
}

int32_t RandomCursorTable::NextValue(int thread, int32_t fallback)
{
    if (!values || cursorCount == 0)
        return fallback;
    if (thread < 0 || thread >= cursorCount)
        thread = (thread % cursorCount + cursorCount) % cursorCount;
    int32_t*& cursor = cursors[thread];
    int32_t value = *cursor;
    if (++cursor == end)
        cursor = values;
    return value;
}
} // namespace RIP

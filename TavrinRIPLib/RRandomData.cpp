#include "RRandomData.h"

#include "Utility/Random.h"

#include <omp.h>

#include <mutex>
#include <new>

namespace RIP
{
RRandomData* RRandomData::m_instance = nullptr;

namespace
{
std::mutex gInstanceLock;
}

RRandomData* RRandomData::instance()
{
    std::lock_guard<std::mutex> hold(gInstanceLock);
    if (!m_instance)
        m_instance = new RRandomData();
    return m_instance;
}

void RRandomData::finalize()
{
    std::lock_guard<std::mutex> hold(gInstanceLock);
    delete m_instance;
    m_instance = nullptr;
}

RRandomData::RRandomData()
{
    buildAirrand();
}

RRandomData::~RRandomData()
{
    FreeArrays();
}

void RRandomData::FreeArrays()
{
    delete[] table;
    delete[] cursors;
    table = end = nullptr;
    cursors = nullptr;
    cursorCount = 0;
}

void RRandomData::buildAirrand()
{
    if (table)
        return;
    int n = omp_get_max_threads();
    if (n < 1)
        n = 1;
    table = new (std::nothrow) int32_t[kTableSize];
    cursors = new (std::nothrow) int32_t*[size_t(n)];
    if (!table || !cursors)
    {
        FreeArrays();
        return;
    }
    cursorCount = n;
    for (int t = 0; t < n; ++t)
        cursors[t] = table + t * (kTableSize / n);
    end = table + kTableSize;
    // Uniform over 5,461 to 27,306: draws above 21,845 are thrown back.
    for (int i = 0; i < kTableSize; ++i)
    {
        int32_t v;
        do
            v = FixRand() & 0x7FFF;
        while (v > kHighest - kLowest);
        table[i] = v + kLowest;
    }
}

int RRandomData::get_airrand_token(int thread)
{
    if (!table || cursorCount == 0)
        return kLowest;
    if (thread < 0 || thread >= cursorCount)
        thread = (thread % cursorCount + cursorCount) % cursorCount;
    int32_t*& cursor = cursors[thread];
    int value = *cursor;
    if (++cursor == end)
        cursor = table;
    return value;
}

void RRandomData::Reset(int newSeed)
{
    // The seed must hold: a generator that has not started yet would
    // otherwise seed itself from the clock on the first draw.
    seed.store(newSeed, std::memory_order_relaxed);
    random_going.store(true, std::memory_order_relaxed);
    FreeArrays();
    buildAirrand();
}
} // namespace RIP

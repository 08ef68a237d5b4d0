#include "RecordSort.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kInsertionRun = 10;
constexpr size_t kSmallRecord = 256;

struct Records
{
    char* base;
    size_t size;
    char* swap; // one record's room
    RecordGreater greater;

    char* At(uint32_t i) const { return base + size_t(i) * size; }
    bool Greater(uint32_t a, uint32_t b) const { return greater(At(a), At(b)); }
    void Exchange(uint32_t a, uint32_t b) const
    {
        std::memcpy(swap, At(a), size);
        std::memcpy(At(a), At(b), size);
        std::memcpy(At(b), swap, size);
    }
};

void Partition(const Records& r, uint32_t count)
{
    struct Range
    {
        uint32_t lo, hi;
    };
    Range stack[32];
    int depth = 0;
    uint32_t lo = 0, hi = count - 1;
    for (;;)
    {
        uint32_t middle = lo + (hi - lo) / 2;
        r.Exchange(middle, lo + 1);
        // Median of three: lo <= lo + 1 <= hi; the pivot sits at lo + 1.
        if (r.Greater(lo, hi))
            r.Exchange(lo, hi);
        if (r.Greater(lo + 1, hi))
            r.Exchange(lo + 1, hi);
        if (r.Greater(lo, lo + 1))
            r.Exchange(lo, lo + 1);

        uint32_t pivot = lo + 1;
        uint32_t i = lo + 2, j = hi - 1;
        for (;;)
        {
            while (r.Greater(pivot, i)) // stops at hi at the latest
                ++i;
            while (r.Greater(j, pivot)) // stops at the pivot at the latest
                --j;
            if (i >= j)
                break;
            r.Exchange(i, j);
            ++i;
            --j;
        }
        r.Exchange(pivot, j);

        uint32_t leftSize = j - lo;      // [lo, j - 1]
        uint32_t rightSize = hi + 1 - i; // [i, hi]
        bool leftLarge = leftSize > kInsertionRun;
        bool rightLarge = rightSize > kInsertionRun;
        if (leftLarge && rightLarge)
        {
            // Keep the stack shallow: push the larger part, go on with the smaller.
            if (leftSize > rightSize)
            {
                stack[depth++] = {lo, j - 1};
                lo = i;
            }
            else
            {
                stack[depth++] = {i, hi};
                hi = j - 1;
            }
        }
        else if (leftLarge)
            hi = j - 1;
        else if (rightLarge)
            lo = i;
        else if (depth > 0)
        {
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
        }
        else
            return;
    }
}

void InsertionPass(const Records& r, uint32_t count)
{
    for (uint32_t k = count - 1; k-- > 0;)
    {
        uint32_t m = k + 1;
        while (m < count && r.Greater(k, m))
            ++m;
        if (m == k + 1)
            continue;
        std::memcpy(r.swap, r.At(k), r.size);
        std::memmove(r.At(k), r.At(k + 1), size_t(m - k - 1) * r.size);
        std::memcpy(r.At(m - 1), r.swap, r.size);
    }
}

bool Sort(void* base, uint32_t count, int16_t recordSize, RecordGreater greater)
{
    if (recordSize < 1)
        return false;
    if (count < 2)
        return true;
    char small[kSmallRecord];
    char* swap = small;
    if (size_t(recordSize) > kSmallRecord)
    {
        // The fixed exchange buffer holds 256 bytes; larger records get their own.
        swap = static_cast<char*>(std::malloc(size_t(recordSize)));
        if (!swap)
            return false;
    }
    Records r{static_cast<char*>(base), size_t(recordSize), swap, greater};
    if (count > kInsertionRun)
        Partition(r, count);
    InsertionPass(r, count);
    if (swap != small)
        std::free(swap);
    return true;
}
} // namespace

// One algorithm serves both: the partition counts are 32-bit here, so the
// 16-bit entry point no longer overflows on arrays above 32,767 records.
bool quicksort(void* base, uint32_t count, int16_t recordSize, RecordGreater greater)
{
    return Sort(base, count, recordSize, greater);
}

bool lquicksort(void* base, uint32_t count, int16_t recordSize, RecordGreater greater)
{
    return Sort(base, count, recordSize, greater);
}

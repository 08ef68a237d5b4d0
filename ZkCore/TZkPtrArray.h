// The core library's growable array of pointers. It owns its slot buffer,
// never the objects the slots point at.
//
// Flags: bits 0-26 the growth step in slots; bit 27 a fixed buffer (never
// reallocated: growth fails); bit 28 new and vacated slots are nulled;
// bit 29 the array owns its buffer; bit 31 proportional growth (the step is
// at most a fifth of the count plus one). Allocation failures answer false
// and leave the array as it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

template <class T> class TZkPtrArray
{
public:
    static constexpr uint32_t kStepMask = 0x07FFFFFF;
    static constexpr uint32_t kFixed = 1u << 27;
    static constexpr uint32_t kZeroFill = 1u << 28;
    static constexpr uint32_t kOwned = 1u << 29;
    static constexpr uint32_t kProportional = 1u << 31;
    // Proportional growth by at most 32,768 slots, null-filled, owned.
    static constexpr uint32_t kDefaultFlags = 0xB0008000;

    explicit TZkPtrArray(uint32_t flags = kDefaultFlags) : mFlags(flags) {}
    TZkPtrArray(const TZkPtrArray&) = delete;
    TZkPtrArray& operator=(const TZkPtrArray&) = delete;
    ~TZkPtrArray()
    {
        ArrayFree();
        mFlags &= ~kOwned;
    }

    uint32_t GetCount() const { return mCount; }
    uint32_t GetSpace() const { return mSpace; }
    uint32_t GetFlags() const { return mFlags; }
    // Null past the count.
    T* GetElem(uint32_t index) const { return index < mCount ? mItems[index] : nullptr; }
    T* operator[](uint32_t index) const { return GetElem(index); }

    // The growth step from the current count; 0 makes growth fail.
    uint32_t GrowthStep() const
    {
        uint32_t step = mFlags & kStepMask;
        if (mFlags & kProportional)
        {
            uint32_t proportional = uint32_t(float(mCount) * 0.2f) + 1;
            if (proportional < step)
                step = proportional;
        }
        return step;
    }

    // Resizes the buffer to exactly space slots.
    bool SetElemSpace(uint32_t space)
    {
        if (space == mSpace)
            return true;
        if (mFlags & kFixed)
            return false;
        if (space == 0)
        {
            std::free(mItems);
            mItems = nullptr;
            mSpace = mCount = 0;
            return true;
        }
        T** items = static_cast<T**>(std::malloc(size_t(space) * sizeof(T*)));
        if (!items)
            return false;
        uint32_t kept = mCount < space ? mCount : space;
        if (kept)
            std::memcpy(items, mItems, kept * sizeof(T*));
        if (space > kept)
            std::memset(items + kept, 0, (space - kept) * sizeof(T*));
        std::free(mItems);
        mItems = items;
        mSpace = space;
        mCount = kept;
        mFlags |= kOwned;
        return true;
    }

    // Raises the count by k, growing the buffer to a multiple of the step.
    bool AddElemCount(uint32_t k)
    {
        uint64_t wanted = uint64_t(mCount) + k;
        if (wanted > kStepMask)
            return false;
        uint32_t m = uint32_t(wanted);
        if (m > mSpace)
        {
            uint32_t step = GrowthStep();
            if (!step)
                return false;
            uint64_t space = m % step == 0 ? m : (uint64_t(m) / step + 1) * step;
            if (space > kStepMask || !SetElemSpace(uint32_t(space)))
                return false;
        }
        mCount = m;
        return true;
    }

    // Appends one pointer.
    bool AppendElem(T* p)
    {
        if (mCount == mSpace)
        {
            uint32_t step = GrowthStep();
            if (!step || uint64_t(mSpace) + step > kStepMask || !SetElemSpace(mSpace + step))
                return false;
        }
        mItems[mCount++] = p;
        return true;
    }

    // At or past the count: the count grows to index + 1 (slots between stay
    // null); otherwise later slots move up by one.
    bool InsertElem(T* p, uint32_t index)
    {
        if (index >= mCount)
        {
            uint32_t old = mCount;
            if (!AddElemCount(index + 1 - mCount))
                return false;
            for (uint32_t i = old; i < index; ++i)
                mItems[i] = nullptr;
            mItems[index] = p;
            return true;
        }
        if (!AddElemCount(1))
            return false;
        std::memmove(mItems + index + 1, mItems + index, (mCount - 1 - index) * sizeof(T*));
        mItems[index] = p;
        return true;
    }

    // Removes count slots from index; later slots move down. The buffer never shrinks.
    void RemoveElems(uint32_t index, uint32_t count = 1)
    {
        if (index >= mCount)
            return;
        if (count > mCount - index)
            count = mCount - index;
        std::memmove(mItems + index, mItems + index + count, (mCount - index - count) * sizeof(T*));
        mCount -= count;
        if (mFlags & kZeroFill)
            std::memset(mItems + mCount, 0, count * sizeof(T*));
    }

    // Empties the array and releases an owned buffer (a fixed one keeps its slots).
    void ArrayFree()
    {
        if (!(mFlags & kOwned))
            return;
        if (mFlags & kFixed)
            mCount = 0;
        else
            SetElemSpace(0);
    }

private:
    uint32_t mCount = 0;
    uint32_t mSpace = 0;
    uint32_t mFlags;
    T** mItems = nullptr;
};

// A growable array of counted objects: every stored pointer holds one
// reference. Storing adds a reference to the new object, replacing or
// removing releases the old one.
//
// The control word: bit 31 growth proportional to the count, bit 29 the
// array owns references to its elements, bit 28 constructed, bit 27 fixed
// storage that is never resized, bits 0-26 the growth block.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

template <class T> class TZkCountedPtrArray
{
public:
    static constexpr uint32_t kProportional = 0x80000000u;
    static constexpr uint32_t kOwnsReferences = 0x20000000u;
    static constexpr uint32_t kConstructed = 0x10000000u;
    static constexpr uint32_t kFixedStorage = 0x08000000u;
    static constexpr uint32_t kBlockMask = 0x07FFFFFFu;

    TZkCountedPtrArray()
    {
        bool made = ArrayAlloc(0, 0, 1);
        if (made)
            mControl |= kConstructed;
        mControl = (mControl & 0x78000000u) | kProportional | 32768u;
    }
    TZkCountedPtrArray(const TZkCountedPtrArray&) = delete;
    TZkCountedPtrArray& operator=(const TZkCountedPtrArray&) = delete;
    ~TZkCountedPtrArray() { ArrayFree(); }

    uint32_t GetElemCount() const { return mCount; }
    uint32_t GetElemSpace() const { return mCapacity; }
    uint32_t GetControl() const { return mControl; }
    // No reference added, no range check.
    T* GetElem(uint32_t index) const { return mItems[index]; }
    T* operator[](uint32_t index) const { return mItems[index]; }

    // True; no change when the slot already holds the object.
    bool SetElem(uint32_t index, T* object)
    {
        T* old = mItems[index];
        if (old == object)
            return true;
        if (object)
            object->AddRef();
        mItems[index] = object;
        if (old)
            old->Release();
        return true;
    }

    // Beyond the count the array grows to index + 1 (new slots null);
    // otherwise the elements from index up move one place on. False when
    // the array can't grow.
    bool InsertElem(uint32_t index, T* object)
    {
        if (index >= mCount)
        {
            if (!AddElemCount(index + 1 - mCount))
                return false;
        }
        else
        {
            if (!AddElemCount(1))
                return false;
            std::memmove(mItems + index + 1, mItems + index, (mCount - 1 - index) * sizeof(T*));
            mItems[index] = nullptr;
        }
        return SetElem(index, object);
    }

    // Releases the elements from n up, then grows the storage to n when
    // needed.
    bool SetElemCount(uint32_t n)
    {
        for (uint32_t i = n; i < mCount; ++i)
            SetElem(i, nullptr);
        if (n > mCapacity && !SetElemSpace(n))
        {
            if (n < mCount)
                mCount = n;
            return false;
        }
        for (uint32_t i = mCount; i < n; ++i)
            mItems[i] = nullptr;
        mCount = n;
        return true;
    }

    // Grows the count by n; the storage grows by whole blocks.
    bool AddElemCount(uint32_t n)
    {
        uint32_t newCount = mCount + n;
        if (newCount > mCapacity)
        {
            uint32_t block = mControl & kBlockMask;
            if (mControl & kProportional)
            {
                uint32_t proportional = uint32_t(float(mCount) * 0.2f) + 1;
                if (proportional < block)
                    block = proportional;
            }
            if (block == 0)
                return false;
            uint32_t capacity = newCount % block == 0 ? newCount : (newCount / block + 1) * block;
            if (!SetElemSpace(capacity))
                return false;
        }
        for (uint32_t i = mCount; i < newCount; ++i)
            mItems[i] = nullptr;
        mCount = newCount;
        return true;
    }

    // New storage for the capacity: surviving pointers copied, new slots
    // zero. Capacity 0 frees the storage. Elements beyond the new capacity
    // are released.
    bool SetElemSpace(uint32_t capacity)
    {
        if (capacity == mCapacity)
            return true;
        if (mControl & kFixedStorage)
            return false;
        if (capacity == 0)
        {
            for (uint32_t i = 0; i < mCount; ++i)
                SetElem(i, nullptr);
            delete[] mItems;
            mItems = nullptr;
            mCapacity = mCount = 0;
            return true;
        }
        T** items = new (std::nothrow) T*[capacity];
        if (!items)
            return false;
        for (uint32_t i = capacity; i < mCount; ++i)
            SetElem(i, nullptr);
        uint32_t keep = mCapacity < capacity ? mCapacity : capacity;
        if (keep)
            std::memcpy(items, mItems, keep * sizeof(T*));
        for (uint32_t i = keep; i < capacity; ++i)
            items[i] = nullptr;
        delete[] mItems;
        mItems = items;
        mCapacity = capacity;
        if (mCount > capacity)
            mCount = capacity;
        return true;
    }

    bool ArrayAlloc(uint32_t count, uint32_t space, uint32_t block)
    {
        mItems = nullptr;
        mCount = mCapacity = 0;
        if (count > space)
        {
            mControl = 0;
            return false;
        }
        mControl = (block & kBlockMask) | kOwnsReferences;
        if (!SetElemSpace(space))
            return false;
        if (!SetElemCount(count))
        {
            mControl &= ~kOwnsReferences;
            return false;
        }
        return true;
    }

    void ArrayFree()
    {
        if (!(mControl & kOwnsReferences))
            return;
        for (uint32_t i = 0; i < mCount; ++i)
            SetElem(i, nullptr);
        mCount = 0;
        if (!(mControl & kFixedStorage))
        {
            delete[] mItems;
            mItems = nullptr;
            mCapacity = 0;
        }
    }

    // Clears the ownership bit once the storage is gone.
    void Disown() { mControl &= ~kOwnsReferences; }

private:
    uint32_t mCount = 0;
    uint32_t mCapacity = 0;
    uint32_t mControl = 0;
    T** mItems = nullptr;
};

// The core library's growable arrays: TZkArray for plain elements (copied
// bytewise) and TZkClassArray for elements with constructors and
// destructors. Storage comes from malloc; allocation failures answer false
// and leave the array as it was. Nothing throws.
//
// Flags: bits 0-26 the growth step in elements; bit 27 fixed storage (the
// capacity cannot change); bit 28 new space is zeroed (TZkArray only);
// bit 29 the array allocated its storage and frees it; bit 31 proportional
// growth (the step is at most a fifth of the count plus one).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

struct TZkArrayFlags
{
    static constexpr uint32_t kStepMask = 0x07FFFFFF;
    static constexpr uint32_t kFixed = 1u << 27;
    static constexpr uint32_t kZeroFill = 1u << 28;
    static constexpr uint32_t kOwned = 1u << 29;
    static constexpr uint32_t kProportional = 1u << 31;

    // The step by which an append grows a full array of count elements.
    static uint32_t GrowthStep(uint32_t flags, uint32_t count)
    {
        uint32_t step = flags & kStepMask;
        if (flags & kProportional)
        {
            uint32_t proportional = uint32_t(float(count) * 0.2f) + 1;
            if (proportional < step)
                step = proportional;
        }
        return step;
    }
};

template <class T> class TZkArray : public TZkArrayFlags
{
    static_assert(std::is_trivially_copyable_v<T>, "TZkArray holds plain elements; use TZkClassArray");

public:
    TZkArray() = default;
    // An empty array that grows by step elements.
    TZkArray(uint32_t step, bool zeroFill) { ArrayAlloc(0, 0, step, zeroFill); }
    TZkArray(const TZkArray& other)
    {
        ArrayAlloc(0, 0, GrowthStep(other.mFlags, other.mCount), true);
        *this = other;
    }
    TZkArray(TZkArray&& other) noexcept
        : mCount(other.mCount), mCapacity(other.mCapacity), mFlags(other.mFlags), mItems(other.mItems)
    {
        other.mCount = other.mCapacity = 0;
        other.mFlags &= ~kOwned;
        other.mItems = nullptr;
    }
    ~TZkArray() { ArrayFree(); }

    TZkArray& operator=(const TZkArray& other)
    {
        if (this == &other)
            return *this;
        if (mCapacity < other.mCount && !SetElemSpace(other.mCount))
            return *this;
        if (other.mFlags & kProportional)
            mFlags = (mFlags & (kFixed | kZeroFill | kOwned)) | kProportional | 32768;
        if (other.mCount)
            std::memcpy(static_cast<void*>(mItems), other.mItems, size_t(other.mCount) * sizeof(T));
        mCount = other.mCount;
        return *this;
    }

    // Sets the array up anew with count elements (zero with zeroFill) in
    // room for space; false (and an array that owns nothing) when space is
    // below count or memory is short.
    bool ArrayAlloc(uint32_t count, uint32_t space, uint32_t step, bool zeroFill)
    {
        ArrayFree();
        mCount = mCapacity = 0;
        mItems = nullptr;
        mFlags = 0;
        if (space < count)
            return false;
        mFlags = (step & kStepMask) | kOwned | (zeroFill ? kZeroFill : 0);
        if (!SetElemSpace(space))
        {
            mFlags &= ~kOwned;
            return false;
        }
        mCount = count;
        return true;
    }

    // Lends the array a buffer it never frees nor resizes.
    void UseFixedStorage(T* items, uint32_t capacity)
    {
        ArrayFree();
        mItems = items;
        mCapacity = capacity;
        mCount = 0;
        mFlags = (mFlags & ~kOwned) | kFixed;
    }

    bool SetElemSpace(uint32_t space)
    {
        if (space == mCapacity)
            return true;
        if (mFlags & kFixed)
            return false;
        if (space < mCount)
            mCount = space;
        if (space == 0)
        {
            std::free(mItems);
            mItems = nullptr;
            mCapacity = 0;
            return true;
        }
        T* items = static_cast<T*>(std::malloc(size_t(space) * sizeof(T)));
        if (!items)
            return false;
        uint32_t kept = mCapacity < space ? mCapacity : space;
        if (kept)
            std::memcpy(static_cast<void*>(items), mItems, size_t(kept) * sizeof(T));
        if ((mFlags & kZeroFill) && space > mCapacity)
            std::memset(static_cast<void*>(items + mCapacity), 0, size_t(space - mCapacity) * sizeof(T));
        std::free(mItems);
        mItems = items;
        mCapacity = space;
        mFlags |= kOwned;
        return true;
    }

    void ArrayFree()
    {
        if (!(mFlags & kOwned))
            return;
        if (mFlags & kFixed)
            mCount = 0;
        else
            SetElemSpace(0);
    }

    // Appends one element by the growth rule; false when the array is full
    // and cannot grow.
    bool AppendElem(const T& element)
    {
        if (mCount == mCapacity)
        {
            uint32_t step = GrowthStep(mFlags, mCount);
            if (step == 0 || !SetElemSpace(mCapacity + step))
                return false;
        }
        mItems[mCount++] = element;
        return true;
    }

    uint32_t GetCount() const { return mCount; }
    uint32_t GetSpace() const { return mCapacity; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    const T* GetItems() const { return mItems; }
    T& operator[](uint32_t index) { return mItems[index]; }
    const T& operator[](uint32_t index) const { return mItems[index]; }

private:
    uint32_t mCount = 0;
    uint32_t mCapacity = 0;
    uint32_t mFlags = 0;
    T* mItems = nullptr;
};

template <class T> class TZkClassArray : public TZkArrayFlags
{
public:
    TZkClassArray() = default;
    TZkClassArray(const TZkClassArray&) = delete;
    TZkClassArray& operator=(const TZkClassArray&) = delete;
    virtual ~TZkClassArray() { ArrayFree(); }

    // count default elements in room for space.
    bool ArrayAlloc(uint32_t count, uint32_t space, uint32_t step)
    {
        ArrayFree();
        mCount = mCapacity = 0;
        mItems = nullptr;
        mFlags = 0;
        if (space < count)
            return false;
        mFlags = (step & kStepMask) | kOwned;
        if (!SetElemSpace(space) || !SetElemCount(count))
        {
            mFlags &= ~kOwned;
            return false;
        }
        return true;
    }

    // Copies of prototype at destination.
    static void Construct(T* destination, uint32_t number, const T& prototype)
    {
        for (uint32_t i = 0; i < number; ++i)
            new (destination + i) T(prototype);
    }
    static void Destruct(T* destination, uint32_t number)
    {
        for (uint32_t i = 0; i < number; ++i)
            destination[i].~T();
    }

    bool SetElemSpace(uint32_t space)
    {
        if (space == mCapacity)
            return true;
        if (mFlags & kFixed)
            return false;
        if (space < mCount)
        {
            Destruct(mItems + space, mCount - space);
            mCount = space;
        }
        if (space == 0)
        {
            std::free(mItems);
            mItems = nullptr;
            mCapacity = 0;
            return true;
        }
        T* items = static_cast<T*>(std::malloc(size_t(space) * sizeof(T)));
        if (!items)
            return false;
        // The elements move to the new storage.
        for (uint32_t i = 0; i < mCount; ++i)
        {
            new (items + i) T(std::move(mItems[i]));
            mItems[i].~T();
        }
        std::free(mItems);
        mItems = items;
        mCapacity = space;
        mFlags |= kOwned;
        return true;
    }

    bool SetElemCount(uint32_t count)
    {
        if (count < mCount)
        {
            Destruct(mItems + count, mCount - count);
            mCount = count;
            return true;
        }
        if (count > mCapacity && !SetElemSpace(count))
            return false;
        if (count > mCount)
        {
            T prototype;
            Construct(mItems + mCount, count - mCount, prototype);
        }
        mCount = count;
        return true;
    }

    void ArrayFree()
    {
        if (!(mFlags & kOwned))
            return;
        SetElemCount(0);
        if (!(mFlags & kFixed))
            SetElemSpace(0);
    }

    // Appends a copy by the growth rule; false when the array cannot grow.
    bool AppendElem(const T& element)
    {
        if (mCount == mCapacity)
        {
            uint32_t step = GrowthStep(mFlags, mCount);
            if (step == 0 || !SetElemSpace(mCapacity + step))
                return false;
        }
        new (mItems + mCount) T(element);
        ++mCount;
        return true;
    }

    uint32_t GetCount() const { return mCount; }
    uint32_t GetSpace() const { return mCapacity; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    T& operator[](uint32_t index) { return mItems[index]; }
    const T& operator[](uint32_t index) const { return mItems[index]; }

private:
    uint32_t mCount = 0;
    uint32_t mCapacity = 0;
    uint32_t mFlags = 0;
    T* mItems = nullptr;
};

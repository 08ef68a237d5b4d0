// Reference-counted core objects. A new object's count is 1: its creator
// holds the first reference. Release deletes the object when the count
// reaches 0.
//
// TZkCountedObject counts with plain integers and belongs to one thread at a
// time. TZkSMPCountedObject counts atomically, for objects whose references
// are taken and dropped on several threads.
#pragma once

#include "ZkCore/IZkUnknown.h"

#include <atomic>
#include <cstdint>

class TZkCountedObject : public IZkUnknown
{
public:
    TZkCountedObject() = default;
    TZkCountedObject(const TZkCountedObject&) = delete;
    TZkCountedObject& operator=(const TZkCountedObject&) = delete;
    ~TZkCountedObject() override = default;

    ZkResult QueryInterface(const ZkGUID& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    // Releases what *slot holds, then stores a new object (count 1) there.
    // Nothing happens for a null slot (kZkErrBadParameter).
    static ZkResult Create(TZkCountedObject** slot);

private:
    int32_t mRefCount = 1;
};

class TZkSMPCountedObject : public IZkUnknown
{
public:
    TZkSMPCountedObject() = default;
    TZkSMPCountedObject(const TZkSMPCountedObject&) = delete;
    TZkSMPCountedObject& operator=(const TZkSMPCountedObject&) = delete;
    ~TZkSMPCountedObject() override = default;

    ZkResult QueryInterface(const ZkGUID& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    static ZkResult Create(TZkSMPCountedObject** slot);

private:
    std::atomic<int32_t> mRefCount{1};
};

// Holds an out-slot while an object is being created into it: the
// constructor releases what the slot held and clears it.
template <class T> class TZkCountedCreateHelperNoThrow
{
public:
    explicit TZkCountedCreateHelperNoThrow(T** slot) : mSlot(slot)
    {
        if (mSlot && *mSlot)
        {
            T* old = *mSlot;
            *mSlot = nullptr;
            old->Release();
        }
    }
    bool HasSlot() const { return mSlot != nullptr; }
    // Hands the new object (and its reference) to the slot.
    void Store(T* object)
    {
        if (mSlot)
            *mSlot = object;
    }

private:
    T** mSlot;
};

// Owns one reference to a counted object, or nothing.
template <class T> class TZkCountedPtr
{
public:
    TZkCountedPtr() = default;
    // Takes a reference of its own to p.
    explicit TZkCountedPtr(T* p) { Assign(&mPointer, p); }
    TZkCountedPtr(const TZkCountedPtr& other) { Assign(&mPointer, other.mPointer); }
    TZkCountedPtr(TZkCountedPtr&& other) noexcept : mPointer(other.mPointer) { other.mPointer = nullptr; }
    ~TZkCountedPtr()
    {
        if (mPointer)
            mPointer->Release();
        mPointer = nullptr;
    }
    TZkCountedPtr& operator=(const TZkCountedPtr& other)
    {
        Assign(&mPointer, other.mPointer);
        return *this;
    }
    TZkCountedPtr& operator=(TZkCountedPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = mPointer;
            mPointer = other.mPointer;
            other.mPointer = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    TZkCountedPtr& operator=(T* p)
    {
        Assign(&mPointer, p);
        return *this;
    }

    // Stores p in the slot: p gains a reference, then the old object loses
    // one. Nothing happens when the slot already holds p. Answers p.
    static T* Assign(T** slot, T* p)
    {
        if (*slot == p)
            return p;
        if (p)
            p->AddRef();
        T* old = *slot;
        *slot = p;
        if (old)
            old->Release();
        return p;
    }

    T* Get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    T& operator*() const { return *mPointer; }
    operator T*() const { return mPointer; }
    // The slot itself, for Create functions that fill an out-pointer: what it
    // holds is released by them and the new reference becomes this pointer's.
    T** Slot() { return &mPointer; }

private:
    T* mPointer = nullptr;
};

// AddRef and Release of an object known only by an untyped pointer to its
// IZkUnknown; each answers the new count (0 for null).
int32_t CallAddRef(void* object);
int32_t CallRelease(void* object);

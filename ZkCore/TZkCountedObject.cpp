#include "TZkCountedObject.h"

#include <new>

namespace
{
template <class T> ZkResult CreateInto(T** slot)
{
    TZkCountedCreateHelperNoThrow<T> helper(slot);
    if (!helper.HasSlot())
        return kZkErrBadParameter;
    T* object = new (std::nothrow) T;
    if (!object)
        return kZkErrOutOfMemory;
    helper.Store(object);
    return kZkNoErr;
}
} // namespace

ZkResult TZkCountedObject::QueryInterface(const ZkGUID&, void**)
{
    return kZkErrNoInterface;
}

int32_t TZkCountedObject::AddRef()
{
    return ++mRefCount;
}

int32_t TZkCountedObject::Release()
{
    int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

ZkResult TZkCountedObject::Create(TZkCountedObject** slot)
{
    return CreateInto(slot);
}

ZkResult TZkSMPCountedObject::QueryInterface(const ZkGUID&, void**)
{
    return kZkErrNoInterface;
}

int32_t TZkSMPCountedObject::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t TZkSMPCountedObject::Release()
{
    // The thread that drops the last reference must see every write the
    // other holders made before theirs.
    int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

ZkResult TZkSMPCountedObject::Create(TZkSMPCountedObject** slot)
{
    return CreateInto(slot);
}

int32_t CallAddRef(void* object)
{
    return object ? static_cast<IZkUnknown*>(object)->AddRef() : 0;
}

int32_t CallRelease(void* object)
{
    return object ? static_cast<IZkUnknown*>(object)->Release() : 0;
}

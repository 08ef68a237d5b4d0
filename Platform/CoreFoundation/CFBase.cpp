#include "CFBase.h"

#include "CFObject_p.h"

namespace
{
const CFObjectHeader* Header(CFTypeRef object)
{
    return static_cast<const CFObjectHeader*>(object);
}
} // namespace

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object && !Header(object)->immortal)
        const_cast<CFObjectHeader*>(Header(object))->refs.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (!object || Header(object)->immortal)
        return;
    auto* header = const_cast<CFObjectHeader*>(Header(object));
    if (header->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete header;
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
    if (!object)
        return 0;
    return Header(object)->refs.load(std::memory_order_relaxed);
}

#include "AEDataModel.h"
#include "AEDataModel_p.h"

#include <cstring>
#include <new>

void AEInitializeDescInline(AEDesc* desc)
{
    if (desc)
        *desc = AEDesc{typeNull, nullptr};
}

OSErr AECreateDesc(DescType type, const void* data, Size dataSize, AEDesc* result)
{
    if (!result || dataSize < 0 || (dataSize > 0 && !data))
        return paramErr;
    AEInitializeDescInline(result);
    auto* storage = new (std::nothrow) AEDescData;
    if (!storage)
        return memFullErr;
    if (dataSize > 0)
        storage->bytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + dataSize);
    *result = AEDesc{type, storage};
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc)
{
    if (!desc)
        return paramErr;
    if (desc->dataHandle)
    {
        for (auto& entry : desc->dataHandle->parameters)
            AEDisposeDesc(&entry.desc);
        for (auto& entry : desc->dataHandle->attributes)
            AEDisposeDesc(&entry.desc);
        for (AEDesc& item : desc->dataHandle->items)
            AEDisposeDesc(&item);
    }
    delete desc->dataHandle;
    AEInitializeDescInline(desc);
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc)
{
    return desc && desc->dataHandle ? Size(desc->dataHandle->bytes.size()) : 0;
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize)
{
    if (!desc || !dataPtr || maximumSize < 0)
        return paramErr;
    if (!desc->dataHandle)
        return errAEDescNotFound;
    size_t n = std::min(size_t(maximumSize), desc->dataHandle->bytes.size());
    if (n)
        std::memcpy(dataPtr, desc->dataHandle->bytes.data(), n);
    return noErr;
}

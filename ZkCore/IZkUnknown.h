// The root of the core library's interfaces: objects reached through
// abstract interfaces, counted by AddRef and Release.
#pragma once

#include "ZkCore/ZkErrors.h"

#include <cstdint>

// An interface identifier.
struct ZkGUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    friend bool operator==(const ZkGUID& a, const ZkGUID& b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i])
                return false;
        return true;
    }
};

class IZkUnknown
{
public:
    virtual ~IZkUnknown() = default;
    // The object as the interface iid, with a reference for the caller, in
    // *object; kZkErrNoInterface (and *object untouched) when it has none.
    virtual ZkResult QueryInterface(const ZkGUID& iid, void** object) = 0;
    // Each answers the new count.
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
};

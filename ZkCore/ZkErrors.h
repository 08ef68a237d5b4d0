// The core library's result codes: 0 is success, every failure has the high
// bit set. Platform results are translated into these once, in the file layer.
#pragma once

#include <cstdint>

typedef int32_t ZkResult;

constexpr ZkResult kZkNoErr = 0;
constexpr ZkResult kZkErrFail = ZkResult(0x80010001u);        // general failure
constexpr ZkResult kZkErrOutOfMemory = ZkResult(0x80010002u); // an allocation failed
constexpr ZkResult kZkErrBadParameter =
    ZkResult(0x80010022u);                                // bad parameter, cancelled, disk full, device error
constexpr ZkResult kZkErrInvalid = ZkResult(0x80010024u); // not possible in the object's state
constexpr ZkResult kZkErrIO = ZkResult(0x80010026u);      // input/output error, no such volume
constexpr ZkResult kZkErrEndOfFile = ZkResult(0x80010027u);
constexpr ZkResult kZkErrTooManyOpen = ZkResult(0x8001002au);
constexpr ZkResult kZkErrNotFound = ZkResult(0x8001002bu); // file, folder or volume not found
constexpr ZkResult kZkErrFileLocked = ZkResult(0x8001002du);
constexpr ZkResult kZkErrWriteProtected = ZkResult(0x8001002eu);
constexpr ZkResult kZkErrFileBusy = ZkResult(0x8001002fu);
constexpr ZkResult kZkErrAlreadyOpen = ZkResult(0x80010031u); // already open with write permission
constexpr ZkResult kZkErrMismatch = ZkResult(0x80010032u);    // file against folder, missing copy source
constexpr ZkResult kZkErrVolumeOffline = ZkResult(0x80010035u);
constexpr ZkResult kZkErrPermission = ZkResult(0x80010036u);
constexpr ZkResult kZkErrNoDrive = ZkResult(0x80010041u);
constexpr ZkResult kZkErrNoSuchType = ZkResult(0x80010066u);
constexpr ZkResult kZkErrMemoryFull = ZkResult(0x8001006cu);
constexpr ZkResult kZkErrResourceNotFound = ZkResult(0x800100c0u);
// QueryInterface of an interface the object does not have.
constexpr ZkResult kZkErrNoInterface = ZkResult(0x80014002u);

constexpr bool ZkFailed(ZkResult result)
{
    return result < 0;
}

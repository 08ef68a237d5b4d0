#include "TileProtocol.h"

#include <cstring>

uint32_t TileMsgGet32(const uint8_t* message, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

void TileMsgSet32(uint8_t* message, uint32_t offset, uint32_t value)
{
    std::memcpy(message + offset, &value, sizeof value);
}

uint64_t TileMsgGet64(const uint8_t* message, uint32_t offset)
{
    uint64_t value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

void TileMsgSet64(uint8_t* message, uint32_t offset, uint64_t value)
{
    std::memcpy(message + offset, &value, sizeof value);
}

void TileMsgInitHeader(uint8_t* message, uint32_t id, uint32_t size, uint32_t bits)
{
    TileMsgSet32(message, kTileMsgBitsOffset, bits);
    TileMsgSet32(message, kTileMsgSizeOffset, size);
    TileMsgSet32(message, kTileMsgRemotePortOffset, 0);
    TileMsgSet32(message, kTileMsgLocalPortOffset, 0);
    TileMsgSet32(message, kTileMsgReservedOffset, 0);
    TileMsgSet32(message, kTileMsgIdOffset, id);
}

uint32_t TileMsgRequestSize(uint32_t id)
{
    switch (id)
    {
    case kTileMsgStore:
        return kTileMsgTileBytes;
    case kTileMsgSetup:
        return kTileMsgSetupBytes;
    case kTileMsgFetch:
    case kTileMsgQuit:
    case kTileMsgResize:
    case kTileMsgFree:
        return kTileMsgShortBytes;
    default:
        return 0;
    }
}

const char* TileMsgSetupPath(const uint8_t* message)
{
    const char* path = reinterpret_cast<const char*>(message + kTileMsgPathOffset);
    if (!std::memchr(path, 0, kTileMsgPathBytes) || path[0] == 0)
        return nullptr;
    return path;
}

bool SetTileMsgSetupPath(uint8_t* message, const char* path)
{
    size_t length = std::strlen(path);
    if (length >= kTileMsgPathBytes)
        return false;
    std::memcpy(message + kTileMsgPathOffset, path, length + 1);
    return true;
}

void TileMsgMakeShort(uint8_t* message, uint32_t id, uint64_t value, uint32_t bits)
{
    TileMsgInitHeader(message, id, kTileMsgShortBytes, bits);
    SetTileMsgKey(message, value);
}

// The messages between the application and its tile server Tilekeep. Every
// request and reply is one record, TileIPCAllMessageUnion: a 24-byte message
// header (bits, size, remote port, local port, reserved, id; 32 bits each),
// a 64-bit key or value at byte 24, and from byte 32 the body. Both ends run
// on one machine, so the fields are in the machine's byte order; they are
// read and written one by one, never by copying a struct.
#pragma once

#include <cstddef>
#include <cstdint>

// The service the server checks in under and the client looks up.
inline constexpr char kTileServerServiceName[] = "com.halvane.tavrin13.TileServer";

enum TileMessageID : uint32_t
{
    kTileMsgStore = 29001,
    kTileMsgFetch = 29002,
    kTileMsgQuit = 29003,
    kTileMsgSetup = 29010,
    kTileMsgResize = 29012,
    kTileMsgFree = 29013,
};

inline constexpr uint32_t kTileMsgPixelBytes = 230400; // 240 × 240 pixels of 32 bits
inline constexpr uint32_t kTileMsgHeaderBytes = 24;
inline constexpr uint32_t kTileMsgBitsOffset = 0;
inline constexpr uint32_t kTileMsgSizeOffset = 4;
inline constexpr uint32_t kTileMsgRemotePortOffset = 8;
inline constexpr uint32_t kTileMsgLocalPortOffset = 12;
inline constexpr uint32_t kTileMsgReservedOffset = 16;
inline constexpr uint32_t kTileMsgIdOffset = 20;
inline constexpr uint32_t kTileMsgKeyOffset = 24;
inline constexpr uint32_t kTileMsgTileOffset = 32;
inline constexpr uint32_t kTileMsgPathOffset = 40;
inline constexpr uint32_t kTileMsgPathBytes = 2048;
// The server keeps a held tile's I/O status and slot after its pixels.
inline constexpr uint32_t kTileMsgStatusOffset = 230432;
inline constexpr uint32_t kTileMsgSlotOffset = 230436;

inline constexpr uint32_t kTileMsgShortBytes = 32;      // requests and replies that carry only a key or value
inline constexpr uint32_t kTileMsgSetupBytes = 2088;    // set-up: budget and cache-file path
inline constexpr uint32_t kTileMsgTileBytes = 230432;   // store, and a fetch answered with the tile
inline constexpr uint32_t kTileMsgBufferBytes = 230448; // every receive buffer, and a held tile

// Request bits: copy a send right to the service, make a send-once reply right.
inline constexpr uint32_t kTileMsgRequestBits = 0x1513;
// A short fetch reply's value when the tile cannot be had.
inline constexpr uint64_t kTileMsgNoOffset = ~uint64_t(0);
// A store's acknowledgement: 0 when the server has taken the tile; all ones
// when it refused it (not set up yet, or no room that it could make by
// writing a tile out). The client keeps a refused tile itself.
inline constexpr uint64_t kTileMsgStoreTaken = 0;
inline constexpr uint64_t kTileMsgStoreRefused = ~uint64_t(0);

// Room for the largest message, aligned for the tile's pixels.
struct alignas(16) TileIPCAllMessageUnion
{
    uint8_t bytes[kTileMsgBufferBytes];
};

uint32_t TileMsgGet32(const uint8_t* message, uint32_t offset);
void TileMsgSet32(uint8_t* message, uint32_t offset, uint32_t value);
uint64_t TileMsgGet64(const uint8_t* message, uint32_t offset);
void TileMsgSet64(uint8_t* message, uint32_t offset, uint64_t value);

inline uint32_t TileMsgBits(const uint8_t* m)
{
    return TileMsgGet32(m, kTileMsgBitsOffset);
}
inline uint32_t TileMsgSize(const uint8_t* m)
{
    return TileMsgGet32(m, kTileMsgSizeOffset);
}
inline uint32_t TileMsgId(const uint8_t* m)
{
    return TileMsgGet32(m, kTileMsgIdOffset);
}
inline uint64_t TileMsgKey(const uint8_t* m)
{
    return TileMsgGet64(m, kTileMsgKeyOffset);
}
inline void SetTileMsgKey(uint8_t* m, uint64_t key)
{
    TileMsgSet64(m, kTileMsgKeyOffset, key);
}

// Fills the header: bits, total size, both ports 0, reserved 0, the id.
void TileMsgInitHeader(uint8_t* message, uint32_t id, uint32_t size, uint32_t bits = kTileMsgRequestBits);

// The size a request with this id must have; 0 for an id the protocol does
// not know.
uint32_t TileMsgRequestSize(uint32_t id);

// The set-up request's cache-file path, or null when its 2,048-byte field
// holds no terminating NUL or an empty path.
const char* TileMsgSetupPath(const uint8_t* message);
// Writes the path with its NUL; false when it does not fit the field.
bool SetTileMsgSetupPath(uint8_t* message, const char* path);

// Builds a 32-byte message: the header, then the key or value.
void TileMsgMakeShort(uint8_t* message, uint32_t id, uint64_t value, uint32_t bits = kTileMsgRequestBits);

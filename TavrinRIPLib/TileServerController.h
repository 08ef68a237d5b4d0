// The tile client facade: the tile manager and the swap file store, fetch,
// free and make room for tiles through it, and it forwards to one of two
// interchangeable clients chosen once by the memory budget: the disk client
// (the swap file inside this process) or a tile-server client (tiles kept
// by the separate tile server process). Every call but getInstance,
// establishConnection and finalize is made with gWorkingFile held.
#pragma once

#include <cstdint>

// What every tile client answers.
class TileClient
{
public:
    virtual ~TileClient() = default;
    virtual bool startServer() = 0;
    virtual bool connectToServer(uint64_t budget) = 0;
    virtual bool sendTile(uint32_t* pixels, uint64_t offset) = 0;
    // Tiles for count slots one after another from offset; by default one
    // sendTile each. True when all were stored.
    virtual bool sendTiles(uint32_t* const* blocks, int count, uint64_t offset);
    // false with the first 64-bit word of pixels holding where the tile lies
    // in the swap file for the caller to read, or all ones when nowhere.
    virtual bool getTile(uint32_t* pixels, uint64_t offset) = 0;
    virtual void killTile(uint64_t offset) = 0;
    virtual bool resizeFile(uint64_t size) = 0;
    virtual void terminate() = 0;
};

// Makes the client that talks to the tile server.
typedef TileClient* (*TileServerClientFactory)();

// The stop alert shown when the tile server cannot be had and the disk
// client stands in: the one for swap-file trouble.
constexpr short kTileServerFailedAlert = 603;

class TileServerController
{
public:
    static TileServerController* getInstance();
    static void finalize();

    // Chooses and connects the client once; later calls change nothing.
    // Without the disk client it tries the tile server and falls back to the
    // disk client when there is no server client or it cannot start or connect.
    bool establishConnection(bool useDisk, uint64_t serverBudget);
    static bool sendTile(uint32_t* pixels, uint64_t offset);
    static bool sendTiles(uint32_t* const* blocks, int count, uint64_t offset);
    static bool getTile(uint32_t* pixels, uint64_t offset);
    static bool resizeFile(uint64_t size);
    static void killTile(uint64_t offset);
    static bool disconnect();

    // The tile-server client by default; none (null) keeps to the disk client.
    static void SetServerClientFactory(TileServerClientFactory factory);
    // Whether the connected client is the tile server's (false with the
    // disk client or with none).
    static bool IsUsingTileServer();

    static TileServerController* pInstance;
    static TileClient* pClient;

private:
    static bool usingServer;
    static TileServerClientFactory serverFactory;
};

// Stores and fetches 9,400 tiles through the facade; true when every call succeeded.
bool testTileSwap();

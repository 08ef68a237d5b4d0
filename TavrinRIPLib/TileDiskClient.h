// The tile client that keeps tiles in the swap file inside this process.
#pragma once

#include "TileServerController.h"

class TileDiskClient : public TileClient
{
public:
    bool startServer() override { return true; }
    bool connectToServer(uint64_t budget) override;
    bool sendTile(uint32_t* pixels, uint64_t offset) override;
    bool sendTiles(uint32_t* const* blocks, int count, uint64_t offset) override;
    bool getTile(uint32_t* pixels, uint64_t offset) override;
    void killTile(uint64_t) override {}
    bool resizeFile(uint64_t size) override;
    void terminate() override;

private:
    bool connected = false;
    uint32_t generation = 0; // the swap file fileSize belongs to
    uint64_t fileSize = 0;   // the size last asked for with resizeFile
};

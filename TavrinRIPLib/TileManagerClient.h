// The tile client that hands tiles to Tilekeep, the tile server process
// started beside the application: it launches the server, connects to its
// service, sets it up with a memory budget and the swap file's path (which
// the server uses as its cache file), then stores, fetches and frees tiles by
// message. A fetch of a tile the server has spilled answers with the tile's
// place in the cache file, which the swap file then reads itself.
#pragma once

#include "TileServerController.h"

#include <cstdint>
#include <sys/types.h>

class TileManagerClient : public TileClient
{
public:
    TileManagerClient();
    ~TileManagerClient() override;

    // Starts Tilekeep (from beside the application's executable) with an
    // empty argument vector. False when it is missing or cannot start.
    bool startServer() override;
    // Looks the service up, retrying every quarter second for at most the
    // connect time-out, then sets the server up. False when the server never
    // answered or refused the set-up; the server started here is then ended.
    bool connectToServer(uint64_t budget) override;
    // Sends the set-up message: the budget and the swap file's path.
    bool initServer(uint64_t budget);
    // True only when the server took the tile; a server out of room
    // refuses it, and the tile must then stay with the caller.
    bool sendTile(uint32_t* pixels, uint64_t offset) override;
    bool getTile(uint32_t* pixels, uint64_t offset) override;
    void killTile(uint64_t offset) override;
    // The server sizes its cache file itself.
    bool resizeFile(uint64_t) override { return true; }
    // Sends the quit message, closes the connection and collects the server.
    void terminate() override;

    bool IsConnected() const { return sendPort >= 0; }
    pid_t ServerProcess() const { return serverPid; }

    // Where Tilekeep is; empty (the default) means beside the executable.
    static void SetServerExecutable(const char* path);
    // How long connectToServer waits for the service; 10 seconds by default.
    static void SetConnectTimeout(double seconds);
    // An upper bound on the budget handed to the server; 0 (the default) for
    // none. Lets tests make the server spill.
    static void SetServerBudgetLimit(uint64_t bytes);
    // Told once when the connection to a server that took our set-up closes
    // under us (the server died): the tiles it held are gone, and the
    // application should end itself. Called with gWorkingFile held, on the
    // thread whose call found the loss, so it should only ask for the end.
    typedef void (*PortDiedCallback)();
    static void SetPortDiedCallback(PortDiedCallback callback);

    static TileClient* Create();

private:
    void portDied();
    bool Exchange(uint32_t requestSize, uint32_t& replySize, int timeoutMs);
    bool SendOnly(uint32_t requestSize);
    void EndServerProcess(bool quitSent);

    int sendPort = -1;    // the connection to the service
    bool serving = false; // the server took our set-up
    pid_t serverPid = -1; // the server this client started
    uint8_t* message;     // one message buffer of the largest size
};

#include "TileManagerClient.h"

#include "ITileManager.h"
#include "Platform/MachPorts/MachPorts.h"
#include "Platform/Processes/Processes.h"
#include "TileServer/Protocol/TileProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace
{
// The server names its parent through this variable, so that a server whose
// parent died before it started leaves at once.
constexpr char kParentVariable[] = "TAVRIN_TILEKEEP_PARENT";
constexpr char kServerExecutableName[] = "Tilekeep";
constexpr double kLookUpRetrySeconds = 0.25;
// A server that quits cleanly is gone well within this.
constexpr int kQuitGraceMs = 5000;

std::string gServerExecutable;
double gConnectTimeoutSeconds = 10.0;
uint64_t gServerBudgetLimit = 0;
TileManagerClient::PortDiedCallback gPortDied = nullptr;

// The look-up stops early when the server we started has ended already;
// the ended server is collected and forgotten.
bool ServerStillRunning(void* context)
{
    pid_t& pid = *static_cast<pid_t*>(context);
    if (pid <= 0 || Platform::WaitForProcessExit(pid, 0) == -1)
        return true;
    pid = -1;
    return false;
}

int SetUpTimeoutMs()
{
    return int(gConnectTimeoutSeconds * 1000.0) + 1000;
}
} // namespace

TileManagerClient::TileManagerClient() : message(new (std::nothrow) uint8_t[kTileMsgBufferBytes]) {}

TileManagerClient::~TileManagerClient()
{
    terminate();
    delete[] message;
}

TileClient* TileManagerClient::Create()
{
    return new (std::nothrow) TileManagerClient();
}

void TileManagerClient::SetServerExecutable(const char* path)
{
    gServerExecutable = path ? path : "";
}

void TileManagerClient::SetConnectTimeout(double seconds)
{
    gConnectTimeoutSeconds = seconds < 0 ? 0 : seconds;
}

void TileManagerClient::SetServerBudgetLimit(uint64_t bytes)
{
    gServerBudgetLimit = bytes;
}

void TileManagerClient::SetPortDiedCallback(PortDiedCallback callback)
{
    gPortDied = callback;
}

bool TileManagerClient::startServer()
{
    if (!message || serverPid > 0)
        return false;
    std::string path = gServerExecutable.empty() ? Platform::AuxiliaryExecutablePath(kServerExecutableName)
                                                 : gServerExecutable;
    if (path.empty())
        return false;
    serverPid =
        Platform::LaunchProcess(path, {std::string(kParentVariable) + "=" + std::to_string(getpid())});
    if (serverPid <= 0)
    {
        serverPid = -1;
        std::fputs("Launch of tile server failed.\n", stdout);
        std::fflush(stdout);
        return false;
    }
    return true;
}

bool TileManagerClient::connectToServer(uint64_t budget)
{
    if (!message)
        return false;
    if (sendPort < 0)
    {
        Platform::MachLookUpOptions options;
        options.timeoutSeconds = gConnectTimeoutSeconds;
        options.retrySeconds = kLookUpRetrySeconds;
        options.keepWaiting = ServerStillRunning;
        options.context = &serverPid;
        sendPort = Platform::MachLookUpService(kTileServerServiceName, options);
    }
    if (sendPort >= 0 && initServer(budget))
        return true;
    // Never answered, or would not take us: let it go.
    terminate();
    return false;
}

bool TileManagerClient::initServer(uint64_t budget)
{
    if (sendPort < 0)
        return false;
    const char* path = ITileManager::instance()->getSwapFilePath();
    if (!path || !path[0])
        return false;
    if (gServerBudgetLimit && budget > gServerBudgetLimit)
        budget = gServerBudgetLimit;
    std::memset(message, 0, kTileMsgSetupBytes);
    TileMsgInitHeader(message, kTileMsgSetup, kTileMsgSetupBytes);
    SetTileMsgKey(message, budget);
    if (!SetTileMsgSetupPath(message, path))
        return false;
    uint32_t replySize = 0;
    // Bounded: a server that hangs here must not hang the start-up.
    if (!Exchange(kTileMsgSetupBytes, replySize, SetUpTimeoutMs()))
        return false;
    serving =
        replySize >= kTileMsgShortBytes && TileMsgId(message) == kTileMsgSetup && TileMsgKey(message) != 0;
    return serving;
}

bool TileManagerClient::sendTile(uint32_t* pixels, uint64_t offset)
{
    if (sendPort < 0 || !pixels)
        return false;
    TileMsgInitHeader(message, kTileMsgStore, kTileMsgTileBytes);
    SetTileMsgKey(message, offset);
    std::memcpy(message + kTileMsgTileOffset, pixels, kTileMsgPixelBytes);
    uint32_t replySize = 0;
    // A refused tile was not taken: it stays ours, dirty, and the caller
    // reports the failure.
    return Exchange(kTileMsgTileBytes, replySize, -1) && replySize == kTileMsgShortBytes &&
           TileMsgId(message) == kTileMsgStore && TileMsgKey(message) == kTileMsgStoreTaken;
}

bool TileManagerClient::getTile(uint32_t* pixels, uint64_t offset)
{
    if (!pixels)
        return false;
    uint64_t place = kTileMsgNoOffset;
    if (sendPort >= 0)
    {
        TileMsgMakeShort(message, kTileMsgFetch, offset);
        uint32_t replySize = 0;
        if (Exchange(kTileMsgShortBytes, replySize, -1) && TileMsgId(message) == kTileMsgFetch)
        {
            if (replySize >= kTileMsgTileBytes)
            {
                // The tile itself; it must be the one asked for.
                if (TileMsgKey(message) == offset)
                {
                    std::memcpy(pixels, message + kTileMsgTileOffset, kTileMsgPixelBytes);
                    return true;
                }
            }
            else if (replySize >= kTileMsgShortBytes)
                place = TileMsgKey(message); // its place in the cache file, or all ones
        }
    }
    std::memcpy(pixels, &place, sizeof place);
    return false;
}

void TileManagerClient::killTile(uint64_t offset)
{
    if (sendPort < 0)
        return;
    TileMsgMakeShort(message, kTileMsgFree, offset);
    SendOnly(kTileMsgShortBytes);
}

void TileManagerClient::terminate()
{
    bool quitSent = false;
    if (sendPort >= 0)
    {
        // Only a server that took our set-up is ours to stop: the service
        // may belong to another copy of the application.
        if (serving)
        {
            TileMsgMakeShort(message, kTileMsgQuit, 0);
            quitSent = Platform::MachSendMessage(sendPort, message, kTileMsgShortBytes, 1000);
        }
        close(sendPort);
        sendPort = -1;
    }
    serving = false;
    EndServerProcess(quitSent);
}

void TileManagerClient::EndServerProcess(bool quitSent)
{
    if (serverPid <= 0)
        return;
    // A server that did not hear the quit is told more firmly; one that has
    // ended is only collected, never signalled.
    if (Platform::WaitForProcessExit(serverPid, quitSent ? kQuitGraceMs : 0) == -1)
    {
        kill(serverPid, SIGTERM);
        Platform::EndProcess(serverPid, kQuitGraceMs);
    }
    serverPid = -1;
}

bool TileManagerClient::SendOnly(uint32_t requestSize)
{
    if (Platform::MachSendMessage(sendPort, message, requestSize))
        return true;
    portDied();
    return false;
}

bool TileManagerClient::Exchange(uint32_t requestSize, uint32_t& replySize, int timeoutMs)
{
    if (!SendOnly(requestSize))
        return false;
    Platform::MachReceiveResult result =
        Platform::MachReceiveMessage(sendPort, message, kTileMsgBufferBytes, replySize, timeoutMs);
    if (result == Platform::MachReceiveResult::received)
        return true;
    if (result != Platform::MachReceiveResult::discarded)
        portDied(); // closed, broken or silent: the exchange is out of step for good
    return false;
}

void TileManagerClient::portDied()
{
    if (sendPort < 0)
        return;
    close(sendPort);
    sendPort = -1;
    bool wasServing = serving;
    serving = false;
    EndServerProcess(false);
    if (wasServing && gPortDied)
        gPortDied();
}

// Tilekeep's process: check the service in, serve the application's
// connections from one thread until the quit message or the parent's end,
// then shut down.
#pragma once

#include "TileServer/Protocol/TileProtocol.h"

#include <csignal>
#include <cstdint>
#include <sys/types.h>

// The application names itself here, so that a server whose parent died
// before it started does not linger.
inline constexpr char kTilekeepParentVariable[] = "TAVRIN_TILEKEEP_PARENT";

struct TilekeepOptions
{
    pid_t parent = 0;          // the server leaves when its parent is no longer this process
    int receiveTimeoutMs = 10; // one pass of the loop
    // Connections served at once, the application's among them (at least
    // 2). Another peer beyond them makes the longest idle one that is not
    // the application's go.
    unsigned maxConnections = 8;
    // Replies a peer has not taken yet wait in its own queue; a peer that
    // lets more than this wait is dropped.
    uint32_t maxQueuedReplyBytes = 8 * kTileMsgTileBytes;
    volatile sig_atomic_t* stop = nullptr; // set by a signal handler
};

// Serves until quit, the parent's end or a stop request. Returns the exit
// status: 0, or 1 when the service name is held by another live server.
int infiniteMachLoop(const TilekeepOptions& options);

// What Tilekeep's main runs: reads no arguments.
int TilekeepMain();

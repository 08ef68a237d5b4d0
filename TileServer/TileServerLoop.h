// Tilekeep's process: check the service in, serve the application's
// connections from one thread until the quit message or the parent's end,
// then shut down.
#pragma once

#include <csignal>
#include <sys/types.h>

// The application names itself here, so that a server whose parent died
// before it started does not linger.
inline constexpr char kTilekeepParentVariable[] = "TAVRIN_TILEKEEP_PARENT";

struct TilekeepOptions
{
    pid_t parent = 0;           // the server leaves when its parent is no longer this process
    int receiveTimeoutMs = 10;  // one pass of the loop
    int replyTimeoutMs = 10000; // a peer that takes no reply for this long is dropped
    unsigned maxConnections = 8;
    volatile sig_atomic_t* stop = nullptr; // set by a signal handler
};

// Serves until quit, the parent's end or a stop request. Returns the exit
// status: 0, or 1 when the service name is held by another live server.
int infiniteMachLoop(const TilekeepOptions& options);

// What Tilekeep's main runs: reads no arguments.
int TilekeepMain();

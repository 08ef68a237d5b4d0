// Shared helpers of the tile-server tests: private temporary folders, tile
// patterns, messages, and a reply port that keeps what it is sent.
#pragma once

#include "TileServer/TileServer.h"

#include <cstdint>
#include <signal.h>
#include <string>
#include <vector>

// A folder of its own for one test, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path; }
    std::string File(const char* name) const { return path + "/" + name; }

private:
    std::string path;
};

// Points XDG_RUNTIME_DIR at a folder for as long as it lives.
class RuntimeFolderScope
{
public:
    explicit RuntimeFolderScope(const std::string& folder);
    ~RuntimeFolderScope();

private:
    std::string saved;
    bool had = false;
};

// Files of this process may not grow past `bytes` while it lives; writing
// past it fails instead of raising SIGXFSZ. Nothing else of the test may
// write files meanwhile.
class FileSizeLimitScope
{
public:
    explicit FileSizeLimitScope(uint64_t bytes);
    ~FileSizeLimitScope();

private:
    uint64_t savedLimit = 0;
    bool limited = false;
    struct sigaction savedAction
    {
    };
};

// A tile's bytes that differ for every seed.
std::vector<uint8_t> TilePattern(uint64_t seed);

std::vector<uint8_t> ShortMessage(uint32_t id, uint64_t value);
std::vector<uint8_t> StoreMessage(uint64_t key, uint64_t seed);
std::vector<uint8_t> SetupMessage(uint64_t budget, const std::string& path);

// The 230,400 bytes at `offset` of a file.
std::vector<uint8_t> ReadFileTile(const std::string& path, uint64_t offset);

class CaptureReplyPort final : public TileReplyPort
{
public:
    void SendReply(const uint8_t* message, uint32_t size) override
    {
        replies.emplace_back(message, message + size);
    }
    std::vector<std::vector<uint8_t>> replies;
};

// Feeds messages to an in-process server as its message loop would: each
// arrives in the current receive buffer, and the server says which buffer
// takes the next one.
class ServerHarness
{
public:
    ServerHarness();
    ~ServerHarness();
    // The replies the message drew.
    std::vector<std::vector<uint8_t>> Send(const std::vector<uint8_t>& message);
    // Set-up, expecting it to succeed.
    void SetUp(uint64_t budget, const std::string& path);
    // A store the server must take.
    void Store(uint64_t key, uint64_t seed);
    // The value of the store's acknowledgement: taken or refused.
    uint64_t StoreAnswer(uint64_t key, uint64_t seed);
    // The fetch reply.
    std::vector<uint8_t> Fetch(uint64_t key);

    // The buffer the next message arrives in.
    const TileBuffer* ReceiveBuffer() const { return receive; }

    TileServer server;

private:
    CaptureReplyPort port;
    TileBuffer* receive;
};

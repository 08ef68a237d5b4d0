// Named message ports between two processes of one user. A service is a
// Unix-domain stream socket in the user's private runtime folder: checking a
// service in is listening there, looking it up is connecting, and a port
// dies when its connection closes. A message travels whole on the stream;
// its first 24 bytes are the message header, whose 32-bit size word at byte
// 4 (machine byte order) is the length of the whole message.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace Platform
{
constexpr uint32_t kMachHeaderBytes = 24;
constexpr uint32_t kMachSizeOffset = 4;

// "$XDG_RUNTIME_DIR/tavrin", else "$TMPDIR/tavrin-<uid>", else
// "/tmp/tavrin-<uid>"; created with mode 0700 when missing. Empty when the
// folder cannot be made, or is not a real folder of this user that only the
// user can enter.
std::string MachRuntimeDirectory();

// The runtime folder joined with the service name; empty when the folder is
// unusable, the name is not a plain file name, or the path would not fit a
// socket address.
std::string MachServicePath(const char* serviceName);

// The listening side of a service.
class MachServicePort
{
public:
    MachServicePort() = default;
    ~MachServicePort();
    MachServicePort(const MachServicePort&) = delete;
    MachServicePort& operator=(const MachServicePort&) = delete;

    // Claims the name and listens on it. Fails when another live process of
    // this user holds the name; a socket left by a dead one is replaced.
    bool CheckIn(const char* serviceName);
    // The listening socket (non-blocking), or -1.
    int Descriptor() const { return listenFd; }
    const std::string& Path() const { return path; }
    // Accepts one waiting connection as a non-blocking socket. -1 when none
    // waits; a peer that is not of user `uid` is closed and -1 returned.
    int AcceptConnection(uid_t uid);
    // Stops listening and removes the socket.
    void Close();

private:
    int listenFd = -1;
    int lockFd = -1;
    std::string path;
};

// True when the process at the other end of the socket runs as user `uid`.
bool MachPeerIsUser(int fd, uid_t uid);
// The process at the other end of the socket (the one that connected), or -1.
pid_t MachPeerProcess(int fd);

// How long a look-up keeps trying. `sleep` (for tests) replaces the real
// pause between attempts.
struct MachLookUpOptions
{
    double timeoutSeconds = 10.0;
    double retrySeconds = 0.25;
    void (*sleep)(double seconds) = nullptr;
    // Asked before each pause; false ends the look-up at once (the server's
    // process has ended, say).
    bool (*keepWaiting)(void* context) = nullptr;
    void* context = nullptr;
};

// Connects to the service, trying again every retrySeconds until
// timeoutSeconds have been spent waiting. Returns a blocking socket or -1.
int MachLookUpService(const char* serviceName, const MachLookUpOptions& options);

// Sends `size` bytes, waiting at most timeoutMs (-1: no limit) whenever the
// socket cannot take more. False when the peer has gone or time ran out.
bool MachSendMessage(int fd, const void* message, uint32_t size, int timeoutMs = -1);

// Sends as much of `size` bytes as the socket takes now, never waiting: for
// a server that must not be held up by a peer that does not read. The bytes
// sent (0 when the socket is full), or -1 when the peer has gone or the
// socket failed.
int64_t MachSendAvailable(int fd, const void* message, uint32_t size);

enum class MachReceiveResult
{
    received,  // a whole message of at most the capacity is in the buffer
    discarded, // a message larger than the capacity was read and dropped
    closed,    // the peer closed the connection: the port died
    timedOut,
    failed, // a broken stream (a size below the header) or a socket error
};

// Receives one whole message into `buffer`, waiting at most timeoutMs (-1:
// no limit) for each part. `size` receives the message's length.
MachReceiveResult MachReceiveMessage(int fd, void* buffer, uint32_t capacity, uint32_t& size,
                                     int timeoutMs = -1);

// Assembles messages from a non-blocking socket without ever waiting, for a
// single-threaded server that serves several connections.
class MachMessageReader
{
public:
    enum class Status
    {
        partial,   // more bytes are needed
        received,  // a whole message is in the buffer; MessageSize() tells its length
        discarded, // an oversized message has been read and dropped
        closed,
        failed,
    };

    // Reads what the socket holds, up to the end of the current message.
    Status ReadAvailable(int fd, uint8_t* buffer, uint32_t capacity);
    uint32_t MessageSize() const { return messageSize; }
    // True while part of a message has been read.
    bool InMessage() const { return received != 0; }

private:
    uint32_t received = 0;    // bytes of the current message read so far
    uint32_t messageSize = 0; // from its header, once that is in
};
} // namespace Platform

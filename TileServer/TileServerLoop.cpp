#include "TileServerLoop.h"

#include "Platform/MachPorts/MachPorts.h"
#include "TileServer.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Connection
{
    int fd = -1;
    Platform::MachMessageReader reader;
    TileBuffer* buffer = nullptr;
};

class SocketReplyPort final : public TileReplyPort
{
public:
    SocketReplyPort(int fd, int timeoutMs) : fd(fd), timeoutMs(timeoutMs) {}
    void SendReply(const uint8_t* message, uint32_t size) override
    {
        if (!failed && !Platform::MachSendMessage(fd, message, size, timeoutMs))
            failed = true;
    }
    bool Failed() const { return failed; }

private:
    int fd;
    int timeoutMs;
    bool failed = false;
};

void CloseConnection(Connection& connection)
{
    if (connection.fd >= 0)
        close(connection.fd);
    FreeTileBuffer(connection.buffer);
    connection = Connection{};
}

// Reads what the connection holds; handles a message once it is whole.
// False when the connection is to be closed.
bool ServeConnection(TileServer& server, Connection& connection, int replyTimeoutMs)
{
    if (!connection.buffer)
    {
        connection.buffer = NewTileBuffer();
        if (!connection.buffer)
            return true; // try again next pass
    }
    // The limit is the largest message: the status words after it stay the
    // server's own.
    using Status = Platform::MachMessageReader::Status;
    Status status =
        connection.reader.ReadAvailable(connection.fd, connection.buffer->Bytes(), kTileMsgTileBytes);
    switch (status)
    {
    case Status::partial:
    case Status::discarded:
        return true;
    case Status::closed:
    case Status::failed:
        return false;
    case Status::received:
        break;
    }
    SocketReplyPort reply(connection.fd, replyTimeoutMs);
    connection.buffer = server.handle_mach_msg(connection.buffer, reply);
    return !reply.Failed();
}

volatile sig_atomic_t gStop = 0;

void RequestStop(int)
{
    gStop = 1;
}
} // namespace

int infiniteMachLoop(const TilekeepOptions& options)
{
    Platform::MachServicePort port;
    if (!port.CheckIn(kTileServerServiceName))
        return 1;

    TileServer server;
    std::vector<Connection> connections;
    std::vector<pollfd> waiting;
    uid_t user = geteuid();
    while (server.KeepServerGoing() && !(options.stop && *options.stop))
    {
        waiting.clear();
        waiting.push_back(pollfd{port.Descriptor(), POLLIN, 0});
        for (const Connection& c : connections)
            waiting.push_back(pollfd{c.fd, POLLIN, 0});
        int ready = poll(waiting.data(), waiting.size(), options.receiveTimeoutMs);
        if (ready < 0 && errno != EINTR)
            break;

        server.handle_aio_update();

        if (ready > 0)
        {
            for (size_t i = 0; i < connections.size() && server.KeepServerGoing(); ++i)
            {
                if (!(waiting[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (!ServeConnection(server, connections[i], options.replyTimeoutMs))
                    CloseConnection(connections[i]);
            }
            std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });

            if (waiting[0].revents & POLLIN)
            {
                int fd;
                while ((fd = port.AcceptConnection(user)) >= 0)
                {
                    if (connections.size() >= options.maxConnections)
                        close(fd);
                    else
                        connections.push_back(Connection{fd, {}, nullptr});
                }
            }
        }

        // A parent that has ended leaves us to another process (the first
        // one, or a subreaper): either way not the one we started with.
        if (getppid() != options.parent)
            break;
    }

    for (Connection& c : connections)
        CloseConnection(c);
    server.Shutdown();
    port.Close();
    return 0;
}

int TilekeepMain()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    struct sigaction stop
    {
    };
    stop.sa_handler = RequestStop;
    sigemptyset(&stop.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &stop, nullptr);

    TilekeepOptions options;
    options.parent = getppid();
    if (const char* named = getenv(kTilekeepParentVariable))
    {
        char* end = nullptr;
        long parent = strtol(named, &end, 10);
        if (end != named && *end == 0 && parent > 1 && pid_t(parent) != options.parent)
            return 0; // started by a process that is gone already
    }
    options.stop = &gStop;
    return infiniteMachLoop(options);
}

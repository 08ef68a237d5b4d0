#include "TileServerLoop.h"

#include "Platform/MachPorts/MachPorts.h"
#include "TileServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace
{
// One peer. Replies go out without waiting: what the peer's socket cannot
// take now waits in the connection's own queue, so a peer that does not read
// holds up nobody but itself.
struct Connection
{
    int fd = -1;
    pid_t peer = -1;
    Platform::MachMessageReader reader;
    TileBuffer* buffer = nullptr;
    std::deque<std::vector<uint8_t>> output;
    size_t outputFront = 0; // bytes of output.front() sent already
    size_t outputBytes = 0; // bytes waiting in output
    uint64_t lastHeard = 0; // when the peer last sent anything, in loop events
    bool application = false;
    bool broken = false;
};

class QueuedReplyPort final : public TileReplyPort
{
public:
    QueuedReplyPort(Connection& connection, uint32_t limit) : connection(connection), limit(limit) {}
    void SendReply(const uint8_t* message, uint32_t size) override
    {
        Connection& c = connection;
        if (c.broken)
            return;
        if (c.output.empty())
        {
            int64_t sent = Platform::MachSendAvailable(c.fd, message, size);
            if (sent < 0)
            {
                c.broken = true;
                return;
            }
            message += sent;
            size -= uint32_t(sent);
            if (size == 0)
                return;
        }
        // The rest is copied: a held tile's buffer may change before the
        // peer takes it.
        if (c.outputBytes + size > limit)
        {
            c.broken = true;
            return;
        }
        c.output.emplace_back(message, message + size);
        c.outputBytes += size;
    }

private:
    Connection& connection;
    uint32_t limit;
};

// Sends what waits as far as the socket takes it.
void FlushOutput(Connection& c)
{
    while (!c.broken && !c.output.empty())
    {
        const std::vector<uint8_t>& front = c.output.front();
        uint32_t left = uint32_t(front.size() - c.outputFront);
        int64_t sent = Platform::MachSendAvailable(c.fd, front.data() + c.outputFront, left);
        if (sent < 0)
        {
            c.broken = true;
            return;
        }
        c.outputFront += size_t(sent);
        c.outputBytes -= size_t(sent);
        if (uint32_t(sent) < left)
            return; // full for now
        c.output.pop_front();
        c.outputFront = 0;
    }
}

void CloseConnection(TileServer& server, Connection& connection)
{
    if (connection.fd >= 0)
        close(connection.fd);
    server.RecycleBuffer(connection.buffer);
    connection = Connection{};
}

// Reads what the connection holds; handles a message once it is whole.
// False when the connection is to be closed.
bool ServeConnection(TileServer& server, Connection& connection, uint32_t queueLimit)
{
    if (!connection.buffer)
    {
        connection.buffer = server.NewReceiveBuffer();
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
    QueuedReplyPort reply(connection, queueLimit);
    bool wasSetUp = server.SetUpDone();
    connection.buffer = server.handle_mach_msg(connection.buffer, reply);
    // The peer whose set-up the server took is the application.
    if (!wasSetUp && server.SetUpDone())
        connection.application = true;
    return !connection.broken;
}

// Makes room for one more peer: the one heard from longest ago goes, first
// among peers that are not our parent; the application's connection never
// goes. False when there is none to let go.
bool DropLongestIdle(TileServer& server, std::vector<Connection>& connections, pid_t parent)
{
    Connection* idlest = nullptr;
    for (Connection& c : connections)
    {
        if (c.fd < 0 || c.application)
            continue;
        if (!idlest)
        {
            idlest = &c;
            continue;
        }
        bool cParent = c.peer == parent, idlestParent = idlest->peer == parent;
        if (cParent != idlestParent ? idlestParent : c.lastHeard < idlest->lastHeard)
            idlest = &c;
    }
    if (!idlest)
        return false;
    CloseConnection(server, *idlest);
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    return true;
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
    size_t maxConnections = options.maxConnections < 2 ? 2 : options.maxConnections;
    uint64_t clock = 0;
    // Kept receive buffers go back once the server has been idle this long.
    constexpr int kIdleMsBeforeTrim = 1000;
    int idleMs = 0;
    while (server.KeepServerGoing() && !(options.stop && *options.stop))
    {
        waiting.clear();
        waiting.push_back(pollfd{port.Descriptor(), POLLIN, 0});
        for (const Connection& c : connections)
            waiting.push_back(pollfd{c.fd, short(POLLIN | (c.output.empty() ? 0 : POLLOUT)), 0});
        int ready = poll(waiting.data(), waiting.size(), options.receiveTimeoutMs);
        if (ready < 0 && errno != EINTR)
            break;

        server.handle_aio_update();

        if (ready == 0 && (idleMs += std::max(options.receiveTimeoutMs, 1)) >= kIdleMsBeforeTrim)
        {
            server.TrimSpareBuffers();
            idleMs = 0;
        }
        if (ready > 0)
        {
            idleMs = 0;
            for (size_t i = 0; i < connections.size() && server.KeepServerGoing(); ++i)
            {
                Connection& c = connections[i];
                short events = waiting[i + 1].revents;
                if (events & POLLOUT)
                    FlushOutput(c);
                bool keep = !c.broken;
                if (keep && (events & (POLLIN | POLLHUP | POLLERR)))
                {
                    c.lastHeard = ++clock;
                    keep = ServeConnection(server, c, options.maxQueuedReplyBytes);
                }
                if (!keep)
                    CloseConnection(server, c);
            }
            std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });

            if (waiting[0].revents & POLLIN)
            {
                // Bounded, so that a stream of connections cannot hold the
                // loop here.
                for (size_t accepted = 0; accepted < maxConnections && server.KeepServerGoing(); ++accepted)
                {
                    int fd = port.AcceptConnection(user);
                    if (fd < 0)
                        break;
                    if (connections.size() >= maxConnections &&
                        !DropLongestIdle(server, connections, options.parent))
                    {
                        close(fd);
                        continue;
                    }
                    Connection c;
                    c.fd = fd;
                    c.peer = Platform::MachPeerProcess(fd);
                    c.lastHeard = ++clock;
                    connections.push_back(std::move(c));
                    // A set-up already waiting is taken before later peers
                    // can crowd this one out.
                    if (!ServeConnection(server, connections.back(), options.maxQueuedReplyBytes))
                    {
                        CloseConnection(server, connections.back());
                        connections.pop_back();
                    }
                }
            }
        }

        // A parent that has ended leaves us to another process (the first
        // one, or a subreaper): either way not the one we started with.
        if (getppid() != options.parent)
            break;
    }

    for (Connection& c : connections)
        CloseConnection(server, c);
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

// The tile server as the application pays for it: the real Tilekeep program,
// started by the tile client as the application starts it (its own process,
// reached over its service socket), driven through the client's store,
// fetch and free calls. Each row stores a batch of tiles then fetches them
// back, beside a plain round trip of the same messages over a socketpair to
// an echo thread of this process (the tile one way, an acknowledgement back;
// a fetch request one way, the tile back; the frees one way), sent and
// received straight from the tiles with default socket buffers. Keys new to
// the server each pass (freed at the end of the pass, as slots of tiles that
// leave the application are) and keys the server holds already are separate
// rows. The "_without_client" rows send the same messages to the same server
// straight from the tiles on a second connection: what the client's own
// copies cost. The tiles rotate over more than 1 GiB. Counters beside the
// ratio: the server's and the echo thread's context switches per tile (each
// sleep and wake of the other end) and the server's page faults per tile
// (fresh memory it touched).
#include "BenchSupport.h"

#include "IRIP.h"
#include "ITileManager.h"
#include "TileManagerClient.h"
#include "TileServer/Protocol/TileProtocol.h"

#include "Platform/MachPorts/MachPorts.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TavrinBench::Rotation;

using Tile = std::vector<uint32_t>;
constexpr size_t kTileCellCount = kTileMsgPixelBytes / 4;
// Held by the server for the known-key rows; far under its budget, so that
// no row writes its cache file.
constexpr int kHeldKeys = 32;
constexpr uint64_t kServerBudgetTiles = 512;

Rotation<Tile>& Tiles()
{
    static Rotation<Tile> tiles(TavrinBench::CopiesOutOfCache(kTileMsgPixelBytes),
                                [](int i)
                                {
                                    auto tile = std::make_unique<Tile>(kTileCellCount);
                                    uint32_t seed = 2463534242u + uint32_t(i) * 7919u;
                                    TavrinBench::FillNoise(tile->data(), tile->size(), seed);
                                    return tile;
                                });
    return tiles;
}

// ---------------------------------------------------------------------------
// The server: Tilekeep in a runtime and cache folder of this run's own.

class ServerRun
{
public:
    bool Start()
    {
        char pattern[] = "/tmp/tavrin-bench-tile-server-XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("XDG_CACHE_HOME", folder.c_str(), 1);
        RIP_instance()->init();
        TileManagerClient::SetServerExecutable(TAVRIN_TILEKEEP_PATH);
        client = std::make_unique<TileManagerClient>();
        return client->startServer() && client->connectToServer(kServerBudgetTiles * kTileMsgPixelBytes);
    }
    ~ServerRun()
    {
        if (client)
            client->terminate();
        client.reset();
        RIP_terminate();
        if (!folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    TileManagerClient* Client() { return client.get(); }

private:
    std::string folder;
    std::unique_ptr<TileManagerClient> client;
};

ServerRun* gServer = nullptr;

TileManagerClient* Server(benchmark::State& state)
{
    if (!gServer)
    {
        gServer = new ServerRun;
        if (!gServer->Start())
        {
            delete gServer;
            gServer = nullptr;
        }
    }
    if (!gServer)
        state.SkipWithError("Tilekeep did not start or would not take the set-up");
    return gServer ? gServer->Client() : nullptr;
}

// ---------------------------------------------------------------------------
// The reference: the same messages over a socketpair, answered by an echo
// thread that keeps the last tile it was sent.

// Moves every byte of parts through transfer (sendmsg or recvmsg with its
// flags), stepping over what each call moved; false on an error or a closed
// peer.
template <class Transfer> bool TransferAll(iovec* parts, int count, Transfer&& transfer)
{
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = size_t(count);
    while (message.msg_iovlen > 0)
    {
        ssize_t n = transfer(&message);
        if (n <= 0)
            return false;
        while (n > 0 && message.msg_iovlen > 0)
        {
            size_t step = std::min(size_t(n), message.msg_iov->iov_len);
            message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + step;
            message.msg_iov->iov_len -= step;
            n -= ssize_t(step);
            if (message.msg_iov->iov_len == 0)
            {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
    return true;
}

bool SendAll(int fd, iovec* parts, int count)
{
    return TransferAll(parts, count, [fd](msghdr* message) { return sendmsg(fd, message, MSG_NOSIGNAL); });
}

bool ReceiveAll(int fd, iovec* parts, int count)
{
    return TransferAll(parts, count, [fd](msghdr* message) { return recvmsg(fd, message, MSG_WAITALL); });
}

// The client side of the plain exchange: each message sent and received
// straight from and into the tile, without a copy of its own.
class MessagePeer
{
public:
    explicit MessagePeer(int fd) : fd(fd) {}
    // The tile one way, its acknowledgement back.
    bool Store(uint32_t* pixels, uint64_t key)
    {
        uint8_t header[kTileMsgTileOffset], answer[kTileMsgShortBytes];
        TileMsgInitHeader(header, kTileMsgStore, kTileMsgTileBytes);
        SetTileMsgKey(header, key);
        iovec out[2] = {{header, sizeof header}, {pixels, kTileMsgPixelBytes}};
        iovec in[1] = {{answer, sizeof answer}};
        return SendAll(fd, out, 2) && ReceiveAll(fd, in, 1) && TileMsgKey(answer) == kTileMsgStoreTaken;
    }
    // A short request one way, the tile back.
    bool Fetch(uint32_t* pixels, uint64_t key)
    {
        uint8_t request[kTileMsgShortBytes], header[kTileMsgTileOffset];
        TileMsgMakeShort(request, kTileMsgFetch, key);
        iovec out[1] = {{request, sizeof request}};
        iovec in[2] = {{header, sizeof header}, {pixels, kTileMsgPixelBytes}};
        return SendAll(fd, out, 1) && ReceiveAll(fd, in, 2) && TileMsgSize(header) == kTileMsgTileBytes;
    }
    // A short message one way.
    bool Free(uint64_t key)
    {
        uint8_t request[kTileMsgShortBytes];
        TileMsgMakeShort(request, kTileMsgFree, key);
        iovec out[1] = {{request, sizeof request}};
        return SendAll(fd, out, 1);
    }

private:
    int fd;
};

class EchoPair
{
public:
    EchoPair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        near = fds[0];
        far = fds[1];
        echo = std::thread(
            [this]
            {
                thread = gettid();
                Serve();
            });
    }
    ~EchoPair()
    {
        if (near >= 0)
            shutdown(near, SHUT_RDWR);
        if (echo.joinable())
            echo.join();
        if (near >= 0)
            close(near);
        if (far >= 0)
            close(far);
    }
    bool Ready() const { return near >= 0; }
    MessagePeer Peer() const { return MessagePeer(near); }
    pid_t Thread() const { return thread; }

private:
    void Serve()
    {
        std::vector<uint8_t> buffer(kTileMsgBufferBytes);
        uint8_t* m = buffer.data();
        for (;;)
        {
            iovec header[1] = {{m, kTileMsgHeaderBytes}};
            if (!ReceiveAll(far, header, 1))
                return;
            uint32_t size = TileMsgSize(m);
            if (size < kTileMsgHeaderBytes || size > kTileMsgTileBytes)
                return;
            iovec rest[1] = {{m + kTileMsgHeaderBytes, size - kTileMsgHeaderBytes}};
            if (size > kTileMsgHeaderBytes && !ReceiveAll(far, rest, 1))
                return;
            uint32_t id = TileMsgId(m);
            if (id == kTileMsgStore)
            {
                uint8_t answer[kTileMsgShortBytes];
                TileMsgMakeShort(answer, kTileMsgStore, kTileMsgStoreTaken);
                iovec out[1] = {{answer, sizeof answer}};
                if (!SendAll(far, out, 1))
                    return;
                // The tile is kept where it arrived, and the next message
                // goes to the other buffer.
                std::swap(m, tile);
            }
            else if (id == kTileMsgFetch)
            {
                // The kept tile goes back from where it arrived, as the server
                // sends a held tile.
                TileMsgSet32(tile, kTileMsgSizeOffset, kTileMsgTileBytes);
                TileMsgSet32(tile, kTileMsgIdOffset, kTileMsgFetch);
                iovec out[1] = {{tile, kTileMsgTileBytes}};
                if (!SendAll(far, out, 1))
                    return;
            }
        }
    }

    int near = -1, far = -1;
    std::vector<uint8_t> tileBuffer = std::vector<uint8_t>(kTileMsgBufferBytes);
    uint8_t* tile = tileBuffer.data();
    std::atomic<pid_t> thread{0};
    std::thread echo;
};

EchoPair& Echo()
{
    static EchoPair pair;
    return pair;
}

// ---------------------------------------------------------------------------

uint64_t KeyOf(uint64_t n)
{
    return (n + 1) * uint64_t(kTileMsgPixelBytes);
}

// Context switches of a task so far (every sleep and wake of the other end
// of an exchange is one): the lines of its status file.
uint64_t ContextSwitches(const std::string& status)
{
    std::ifstream file(status);
    std::string line;
    uint64_t total = 0;
    while (std::getline(file, line))
        if (line.find("ctxt_switches:") != std::string::npos)
            total += std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    return total;
}

// Minor page faults of a process so far (field 10 of its stat file).
uint64_t MinorFaults(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t at = stat.rfind(')');
    if (at == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(at + 2));
    std::string field;
    for (int i = 3; i <= 10 && fields >> field; ++i)
    {
    }
    return std::strtoull(field.c_str(), nullptr, 10);
}

// How the subject reaches the server.
enum class Path
{
    client, // the application's tile client
    direct, // the same messages sent straight from the tiles on a second connection
};

int DirectConnection()
{
    static int fd = -1;
    if (fd < 0)
    {
        Platform::MachLookUpOptions options;
        options.timeoutSeconds = 5;
        fd = Platform::MachLookUpService(kTileServerServiceName, options);
    }
    return fd;
}

// A pass stores `batch` tiles then fetches them back into the same tiles.
// New keys: every key is one the server never saw, and the batch's keys are
// freed at the end of the pass. Known keys: the keys cycle over the ones the
// server holds.
void StoreFetch(benchmark::State& state, bool newKeys, Path path)
{
    TileManagerClient* client = Server(state);
    if (!client)
        return;
    if (!Echo().Ready())
    {
        state.SkipWithError("no socketpair");
        return;
    }
    if (path == Path::direct && DirectConnection() < 0)
    {
        state.SkipWithError("no second connection to Tilekeep");
        return;
    }
    MessagePeer direct(DirectConnection());
    auto store = [&](uint32_t* pixels, uint64_t key)
    { return path == Path::client ? client->sendTile(pixels, key) : direct.Store(pixels, key); };
    auto fetch = [&](uint32_t* pixels, uint64_t key)
    { return path == Path::client ? client->getTile(pixels, key) : direct.Fetch(pixels, key); };
    auto free = [&](uint64_t key)
    {
        if (path == Path::client)
            client->killTile(key);
        else
            direct.Free(key);
    };

    const int batch = int(state.range(0));
    Rotation<Tile>& tiles = Tiles();
    std::vector<uint32_t*> pass(static_cast<size_t>(batch));
    std::vector<uint64_t> keys(static_cast<size_t>(batch));
    // New keys start far above every held one and never repeat.
    static uint64_t nextNewKey = 1u << 20;
    uint64_t nextKnown = 0;
    bool failed = false;

    if (!newKeys)
        for (int k = 0; k < kHeldKeys; ++k)
            failed |= !store(tiles.Next().data(), KeyOf(uint64_t(k)));

    auto choose = [&]
    {
        for (int i = 0; i < batch; ++i)
        {
            pass[size_t(i)] = tiles.Next().data();
            keys[size_t(i)] = newKeys ? KeyOf(nextNewKey++) : KeyOf(nextKnown++ % kHeldKeys);
        }
    };
    std::string serverStatus = "/proc/" + std::to_string(client->ServerProcess()) + "/status";
    std::string echoStatus = "/proc/self/task/" + std::to_string(Echo().Thread()) + "/status";
    uint64_t serverSwitches = ContextSwitches(serverStatus), echoSwitches = ContextSwitches(echoStatus);
    uint64_t serverFaults = MinorFaults(client->ServerProcess());
    TavrinBench::PairedTimes times = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            choose();
            for (int i = 0; i < batch; ++i)
                failed |= !store(pass[size_t(i)], keys[size_t(i)]);
            for (int i = 0; i < batch; ++i)
                failed |= !fetch(pass[size_t(i)], keys[size_t(i)]);
            if (newKeys)
                for (int i = 0; i < batch; ++i)
                    free(keys[size_t(i)]);
        },
        [&]
        {
            choose();
            MessagePeer echo = Echo().Peer();
            for (int i = 0; i < batch; ++i)
                failed |= !echo.Store(pass[size_t(i)], keys[size_t(i)]);
            for (int i = 0; i < batch; ++i)
                failed |= !echo.Fetch(pass[size_t(i)], keys[size_t(i)]);
            if (newKeys)
                for (int i = 0; i < batch; ++i)
                    failed |= !echo.Free(keys[size_t(i)]);
        });
    if (!newKeys)
        for (int k = 0; k < kHeldKeys; ++k)
            free(KeyOf(uint64_t(k)));
    if (failed || !client->IsConnected())
        state.SkipWithError("a store or fetch failed");
    times.SetPerCallCounters(state, batch);
    // The other end's sleeps and wakes per tile: the server's for the
    // subject, the echo thread's for the reference.
    double calls = double((times.passes + 1) * batch);
    state.counters["srv_switches"] = double(ContextSwitches(serverStatus) - serverSwitches) / calls;
    state.counters["echo_switches"] = double(ContextSwitches(echoStatus) - echoSwitches) / calls;
    // Fresh memory the server touched per tile, in pages.
    state.counters["srv_faults"] = double(MinorFaults(client->ServerProcess()) - serverFaults) / calls;
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
    state.SetBytesProcessed(int64_t(state.iterations()) * batch * 2 * int64_t(kTileMsgPixelBytes));
}

void Register()
{
    using TavrinBench::BesideReference;
    for (bool newKeys : {true, false})
        for (Path path : {Path::client, Path::direct})
        {
            std::string name = std::string(newKeys ? "store_fetch_new_keys" : "store_fetch_known_keys") +
                               (path == Path::client ? "" : "_without_client") + "/vs_socketpair_round_trip";
            BesideReference(name, benchmark::kMicrosecond,
                            [newKeys, path](benchmark::State& state) { StoreFetch(state, newKeys, path); })
                ->Arg(1)
                ->Arg(16)
                ->ArgName("batch");
        }
}
} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    int result = TavrinBench::Main(argc, argv, Register);
    delete gServer;
    gServer = nullptr;
    return result;
}

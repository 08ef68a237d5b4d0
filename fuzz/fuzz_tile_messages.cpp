// Messages fed to the tile server's in-process handling, as its message
// loop delivers them. The input is a list of records, each an operation
// byte and its operands:
//   0 store   key, seed    a whole store of key (0-7) with pixels from seed
//   1 fetch   key
//   2 free    key
//   3 set-up  budget       room for budget % 8 tiles; the cache file is the
//                          harness's own
//   4 resize
//   5 tick                 the loop's I/O pass
//   6 raw     n, n bytes   a store whose first n % 48 bytes (header, key,
//                          the path's start) are replaced
//   7 quit
// The operation is the byte modulo 8; at most 32 records are read. Oracle:
// a stored tile that was not freed fetches back unchanged, from the reply
// or from the cache-file place the reply names.
#include "FuzzSupport.h"

#include "TileServer/TileServer.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr size_t kMostRecords = 32;
constexpr size_t kMostRawBytes = 48;

// Keeps the last reply in one buffer that lives across inputs: fresh pages
// for every 230 KB reply would cost more than the server's work.
class CaptureReplyPort final : public TileReplyPort
{
public:
    void SendReply(const uint8_t* message, uint32_t size) override
    {
        last.assign(message, message + size);
        ++count;
    }
    std::vector<uint8_t> last;
    size_t count = 0;
};

class Input
{
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Empty() const { return mPosition >= mSize; }
    uint8_t Byte() { return mPosition < mSize ? mData[mPosition++] : 0; }
    size_t Take(uint8_t* to, size_t count)
    {
        size_t n = std::min(count, mSize - std::min(mPosition, mSize));
        std::memcpy(to, mData + mPosition, n);
        mPosition += n;
        return n;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("tile_messages", what);
}

void FillStore(uint8_t* m, uint64_t key, uint8_t seed)
{
    TileMsgInitHeader(m, kTileMsgStore, kTileMsgTileBytes);
    SetTileMsgKey(m, key);
    // One byte value throughout and the key and seed at both ends: tiles of
    // other keys or seeds differ, and filling stays cheap.
    uint8_t* pixels = m + kTileMsgTileOffset;
    std::memset(pixels, uint8_t(seed * 7 + key * 31 + 1), kTileMsgPixelBytes);
    pixels[0] = pixels[kTileMsgPixelBytes - 2] = uint8_t(key);
    pixels[1] = pixels[kTileMsgPixelBytes - 1] = seed;
}

class Session
{
public:
    explicit Session(const std::string& cachePath) : mCachePath(cachePath), mReceive(NewTileBuffer())
    {
        Check(mReceive != nullptr, "no receive buffer");
    }
    ~Session()
    {
        server.Shutdown();
        FreeTileBuffer(mReceive);
        while (!mStored.empty())
            Forget(mStored.begin()->first);
    }

    uint8_t* Message() { return mReceive->Bytes(); }

    // Delivers the message in the receive buffer; false after quit.
    bool Deliver()
    {
        uint8_t* m = mReceive->Bytes();
        uint32_t id = TileMsgId(m);
        uint32_t size = TileMsgRequestSize(id);
        bool valid = size != 0 && TileMsgSize(m) == size;
        uint64_t key = TileMsgKey(m);
        // Whatever the input says, the cache file is the harness's own.
        if (valid && id == kTileMsgSetup)
            SetTileMsgSetupPath(m, mCachePath.c_str());
        static std::vector<uint8_t> sent(kTileMsgPixelBytes);
        if (valid && id == kTileMsgStore)
            std::memcpy(sent.data(), m + kTileMsgTileOffset, kTileMsgPixelBytes);
        if (valid && id == kTileMsgFree)
            Forget(key);

        mPort.count = 0;
        TileBuffer* next = server.handle_mach_msg(mReceive, mPort);
        mReceive = next ? next : NewTileBuffer();
        Check(mReceive != nullptr, "no receive buffer");

        if (valid && id == kTileMsgStore)
        {
            Check(mPort.count == 1 && mPort.last.size() == kTileMsgShortBytes,
                  "a store drew no acknowledgement");
            // 0: the server has the tile; anything else: it refused it, and
            // the application keeps it.
            if (TileMsgKey(mPort.last.data()) == 0)
                Remember(key, sent.data());
        }
        if (valid && id == kTileMsgFetch)
            CheckFetch(key);
        return !(valid && id == kTileMsgQuit);
    }

    TileServer server;

private:
    // The stored pixels, in buffers kept across inputs.
    void Remember(uint64_t key, const uint8_t* pixels)
    {
        auto found = mStored.find(key);
        if (found == mStored.end())
        {
            std::vector<uint8_t> buffer;
            if (!Spare().empty())
            {
                buffer = std::move(Spare().back());
                Spare().pop_back();
            }
            found = mStored.emplace(key, std::move(buffer)).first;
        }
        found->second.assign(pixels, pixels + kTileMsgPixelBytes);
    }
    void Forget(uint64_t key)
    {
        auto found = mStored.find(key);
        if (found == mStored.end())
            return;
        Spare().push_back(std::move(found->second));
        mStored.erase(found);
    }
    static std::vector<std::vector<uint8_t>>& Spare()
    {
        static std::vector<std::vector<uint8_t>> spare;
        return spare;
    }

    void CheckFetch(uint64_t key)
    {
        Check(mPort.count == 1, "a fetch drew " + std::to_string(mPort.count) + " replies");
        const std::vector<uint8_t>& reply = mPort.last;
        auto stored = mStored.find(key);
        if (reply.size() == kTileMsgTileBytes)
        {
            Check(TileMsgId(reply.data()) == kTileMsgFetch && TileMsgKey(reply.data()) == key,
                  "a fetch reply names another message or key");
            Check(stored != mStored.end(), "a tile that was never stored, or was freed, came back");
            Check(std::memcmp(reply.data() + kTileMsgTileOffset, stored->second.data(), kTileMsgPixelBytes) ==
                      0,
                  "a fetched tile differs from the one stored");
            return;
        }
        Check(reply.size() == kTileMsgShortBytes,
              "a fetch reply of " + std::to_string(reply.size()) + " bytes");
        if (stored == mStored.end())
            return;
        uint64_t offset = TileMsgKey(reply.data());
        Check(offset != kTileMsgNoOffset, "a stored tile can't be had");
        server.Async().WaitIdle();
        int fd = server.Async().FileDescriptor();
        Check(fd >= 0, "a stored tile is said to be in a cache file there is none of");
        static std::vector<uint8_t> pixels(kTileMsgPixelBytes);
        Check(pread(fd, pixels.data(), pixels.size(), off_t(offset)) == ssize_t(pixels.size()),
              "a stored tile's place in the cache file can't be read");
        Check(pixels == stored->second, "a tile read from the cache file differs from the one stored");
    }

    std::string mCachePath;
    TileBuffer* mReceive;
    CaptureReplyPort& mPort = Port();
    static CaptureReplyPort& Port()
    {
        static CaptureReplyPort port;
        return port;
    }
    std::map<uint64_t, std::vector<uint8_t>> mStored;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string cachePath = Fuzz::PrivateFolder() + "/tiles.cache";
    Input input(data, size);
    Session session(cachePath);
    for (size_t records = 0; records < kMostRecords && !input.Empty(); ++records)
    {
        uint8_t* m = session.Message();
        switch (input.Byte() % 8)
        {
        case 0:
        {
            uint64_t key = input.Byte() % 8;
            FillStore(m, key, input.Byte());
            break;
        }
        case 1:
            TileMsgMakeShort(m, kTileMsgFetch, input.Byte() % 8);
            break;
        case 2:
            TileMsgMakeShort(m, kTileMsgFree, input.Byte() % 8);
            break;
        case 3:
            TileMsgInitHeader(m, kTileMsgSetup, kTileMsgSetupBytes);
            SetTileMsgKey(m, uint64_t(input.Byte() % 8) * kTileMsgPixelBytes);
            SetTileMsgSetupPath(m, cachePath.c_str());
            break;
        case 4:
            TileMsgMakeShort(m, kTileMsgResize, 0);
            break;
        case 5:
            session.server.handle_aio_update();
            continue;
        case 6:
        {
            size_t n = input.Byte() % kMostRawBytes;
            FillStore(m, 0, 0);
            input.Take(m, n);
            break;
        }
        case 7:
            TileMsgMakeShort(m, kTileMsgQuit, 0);
            break;
        }
        if (!session.Deliver())
            break;
    }
    return 0;
}

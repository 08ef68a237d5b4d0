// A message stream as a peer process sends it over a port: the tile server
// and its client take every message from it. The first byte sets the
// receiving buffer's room (24 to 279 bytes), the second the size of the
// pieces the stream arrives in, the rest is the stream. It is read whole by
// the blocking receive and piece by piece by the server's reader. Oracle:
// both give the messages the stream's headers declare, in order, with their
// bytes when they fit and dropped when they do not, and end as the stream
// does: broken at a size below the header, closed at its end.
#include "FuzzSupport.h"

#include "Platform/MachPorts/MachPorts.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The biggest stream: it must fit the socket's buffer, since nothing reads
// while it is written.
constexpr size_t kMostBytes = 1 << 15;

void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("mach_messages", what);
}

struct Event
{
    enum Kind
    {
        received,
        discarded,
        closed,
        failed
    } kind;
    std::vector<uint8_t> bytes; // a received message
    bool operator==(const Event& other) const { return kind == other.kind && bytes == other.bytes; }
};

// What the stream holds, from its headers alone.
std::vector<Event> Expected(const uint8_t* stream, size_t size, uint32_t capacity)
{
    std::vector<Event> events;
    size_t at = 0;
    while (size - at >= Platform::kMachHeaderBytes)
    {
        uint32_t total;
        std::memcpy(&total, stream + at + Platform::kMachSizeOffset, sizeof total);
        if (total < Platform::kMachHeaderBytes)
        {
            events.push_back({Event::failed, {}});
            return events;
        }
        if (total > size - at)
            break;
        if (total <= capacity)
            events.push_back({Event::received, std::vector<uint8_t>(stream + at, stream + at + total)});
        else
            events.push_back({Event::discarded, {}});
        at += total;
    }
    events.push_back({Event::closed, {}});
    return events;
}

struct Pair
{
    int fds[2] = {-1, -1};
    Pair()
    {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            Fuzz::Fail("mach_messages", "no socket pair");
        int room = int(kMostBytes) * 4;
        setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    }
    ~Pair()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void Send(const uint8_t* bytes, size_t size)
    {
        if (size && !Platform::MachSendMessage(fds[0], bytes, uint32_t(size), 1000))
            Fuzz::Fail("mach_messages", "the stream can't be sent");
    }
    void End() { shutdown(fds[0], SHUT_WR); }
};

std::vector<Event> ReceiveWhole(const uint8_t* stream, size_t size, uint32_t capacity)
{
    Pair pair;
    pair.Send(stream, size);
    pair.End();
    std::vector<Event> events;
    std::vector<uint8_t> buffer(capacity);
    for (;;)
    {
        uint32_t length = 0;
        switch (Platform::MachReceiveMessage(pair.fds[1], buffer.data(), capacity, length, 1000))
        {
        case Platform::MachReceiveResult::received:
            Check(length >= Platform::kMachHeaderBytes && length <= capacity, "a received size out of range");
            events.push_back(
                {Event::received, std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)});
            break;
        case Platform::MachReceiveResult::discarded:
            Check(length > capacity, "a message that fits was dropped");
            events.push_back({Event::discarded, {}});
            break;
        case Platform::MachReceiveResult::closed:
            events.push_back({Event::closed, {}});
            return events;
        case Platform::MachReceiveResult::failed:
            events.push_back({Event::failed, {}});
            return events;
        case Platform::MachReceiveResult::timedOut:
            Fuzz::Fail("mach_messages", "the receive waited on a stream that has ended");
        }
    }
}

std::vector<Event> ReadInPieces(const uint8_t* stream, size_t size, uint32_t capacity, size_t piece)
{
    Pair pair;
    const int flags = fcntl(pair.fds[1], F_GETFL);
    fcntl(pair.fds[1], F_SETFL, flags | O_NONBLOCK);
    Platform::MachMessageReader reader;
    std::vector<uint8_t> buffer(capacity);
    std::vector<Event> events;
    size_t sent = 0;
    bool ended = false;
    for (;;)
    {
        switch (reader.ReadAvailable(pair.fds[1], buffer.data(), capacity))
        {
        case Platform::MachMessageReader::Status::received:
        {
            const uint32_t length = reader.MessageSize();
            Check(length >= Platform::kMachHeaderBytes && length <= capacity, "a read size out of range");
            Check(!reader.InMessage(), "a whole message leaves the reader inside one");
            events.push_back(
                {Event::received, std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)});
            continue;
        }
        case Platform::MachMessageReader::Status::discarded:
            Check(reader.MessageSize() > capacity, "a message that fits was dropped");
            events.push_back({Event::discarded, {}});
            continue;
        case Platform::MachMessageReader::Status::closed:
            events.push_back({Event::closed, {}});
            return events;
        case Platform::MachMessageReader::Status::failed:
            events.push_back({Event::failed, {}});
            return events;
        case Platform::MachMessageReader::Status::partial:
            Check(!ended, "the reader waits on a stream that has ended");
            break;
        }
        // The reader has taken all there is: the next piece arrives.
        const size_t count = std::min(piece, size - sent);
        pair.Send(stream + sent, count);
        sent += count;
        if (sent == size)
        {
            pair.End();
            ended = true;
        }
    }
}

std::string Describe(const std::vector<Event>& events)
{
    std::string text;
    for (const Event& e : events)
        text += e.kind == Event::received    ? "received(" + std::to_string(e.bytes.size()) + ") "
                : e.kind == Event::discarded ? "discarded "
                : e.kind == Event::closed    ? "closed "
                                             : "failed ";
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t capacity = Platform::kMachHeaderBytes + data[0];
    const size_t piece = 1 + data[1] % 64;
    const uint8_t* stream = data + 2;
    const size_t length = std::min(size - 2, kMostBytes);

    const std::vector<Event> expected = Expected(stream, length, capacity);
    const std::vector<Event> whole = ReceiveWhole(stream, length, capacity);
    Check(whole == expected, "the receive gave " + Describe(whole) + "for " + Describe(expected));
    const std::vector<Event> pieces = ReadInPieces(stream, length, capacity, piece);
    Check(pieces == expected, "the reader gave " + Describe(pieces) + "for " + Describe(expected));
    return 0;
}

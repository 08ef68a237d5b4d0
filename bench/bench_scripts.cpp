// Token recording and reading, which run inside every user action: one
// million 12-byte parameter-change tokens written into a channel and read
// back, through a memory channel and through a library channel (the paged
// script store), each beside a memcpy of the same 12 MB. The library rows
// are also timed beside the memory rows (`x_ref` the library's time as a
// multiple of memory's). `tokens_per_s` is the subject's rate on one thread.
#include "BenchSupport.h"

#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/Session.h"

#include <cstring>
#include <vector>

using Halvane::Tavrin::Content::ScriptLibrary;

namespace
{
constexpr int kTokens = 1000000;
constexpr size_t kStreamBytes = size_t(kTokens) * 12;

ScriptLibrary& Library()
{
    static ScriptLibrary library("bench");
    ScriptLibrary::SetCurrent(&library);
    return library;
}

void WriteTokens(session_channel* ch)
{
    for (int i = 0; i < kTokens; ++i)
        rec_long_parameter_change_direct(ch, short(1 + (i & 127)), int32_t(i) * 3);
}

int64_t ReadTokens(session_channel* ch)
{
    int64_t sum = 0;
    token_header h;
    int32_t v;
    for (int i = 0; i < kTokens; ++i)
    {
        if (session_get_bytes(ch, &h, 8, kFieldHeader) != 0 ||
            session_get_bytes(ch, &v, 4, kField32Fixed) != 0)
            break;
        sum += v + h.parameter;
    }
    return sum;
}

// A channel that records, opened afresh (untimed) before each pass; the
// previous one is closed and its storage released.
struct Recording
{
    explicit Recording(short mode) : mode(mode) {}
    ~Recording() { Close(); }
    void Reopen()
    {
        Close();
        ch = token_start(mode, 0);
    }
    void Close()
    {
        if (!ch)
            return;
        token_end(ch);
        delete_last_recording(ch);
        session_free(ch);
        ch = nullptr;
    }
    short mode;
    session_channel* ch = nullptr;
};

// A recorded stream and a reading channel positioned at its start before
// each pass.
struct Recorded
{
    explicit Recorded(short mode) : mode(mode)
    {
        writer = token_start(mode, 0);
        WriteTokens(writer);
        token_end(writer);
    }
    ~Recorded()
    {
        if (reader != writer)
            session_free(reader);
        delete_last_recording(writer);
        session_free(writer);
    }
    void Rewind()
    {
        if (mode == kMemoryChannel)
        {
            session_address(writer, 0);
            reader = writer;
            return;
        }
        if (reader != writer)
            session_free(reader);
        reader = session_init(kLibraryChannel, writer->script_no, 0, nullptr);
    }
    short mode;
    session_channel* writer = nullptr;
    session_channel* reader = nullptr;
};

struct Copy
{
    std::vector<uint8_t> from = std::vector<uint8_t>(kStreamBytes, 7),
                         to = std::vector<uint8_t>(kStreamBytes);
    void Run() { std::memcpy(to.data(), from.data(), kStreamBytes); }
};

void Rate(benchmark::State& state, const TavrinBench::PairedTimes& t)
{
    if (t.subjectSeconds > 0)
        state.counters["tokens_per_s"] = double(kTokens) * double(t.passes) / t.subjectSeconds;
}

void Write(benchmark::State& state, short mode)
{
    Library();
    Recording recording(mode);
    Copy copy;
    auto t = TavrinBench::RunBesideReference(
        state, [&] { WriteTokens(recording.ch); }, [&] { copy.Run(); }, [&] { recording.Reopen(); });
    Rate(state, t);
}

void Read(benchmark::State& state, short mode)
{
    Library();
    Recorded recorded(mode);
    Copy copy;
    int64_t sink = 0;
    auto t = TavrinBench::RunBesideReference(
        state, [&] { sink += ReadTokens(recorded.reader); }, [&] { copy.Run(); }, [&] { recorded.Rewind(); });
    benchmark::DoNotOptimize(sink);
    Rate(state, t);
}

void LibraryBesideMemoryWrite(benchmark::State& state)
{
    Library();
    Recording paged(kLibraryChannel), memory(kMemoryChannel);
    auto t = TavrinBench::RunBesideReference(
        state, [&] { WriteTokens(paged.ch); },
        [&]
        {
            memory.Reopen();
            WriteTokens(memory.ch);
        },
        [&] { paged.Reopen(); });
    Rate(state, t);
}

void LibraryBesideMemoryRead(benchmark::State& state)
{
    Library();
    Recorded paged(kLibraryChannel), memory(kMemoryChannel);
    int64_t sink = 0;
    auto t = TavrinBench::RunBesideReference(
        state, [&] { sink += ReadTokens(paged.reader); },
        [&]
        {
            memory.Rewind();
            sink += ReadTokens(memory.reader);
        },
        [&] { paged.Rewind(); });
    benchmark::DoNotOptimize(sink);
    Rate(state, t);
}

void RegisterRows()
{
    using TavrinBench::BesideReference;
    BesideReference("Write1MTokens/memory_channel/vs_memcpy", benchmark::kMillisecond,
                    [](benchmark::State& s) { Write(s, kMemoryChannel); });
    BesideReference("Write1MTokens/library_channel/vs_memcpy", benchmark::kMillisecond,
                    [](benchmark::State& s) { Write(s, kLibraryChannel); });
    BesideReference("Read1MTokens/memory_channel/vs_memcpy", benchmark::kMillisecond,
                    [](benchmark::State& s) { Read(s, kMemoryChannel); });
    BesideReference("Read1MTokens/library_channel/vs_memcpy", benchmark::kMillisecond,
                    [](benchmark::State& s) { Read(s, kLibraryChannel); });
    BesideReference("Write1MTokens/library_channel/vs_memory_channel", benchmark::kMillisecond,
                    LibraryBesideMemoryWrite);
    BesideReference("Read1MTokens/library_channel/vs_memory_channel", benchmark::kMillisecond,
                    LibraryBesideMemoryRead);
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}

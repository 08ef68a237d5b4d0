// Token recording and reading, which run inside every user action: one
// million 12-byte parameter-change tokens written into a channel and read
// back, through a memory channel and through a library channel (the paged
// script store), each beside a memcpy of the same 12 MB. The library rows
// are also timed beside the memory rows (`x_ref` the library's time as a
// multiple of memory's). `tokens_per_s` is the subject's rate on one thread.
//
// Text scripts: one million "pnt" lines as the writer prints them, read
// into tokens and printed back, each beside a memcpy of the text
// (`lines_per_s`; `allocations_per_line` counts operator new and malloc
// calls of the C++ library during the timed passes). Playback: one million
// steps of a token whose handler only reads its payload, beside the same
// handler called over the same bytes without the player (`step_ns` the
// player's time per token beyond the handler's).
#include "BenchSupport.h"

#include "Platform/Memory/Memory.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "ZkCore/TZkStringUTF8.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
std::atomic<int64_t> gAllocations{0};
}

void* operator new(size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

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

// The "pnt" line as the point handler prints it: eight fields, x and y and
// the pen's values in 16.16, the time a whole number. The stroke tokens
// come with the painting scripts; this handler reads and writes the same
// form through the same field readers and writer so the text paths can be
// measured now.
constexpr int kLines = 1000000;
constexpr short kPointToken = 2;
const char* const kPointKeys[8] = {"x", "y", "time", "prs", "tlt", "brg", "whl", "rot"};

bool bench_point(short mode, session_channel* ch, token_header* header, char** text, bool)
{
    int32_t v[8];
    switch (mode)
    {
    case 0:
        return register_token_row(kPointToken, bench_point);
    case 1:
    {
        for (int i = 0; i < 8; ++i)
            if (!(i == 2 ? kw_long(text, kPointKeys[i], &v[i], 1, 0)
                         : kw_fixed(text, kPointKeys[i], &v[i], 1, 0)))
                return false;
        if (!assure_eol(text))
            return false;
        token_header h{kPointToken, 0, kTokenHeaderBytes + 32};
        token_put_inner(ch, &h, sizeof h, kFieldHeader);
        token_put_inner(ch, v, sizeof v, kField32Fixed);
        return true;
    }
    case 2:
    case 3:
        if (session_get_bytes(ch, v, sizeof v, kField32Fixed) != 0)
            return false;
        if (mode == 2)
            return script_printf(
                       "pnt x %7.2f y %7.2f time %ld prs %4.2f tlt %4.2f brg %4.2f whl %4.2f rot %4.2f\n",
                       v[0] / 65536.0, v[1] / 65536.0, long(v[2]), v[3] / 65536.0, v[4] / 65536.0,
                       v[5] / 65536.0, v[6] / 65536.0, v[7] / 65536.0) != EOF;
        (void)header;
        return true;
    default:
        return true;
    }
}

bool Registry()
{
    static bool ready = []
    {
        bind_script_handler("proc_point", bench_point);
        return initialize_scripts();
    }();
    return ready;
}

// A million points of a stroke as tokens, and as the text they print to.
struct PointScript
{
    PointScript()
    {
        Registry();
        session_channel* ch = token_start(kMemoryChannel, 0);
        for (int i = 0; i < kLines; ++i)
        {
            int32_t v[8] = {
                (i % 4000) * 65536 + 32768, (i % 3000) * 65536 + 16384, i, 40000, 12000, 60000, 0, 3000};
            token_header h{kPointToken, 0, kTokenHeaderBytes + 32};
            token_put_inner(ch, &h, sizeof h, kFieldHeader);
            token_put_inner(ch, v, sizeof v, kField32Fixed);
        }
        const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
        tokens.assign(start, static_cast<const uint8_t*>(ch->cursor));
        token_end(ch);
        session_free(ch);
        text.resize(tokens.size() * 4);
        FILE* f = fmemopen(text.data(), text.size(), "w");
        session_to_text_file(tokens.data(), uint32_t(tokens.size()), f, false);
        text.resize(size_t(std::ftell(f)));
        std::fclose(f);
        out.resize(text.size() + 4096);
    }
    std::vector<uint8_t> tokens;
    std::string text;
    std::vector<char> out;
};

PointScript& Points()
{
    static PointScript points;
    return points;
}

void LinesCounters(benchmark::State& state, const TavrinBench::PairedTimes& t, int64_t allocations)
{
    if (t.subjectSeconds > 0)
        state.counters["lines_per_s"] = double(kLines) * double(t.passes) / t.subjectSeconds;
    if (t.passes > 0)
        state.counters["allocations_per_line"] = double(allocations) / double(kLines * (t.passes + 1));
}

void ImportPointLines(benchmark::State& state)
{
    PointScript& p = Points();
    session_channel* ch = nullptr;
    std::vector<char> copy(p.text.size());
    int64_t allocations = 0;
    auto t = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            int64_t before = gAllocations;
            FILE* f = fmemopen(p.text.data(), p.text.size(), "rb");
            if (!text_stream_to_session(ch, f))
                state.SkipWithError("the printed points did not read back");
            std::fclose(f);
            allocations += gAllocations - before;
        },
        [&] { std::memcpy(copy.data(), p.text.data(), p.text.size()); },
        [&]
        {
            if (ch)
            {
                token_end(ch);
                session_free(ch);
            }
            ch = token_start(kMemoryChannel, 0);
            // Room for the whole script, so that the pass measures reading.
            SetHandleSize(ch->data, int32_t(p.tokens.size() + 65536));
            ch->cursor = reinterpret_cast<uint8_t*>(*ch->data);
            ch->space = ch->capacity = int32_t(p.tokens.size() + 65536);
        });
    if (ch)
    {
        token_end(ch);
        session_free(ch);
    }
    LinesCounters(state, t, allocations);
}

void ExportPointLines(benchmark::State& state)
{
    PointScript& p = Points();
    std::vector<char> copy(p.text.size());
    int64_t allocations = 0;
    auto t = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            int64_t before = gAllocations;
            FILE* f = fmemopen(p.out.data(), p.out.size(), "w");
            if (!session_to_text_file(p.tokens.data(), uint32_t(p.tokens.size()), f, false))
                state.SkipWithError("the points did not print");
            std::fclose(f);
            allocations += gAllocations - before;
        },
        [&] { std::memcpy(copy.data(), p.text.data(), p.text.size()); });
    LinesCounters(state, t, allocations);
}

// Playback steps of a token whose handler reads its 32-byte payload.
constexpr short kStepToken = 200;
int64_t gStepSink = 0;

bool bench_step(short mode, session_channel* ch, token_header*, char**, bool)
{
    int32_t v[8];
    if (mode != 3 || session_get_bytes(ch, v, sizeof v, kField32Fixed) != 0)
        return false;
    gStepSink += v[0];
    return true;
}

void PlaybackSteps(benchmark::State& state)
{
    PointScript& p = Points();
    std::vector<uint8_t> steps = p.tokens;
    for (size_t at = 0; at < steps.size(); at += 40)
        steps[at + 1] = uint8_t(kStepToken);
    to_table[kStepToken] = token_table_entry{bench_step, 0, 0};
    auto t = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            if (!playback_session(steps.data(), int32_t(steps.size()), TZkStringUTF8("steps"), false))
                state.SkipWithError("the playback failed");
        },
        [&]
        {
            session_channel* ch = session_init(kMemoryChannel, steps.data(), int32_t(steps.size()));
            token_header h;
            while (session_get_bytes(ch, &h, sizeof h, kFieldHeader) == 0)
                bench_step(3, ch, &h, nullptr, false);
            session_free(ch);
        });
    benchmark::DoNotOptimize(gStepSink);
    if (t.passes > 0)
        state.counters["step_ns"] = (t.subjectSeconds - t.referenceSeconds) * 1e9 / double(t.passes * kLines);
    t.SetPerCallCounters(state, kLines);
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
    BesideReference("Import1MPointLines/vs_memcpy", benchmark::kMillisecond, ImportPointLines);
    BesideReference("Export1MPointLines/vs_memcpy", benchmark::kMillisecond, ExportPointLines);
    BesideReference("Play1MSteps/vs_handler_alone", benchmark::kMillisecond, PlaybackSteps);
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}

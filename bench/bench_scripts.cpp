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
//
// Strokes: the stroke tokens of a recorded stroke decoded and played
// through the stroke life cycle (draw_next_point) onto a document, beside
// the same samples handed straight to the brush engine
// (BrushEngine_brush_next_point), at radius 4 and 24 (`x_ref`: the played
// stroke's time as a multiple of the engine's; `allocations_per_sample`).
// Recording: samples buffered and packed into stroke tokens
// (`record_ns_per_sample`), beside copying them.
#include "BenchSupport.h"

#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/BrushEngineInit.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PaintWell.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/StrokeDriver.h"
#include "Platform/Bundles/Bundles.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Resources/Resources.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Events/BrushEngineStartup.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Scripts/StrokeTokens.h"
#include "TavrinRIPLib/IRIP.h"
#include "Utility/Random.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "ZkCore/TZkStringUTF8.h"

#include <atomic>
#include <cmath>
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

// A stroke of kStrokeSamples samples zigzagging over a 1024-pixel document,
// its tokens as the recorder writes them, and the engine set up with the
// round method at a given radius.
constexpr int kStrokeSamples = 4000;
constexpr int kStrokeSide = 1024;

struct StrokeBench
{
    StrokeBench()
    {
        IRIP* core = RIP_instance();
        core->SetTileServerToMemorySwap(true);
        if (!core->init())
        {
            std::fprintf(stderr, "the raster core did not start\n");
            std::exit(1);
        }
        Platform::SetPhysicalMemoryOverride(uint64_t(4) << 30);
        core->SetPhysicalMemoryUsage(80);
        Platform::SetBundleResourcesFolder(TAVRIN_BUILD_SHARE);
        Platform::LoadApplicationResourceFolder(Platform::BundleResourcesFolder() + "/Resources");
        InitBrushEngine();
        if (!BrushEngine_brush_init(*core))
        {
            std::fprintf(stderr, "the brush engine did not start\n");
            std::exit(1);
        }
        document = make_picture(kStrokeSide, kStrokeSide, TZkStringUTF8("bench"), 0x00FFFFFF, false, false);
        if (!document)
        {
            std::fprintf(stderr, "no document\n");
            std::exit(1);
        }
        canvas_main_buffer = document;
        bind_stroke_token_handlers();
        initialize_scripts();
        for (int i = 0; i < kStrokeSamples; ++i)
        {
            const double f = double(i) / kStrokeSamples;
            BrushSavePnt s{};
            s.x = int32_t((100 + 800 * std::fabs(std::sin(f * 9.0))) * 65536);
            s.y = int32_t((100 + 800 * f) * 65536);
            s.time = i / 2;
            s.pressure = int32_t(0x4000 + 0xB000 * std::fabs(std::sin(f * 31.0)));
            s.tilt = int32_t(0x8000 * f), s.bearing = 0x2000, s.wheel = 0x10000;
            samples.push_back(s);
        }
        session_channel* ch = token_start(kMemoryChannel, 0);
        ch->flags |= kChannelBroadcast;
        rec_stroke_start();
        for (BrushSavePnt& s : samples)
            rec_point(&s);
        rec_stroke_end();
        rec_token_direct(ch, 0);
        const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
        tokens.assign(start, static_cast<const uint8_t*>(ch->cursor));
        token_end(ch);
        session_free(ch);
        // The engine's row gets the samples as the tokens carry them
        // (positions to 1/256 pixel, pressure to 8 bits), so both rows lay
        // the same dabs.
        std::vector<BrushSavePnt> decoded;
        for (size_t at = 0; at + 8 <= tokens.size();)
        {
            const int number = tokens[at] << 8 | tokens[at + 1];
            const uint16_t flags = uint16_t(tokens[at + 2] << 8 | tokens[at + 3]);
            const int32_t length = int32_t(uint32_t(tokens[at + 4]) << 24 | uint32_t(tokens[at + 5]) << 16 |
                                           uint32_t(tokens[at + 6]) << 8 | tokens[at + 7]);
            if (number == 0 || length < 8)
                break;
            if (number == 335 && decode_multipoint(tokens.data() + at + 8, length - 8, 8, flags, decoded))
                played.insert(played.end(), decoded.begin(), decoded.end());
            else if (number == 334)
            {
                int32_t f[8];
                for (int i = 0; i < 8; ++i)
                {
                    const uint8_t* p = tokens.data() + at + 8 + 4 * i;
                    f[i] = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
                }
                BrushSavePnt s;
                std::memcpy(&s, f, sizeof s);
                played.push_back(s);
            }
            at += size_t(length);
        }
        if (played.size() != samples.size())
        {
            std::fprintf(stderr, "the recorded stroke does not read back\n");
            std::exit(1);
        }
    }
    void Variant(float radius)
    {
        bdef = BrushDefinition();
        bdef.radius = radius;
        bdef.pen_type = 2;
        bdef.opacity_animator = 4;
        bdef.advance = 0.25f;
        build_brush(nullptr, nullptr);
        set_pen_type();
        set_standard_store_level_procs();
        update_transform();
        set_brush_state_cur_color(0x00204080);
    }
    // The same samples straight into the engine.
    void Engine()
    {
        set_drawing_buffer();
        StrokeParams params{};
        params.direction = &stroke_direc;
        StructuredCloneParams clone;
        const double centre[2] = {0, 0};
        for (size_t i = 0; i < played.size(); ++i)
        {
            BrushSavePnt s = played[i];
            if (i == 0)
            {
                // The wells a stroke starts with, as the engine's own replay does.
                const Point p = {int16_t((s.y + 0x8000) >> 16), int16_t((s.x + 0x8000) >> 16)};
                last_dab_color = well_init(&s, pBSR->cur_color, false, false);
                if (use_pixel_well())
                    pixel_well_init(p, 0, 0);
                if (use_pixel_well_depth())
                    pixel_well_depth_init(p, 0, 0);
                BrushEngine_brush_first_point(&s, params, clone, false, 0, nullptr, 0, centre);
            }
            else
                BrushEngine_brush_next_point(&s, params, clone, false, 0, nullptr, 0, centre);
        }
        BrushEngine_brush_draw_end(0);
        finish_batch_draw();
    }
    canvas* document = nullptr;
    std::vector<BrushSavePnt> samples, played;
    std::vector<uint8_t> tokens;
};

StrokeBench& Strokes()
{
    static StrokeBench bench;
    return bench;
}

void PlayStrokeTokens(benchmark::State& state, float radius)
{
    Library();
    StrokeBench& b = Strokes();
    b.Variant(radius);
    int64_t allocations = 0;
    auto t = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            const int64_t before = gAllocations;
            if (!playback_session(b.tokens.data(), int32_t(b.tokens.size()), TZkStringUTF8("stroke"), false))
                state.SkipWithError("the stroke did not play");
            allocations += gAllocations - before;
        },
        [&] { b.Engine(); });
    if (t.passes > 0)
        state.counters["allocations_per_sample"] =
            double(allocations) / double(kStrokeSamples * (t.passes + 1));
}

void RecordStrokeSamples(benchmark::State& state)
{
    Library();
    StrokeBench& b = Strokes();
    session_channel* ch = nullptr;
    std::vector<BrushSavePnt> copy(b.samples.size());
    auto t = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            rec_stroke_start();
            for (BrushSavePnt& s : b.samples)
                rec_point(&s);
            rec_stroke_end();
        },
        [&] { std::memcpy(copy.data(), b.samples.data(), b.samples.size() * sizeof(BrushSavePnt)); },
        [&]
        {
            if (ch)
            {
                token_end(ch);
                session_free(ch);
            }
            ch = token_start(kMemoryChannel, 0);
            ch->flags |= kChannelBroadcast;
        });
    if (ch)
    {
        token_end(ch);
        session_free(ch);
    }
    if (t.passes > 0)
        state.counters["record_ns_per_sample"] = t.subjectSeconds * 1e9 / double(t.passes * kStrokeSamples);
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
    BesideReference("PlayStrokeTokens/radius_4/vs_brush_next_point", benchmark::kMillisecond,
                    [](benchmark::State& s) { PlayStrokeTokens(s, 4.0f); });
    BesideReference("PlayStrokeTokens/radius_24/vs_brush_next_point", benchmark::kMillisecond,
                    [](benchmark::State& s) { PlayStrokeTokens(s, 24.0f); });
    BesideReference("Record4000StrokeSamples/vs_memcpy", benchmark::kMillisecond, RecordStrokeSamples);
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}

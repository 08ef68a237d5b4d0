// Strokes through the script stream: what the life cycle records, how the
// samples pack into multipoint tokens and read back (text and binary), the
// drawing target's refusals and the stroke preflight's alerts.
#include "ScriptTestSupport.h"

#include "BrushEngine/BrushState.h"
#include "Platform/Events/Ticks.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/Picture/Picture.h"
#include "Source/Movies/MovieFrames.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Startup/Preferences.h"
#include "Source/Cloning/CloneMarker.h"
#include "Source/Scripts/StrokeTokens.h"
#include "Source/WetLayers/WetLayerClasses.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Contents/Nozzle.h"
#include "Source/Tools/BrushSubstitution.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Paths/Frisket.h"
#include "Source/Channels/Channels.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "BrushEngine/BrushEngineHost.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Picture/PluginBrush.h"
#include "Utility/queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> engineCalls;

struct Token
{
    short number;
    uint16_t flags;
    int32_t length;
    size_t at;
};

std::vector<Token> Tokens(const std::vector<uint8_t>& b)
{
    std::vector<Token> out;
    for (size_t at = 0; at + 8 <= b.size();)
    {
        Token t{short(b[at] << 8 | b[at + 1]), uint16_t(b[at + 2] << 8 | b[at + 3]),
                int32_t(uint32_t(b[at + 4]) << 24 | uint32_t(b[at + 5]) << 16 | uint32_t(b[at + 6]) << 8 |
                        b[at + 7]),
                at};
        out.push_back(t);
        if (t.length < 8)
            break;
        at += size_t(t.length);
    }
    return out;
}

BrushSavePnt Sample(double x, double y, int32_t time, int32_t pressure = 0x8000, int32_t tilt = 0x1000)
{
    BrushSavePnt s{};
    s.x = int32_t(x * 65536), s.y = int32_t(y * 65536), s.time = time;
    s.pressure = pressure, s.tilt = tilt, s.bearing = 0x2000, s.wheel = 0x10000, s.rotation = 0;
    return s;
}

class StrokeTokens : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Platform::UseVirtualTicks(1000);
        bind_stroke_token_handlers();
        ASSERT_TRUE(initialize_scripts());
        engineCalls.clear();
        stroke_engine_entries.first_point = [](BrushSavePnt*) { engineCalls.push_back("first"); };
        stroke_engine_entries.next_point = [](BrushSavePnt*) { engineCalls.push_back("next"); };
        stroke_engine_entries.draw_end = [] { engineCalls.push_back("end"); };
        stroke_engine_entries.start_wells = [](BrushSavePnt*, bool) {};
        savedState = pBSR;
        pBSR = &state;
        savedVariant = bdef;
        bdef = BrushDefinition();
        bdef.pen_type = 1;
        canvas_main_buffer = &doc;
        start_stroke();
        stroke_record = false;
        nrecpoint = 0; // a text import's stroke end leaves its count
    }
    void TearDown() override
    {
        stroke_engine_entries = StrokeEngineEntries();
        stroke_drawing_host = StrokeDrawingHost();
        stroke_token_host = StrokeTokenHost();
        doc.set_selected_cruiser(nullptr);
        canvas_main_buffer = nullptr;
        clear_drawing_buffer();
        draw_in_output_point = false;
        bdef = savedVariant;
        pBSR = savedState;
        unbind_script_handlers();
        Platform::UseRealTicks();
        ScriptTest::TearDown();
    }

    // A stroke of n samples recorded live; the tokens written.
    std::vector<Token> RecordStroke(int n, std::vector<uint8_t>* bytes = nullptr)
    {
        session_channel* ch = BroadcastMemoryChannel();
        for (int i = 0; i < n; ++i)
        {
            BrushSavePnt s = Sample(10 + i, 20 + i * 0.5, 100 + i);
            i == 0 ? draw_first_point(&s) : draw_next_point(&s);
        }
        draw_end();
        std::vector<uint8_t> written = Written(ch);
        token_end(ch);
        session_free(ch);
        if (bytes)
            *bytes = written;
        return Tokens(written);
    }

    bool Import(const std::string& text, std::vector<uint8_t>& bytes)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        const bool ok = text_stream_to_session(ch, f);
        std::fclose(f);
        bytes = Written(ch);
        token_end(ch);
        session_free(ch);
        return ok;
    }

    static std::string Print(const std::vector<uint8_t>& bytes)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, false);
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        return text;
    }

    canvas doc{false};
    BrushStateRec state;
    BrushStateRec* savedState = nullptr;
    BrushDefinition savedVariant;
};

TEST_F(StrokeTokens, SamplesPackIntoTokensOfTwenty)
{
    struct Case
    {
        int samples;
        std::vector<short> tokens;
        std::vector<int> counts; // samples of each 335
    };
    const Case cases[] = {
        {1, {1, 334, 3}, {}},
        {2, {1, 335, 3}, {2}},
        {20, {1, 335, 3}, {20}},
        {21, {1, 335, 334, 3}, {20}},
        {41, {1, 335, 335, 334, 3}, {20, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.samples);
        engineCalls.clear();
        std::vector<uint8_t> bytes;
        std::vector<Token> tokens = RecordStroke(c.samples, &bytes);
        std::vector<short> numbers;
        std::vector<int> counts;
        for (const Token& t : tokens)
        {
            numbers.push_back(t.number);
            if (t.number == 335)
                counts.push_back(bytes[t.at + 8] << 8 | bytes[t.at + 9]);
            if (t.number == 334)
                EXPECT_EQ(t.length, 40);
        }
        EXPECT_EQ(numbers, c.tokens);
        EXPECT_EQ(counts, c.counts);
        ASSERT_FALSE(engineCalls.empty());
        EXPECT_EQ(engineCalls.front(), "first");
        EXPECT_EQ(engineCalls.back(), "end");
        EXPECT_EQ(engineCalls.size(), size_t(c.samples + 1));
    }
}

TEST_F(StrokeTokens, ACapturedStrokeKeepsItsFirstTwelveHundredSamples)
{
    stroke_record = true;
    std::vector<uint8_t> bytes;
    std::vector<Token> tokens = RecordStroke(1250, &bytes);
    EXPECT_EQ(nstroke, kStoredStrokeSamples);
    EXPECT_FALSE(stroke_record) << "consumed by the stroke";
    int recorded = 0;
    for (const Token& t : tokens)
        recorded += t.number == 335 ? bytes[t.at + 8] << 8 | bytes[t.at + 9] : t.number == 334 ? 1 : 0;
    EXPECT_EQ(recorded, 1250) << "every sample is still recorded";
    EXPECT_EQ(stroke_array[1199].time, 100 + 1199);
}

TEST_F(StrokeTokens, AMultiStrokeLaysItsDabsAtTheEnd)
{
    bdef.stroke_type = 1;
    bdef.njitter = 2;
    bdef.jitter = 1.0f;
    static std::vector<std::string>* seen;
    seen = &engineCalls;
    stroke_drawing_host.done_with_undo = [] { seen->push_back("undo closed"); };
    RecordStroke(5);
    // Two sub-strokes of the five samples, laid only at pen-up.
    std::vector<std::string> expected;
    for (int k = 0; k < 2; ++k)
    {
        expected.push_back("first");
        for (int i = 1; i < 5; ++i)
            expected.push_back("next");
    }
    expected.push_back("undo closed");
    EXPECT_EQ(engineCalls, expected);
    EXPECT_EQ(nstroke, 0) << "the collected samples are spent";

    engineCalls.clear();
    bdef.njitter = 0;
    RecordStroke(5);
    EXPECT_EQ(engineCalls, std::vector<std::string>{"undo closed"}) << "no sub-strokes, nothing painted";

    // A jitter beyond the 16.16 range is saturated, not converted undefined.
    engineCalls.clear();
    bdef.njitter = 1;
    bdef.jitter = 1e30f;
    RecordStroke(3);
    EXPECT_EQ(engineCalls, (std::vector<std::string>{"first", "next", "next", "undo closed"}));
}

namespace
{
struct WindowInvalidation
{
    int left, top, width, height;
    bool operator==(const WindowInvalidation&) const = default;
};
std::vector<WindowInvalidation> invalidated;
} // namespace

TEST_F(StrokeTokens, AMultiStrokeMarksEachSampleInTheEditAreaAndErasesTheMarksAtTheEnd)
{
    bdef.stroke_type = 1;
    bdef.njitter = 1;
    const CanvasHost savedHost = canvas_host;
    int windowStandIn = 0, areaStandIn = 0;
    static EditArea* area;
    area = reinterpret_cast<EditArea*>(&areaStandIn);
    doc.doc_window = reinterpret_cast<DocWindow*>(&windowStandIn);
    canvas_host.window_edit_area = [](DocWindow*) { return area; };
    // The view shows the picture 100 pixels right and 50 down; the area
    // ends before the last sample's column (114).
    canvas_host.edit_area_content_rect = [](EditArea*, Rect& r)
    {
        r = Rect{0, 0, 200, 114};
        return true;
    };
    invalidated.clear();
    canvas_host.edit_area_invalidate_window = [](EditArea* a, int left, int top, int width, int height)
    {
        EXPECT_EQ(a, area);
        invalidated.push_back({left, top, width, height});
    };
    const int32_t pictureAnchor[2] = {0, 0}, windowAnchor[2] = {100 << 16, 50 << 16};
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    doc.transforms.Init(pictureAnchor, windowAnchor, 0x10000, identity);
    std::vector<uint32_t> pixels(200 * 200, 0xFFFFFFFFu);
    PixMap map{reinterpret_cast<Ptr>(pixels.data()), 200 * 4, Rect{0, 0, 200, 200}, 32, 0};
    Platform::SetPortPixMap(&map);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);

    // Samples (10 + i, 20 + i / 2) fall on window pixels (110, 70), (111,
    // 70), (112, 71), (113, 71) and (114, 72), the last outside the area.
    RecordStroke(5);
    for (int i = 0; i < 4; ++i)
    {
        const int x = 110 + i, y = 70 + i / 2;
        EXPECT_EQ(pixels[size_t(y * 200 + x)], 0xFF000000u) << "mark at " << x << "," << y;
    }
    EXPECT_EQ(pixels[size_t(72 * 200 + 114)], 0xFFFFFFFFu) << "outside the edit area nothing is drawn";
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), 4);
    EXPECT_EQ(invalidated, (std::vector<WindowInvalidation>{{110, 70, 4, 2}}))
        << "the marks' rectangle grown by a pixel at the bottom and right";
    EXPECT_EQ(jitter_stroke_rect.left, 110);
    EXPECT_EQ(jitter_stroke_rect.bottom, 72);

    // A full playback draws no marks and erases nothing.
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    invalidated.clear();
    setFullPlayback(true);
    RecordStroke(5);
    setFullPlayback(false);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 200 * 200);
    EXPECT_TRUE(invalidated.empty());

    // A single stroke leaves no marks.
    bdef.stroke_type = 0;
    RecordStroke(5);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 200 * 200);
    EXPECT_TRUE(invalidated.empty());

    Platform::SetPortPixMap(nullptr);
    doc.doc_window = nullptr;
    canvas_host = savedHost;
}

TEST_F(StrokeTokens, PaintingInsideTheSelectionWarnsWhenTheStrokeMissedIt)
{
    static Rect painted;
    stroke_engine_entries.first_point = [](BrushSavePnt*) { output_point_update(&painted, 0, false); };
    const uint8_t savedWarn = prefs.raw[653];
    struct Case
    {
        const char* what;
        bool inside, loaded, warnPref, renderedPaths, fullPlayback;
        int16_t penType, strokeType;
        Rect painted;
        size_t alerts;
    };
    const Rect far{25, 25, 30, 30}, near{19, 19, 25, 25}, justOutside{20, 20, 24, 24};
    const Case cases[] = {
        {"painting inside, no rendered paths: always", true, false, true, false, false, 1, 0, near, 1},
        {"a Multi stroke is warned at its end too", true, false, true, false, false, 1, 1, near, 1},
        {"painting outside the paths", false, false, true, false, false, 1, 0, near, 0},
        {"a loaded selection", true, true, true, false, false, 1, 0, near, 0},
        {"the preference is off", true, false, false, false, false, 1, 0, near, 0},
        {"during a full playback", true, false, true, false, true, 1, 0, near, 0},
        {"Frisket method paints the mask", true, false, true, false, false, 34, 0, far, 0},
        {"Linoleum paints the mask", true, false, true, false, false, 39, 0, far, 0},
        {"the method below the mask methods", true, false, true, false, false, 33, 0, far, 1},
        {"rendered paths, stroke far away", true, false, true, true, false, 1, 0, far, 1},
        {"rendered paths, stroke within ten pixels", true, false, true, true, false, 1, 0, near, 0},
        {"rendered paths, stroke just past ten pixels", true, false, true, true, false, 1, 0, justOutside, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        doc.paths_active = 1;
        doc.draw_inside = c.inside;
        doc.selection_rendered = c.loaded;
        doc.selection_rect = Rect{0, 0, 10, 10};
        prefs.raw[653] = c.warnPref;
        if (c.renderedPaths)
        {
            frisket* path = newfrisket(0);
            ASSERT_NE(path, nullptr);
            path->flags = kFrisketSelected;
            insqueue(doc.selection_paths.prev, &path->link);
        }
        bdef.pen_type = c.penType;
        bdef.stroke_type = c.strokeType;
        bdef.njitter = 1;
        painted = c.painted;
        setFullPlayback(c.fullPlayback);
        alerts.texts.clear();
        RecordStroke(3);
        setFullPlayback(false);
        free_frisket_queue(&doc.selection_paths);
        ASSERT_EQ(alerts.texts.size(), c.alerts);
        if (c.alerts)
            EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(222, 29)));
    }
    doc.paths_active = 0;
    doc.draw_inside = 0;
    doc.selection_rendered = 0;
    prefs.raw[653] = savedWarn;
}

TEST_F(StrokeTokens, ReplaysPlayEveryStepthSampleAndTheLast)
{
    static std::vector<int32_t> times;
    stroke_engine_entries.first_point = [](BrushSavePnt* s) { times.push_back(s->time); };
    stroke_engine_entries.next_point = [](BrushSavePnt* s) { times.push_back(s->time); };
    struct Case
    {
        int samples;
        short step;
        std::vector<int32_t> played;
    };
    const Case cases[] = {
        {10, 3, {0, 1, 4, 7, 9}},
        {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 1, {0, 1}},
        {1, 1, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " step " << c.step);
        start_stroke();
        for (int i = 0; i < c.samples; ++i)
        {
            BrushSavePnt s = Sample(i, i, i);
            save_stroke(&s);
        }
        times.clear();
        EXPECT_TRUE(replay_stroke(0, 0, 0, 0, 0, false, c.step, 0));
        EXPECT_EQ(times, c.played);
    }
}

TEST_F(StrokeTokens, TheStoredStrokeIsBoundedAndCentred)
{
    start_stroke();
    for (int i = 0; i < kStoredStrokeSamples + 5; ++i)
    {
        BrushSavePnt s = Sample(10 + (i % 2), 20, i);
        save_stroke(&s);
    }
    EXPECT_EQ(nstroke, kStoredStrokeSamples);
    EXPECT_EQ(stroke_array[kStoredStrokeSamples - 1].time, kStoredStrokeSamples - 1)
        << "a full array is kept";
    center_stroke();
    EXPECT_EQ(stroke_original_center[0], int32_t(10.5 * 65536));
    Rect r;
    stroke_max_rect(&r);
    EXPECT_EQ(r.right - r.left, 3) << "a stroke spanning one pixel";
    EXPECT_EQ(stroke_array[0].x + stroke_center_x, 0);
}

TEST_F(StrokeTokens, DeltasFlagsAndTimesOfTheEncoding)
{
    struct Case
    {
        const char* what;
        std::vector<BrushSavePnt> samples;
        uint16_t flags;
    };
    BrushSavePnt a = Sample(10, 10, 5), b = Sample(11, 12, 6), farX = Sample(210, 12, 7),
                 farY = Sample(11, 212, 7);
    BrushSavePnt tilted = b, paused = b, turned = b;
    tilted.tilt = 0x3000;
    paused.time = a.time + 600;
    turned.bearing = 0x10000, turned.rotation = 0x4000, turned.wheel = 0x8000;
    const Case cases[] = {
        {"near samples, constant stylus", {a, b}, 0},
        {"200 pixels across", {a, farX}, 0x01},
        {"200 pixels down", {a, farY}, 0x02},
        {"tilt changes", {a, tilted}, 0x04},
        {"bearing, wheel and rotation change", {a, turned}, 0x08 | 0x10 | 0x20},
        {"a pause of ten seconds", {a, paused}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> payload;
        uint16_t flags = 0;
        int32_t length = 0;
        encode_multipoint(c.samples.data(), int(c.samples.size()), payload, &flags, &length);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(length, int32_t(8 + payload.size()));
        std::vector<BrushSavePnt> back;
        ASSERT_TRUE(decode_multipoint(payload.data(), int32_t(payload.size()), 8, flags, back));
        ASSERT_EQ(back.size(), c.samples.size());
        const BrushSavePnt& in = c.samples[1];
        const BrushSavePnt& out = back[1];
        EXPECT_LT(std::abs(in.x - out.x), 256);
        EXPECT_LT(std::abs(in.y - out.y), 256);
        EXPECT_EQ(out.tilt, in.tilt);
        EXPECT_EQ(out.bearing, in.bearing);
        EXPECT_EQ(out.wheel, in.wheel);
        EXPECT_EQ(out.rotation, in.rotation);
        if (in.time - c.samples[0].time >= 255)
            EXPECT_EQ(out.time, c.samples[0].time + 255) << "dt saturates";
        else
            EXPECT_EQ(out.time, in.time);
    }
}

// The multipoint payload byte for byte: the count, the first sample's eight
// words, then per sample dx, dy, dt, pressure and the flagged fields in the
// order tilt, bearing, rotation, wheel.
TEST_F(StrokeTokens, MultipointPayloadBytes)
{
    BrushSavePnt s[3] = {Sample(1, 2, 5, 0x8000, 0x1000), Sample(1, 2, 12, 0x10000, 0x1100),
                         Sample(1, 2, 9, 0x0180, 0x1100)};
    s[0].wheel = 0x3000, s[0].rotation = 0x4000;
    s[1].x += 0x300, s[1].y -= 0x200, s[1].bearing = 0x10000, s[1].wheel = 0x3300, s[1].rotation = 0x4400;
    s[2].x = s[1].x, s[2].y = s[1].y + 0x7FFFFF, s[2].bearing = 0x2000, s[2].wheel = 0x3000;
    s[2].rotation = 0x4000, s[2].time = s[1].time + 0x10003; // dt is taken as 16 bits: 3
    std::vector<uint8_t> payload;
    uint16_t flags = 0;
    int32_t length = 0;
    encode_multipoint(s, 3, payload, &flags, &length);
    EXPECT_EQ(flags, 0x02 | 0x04 | 0x08 | 0x10 | 0x20);
    // d = 2 + 4 + 1 + 1 + 4 x 2 per further sample.
    EXPECT_EQ(length, 42 + 2 * 16);
    const std::vector<uint8_t> expected = {
        0x00, 0x03,                                                             // count 3
        0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, // x, y, time
        0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, // pressure, tilt, bearing
        0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x40, 0x00,                         // wheel, rotation
        0x00, 0x03,                                                             // dx 3 x 256
        0xFF, 0xFF, 0xFE, 0x00,                                                 // dy, 32-bit
        0x07, 0xFF,                                                             // dt 7, pressure 1.0
        0x11, 0x00, 0xFF, 0xFF, 0x44, 0x00, 0x33, 0x00, // tilt, bearing 1.0, rotation, wheel
        0x00, 0x00,                                     // dx 0
        0x00, 0x7F, 0xFF, 0xFF,                         // dy
        0x03, 0x01,                                     // dt, pressure bits 8-15
        0x11, 0x00, 0x20, 0x00, 0x40, 0x00, 0x30, 0x00,
    };
    EXPECT_EQ(payload, expected);

    // A time running backwards is stored as its low byte.
    BrushSavePnt back[2] = {Sample(0, 0, 10), Sample(0, 0, 7)};
    encode_multipoint(back, 2, payload, &flags, &length);
    ASSERT_EQ(payload.size(), 2u + 32u + 6u);
    EXPECT_EQ(payload[2 + 32 + 4], 0xFD);
}

TEST_F(StrokeTokens, DeltasJustUnderTheBoundStillFitSixteenBits)
{
    // The first step leaves the reconstructed position 255 units behind;
    // the second is a difference just under the 32-bit bound.
    BrushSavePnt s[3] = {Sample(0, 0, 1), Sample(0, 0, 2), Sample(0, 0, 3)};
    s[1].x = 0xFF;
    s[2].x = s[1].x + 0x7FFFF0;
    s[1].y = -0xFF;
    s[2].y = s[1].y - 0x7FFFF0;
    std::vector<uint8_t> payload;
    uint16_t flags = 0;
    int32_t length = 0;
    encode_multipoint(s, 3, payload, &flags, &length);
    std::vector<BrushSavePnt> back;
    ASSERT_TRUE(decode_multipoint(payload.data(), int32_t(payload.size()), 8, flags, back));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_LT(std::abs(int64_t(back[i].x) - s[i].x), 256) << i;
        EXPECT_LT(std::abs(int64_t(back[i].y) - s[i].y), 256) << i;
    }
}

TEST_F(StrokeTokens, ACountThatDoesNotFitThePayloadIsRefused)
{
    BrushSavePnt s[3] = {Sample(1, 1, 1), Sample(2, 2, 2), Sample(3, 3, 3)};
    std::vector<uint8_t> payload;
    uint16_t flags = 0;
    int32_t length = 0;
    encode_multipoint(s, 3, payload, &flags, &length);
    struct Case
    {
        int16_t count;
        bool accepted;
    };
    const Case cases[] = {{3, true},  {4, false},  {2, false},      {1, false},
                          {0, false}, {-1, false}, {-32768, false}, {32767, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> p = payload;
        p[0] = uint8_t(uint16_t(c.count) >> 8), p[1] = uint8_t(c.count);
        std::vector<BrushSavePnt> back;
        EXPECT_EQ(decode_multipoint(p.data(), int32_t(p.size()), 8, flags, back), c.accepted);
        EXPECT_EQ(back.empty(), !c.accepted);
    }
    std::vector<BrushSavePnt> back;
    EXPECT_FALSE(decode_multipoint(payload.data(), 10, 8, flags, back)) << "shorter than the first sample";
    EXPECT_FALSE(decode_multipoint(payload.data(), int32_t(payload.size()), 8, flags | 0x01, back))
        << "the flags ask for wider deltas than the payload holds";
}

TEST_F(StrokeTokens, TextPointsReadBackAsTheNewestTokens)
{
    std::string text = "stroke_start\n";
    for (int i = 0; i < 21; ++i)
    {
        char line[160];
        std::snprintf(line, sizeof line, "pnt x %d.50 y 20.25 time %d prs 0.50 tlt 0.25 brg 0.75\n", 10 + i,
                      100 + i);
        text += line;
    }
    text += "stroke_end\n";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Import(text, bytes));
    std::vector<Token> tokens = Tokens(bytes);
    std::vector<short> numbers;
    for (const Token& t : tokens)
        numbers.push_back(t.number);
    EXPECT_EQ(numbers, (std::vector<short>{1, 335, 334, 3}));

    const std::string printed = Print(bytes);
    EXPECT_NE(printed.find("pnt x   10.50 y   20.25 time 100 prs 0.50 tlt 0.25 brg 0.75 whl 0.00 rot 0.00\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("pnt x   30.50 y   20.25 time 120 prs 0.50"), std::string::npos) << printed;
    EXPECT_EQ(printed.rfind("stroke_start\n", 0), 0u);

    // The printed text reads back to the same bytes.
    std::vector<uint8_t> again;
    ASSERT_TRUE(Import(printed, again));
    EXPECT_EQ(again, bytes);
}

TEST_F(StrokeTokens, OlderPointTokensPrintWithTheirDefaults)
{
    // A token 2 (six fields) and a token 295 (seven), written by hand.
    auto token = [](short number, std::vector<int32_t> fields)
    {
        std::vector<uint8_t> b;
        int32_t length = 8 + 4 * int32_t(fields.size());
        for (int v : {int32_t(number) << 16, length})
            for (int k = 3; k >= 0; --k)
                b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        for (int32_t v : fields)
            for (int k = 3; k >= 0; --k)
                b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        return b;
    };
    std::vector<uint8_t> bytes = token(2, {0x10000, 0x20000, 7, 0x8000, 0, 0});
    std::vector<uint8_t> second = token(295, {0x30000, 0x40000, 8, 0x10000, 0x4000, 0x8000, 0x4000});
    bytes.insert(bytes.end(), second.begin(), second.end());
    EXPECT_EQ(Print(bytes), "pnt x    1.00 y    2.00 time 7 prs 0.50 tlt 0.00 brg 0.00 whl 1.00 rot 0.00\n"
                            "pnt x    3.00 y    4.00 time 8 prs 1.00 tlt 0.25 brg 0.50 whl 0.25 rot 0.00\n");
}

TEST_F(StrokeTokens, AMissingWheelReadsAsZero)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Import("pnt x 1 y 2 time 3\nstroke_end\n", bytes));
    std::vector<Token> tokens = Tokens(bytes);
    ASSERT_EQ(tokens.size(), 2u);
    ASSERT_EQ(tokens[0].number, 334);
    auto field = [&](int i)
    {
        const uint8_t* p = bytes.data() + 8 + 4 * i;
        return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    };
    EXPECT_EQ(field(3), 0x10000) << "pressure defaults to 1";
    EXPECT_EQ(field(6), 0) << "wheel";
    EXPECT_EQ(field(7), 0) << "rotation";
}

TEST_F(StrokeTokens, ALockedLayerRefusesAndAFreshLayerTakesGelUnderBuildup)
{
    layer locked;
    locked.flags |= kCruiserLocked;
    doc.set_selected_cruiser(&locked);
    EXPECT_TRUE(IsLayerLocked());
    EXPECT_FALSE(set_drawing_buffer());
    BrushSavePnt s = Sample(1, 1, 1);
    draw_first_point(&s);
    EXPECT_TRUE(engineCalls.empty());

    struct Case
    {
        int16_t method;
        uint8_t fresh;
        uint32_t flags;
        int16_t composite;
    };
    const Case cases[] = {
        {3, 1, 0, 1},                     // buildup on a fresh layer: Gel
        {1, 1, 0, 0},                     // cover: unchanged
        {3, 0, 0, 0},                     // painted before: unchanged
        {3, 1, kCruiserTemporalBuddy, 0}, // a temporary layer: unchanged
    };
    static short panel;
    stroke_drawing_host.set_composite_method = [](short m) { panel = m; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        panel = -1;
        layer fresh;
        fresh.fresh_layer = c.fresh;
        fresh.flags = c.flags;
        bdef.pen_type = c.method;
        doc.set_selected_cruiser(&fresh);
        ASSERT_TRUE(set_drawing_buffer());
        EXPECT_EQ(fresh.composite_method, c.composite);
        EXPECT_EQ(panel, c.composite == 1 ? 1 : -1);
        doc.set_selected_cruiser(nullptr);
    }
}

TEST_F(StrokeTokens, APaintedChannelOrMaskChoosesItsPictureEvenOnALockedLayer)
{
    layer pixels;
    pixels.flags |= kCruiserLocked;
    layer shape;
    // The shape owns its mask's cache.
    layer* cache = new layer;
    shape.kind = kCruiserShape;
    shape.flags |= kCruiserLocked;
    shape.lm_cache = cache;
    layer text;
    text.kind = kCruiserText;
    struct Case
    {
        const char* what;
        int16_t kind;
        layer* current;
        picture* expected; // what painting would go into; null: nothing
        bool paints;
    };
    const Case cases[] = {
        {"a channel paints the document, under a locked layer", 2, &pixels, &doc, true},
        {"a channel without a layer", 2, nullptr, &doc, true},
        {"kind 3 paints the layer", 3, &pixels, &pixels, true},
        {"kind 3 without a layer has nothing to paint", 3, nullptr, nullptr, false},
        {"a layer mask of a pixel layer", 4, &pixels, &pixels, true},
        {"a shape layer's mask paints its cache", 4, &shape, cache, true},
        {"a text layer without a cache has nothing to paint", 4, &text, nullptr, false},
        {"kind 1 is the locked layer's pixels", 1, &pixels, &pixels, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mask_entry* entry = new_mask(&doc, &doc, c.kind, TZkStringUTF8("painted"), nullptr);
        ASSERT_NE(entry, nullptr);
        select_mask(&doc, entry, false);
        doc.set_selected_cruiser(c.current);
        clear_drawing_buffer();
        EXPECT_EQ(get_drawing_buffer(), c.expected);
        EXPECT_EQ(set_drawing_buffer(), c.paints);
        EXPECT_EQ(IsLayerLocked(), c.kind < 2 && c.current && (c.current->flags & kCruiserLocked));
        EXPECT_EQ(main_drawing_mask, entry);
        if (c.paints)
        {
            EXPECT_EQ(main_drawing_picture, c.expected);
            EXPECT_EQ(main_drawing_buffer, &doc);
            // The layer flags follow the picture painted, not the layer chosen.
            EXPECT_EQ(state.layer_alpha, c.expected != &doc && !preserve_transparency);
        }
        remqueue(entry);
        delete entry;
    }
    doc.set_selected_cruiser(nullptr);
    clear_drawing_buffer();
}

TEST_F(StrokeTokens, AnEraserSubstitutionPaintsNoGel)
{
    BrushDefinition eraser;
    eraser.dab_type = 4;
    eraser.pen_type = 3;
    BrushSubstitution* s = BrushSubstitution::instance();
    s->setSubstitution(&eraser);
    bdef.pen_type = 3; // the main variant builds up
    layer fresh;
    fresh.fresh_layer = 1;
    doc.set_selected_cruiser(&fresh);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(fresh.composite_method, 0);
    s->setSubstitution(nullptr);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(fresh.composite_method, 1);
    doc.set_selected_cruiser(nullptr);
}

TEST_F(StrokeTokens, TheRubberStampClonesTheDocumentForTheCallOnly)
{
    static picture* seenSource;
    seenSource = nullptr;
    stroke_engine_entries.first_point = [](BrushSavePnt*) { seenSource = clone_source; };
    CToolSelector stamp(27);
    CToolSelector::g_Tool = &stamp;
    clone_source = nullptr;
    BrushSavePnt s = Sample(3, 3, 1);
    draw_first_point(&s);
    draw_end();
    CToolSelector::g_Tool = nullptr;
    EXPECT_EQ(seenSource, static_cast<picture*>(&doc));
    EXPECT_EQ(clone_source, nullptr) << "restored after the call";
}

// With the clone-marker preference on, a cloning stroke starts the marker
// hidden, moves it to the mapped source position of every later sample
// (rounded, in document pixels) and takes it away at the end; a variant
// that does not clone leaves it alone.
TEST_F(StrokeTokens, TheCloneMarkerFollowsACloningStroke)
{
    const uint8_t savedByte = prefs.raw[1];
    picture* const savedSource = clone_source;
    static std::vector<std::pair<int, int>> marks;
    marks.clear();
    // A mapping 100 pixels right and 7 down; the marker records its moves.
    stroke_engine_entries.map_clone_point = [](const Point* in, Point* out)
    {
        *out = Point{int16_t(in->v + 7), int16_t(in->h + 100)};
        marks.emplace_back(out->h, out->v);
    };
    layer L;
    L.origin_h = 20;
    L.origin_v = 30;
    doc.set_selected_cruiser(&L);
    picture source;
    clone_source = &source;
    bdef.clone_sample = 1;
    prefs.raw[1] |= 0x01;
    clone_marker_onscreen = 1; // left over from an earlier stroke
    BrushSavePnt s = Sample(25.25, 35.75, 1);
    draw_first_point(&s);
    EXPECT_EQ(clone_marker_onscreen, 0);
    EXPECT_TRUE(marks.empty());
    s = Sample(25.75, 35.25, 2);
    draw_next_point(&s);
    EXPECT_EQ(clone_marker_onscreen, 1);
    // Document point (26, 35): the sample is already in document pixels.
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(last_clone_marker_ps.h, 26 + 100);
    EXPECT_EQ(last_clone_marker_ps.v, 35 + 7);
    draw_end();
    EXPECT_EQ(clone_marker_onscreen, 0);

    // Not cloning: the marker is not moved.
    bdef.clone_sample = 0;
    marks.clear();
    s = Sample(25.25, 35.75, 3);
    draw_first_point(&s);
    draw_next_point(&s);
    draw_end();
    EXPECT_TRUE(marks.empty());

    prefs.raw[1] = savedByte;
    clone_source = savedSource;
    doc.set_selected_cruiser(nullptr);
}

TEST_F(StrokeTokens, UpdatesWithinATickRedrawOnce)
{
    static std::vector<Rect> redrawn;
    redrawn.clear();
    stroke_drawing_host.redraw = [](canvas*, const Rect& r) { redrawn.push_back(r); };
    ASSERT_TRUE(set_drawing_buffer());
    draw_in_output_point = true;
    draw_extents_timestamp = TickCount();
    const Rect a{0, 0, 4, 4}, b{2, 2, 8, 8};
    output_point_update(&a, 0, false);
    output_point_update(&b, 0, false);
    Platform::AdvanceVirtualTicks(1);
    output_point_update(&a, 0, false);
    EXPECT_TRUE(redrawn.empty()) << "not before two ticks";
    Platform::AdvanceVirtualTicks(1);
    output_point_update(&b, 0, false);
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].bottom, 8);
    output_point_update(&a, 0, false);
    EXPECT_EQ(redrawn.size(), 1u);
    output_point_update(&a, 0, true);
    EXPECT_EQ(redrawn.size(), 2u) << "forced";
}

TEST_F(StrokeTokens, EachPreflightRefusalShowsItsAlert)
{
    struct Case
    {
        const char* what;
        int16_t layerKind; // -1: no layer
        uint32_t layerFlags;
        int32_t dab;
        int16_t method;
        short list, item;
    };
    const Case cases[] = {
        {"a group layer", kCruiserGroup, 0, 0, 1, 1, 219},
        {"a locked layer", kCruiserPixels, kCruiserLocked, 0, 1, 1, 606},
        {"a watercolour layer under a dry brush", kCruiserWaterColor, 0, 0, 1, 111, 130},
        {"a watercolour brush with no way to make its layer", -1, 0, 0, 23, 111, 130},
        {"a liquid-ink layer under another brush", kCruiserLiquidInk, 0, 0, 1, 1, 627},
        {"a liquid-ink brush with no way to make its layer", -1, 0, 15, 1, 1, 625},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        layer l;
        if (c.layerKind >= 0)
        {
            l.kind = c.layerKind;
            l.flags = c.layerFlags;
            doc.set_selected_cruiser(&l);
        }
        bdef.dab_type = c.dab;
        bdef.pen_type = c.method;
        playback_state pbs{};
        EXPECT_FALSE(proc_stroke_start(3, nullptr, nullptr, reinterpret_cast<char**>(&pbs), false));
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(c.list, c.item)));
        doc.set_selected_cruiser(nullptr);
    }
}
} // namespace

namespace
{
// The clone source's averaged colour as a function of the point read: the
// test sees which point was read and with which radius.
uint32_t AveragedColour(picture*, int32_t h, int32_t v, int32_t radius)
{
    return uint32_t(h & 0xFF) << 16 | uint32_t(v & 0xFF) << 8 | uint32_t((radius >> 16) & 0xFF);
}
} // namespace

// A cloning Multi stroke reads the source's colour once, under its first
// sample (truncated, moved by the layer's origin, mapped into the source,
// averaged over the current radius), and its sub-strokes paint in it.
TEST_F(StrokeTokens, ACloningMultiStrokeTakesTheSourceColourUnderItsFirstSample)
{
    layer source;
    layer target;
    target.origin_h = 4, target.origin_v = 6;
    doc.set_selected_cruiser(&target);
    picture* savedSource = clone_source;
    clone_source = &source;
    auto* savedRead = glbFunc.load_averaged_pixel;
    glbFunc.load_averaged_pixel = AveragedColour;
    stroke_engine_entries.map_clone_point = [](const Point* in, Point* out) {
        *out = Point{int16_t(in->v + 100), int16_t(in->h + 10)};
    };
    static std::vector<uint32_t> colours;
    colours.clear();
    stroke_engine_entries.first_point = [](BrushSavePnt*) { colours.push_back(stroke_color); };
    bdef.stroke_type = 1;
    bdef.clone_sample = true;
    bdef.njitter = 2;
    cur_radius = 3 << 16;
    state.cur_color = 0x00123456;

    // Document (20.7, 30.9) is target (16.7, 24.9): pixel (16, 24), back in
    // the document (20, 30), mapped to (30, 130).
    BrushSavePnt s = Sample(20.7, 30.9, 1);
    draw_first_point(&s);
    const uint32_t expected = 30u << 16 | 130u << 8 | 3u;
    EXPECT_EQ(jitter_color, expected);
    EXPECT_EQ(jitter_fore_rgb_color, expected);
    draw_end();
    EXPECT_EQ(colours, (std::vector<uint32_t>{expected, expected}))
        << "both sub-strokes in the clone's colour";

    // Without cloning the sub-strokes take the brush colour.
    colours.clear();
    bdef.clone_sample = false;
    jitter_color = 0;
    s = Sample(20.7, 30.9, 1);
    draw_first_point(&s);
    draw_end();
    EXPECT_EQ(jitter_color, 0u) << "nothing read";
    EXPECT_EQ(colours, (std::vector<uint32_t>{0x00123456u, 0x00123456u}));

    glbFunc.load_averaged_pixel = savedRead;
    clone_source = savedSource;
    cur_radius = 0;
}

// A cloning stroke that copies the source's selection painted the layer's
// selection: its bounds become the painted area (clamped to the layer), the
// mask counts as loaded, and paths give way to the mask.
TEST_F(StrokeTokens, ACloningStrokeThatCopiesTheSelectionTakesThePaintedArea)
{
    layer target;
    target.height = 40, target.width = 50;
    doc.height = 40, doc.width = 50;
    doc.set_selected_cruiser(&target);
    picture* savedSource = clone_source;
    clone_source = &doc;
    stroke_engine_entries.next_point = [](BrushSavePnt*)
    {
        const Rect painted{-5, 10, 20, 70};
        output_point_update(&painted, 0, true);
    };
    const int16_t savedCategory = get_methods_category();
    struct Case
    {
        const char* what;
        int16_t category;
        uint8_t flags;
        Rect selection;
        uint8_t loaded;
    } cases[] = {
        {"copying the selection", 5, 0x02, {0, 10, 20, 50}, 1},
        {"obeying it only", 5, 0x01, {0, 0, 0, 0}, 0},
        {"not a cloning method", 1, 0x02, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        target.selection_rect = Rect{0, 0, 0, 0};
        target.selection_rendered = 0;
        set_methods_category(c.category);
        bdef.clone_flags = c.flags;
        BrushSavePnt a = Sample(1, 1, 1), b = Sample(2, 2, 2);
        draw_first_point(&a);
        draw_next_point(&b);
        draw_end();
        EXPECT_EQ(target.selection_rect.top, c.selection.top);
        EXPECT_EQ(target.selection_rect.left, c.selection.left);
        EXPECT_EQ(target.selection_rect.bottom, c.selection.bottom);
        EXPECT_EQ(target.selection_rect.right, c.selection.right);
        EXPECT_EQ(target.selection_rendered, c.loaded);
    }
    set_methods_category(savedCategory);
    clone_source = savedSource;
}

// A plug-in layer is painted in its base picture while plug-in base drawing
// is on, else as it stands; a layer about to be painted drops its pending
// floating pieces first.
TEST_F(StrokeTokens, APlugInLayerPaintsItsBaseAndALayerDropsItsFloatersFirst)
{
    layer plugin;
    plugin.kind = kCruiserPlugin;
    static layer base;
    stroke_drawing_host.plugin_layer_base = [](layer*) -> picture* { return &base; };
    doc.set_selected_cruiser(&plugin);
    for (bool on : {true, false})
    {
        plugin_floater_base_draw = on;
        ASSERT_TRUE(set_drawing_buffer());
        EXPECT_EQ(main_drawing_picture, on ? static_cast<picture*>(&base) : static_cast<picture*>(&plugin));
        EXPECT_EQ(main_drawing_buffer, &doc);
    }
    plugin_floater_base_draw = false;

    static std::vector<cruiser*> dropped;
    static canvas* document;
    static layer* after;
    dropped.clear();
    document = &doc;
    layer pixels;
    layer merged;
    after = &merged;
    auto savedDrop = layer_change_host.drop_floater_on_layer;
    // The layer is itself a floating piece: once dropped, the document's
    // current layer is the one it merged into.
    layer_change_host.drop_floater_on_layer = [](canvas*, cruiser* item, bool)
    {
        dropped.push_back(item);
        document->set_selected_cruiser(after);
        return true;
    };
    doc.set_selected_cruiser(&pixels);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(dropped, std::vector<cruiser*>{&pixels});
    EXPECT_EQ(main_drawing_picture, static_cast<picture*>(&merged));

    // A layer holding a floating piece drops that piece and stays the target.
    dropped.clear();
    layer piece;
    layer_change_host.drop_floater_on_layer = [](canvas*, cruiser* item, bool)
    {
        dropped.push_back(item);
        return true;
    };
    insqueue(&pixels.as_group()->members, static_cast<queue*>(&piece));
    doc.set_selected_cruiser(&pixels);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(dropped, std::vector<cruiser*>{&piece});
    EXPECT_EQ(main_drawing_picture, static_cast<picture*>(&pixels));
    remqueue(static_cast<queue*>(&piece));
    layer_change_host.drop_floater_on_layer = savedDrop;
}

// The caution icon shows on a painted pixel layer whose composite method
// does not suit the brush, with the brush tool, and only then.
TEST_F(StrokeTokens, TheCautionIconShowsWhenTheLayerDoesNotSuitTheBrush)
{
    CToolSelector brush(1), other(2);
    struct Case
    {
        const char* what;
        int16_t method;
        uint8_t fresh;
        int16_t composite;
        CToolSelector* tool;
        uint8_t preserve;
        bool shown;
    } cases[] = {
        {"buildup on Default", 3, 0, 0, &brush, 0, true},
        {"buildup on Gel", 3, 0, 1, &brush, 0, false},
        {"cover on Gel", 2, 0, 1, &brush, 0, true},
        {"cover on Default", 2, 0, 0, &brush, 0, false},
        {"a fresh layer", 3, 1, 0, &brush, 0, false},
        {"another tool", 3, 0, 0, &other, 0, false},
        {"preserving transparency", 3, 0, 0, &brush, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        layer l;
        l.fresh_layer = c.fresh;
        l.composite_method = c.composite;
        bdef.pen_type = c.method;
        CToolSelector::g_Tool = c.tool;
        preserve_transparency = c.preserve;
        doc.set_selected_cruiser(&l);
        display_brush_caution_icon();
        EXPECT_EQ(show_brush_caution_icon, c.shown);
        doc.set_selected_cruiser(nullptr);
    }
    CToolSelector::g_Tool = nullptr;
    preserve_transparency = 0;
    display_brush_caution_icon();
    EXPECT_FALSE(show_brush_caution_icon) << "no layer, no icon";
}

// Saved stroke data: the live samples keep their position and time and take
// the stylus values of the stored samples in turn; past the last stored one
// the pressure is 0 and the rest stays the last stored values.
TEST_F(StrokeTokens, SavedStrokeDataLendsItsStylusValuesInTurn)
{
    static std::vector<BrushSavePnt> seen;
    seen.clear();
    stroke_engine_entries.first_point = [](BrushSavePnt* s) { seen.push_back(*s); };
    stroke_engine_entries.next_point = [](BrushSavePnt* s) { seen.push_back(*s); };
    BrushSavePnt stored[2] = {Sample(0, 0, 1, 0x4000, 0x1000), Sample(0, 0, 2, 0x6000, 0x2000)};
    stored[0].bearing = 0x100, stored[0].wheel = 0x200, stored[0].rotation = 0x300;
    stored[1].bearing = 0x400, stored[1].wheel = 0x500, stored[1].rotation = 0x600;
    stroke_array[0] = stored[0];
    stroke_array[1] = stored[1];
    nstroke = 2;
    use_stroke_data = true;
    BrushSavePnt live[4] = {Sample(5, 6, 10), Sample(7, 8, 11), Sample(9, 10, 12), Sample(11, 12, 13)};
    brush_first_point(&live[0]);
    for (int i = 1; i < 4; ++i)
        brush_next_point(&live[i], false);
    use_stroke_data = false;
    nstroke = 0;
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const BrushSavePnt& lent = stored[i < 2 ? i : 1];
        EXPECT_EQ(seen[size_t(i)].x, live[i].x);
        EXPECT_EQ(seen[size_t(i)].y, live[i].y);
        EXPECT_EQ(seen[size_t(i)].time, live[i].time);
        EXPECT_EQ(seen[size_t(i)].pressure, i < 2 ? lent.pressure : 0);
        EXPECT_EQ(seen[size_t(i)].tilt, lent.tilt);
        EXPECT_EQ(seen[size_t(i)].bearing, lent.bearing);
        EXPECT_EQ(seen[size_t(i)].wheel, lent.wheel);
        EXPECT_EQ(seen[size_t(i)].rotation, lent.rotation);
    }
}

// The cancel check asks at most once every interval ticks and answers from
// its cache in between; a clock that went backwards asks again.
TEST_F(StrokeTokens, TheCancelCheckAsksOncePerIntervalAndAgainAfterTheClockWentBack)
{
    static bool pressed;
    static int asked;
    pressed = false;
    asked = 0;
    stroke_drawing_host.user_cancel = []
    {
        ++asked;
        return pressed;
    };
    // Far ahead of any earlier check: this one asks.
    Platform::UseVirtualTicks(2000000000);
    EXPECT_FALSE(CheckForUserCancelEx(15));
    const int first = asked;
    EXPECT_EQ(first, 1);
    pressed = true;
    Platform::AdvanceVirtualTicks(14);
    EXPECT_FALSE(CheckForUserCancelEx(15)) << "cached for 14 ticks";
    EXPECT_EQ(asked, first);
    Platform::AdvanceVirtualTicks(1);
    EXPECT_TRUE(CheckForUserCancelEx(15)) << "asked again after 15";
    EXPECT_EQ(asked, first + 1);
    pressed = false;
    Platform::UseVirtualTicks(10);
    EXPECT_FALSE(CheckForUserCancelEx(15)) << "the clock went back";
    EXPECT_EQ(asked, first + 2);
}

// A cancel during a stroke drops the sample and the rest of the stroke and
// tells the current tool once; without the check asked for, or without a
// cancel, the samples reach the engine and the tool hears nothing.
TEST_F(StrokeTokens, ACancelledStrokeDropsItsSamplesAndAbortsTheToolOnce)
{
    struct CountingTool : CToolSelector
    {
        using CToolSelector::CToolSelector;
        int aborted = 0;
        void AbortAction() override { ++aborted; }
    };
    static int engineSamples;
    static bool pressed;
    engineSamples = 0;
    stroke_engine_entries.first_point = [](BrushSavePnt*) {};
    stroke_engine_entries.next_point = [](BrushSavePnt*) { ++engineSamples; };
    stroke_drawing_host.user_cancel = [] { return pressed; };
    CountingTool tool(1); // the brush tool
    CToolSelector::g_Tool = &tool;
    struct Case
    {
        bool pressed, checked;
        int samples, aborted;
    } cases[] = {
        {false, true, 3, 0},
        {true, false, 3, 0},
        {true, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << ", checked " << c.checked);
        engineSamples = 0;
        tool.aborted = 0;
        pressed = c.pressed;
        // Past the check's interval: it asks again.
        Platform::AdvanceVirtualTicks(100);
        BrushSavePnt first = Sample(1, 1, 1);
        brush_first_point(&first);
        EXPECT_FALSE(stroke_aborted);
        for (int i = 0; i < 3; ++i)
        {
            BrushSavePnt next = Sample(2 + i, 2, 2 + i);
            brush_next_point(&next, c.checked);
        }
        EXPECT_EQ(engineSamples, c.samples);
        EXPECT_EQ(tool.aborted, c.aborted);
        EXPECT_EQ(stroke_aborted, c.aborted > 0);
    }
    // No current tool: the stroke is still dropped.
    CToolSelector::g_Tool = nullptr;
    pressed = true;
    Platform::AdvanceVirtualTicks(100);
    BrushSavePnt first = Sample(1, 1, 1), next = Sample(2, 2, 2);
    brush_first_point(&first);
    brush_next_point(&next, true);
    EXPECT_TRUE(stroke_aborted);
    pressed = false;
    Platform::AdvanceVirtualTicks(100);
    CheckForUserCancelEx(15);
}

// A multipoint token played onto a movie whose frame time runs out between
// samples moves on a frame there (never after the token's last sample),
// closing the old frame's undo and opening painting undo on the new one.
TEST_F(StrokeTokens, AMultipointStrokeMovesOnAMovieFrameBetweenItsSamples)
{
    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> calls;
    seen = &calls;
    stroke_engine_entries.next_point = [](BrushSavePnt*) { seen->push_back("next"); };
    stroke_drawing_host.done_with_undo = [] { seen->push_back("undo closed"); };
    const PlaybackHost savedHost = playback_host;
    playback_host.start_undo_for_painting = [](short kind)
    { seen->push_back("undo " + std::to_string(kind)); };
    BrushSavePnt s[4] = {Sample(1, 1, 1), Sample(2, 2, 2), Sample(3, 3, 3), Sample(4, 4, 4)};
    std::vector<uint8_t> payload;
    uint16_t flags = 0;
    int32_t length = 0;
    encode_multipoint(s, 4, payload, &flags, &length);
    std::vector<uint8_t> bytes = {0x01, 0x4F, uint8_t(flags >> 8),  uint8_t(flags),
                                  0,    0,    uint8_t(length >> 8), uint8_t(length)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());

    ASSERT_TRUE(set_drawing_buffer());
    save_frames_on_playback = true;
    struct Case
    {
        const char* what;
        bool skip;
        std::vector<std::string> calls;
        int frame;
    };
    const Case cases[] = {
        {"painted",
         false,
         {"next", "next", "undo closed", "undo 1", "next", "undo closed", "undo 1", "next"},
         2},
        {"points skipped", true, {"undo closed", "undo 1", "undo closed", "undo 1"}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        set_movie_frames(&doc, 10);
        BrushSavePnt start = Sample(0, 0, 0);
        draw_first_point(&start); // the stroke the token continues
        calls.clear();
        frame_time_delta = 0; // every frame's time is up at once
        playback_state pbs{};
        pbs.document = &doc;
        pbs.skip_points = c.skip;
        pbs.frame_tick = TickCount();
        session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
        token_header h;
        ASSERT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
        EXPECT_TRUE(proc_stroke_multipoint_9(3, ch, &h, reinterpret_cast<char**>(&pbs), false));
        session_term(ch);
        session_free(ch);
        draw_end();
        calls.pop_back();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(current_movie_frame(&doc), c.frame);
    }
    set_movie_frames(&doc, 0);
    save_frames_on_playback = false;
    frame_time_delta = 60;
    playback_host = savedHost;
    seen = nullptr;
}

// The refusals that depend on the selected mask entry and on the ImageHose's
// nozzle: wet paint and the methods 41 to 45 never go into a mask, a hidden
// mask or channel is not painted, and a hose needs a nozzle. A stroke that
// passes them meets the group layer's refusal, which comes after them.
TEST_F(StrokeTokens, ThePreflightRefusesMasksItCannotPaintAndAHoseWithoutANozzle)
{
    static int opened = 0;
    static picture* sNozzle = nullptr;
    picture nozzle;
    sNozzle = &nozzle;
    layer group;
    group.kind = kCruiserGroup;
    const std::pair<short, short> passed = {1, 219};
    const std::pair<short, short> hose = {222, 136};
    struct Case
    {
        const char* what;
        int16_t maskKind; // -1: none selected
        bool visible;
        int32_t dab;
        int16_t method, strokeType;
        bool hasNozzle, canOpenNozzle;
        std::vector<std::pair<short, short>> alerts;
        int nozzleOpened;
    };
    const Case cases[] = {
        {"watercolour into a channel", 2, true, 0, 23, 0, false, false, {{111, 218}}, 0},
        {"watercolour into the kind-1 mask", 1, false, 0, 23, 0, false, false, {{111, 218}}, 0},
        {"liquid ink into a layer mask", 4, true, 15, 1, 0, false, false, {{1, 625}}, 0},
        {"method 43 into a channel", 2, true, 0, 43, 0, false, false, {{1, 643}}, 0},
        {"method 43 as a hose into a channel", 2, true, 0, 43, 3, true, false, {passed}, 0},
        {"a hidden channel", 2, false, 0, 1, 0, false, false, {{1, 301}}, 0},
        {"a hidden layer mask", 4, false, 0, 1, 0, false, false, {{1, 301}}, 0},
        {"the kind-1 mask is never shown but painted", 1, false, 0, 1, 0, false, false, {passed}, 0},
        {"a shown channel", 2, true, 0, 1, 0, false, false, {passed}, 0},
        {"the image itself", 0, false, 0, 1, 0, false, false, {passed}, 0},
        {"a hose without a nozzle and no way to open one", -1, false, 0, 1, 3, false, false, {hose}, 0},
        {"a hose whose nozzle is opened", -1, false, 0, 1, 3, false, true, {hose, passed}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        opened = 0;
        structured_clone_source = c.hasNozzle ? &nozzle : nullptr;
        stroke_token_host.open_nozzle = nullptr;
        if (c.canOpenNozzle)
            stroke_token_host.open_nozzle = []
            {
                ++opened;
                structured_clone_source = sNozzle;
            };
        doc.set_selected_cruiser(&group);
        mask_entry* entry = nullptr;
        user_mask values;
        values.visible = c.visible;
        if (c.maskKind >= 0)
        {
            entry = new_mask(&doc, &doc, c.maskKind, TZkStringUTF8("m"), nullptr);
            ASSERT_NE(entry, nullptr);
            entry->mask = &values;
            select_mask(&doc, entry, false);
        }
        bdef.dab_type = c.dab;
        bdef.pen_type = c.method;
        bdef.stroke_type = c.strokeType;
        playback_state pbs{};
        EXPECT_FALSE(proc_stroke_start(3, nullptr, nullptr, reinterpret_cast<char**>(&pbs), false));
        std::vector<std::string> expected;
        for (auto [list, item] : c.alerts)
            expected.push_back(w_to_utf8(GetListText(list, item)));
        EXPECT_EQ(alerts.texts, expected);
        EXPECT_EQ(opened, c.nozzleOpened);
        if (entry)
        {
            select_mask(&doc, nullptr, false);
            entry->mask = nullptr;
            remqueue(entry);
            delete entry;
        }
        doc.set_selected_cruiser(nullptr);
        structured_clone_source = nullptr;
        clear_drawing_buffer();
    }
    stroke_token_host.open_nozzle = nullptr;
}

// Paint laid on a liquid-ink layer is rendered over the area that waits for
// redraw, in the layer's own coordinates, before the screen is redrawn.
TEST_F(StrokeTokens, ARedrawOverALiquidInkLayerRendersItsInkFirst)
{
    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> calls;
    seen = &calls;
    liquid_ink_layer ink;
    ink.width = 100, ink.height = 100;
    ink.origin_h = 10, ink.origin_v = 20;
    doc.set_selected_cruiser(&ink);
    stroke_drawing_host.redraw = [](canvas*, const Rect& r)
    { seen->push_back("redraw " + std::to_string(r.top) + "," + std::to_string(r.left)); };
    liquid_ink_layer::renderer = [](liquid_ink_layer*, const Rect* r)
    { seen->push_back("ink " + std::to_string(r->top) + "," + std::to_string(r->left)); };
    ASSERT_TRUE(set_drawing_buffer());
    ASSERT_EQ(main_drawing_picture, &ink);
    draw_in_output_point = true;
    const Rect area{2, 3, 6, 7};
    output_point_update(&area, 0, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"ink 2,3", "redraw 22,13"}));
    liquid_ink_layer::renderer = nullptr;
    doc.set_selected_cruiser(nullptr);
    clear_drawing_buffer();
    seen = nullptr;
}

// The engine's host slots an accepted stroke start reads to choose its
// method's procedures, filled for one test and put back after it.
struct EngineSlots
{
    EngineSlots()
    {
        glbTavrin.bdef = &bdef;
        glbTavrin.storeproc = &store;
        glbFunc.get_methods_category = [] { return int16_t(0); };
        glbFunc.GetDirectionalGrain = [] { return false; };
    }
    ~EngineSlots()
    {
        glbTavrin = savedContext;
        glbFunc = savedFunctions;
    }
    EngineSlots(const EngineSlots&) = delete;
    EngineSlots& operator=(const EngineSlots&) = delete;
    const TavrinGlobalContext savedContext = glbTavrin;
    const TavrinGlobalFunctions savedFunctions = glbFunc;
    BEStoreProc store = nullptr;
};

// What an accepted stroke start leaves: wet layers are painted, a layer that
// is not pixels is committed first (its points skipped when it cannot be),
// and a plug-in brush is refused on a mask.
TEST_F(StrokeTokens, TheStrokeStartCommitsWhatItCannotPaintAndPaintsWetLayers)
{
    const EngineSlots slots;

    static int commits = 0;
    static layer* sCommitted = nullptr;
    layer committed;
    sCommitted = &committed;
    shape outline;
    outline.kind = kCruiserShape;
    layer watercolour, ink, reference, pixels;
    watercolour.kind = kCruiserWaterColor;
    ink.kind = kCruiserLiquidInk;
    reference.ref_kind = 1;
    plugin_brush_entry plugin{};
    struct Case
    {
        const char* what;
        cruiser* current;
        int32_t dab;
        int16_t method;
        bool canCommit;
        int16_t maskKind; // -1: none
        bool pluginBrush;
        bool accepted;
        bool skipped;
        int commits;
        short alert; // of list 1; 0: none
    };
    const Case cases[] = {
        {"a pixel layer", &pixels, 0, 1, true, -1, false, true, false, 0, 0},
        {"a watercolour brush on its layer", &watercolour, 0, 23, false, -1, false, true, false, 0, 0},
        {"a liquid-ink brush on its layer", &ink, 15, 1, false, -1, false, true, false, 0, 0},
        {"a shape layer committed", &outline, 0, 1, true, -1, false, true, false, 1, 0},
        {"a shape layer that cannot be committed", &outline, 0, 1, false, -1, false, true, true, 0, 0},
        {"a reference layer that cannot be committed", &reference, 0, 1, false, -1, false, true, true, 0, 0},
        {"a channel is painted whatever the layer", &outline, 0, 1, true, 2, false, true, false, 0, 0},
        {"a plug-in brush on a channel", &pixels, 0, 100, false, 2, true, false, false, 0, 588},
        {"a plug-in brush on the image", &pixels, 0, 100, false, 0, true, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        commits = 0;
        stroke_token_host.commit_to_pixels = nullptr;
        if (c.canCommit)
            stroke_token_host.commit_to_pixels = [](cruiser*)
            {
                ++commits;
                canvas_main_buffer->set_selected_cruiser(sCommitted);
                return true;
            };
        plugin_brush_pcp = c.pluginBrush ? &plugin : nullptr;
        doc.set_selected_cruiser(c.current);
        mask_entry* entry = nullptr;
        user_mask values;
        values.visible = true;
        if (c.maskKind >= 0)
        {
            entry = new_mask(&doc, &doc, c.maskKind, TZkStringUTF8("m"), nullptr);
            ASSERT_NE(entry, nullptr);
            entry->mask = &values;
            select_mask(&doc, entry, false);
        }
        bdef.dab_type = c.dab;
        bdef.pen_type = c.method;
        playback_state pbs{};
        pbs.skip_points = 1;
        EXPECT_EQ(proc_stroke_start(3, nullptr, nullptr, reinterpret_cast<char**>(&pbs), false), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(pbs.skip_points != 0, c.skipped);
            EXPECT_TRUE(pbs.stroke_open && pbs.first_point_pending);
        }
        EXPECT_EQ(commits, c.commits);
        if (c.alert)
        {
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(1, c.alert)));
        }
        else
        {
            EXPECT_TRUE(alerts.texts.empty());
        }
        if (entry)
        {
            select_mask(&doc, nullptr, false);
            entry->mask = nullptr;
            remqueue(entry);
            delete entry;
        }
        BrushSubstitution::instance()->switchToMain();
        doc.set_selected_cruiser(nullptr);
        clear_drawing_buffer();
    }
    plugin_brush_pcp = nullptr;
    stroke_token_host.commit_to_pixels = nullptr;
}

namespace
{
// Answers every alert with one button, naming what it was asked.
class AnsweringAlerts : public IAlertMessageBox
{
public:
    explicit AnsweringAlerts(unsigned char answer) : answer(answer) {}
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.push_back(w_to_utf8(text));
        return answer;
    }
    unsigned char answer;
    std::vector<std::string> texts;
};
} // namespace

// A cloning stroke recorded with a source and played without one: the
// second button stops the whole playback, the first plays the stroke's
// points without painting them.
TEST_F(StrokeTokens, ACloningStrokeWithoutASourceAsksWhetherToGoOn)
{
    const EngineSlots slots;
    picture* const savedSource = clone_source;
    clone_source = nullptr;
    bdef.clone_sample = true;
    layer pixels;
    doc.set_selected_cruiser(&pixels);

    struct Case
    {
        unsigned char answer;
        bool accepted, aborted;
    };
    for (const Case c : {Case{2, false, true}, Case{1, true, false}})
    {
        SCOPED_TRACE(int(c.answer));
        AnsweringAlerts answers(c.answer);
        SetAlertMessageBox(&answers);
        aborted = false;
        engineCalls.clear();
        playback_state pbs{};
        const bool accepted = proc_stroke_start(3, nullptr, nullptr, reinterpret_cast<char**>(&pbs), false);
        SetAlertMessageBox(&alerts);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(aborted, c.aborted);
        EXPECT_EQ(answers.texts, (std::vector<std::string>{w_to_utf8(GetListText(111, 110))}));
        if (accepted)
        {
            EXPECT_TRUE(pbs.skip_points);
            // A single-point token is read whole and paints nothing.
            const BrushSavePnt s = Sample(5, 5, 1);
            std::vector<uint8_t> bytes = {0x01, 0x4E, 0, 0, 0, 0, 0, 40};
            for (const int32_t* f = &s.x; f < &s.x + 8; ++f)
                for (int shift = 24; shift >= 0; shift -= 8)
                    bytes.push_back(uint8_t(uint32_t(*f) >> shift));
            bytes.insert(bytes.end(), {0, 3, 0, 0, 0, 0, 0, 8}); // the stroke's end
            session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
            token_header h;
            ASSERT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
            EXPECT_TRUE(proc_point_9(3, ch, &h, reinterpret_cast<char**>(&pbs), false));
            ASSERT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
            EXPECT_EQ(h.token, 3) << "the point's payload was read whole";
            EXPECT_TRUE(proc_stroke_end(3, ch, &h, reinterpret_cast<char**>(&pbs), false));
            session_term(ch);
            session_free(ch);
            EXPECT_TRUE(engineCalls.empty());
            EXPECT_FALSE(pbs.stroke_open);
        }
        BrushSubstitution::instance()->switchToMain();
        clear_drawing_buffer();
    }
    aborted = false;
    doc.set_selected_cruiser(nullptr);
    clone_source = savedSource;
}

#include "StrokeTokens.h"

#include "Playback.h"
#include "Recorder.h"
#include "ScripIn.h"
#include "ScripOut.h"
#include "ScriptRegistry.h"
#include "Session.h"
#include "StrokeDrawing.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/MethodTable.h"
#include "Platform/Events/Ticks.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Contents/Nozzle.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Movies/MovieFrames.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PluginBrush.h"
#include "Source/Tools/BrushSubstitution.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

BrushSavePnt rec_point_queue[kRecordedPointsPerToken];
int16_t nrecpoint = 0;
StrokeTokenHost stroke_token_host;

namespace
{
enum : short
{
    kStrokeStart = 1,
    kPoint6Fields = 2,
    kStrokeEnd = 3,
    kMulti6Fields = 53,
    kPoint7Fields = 295,
    kMulti7Fields = 296,
    kPoint8Fields = 334,
    kMulti8Fields = 335
};

enum : uint16_t
{
    kLongX = 0x01,
    kLongY = 0x02,
    kHasTilt = 0x04,
    kHasBearing = 0x08,
    kHasWheel = 0x10,
    kHasRotation = 0x20
};

// The exact-difference bound below which a coordinate's deltas are 16-bit.
// The delta written is taken from the reconstructed position, up to 255
// units behind, so the bound keeps that much room under 0x7FFFFF.
constexpr int32_t kShortDeltaBound = 0x7FFFFE - 256;

constexpr int kFullPressure = 0x10000;

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
int32_t Get32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

void PutSample(std::vector<uint8_t>& b, const BrushSavePnt& s)
{
    const int32_t* f = &s.x;
    for (int i = 0; i < 8; ++i)
        Put32(b, uint32_t(f[i]));
}

// Fields 0..count-1 in the token order x, y, time, pressure, tilt,
// bearing, wheel, rotation; those an older format lacks get their defaults.
BrushSavePnt SampleFromFields(const int32_t* v, int count)
{
    BrushSavePnt s{};
    s.x = v[0], s.y = v[1], s.time = v[2], s.pressure = v[3], s.tilt = v[4], s.bearing = v[5];
    s.wheel = count > 6 ? v[6] : kFullPressure;
    s.rotation = count > 7 ? v[7] : 0;
    return s;
}

uint16_t Unit16(int32_t v)
{
    return v >= kFullPressure ? 0xFFFF : uint16_t(v);
}
int32_t FromUnit16(uint16_t v)
{
    return v == 0xFFFF ? kFullPressure : int32_t(v);
}

int DeltaBytes(uint16_t flags)
{
    int d = (flags & kLongX ? 4 : 2) + (flags & kLongY ? 4 : 2) + 2;
    for (uint16_t f : {kHasTilt, kHasBearing, kHasWheel, kHasRotation})
        if (flags & f)
            d += 2;
    return d;
}

template <class Put> void WritePoints(Put put, const BrushSavePnt* samples, int n)
{
    if (n <= 0)
        return;
    // One buffer for every token: recording allocates nothing per stroke
    // once it has grown to a full token.
    static std::vector<uint8_t> payload;
    if (n == 1)
    {
        token_header h{kPoint8Fields, 0, 40};
        std::vector<uint8_t>& b = payload;
        b.clear();
        PutSample(b, samples[0]);
        put(&h, short(sizeof h), kFieldHeader);
        put(b.data(), short(b.size()), kFieldBytes);
        return;
    }
    uint16_t flags = 0;
    int32_t length = 0;
    encode_multipoint(samples, n, payload, &flags, &length);
    token_header h{kMulti8Fields, int16_t(flags), length};
    put(&h, short(sizeof h), kFieldHeader);
    put(payload.data(), short(payload.size()), kFieldBytes);
}

playback_state* State(char** text)
{
    return reinterpret_cast<playback_state*>(text);
}

// The whole payload of a token, read in pieces the channel takes.
bool ReadPayload(session_channel* channel, const token_header* header, std::vector<uint8_t>& out)
{
    if (header->length < kTokenHeaderBytes || header->length >= kTokenLengthLimit)
        return false;
    out.resize(size_t(header->length - kTokenHeaderBytes));
    size_t done = 0;
    while (done < out.size())
    {
        const short piece = short(std::min<size_t>(out.size() - done, 32000));
        if (session_get_bytes(channel, out.data() + done, piece, kFieldBytes) != 0)
            return false;
        done += size_t(piece);
    }
    return true;
}

// Playing one sample, as the single-point tokens and the first sample of a
// multipoint token do. False stops the playback.
bool PlaySample(playback_state* pbs, BrushSavePnt s)
{
    if (!pbs || pbs->skip_points)
        return true;
    if (pbs->remap)
        xform_fixed_pnt(pbs, &s.x, &s.y);
    s.x += drawing_origin_x();
    s.y += drawing_origin_y();
    if (pbs->first_point_pending)
    {
        if (!test_brush_buffers_allocated())
        {
            stop_alert(11);
            return false;
        }
        pbs->first_point_pending = 0;
        draw_first_point(&s);
    }
    else
        draw_next_point(&s);
    return true;
}

// A long stroke played onto a movie goes on over several frames: when a
// frame's time has passed between two of its samples, the frame's undo is
// closed, the movie moves on and painting undo opens on the new frame.
// False when the movie has no next frame.
bool NextMovieFrameInStroke(playback_state* pbs)
{
    if (!save_frames_on_playback || !is_movie(pbs->document) ||
        int32_t(TickCount() - pbs->frame_tick) < frame_time_delta)
        return true;
    if (stroke_drawing_host.done_with_undo)
        stroke_drawing_host.done_with_undo();
    if (!frame_page_up(false))
        return false;
    if (playback_host.start_undo_for_painting)
        playback_host.start_undo_for_painting(1);
    if (pbs->remap)
        new_frame_select_all();
    pbs->frame_tick = TickCount();
    return true;
}

// Single-point tokens of 6, 7 or 8 fields.
bool PointToken(short mode, session_channel* channel, token_header* header, char** text, short token,
                int fields, script_handler self)
{
    switch (mode)
    {
    case 0:
        return register_token_row(token, self);
    case 1:
    {
        // Every "pnt" line becomes part of the 334 / 335 tokens, whatever
        // token printed it.
        int v[8] = {0, 0, 0, kFullPressure, 0, 0, 0, 0};
        if (!kw_fixed(text, "x", &v[0], 1, 0) || !kw_fixed(text, "y", &v[1], 1, 0) ||
            !kw_int(text, "time", &v[2], INT32_MIN, INT32_MAX))
            return false;
        if (kw_optional(text, "prs") && !kw_fixed(text, nullptr, &v[3], 0, 1))
            return false;
        if (kw_optional(text, "tlt"))
        {
            if (!kw_fixed(text, nullptr, &v[4], 0, 1) || !kw_fixed(text, "brg", &v[5], 0, 1))
                return false;
        }
        if (kw_optional(text, "whl") && !kw_fixed(text, nullptr, &v[6], 0, 1))
            return false;
        if (kw_optional(text, "rot") && !kw_fixed(text, nullptr, &v[7], 0, 1))
            return false;
        if (!assure_eol(text))
            return false;
        BrushSavePnt s;
        std::memcpy(&s, v, sizeof s);
        s.time = v[2], s.pressure = v[3];
        rec_point_queue[nrecpoint++] = s;
        if (nrecpoint >= kRecordedPointsPerToken)
        {
            flush_stroke_buffer_direct(channel);
            nrecpoint = 0;
        }
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        if (header && header->length != kTokenHeaderBytes + 4 * fields)
            return false;
        int32_t v[8] = {};
        if (session_get_bytes(channel, v, short(4 * fields), kField32) != 0)
            return false;
        const BrushSavePnt s = SampleFromFields(v, fields);
        if (mode == 2)
            return output_stroke_point(&s);
        if (mode == 3)
            return PlaySample(State(text), s);
        return true;
    }
    default:
        return true;
    }
}

bool MultiToken(short mode, session_channel* channel, token_header* header, char** text, short token,
                int fields, script_handler self)
{
    if (mode == 0)
        return register_token_row(token, self);
    if (mode == 1 || !header)
        return mode == 1 ? false : true;
    static std::vector<uint8_t> payload;
    static std::vector<BrushSavePnt> samples;
    if (!ReadPayload(channel, header, payload))
        return false;
    if (!decode_multipoint(payload.data(), int32_t(payload.size()), fields, uint16_t(header->parameter),
                           samples))
        return false;
    if (mode == 2)
    {
        for (const BrushSavePnt& s : samples)
            if (!output_stroke_point(&s))
                return false;
        return true;
    }
    if (mode != 3)
        return true;
    playback_state* pbs = State(text);
    if (!PlaySample(pbs, samples[0]))
        return false;
    if (!pbs)
        return true;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        if (!pbs->skip_points)
        {
            BrushSavePnt s = samples[i];
            if (pbs->remap)
                xform_fixed_pnt(pbs, &s.x, &s.y);
            s.x += drawing_origin_x();
            s.y += drawing_origin_y();
            draw_next_point(&s);
        }
        if (i + 1 < samples.size() && !NextMovieFrameInStroke(pbs))
            return false;
    }
    return true;
}

// The alert of a refused stroke start; the playback stops.
bool Refuse(short list, short item)
{
    stop_alert(list, item, TZkStringUTF8(), 0);
    return false;
}

// Whether a mask entry is shown: the image itself (kind 0) always is, a
// channel or mask (kinds 2 to 4) when its channel is visible, nothing else.
bool MaskShown(const mask_entry* m)
{
    if (m->mask_type == 0)
        return true;
    return m->mask_type >= 2 && m->mask_type <= 4 && m->mask && m->mask->visible;
}

bool NeedsCommit(const cruiser* c)
{
    if (c->kind == kCruiserShape || c->kind == kCruiserText || c->kind == kCruiserPlugin)
        return true;
    const auto* l = dynamic_cast<const layer*>(c);
    return c->kind == kCruiserPixels && l && l->ref_kind > 0;
}

bool IsSimpleDab(int32_t dab)
{
    return (dab >= 0 && dab <= 3) || dab == 27;
}

cruiser* CurrentLayer()
{
    return canvas_main_buffer ? canvas_main_buffer->selected_cruiser : nullptr;
}

// The checks made before a recorded stroke is painted. False refuses it
// (its alert shown); skip_points set paints nothing but reads the points.
bool StrokePreflight(playback_state* pbs)
{
    pbs->stroke_open = 1;
    pbs->first_point_pending = 1;
    pbs->skip_points = 0;
    BrushSubstitution::instance()->switchToSubstitution();
    if ((get_methods_category() == kCloningMethodsCategory || bdef.clone_sample) && !clone_source)
    {
        if (stop_alert(111, 110, TZkStringUTF8(), 1) == 2)
        {
            aborted = true;
            return false;
        }
        pbs->skip_points = 1;
    }
    const bool simple = IsSimpleDab(bdef.dab_type);
    const int16_t method = bdef.pen_type;
    const bool needs_water = (simple && bdef.stroke_type != 3 && method >= 22 && method <= 29) ||
                             (bdef.dab_type >= 19 && bdef.dab_type <= 23) || (simple && method == 30);
    const mask_entry* mask = canvas_main_buffer ? current_mask(canvas_main_buffer) : nullptr;
    // Wet paint and these methods go onto a layer's pixels, never into a
    // selected mask or channel.
    const bool maskSelected = mask && mask->mask_type >= 1 && mask->mask_type <= 4;
    cruiser* current = CurrentLayer();
    if (needs_water)
    {
        if (maskSelected)
            return Refuse(111, 218);
        if (!current || current->kind != kCruiserWaterColor)
        {
            if (!stroke_token_host.new_water_color_layer ||
                !stroke_token_host.new_water_color_layer(simple && method == 30))
                return Refuse(111, 130);
        }
    }
    else if (current && current->kind == kCruiserWaterColor)
        return Refuse(111, 130);
    if (bdef.dab_type != 4)
    {
        current = CurrentLayer();
        if (bdef.dab_type >= 14 && bdef.dab_type <= 18)
        {
            if (maskSelected)
                return Refuse(1, 625);
            if ((!current || current->kind != kCruiserLiquidInk) &&
                (!stroke_token_host.new_liquid_ink_layer || !stroke_token_host.new_liquid_ink_layer()))
                return Refuse(1, 625);
        }
        else if (current && current->kind == kCruiserLiquidInk)
            return Refuse(1, 627);
    }
    if (method >= 41 && method <= 45 && bdef.stroke_type != 3 && maskSelected)
        return Refuse(1, 643);
    if (mask && !MaskShown(mask) && mask->mask_type != 1)
        return Refuse(1, 301);
    if (bdef.stroke_type == 3 && !structured_clone_source)
    {
        // The question form (shown as the framework's kind 5): the first
        // button lets the artist open a nozzle.
        if (caution_alert(222, 136, TZkStringUTF8(), 2) != 1)
            return false;
        if (stroke_token_host.open_nozzle)
            stroke_token_host.open_nozzle();
        if (!structured_clone_source)
            return false;
    }
    current = CurrentLayer();
    if (current && current->kind == kCruiserGroup)
        return Refuse(1, 219);
    if (!set_drawing_buffer())
        return Refuse(1, 606);
    // A shape, text or plug-in layer, or a reference layer, is painted only
    // once committed to pixels; what cannot be committed reads its points
    // without painting them (rather than painting the canvas under it).
    const bool paintsMask = mask && mask->mask_type >= 2 && mask->mask_type <= 4;
    current = CurrentLayer();
    if (!paintsMask && current && NeedsCommit(current))
    {
        if (stroke_token_host.commit_to_pixels)
            stroke_token_host.commit_to_pixels(current);
        current = CurrentLayer();
        if (!current || current->kind != kCruiserPixels || NeedsCommit(current))
            pbs->skip_points = 1;
    }
    set_pen_type();
    // A plug-in brush paints the image itself, never a mask.
    picture* target = get_drawing_buffer();
    if (plugin_brush_is_active() && target &&
        (target->kind == kCruiserPixels || target->kind == kCruiserWaterColor ||
         target->kind == kCruiserLiquidInk) &&
        mask && mask->mask_type != 0)
        return Refuse(1, 588);
    return true;
}
} // namespace

void encode_multipoint(const BrushSavePnt* samples, int n, std::vector<uint8_t>& payload, uint16_t* flags,
                       int32_t* length)
{
    uint16_t f = 0;
    for (int i = 1; i < n; ++i)
    {
        if (samples[i].tilt != samples[0].tilt)
            f |= kHasTilt;
        if (samples[i].bearing != samples[0].bearing)
            f |= kHasBearing;
        if (samples[i].wheel != samples[0].wheel)
            f |= kHasWheel;
        if (samples[i].rotation != samples[0].rotation)
            f |= kHasRotation;
        const int64_t dx = int64_t(samples[i].x) - samples[i - 1].x;
        const int64_t dy = int64_t(samples[i].y) - samples[i - 1].y;
        if (dx < -kShortDeltaBound || dx > kShortDeltaBound)
            f |= kLongX;
        if (dy < -kShortDeltaBound || dy > kShortDeltaBound)
            f |= kLongY;
    }
    payload.clear();
    Put16(payload, uint16_t(n));
    PutSample(payload, samples[0]);
    int32_t rx = samples[0].x, ry = samples[0].y;
    auto delta = [&](int32_t value, int32_t& running, bool wide)
    {
        const int32_t d = int32_t(uint32_t(value) - uint32_t(running));
        if (wide)
        {
            Put32(payload, uint32_t(d));
            running = value;
        }
        else
        {
            const int32_t q = d >> 8; // floor
            Put16(payload, uint16_t(int16_t(q)));
            running = int32_t(uint32_t(running) + uint32_t(q) * 256u);
        }
    };
    for (int i = 1; i < n; ++i)
    {
        const BrushSavePnt& s = samples[i];
        delta(s.x, rx, f & kLongX);
        delta(s.y, ry, f & kLongY);
        const int16_t dt = int16_t(uint32_t(s.time) - uint32_t(samples[i - 1].time));
        payload.push_back(dt >= 255 ? 255 : uint8_t(dt));
        payload.push_back(s.pressure >= kFullPressure ? 255 : uint8_t(s.pressure >> 8));
        if (f & kHasTilt)
            Put16(payload, Unit16(s.tilt));
        if (f & kHasBearing)
            Put16(payload, Unit16(s.bearing));
        if (f & kHasRotation)
            Put16(payload, Unit16(s.rotation));
        if (f & kHasWheel)
            Put16(payload, Unit16(s.wheel));
    }
    *flags = f;
    *length = int32_t(kTokenHeaderBytes + payload.size());
}

bool decode_multipoint(const uint8_t* payload, int32_t bytes, int fields, uint16_t flags,
                       std::vector<BrushSavePnt>& out)
{
    out.clear();
    const int32_t head = 2 + 4 * fields;
    if (bytes < head)
        return false;
    const int32_t n = int16_t(Get16(payload));
    if (n < 1 || int64_t(head) + int64_t(n - 1) * DeltaBytes(flags) != bytes)
        return false;
    int32_t v[8] = {};
    for (int i = 0; i < fields; ++i)
        v[i] = Get32(payload + 2 + 4 * i);
    BrushSavePnt s = SampleFromFields(v, fields);
    out.reserve(size_t(n));
    out.push_back(s);
    const uint8_t* p = payload + head;
    for (int32_t i = 1; i < n; ++i)
    {
        for (int axis = 0; axis < 2; ++axis)
        {
            int32_t& c = axis == 0 ? s.x : s.y;
            if (flags & (axis == 0 ? kLongX : kLongY))
                c = int32_t(uint32_t(c) + uint32_t(Get32(p))), p += 4;
            else
                c = int32_t(uint32_t(c) + uint32_t(int32_t(int16_t(Get16(p)))) * 256u), p += 2;
        }
        s.time = int32_t(uint32_t(s.time) + *p++);
        const uint8_t b = *p++;
        s.pressure = b == 255 ? kFullPressure : int32_t(b) << 8;
        if (flags & kHasTilt)
            s.tilt = FromUnit16(Get16(p)), p += 2;
        if (flags & kHasBearing)
            s.bearing = FromUnit16(Get16(p)), p += 2;
        if (flags & kHasRotation)
            s.rotation = FromUnit16(Get16(p)), p += 2;
        if (flags & kHasWheel)
            s.wheel = FromUnit16(Get16(p)), p += 2;
        out.push_back(s);
    }
    return true;
}

void rec_stroke_start()
{
    nrecpoint = 0;
    rec_token(kStrokeStart);
}

void rec_point(const BrushSavePnt* sample)
{
    rec_point_queue[nrecpoint++] = *sample;
    if (nrecpoint >= kRecordedPointsPerToken)
    {
        flush_stroke_buffer();
        nrecpoint = 0;
    }
}

void flush_stroke_buffer()
{
    // Nothing records (the usual case while a script plays): no token to
    // pack.
    bool anyone = false;
    if (!broadcasting_suspended)
        for (queue* q = session_channels.next; q && q != &session_channels && !anyone; q = q->next)
        {
            const auto* ch = reinterpret_cast<const session_channel*>(q);
            anyone = (ch->flags & (kChannelRecording | kChannelBroadcast)) ==
                     (kChannelRecording | kChannelBroadcast);
        }
    if (!anyone)
        return;
    WritePoints([](void* b, short n, short t) { token_put(b, n, t); }, rec_point_queue, nrecpoint);
}

void flush_stroke_buffer_direct(session_channel* channel)
{
    WritePoints([channel](void* b, short n, short t) { token_put_inner(channel, b, n, t); }, rec_point_queue,
                nrecpoint);
}

void rec_stroke_end()
{
    if (nrecpoint > 0)
        flush_stroke_buffer();
    rec_token(kStrokeEnd);
}

bool output_stroke_point(const BrushSavePnt* s)
{
    return script_printf("pnt x %7.2f y %7.2f time %ld prs %4.2f tlt %4.2f brg %4.2f whl %4.2f rot %4.2f\n",
                         s->x / 65536.0, s->y / 65536.0, long(s->time), s->pressure / 65536.0,
                         s->tilt / 65536.0, s->bearing / 65536.0, s->wheel / 65536.0,
                         s->rotation / 65536.0) != EOF;
}

bool stroke_end_playback(playback_state* state)
{
    if (!state)
        return false;
    state->stroke_open = 0;
    if (!state->skip_points)
        draw_end();
    return true;
}

bool proc_stroke_start(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kStrokeStart, proc_stroke_start);
    case 1:
        if (!assure_eol(text))
            return false;
        nrecpoint = 0;
        rec_token_direct(channel, kStrokeStart);
        return true;
    case 2:
        return script_output("stroke_start\n") != EOF;
    case 3:
        return State(text) && StrokePreflight(State(text));
    default:
        return true;
    }
}

bool proc_stroke_end(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kStrokeEnd, proc_stroke_end);
    case 1:
        if (!assure_eol(text))
            return false;
        if (nrecpoint > 0)
            flush_stroke_buffer_direct(channel);
        nrecpoint = 0;
        rec_token_direct(channel, kStrokeEnd);
        return true;
    case 2:
        return script_output("stroke_end\n") != EOF;
    case 3:
    {
        const bool ended = stroke_end_playback(State(text));
        BrushSubstitution::instance()->switchToMain();
        return ended;
    }
    default:
        return true;
    }
}

bool proc_point(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return PointToken(mode, channel, header, text, kPoint6Fields, 6, proc_point);
}
bool proc_point_6(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return PointToken(mode, channel, header, text, kPoint7Fields, 7, proc_point_6);
}
bool proc_point_9(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return PointToken(mode, channel, header, text, kPoint8Fields, 8, proc_point_9);
}
bool proc_stroke_multipoint(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return MultiToken(mode, channel, header, text, kMulti6Fields, 6, proc_stroke_multipoint);
}
bool proc_stroke_multipoint_6(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return MultiToken(mode, channel, header, text, kMulti7Fields, 7, proc_stroke_multipoint_6);
}
bool proc_stroke_multipoint_9(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return MultiToken(mode, channel, header, text, kMulti8Fields, 8, proc_stroke_multipoint_9);
}

void bind_stroke_token_handlers()
{
    bind_script_handler("proc_stroke_start", proc_stroke_start);
    bind_script_handler("proc_stroke_end", proc_stroke_end);
    bind_script_handler("proc_point", proc_point);
    bind_script_handler("proc_point_6", proc_point_6);
    bind_script_handler("proc_point_9", proc_point_9);
    bind_script_handler("proc_stroke_multipoint", proc_stroke_multipoint);
    bind_script_handler("proc_stroke_multipoint_6", proc_stroke_multipoint_6);
    bind_script_handler("proc_stroke_multipoint_9", proc_stroke_multipoint_9);
}

// Strokes in the script stream: the stroke-start, point and stroke-end
// tokens, the 20-sample recording buffer that packs samples into
// multipoint tokens, and the handlers that read, print and play them.
//
// Main thread only: live strokes and text conversion share the buffer and
// never interleave within one stroke.
#pragma once

#include "ScriptTypes.h"

#include "Source/Variants/BrushSavePnt.h"

#include <cstdint>
#include <vector>

struct playback_state;
class cruiser;

constexpr int kRecordedPointsPerToken = 20;
extern BrushSavePnt rec_point_queue[kRecordedPointsPerToken];
extern int16_t nrecpoint;

void rec_stroke_start();
// Buffers the sample; a full buffer is written as one token at once.
void rec_point(const BrushSavePnt* sample);
// The buffered samples as one token (334 for one, 335 for more) to every
// recording channel, or to the given one; nrecpoint is left as it is.
void flush_stroke_buffer();
void flush_stroke_buffer_direct(session_channel* channel);
void rec_stroke_end();
// One "pnt" line.
bool output_stroke_point(const BrushSavePnt* sample);

// The multipoint token of n samples (n >= 2), bytes as they go into the
// stream after the header: flags and the whole record length are returned.
void encode_multipoint(const BrushSavePnt* samples, int n, std::vector<uint8_t>& payload, uint16_t* flags,
                       int32_t* length);
// Decodes a multipoint payload (the bytes after the header) of a token with
// 6, 7 or 8 leading fields. False, with nothing decoded, when the count does
// not fit the payload's length for the flags.
bool decode_multipoint(const uint8_t* payload, int32_t bytes, int fields, uint16_t flags,
                       std::vector<BrushSavePnt>& out);

// What the stroke preflight asks of the parts above: making the wet layers
// a brush needs, opening a nozzle and committing layers to pixels. A
// missing entry refuses the stroke (or, for the commit, paints nothing).
struct StrokeTokenHost
{
    bool (*new_water_color_layer)(bool gouache) = nullptr;
    bool (*new_liquid_ink_layer)() = nullptr;
    // Lets the artist open a nozzle file for an ImageHose stroke.
    void (*open_nozzle)() = nullptr;
    // Commits a shape, text, plug-in or reference layer to pixels; without
    // it such a layer's strokes paint nothing.
    bool (*commit_to_pixels)(cruiser* item) = nullptr;
};
extern StrokeTokenHost stroke_token_host;

// Ends a stroke that was open when playback stopped; false for no state.
bool stroke_end_playback(playback_state* state);

// Binds the handlers by their names before initialize_scripts.
void bind_stroke_token_handlers();

bool proc_stroke_start(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_stroke_end(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_point(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_point_6(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_point_9(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_stroke_multipoint(short mode, session_channel* channel, token_header* header, char** text,
                            bool flag);
bool proc_stroke_multipoint_6(short mode, session_channel* channel, token_header* header, char** text,
                              bool flag);
bool proc_stroke_multipoint_9(short mode, session_channel* channel, token_header* header, char** text,
                              bool flag);

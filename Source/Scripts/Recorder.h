// Writing tokens: opening and closing a channel that is written directly,
// one typed field into one channel (token_put_inner), a field broadcast to
// every recording channel (token_put), the ready-made recorders, and the
// switch that suspends broadcasting.
//
// A token goes out as its header (type 6, length already the whole record's
// stream size) and then its payload fields. Writers convert the caller's
// buffer to stream form in place and back again, so they allocate nothing
// per token; with no recording channel open a broadcast walks an empty list.
//
// Main thread only.
#pragma once

#include "ScriptTypes.h"

// The open recording channels, oldest first.
extern queue session_channels;
// While set, broadcast writes go nowhere; direct writes still go.
extern bool broadcasting_suspended;
// Set by the player for the duration of a playback; the recorders here do not
// read it.
extern bool playback_suspend_broadcasting;

// Mode 0: a library channel recording into a new script item of the current
// script library; any other mode: a memory channel. The channel joins the end
// of session_channels without receiving broadcasts. Null when there is no
// current library or memory is short; nothing stays allocated then.
session_channel* token_start(short mode, short unused);
// Finishes the channel's storage and takes it off session_channels; a
// memory channel keeps its block, shrunk to the bytes written, as data. The
// caller frees the record (session_free).
void token_end(session_channel* channel);
// A library channel's script is deleted again; a memory channel is left.
void delete_last_recording(session_channel* channel);

void token_put_inner(session_channel* channel, void* bytes, short length, short type);
void token_put(void* bytes, short length, short type);

bool temp_suspend_broadcasting();
bool temp_resume_broadcasting(bool previous);

void rec_token(short token);
void rec_token_direct(session_channel* channel, short token);
void rec_token_and_flags(short token, short flags);
void rec_token_and_flags_direct(session_channel* channel, short token, short flags);
void rec_long_parameter_change(short parameter, int32_t value);
void rec_long_parameter_change_direct(session_channel* channel, short parameter, int32_t value);
void rec_short_parameter_change(short parameter, short value);
void rec_short_parameter_change_direct(session_channel* channel, short parameter, short value);
// The buffer holds a Pascal string and has room for length + 2 bytes: for an
// even length the pad zero is written behind the last character.
void rec_pascal_string(short token, unsigned char* text);
void rec_pascal_string_direct(session_channel* channel, short token, unsigned char* text);
// Texts longer than kLongestRecordedText bytes are cut to that length.
void rec_c_string(short token, const char* text);
void rec_c_string_direct(session_channel* channel, short token, const char* text);
void rec_string(short parameter, const char* text);
void rec_string_direct(session_channel* channel, short parameter, const char* text);
void rec_script_version_number_direct(session_channel* channel, short version);

constexpr int kLongestRecordedText = 32000;

// The largest block a memory channel grows to: the last 64 KB step below
// 2 GiB, where the 32-bit size would overflow. A channel that would grow
// past it stops as when memory is refused. Tests lower it.
constexpr int32_t kMemoryChannelLimit = 0x7FFF0000;
void set_memory_channel_limit(int32_t bytes);
int32_t memory_channel_limit();

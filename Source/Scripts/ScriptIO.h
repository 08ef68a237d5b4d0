// The paged store behind a library channel: a script item's bytes lie in
// 65,536-byte pages chained by its data map. The channel holds one page in
// its page buffer, moves from page to page as it writes or reads, appends
// pages as a recording grows, saves a modified page before leaving it,
// positions at any offset and cuts a script short. create_script_file
// writes the empty script library file.
//
// Main thread only.
#pragma once

#include "ScriptTypes.h"

class TZkStringUTF8;

bool script_session_allocate(session_channel* channel);
// A new script item in the library, marked as being recorded, with its first
// page; the channel stands at its offset 0. The page number, or 0 when no
// item or page could be made.
short script_session_recordinit(Halvane::Tavrin::Content::ScriptLibrary* library, session_channel* channel);
void script_session_playinit(Halvane::Tavrin::Content::ScriptLibrary* library, session_channel* channel,
                             short scriptNo, unsigned char* name);
void script_session_put_bytes(session_channel* channel, const void* bytes, short length);
bool script_session_get_bytes(session_channel* channel, void* buffer, short length);
bool script_session_address(session_channel* channel, int32_t offset);
int32_t get_script_session_offset(session_channel* channel);
void script_session_flush_modified(session_channel* channel);
int32_t script_session_truncate(session_channel* channel);
void create_script_file(const TZkStringUTF8& path);

constexpr int kScriptFileBytes = 65536;

// Script channels: opening a channel to read a script (from the current
// script library, or from a caller's block), the typed reads every handler
// takes its payload through, the script-list editor's writer, positioning,
// and closing.
//
// Reads return 0 on success, 1 when the channel has not enough data left
// (the cursor of a memory channel does not move) and -1 at the end token or
// an invalid token header.
//
// A header read opens that token's record: its payload reads are held to the
// length the header states (a field that would cross the record's end is
// refused with 1 and reported), and the next header is read at the record's
// end, whatever the handler left unread. Moving the cursor or writing closes
// the record.
//
// Main thread only.
#pragma once

#include "ScriptTypes.h"

class TZkStringUTF8;

// 0 library, 1 memory: the kind a newly opened reading channel uses.
extern short session_storage_type;

// A reading channel on script scriptNo of the current library, positioned at
// its start, its name copied into name (a Pascal string, at most 31
// characters; 32 bytes suffice; may be null). Another mode gives a channel
// with no data. Null when there is no current library or no memory.
session_channel* session_init(short mode, short scriptNo, short unused, unsigned char* name);
// A reading channel over a block the caller keeps (and keeps alive while the
// channel is read); not on session_channels.
session_channel* session_init(short mode, const uint8_t* block, int32_t length);
// Releases the channel's storage, not the record.
void session_term(session_channel* channel);
// Frees a record whose storage is released (session_term, token_end); a
// memory channel's block that is still attached is released with it.
void session_free(session_channel* channel);
// Ends and frees every channel on session_channels.
void kill_all_sessions();

// Library channels only (others: nothing happens): converts the caller's
// buffer to stream form in place, leaving it converted, and appends it.
short session_put_bytes(session_channel* channel, void* bytes, short length, short type);

short session_get_bytes(session_channel* channel, void* buffer, short length, short type);
// The whole payload of the current token (length - 8 bytes) into a buffer of
// bufferSize bytes, unconverted. A payload larger than the buffer is not
// read: the result is 1 and the cursor stays.
short session_get_pstring(session_channel* channel, const token_header* header, void* buffer, int bufferSize);
// A length-prefixed field: a length byte n, then n bytes rounded up to an odd
// count; the text is taken up to its first zero byte.
short session_get_pstring2(session_channel* channel, TZkStringUTF8& text);
short session_get_pstring2(session_channel* channel, unsigned char* pascal);
// Skips the current token's payload (what is left of it when some fields
// were read); always 1.
short skip_token(session_channel* channel, const token_header* header);
// Where the next token's header is read: the end of the open record, or the
// cursor.
int32_t next_token_offset(session_channel* channel);

int32_t get_session_offset(session_channel* channel);
short session_address(session_channel* channel, int32_t offset);

// The script item the channel reads takes the current document's thumbnail
// as its own; nothing for a channel without a script item.
void save_session_thumbnail(session_channel* channel, void* unused);

// The records every part of scripting shares: the token header, the 12-byte
// extended real of the stream, the channel a script is written and read
// through, and the type of a token's script handler.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <cstdint>

namespace Halvane::Tavrin::Content
{
class ScriptLibrary;
}

// The 8-byte head of every token, in host form. In the stream each field is
// big-endian.
struct token_header
{
    int16_t token;     // 1 to 351; 0 ends the stream
    int16_t parameter; // parameter number (low byte) or flag word
    int32_t length;    // the whole record in the stream, header included
};
static_assert(sizeof(token_header) == 8);

// An 80-bit extended real as six 16-bit words in host byte order: the sign
// and exponent word twice, then the 64-bit significand from the top.
struct SANE_double
{
    uint16_t words[6];
};
static_assert(sizeof(SANE_double) == 12);

// The host form of the distortion field (type 7): a word that is never
// stored, then 33 doubles.
struct distortion_record
{
    int32_t word;
    double values[33];
};

// Field type codes of the stream.
enum : short
{
    kFieldBytes = 0,
    kField16 = 1,
    kField32 = 2,
    kField32Fixed = 3,
    kField32Other = 4,
    kFieldDouble = 5,
    kFieldHeader = 6,
    kFieldDistortion = 7
};

constexpr int kExtendedBytes = 12;
constexpr int kDistortionStreamBytes = 400;
constexpr int32_t kTokenHeaderBytes = 8;
// Every valid record length is even and below this.
constexpr int32_t kTokenLengthLimit = 1 << 24;
constexpr int kTokenCount = 352;

constexpr int32_t kChannelBlockBytes = 65536;

// Channel flag bits.
enum : uint16_t
{
    kChannelWritesStopped = 0x0001,
    kChannelRecording = 0x0002,
    kChannelOpened4 = 0x0004, // set on opening; nothing reads it
    kChannelLastPage = 0x0008,
    kChannelGrown = 0x0010,      // set on opening and growth; nothing reads it
    kChannelGrowFailed = 0x0020, // set with kChannelWritesStopped; nothing reads it
    kChannelBroadcast = 0x0040,
    kChannelPageModified = 0x0080,
    kChannelAlwaysRecording = 0x0400
};

enum : short
{
    kLibraryChannel = 0,
    kMemoryChannel = 1
};

// One recording or reading channel: over the pages of a script item
// (library channel) or over one memory block (memory channel).
struct session_channel
{
    queue link; // on session_channels while it records
    uint16_t flags;
    short mode;
    const uint8_t* block; // a caller's block read in place
    Handle data;          // memory: the owned block; library: the page buffer
    Handle page_buffer;
    uint8_t* cursor;
    int32_t capacity;
    int32_t readable;
    int32_t space;
    int32_t offset;
    Halvane::Tavrin::Content::ScriptLibrary* library;
    short page_ordinal;
    short page;
    short script_no;
    short entry;
    short next_entry;
    // The token whose header was read last: where its record ends, as an
    // offset from the start of the script. Its payload reads stop there, and
    // the next header is read from there whatever the handler took.
    int32_t record_end;
    uint8_t in_record;
    uint8_t record_overrun_told; // the short record was reported once
};

// Every token's handler: mode 0 registers, 1 parses a text line, 2 prints,
// 3 plays (text then carries the playback state), 4 describes.
typedef bool (*script_handler)(short mode, session_channel* channel, token_header* header, char** text,
                               bool flag);

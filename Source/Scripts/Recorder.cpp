#include "Recorder.h"

#include "ScriptIO.h"
#include "Session.h"
#include "TokenStream.h"

#include "Platform/Memory/Memory.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Picture/PluginBrush.h"
#include "Source/Variants/VariantTokens.h"
#include "Utility/MemoryPrepHook.h"

#include <cassert>
#include <cstring>

using Halvane::Tavrin::Content::ScriptLibrary;

queue session_channels = {&session_channels, &session_channels};
bool broadcasting_suspended = false;
bool playback_suspend_broadcasting = false;

namespace
{
constexpr uint64_t kOpeningMemory = 131072;
constexpr uint16_t kOpenedFlags = kChannelRecording | kChannelOpened4 | kChannelGrown;

int32_t gMemoryChannelLimit = kMemoryChannelLimit;

uint8_t* BlockStart(Handle h)
{
    return reinterpret_cast<uint8_t*>(*h);
}

// One more 64 KB step of a memory channel's block, zero-filled; the cursor
// keeps its offset. False when the block cannot grow.
bool GrowBlock(session_channel* ch)
{
    int64_t newSize = int64_t(ch->capacity) + kChannelBlockBytes;
    if (newSize > gMemoryChannelLimit)
        return false;
    ptrdiff_t at = ch->cursor - BlockStart(ch->data);
    SetHandleSize(ch->data, Size(newSize));
    if (MemError() != noErr)
    {
        CallMemoryPrep(uint64_t(newSize));
        SetHandleSize(ch->data, Size(newSize));
        if (MemError() != noErr)
            return false;
    }
    std::memset(BlockStart(ch->data) + ch->capacity, 0, kChannelBlockBytes);
    ch->capacity = int32_t(newSize);
    ch->space += kChannelBlockBytes;
    ch->cursor = BlockStart(ch->data) + at;
    ch->flags |= kChannelGrown;
    return true;
}

void MemoryWrite(session_channel* ch, const uint8_t* bytes, int32_t n)
{
    while (n > ch->space)
    {
        if (ch->space > 0)
        {
            std::memcpy(ch->cursor, bytes, size_t(ch->space));
            ch->cursor += ch->space;
            bytes += ch->space;
            n -= ch->space;
            ch->space = 0;
        }
        if (!GrowBlock(ch))
        {
            // The rest of the field is dropped; what was written stays.
            ch->flags |= kChannelWritesStopped | kChannelGrowFailed;
            return;
        }
    }
    if (n > 0)
        std::memcpy(ch->cursor, bytes, size_t(n));
    ch->cursor += n;
    ch->space -= n;
}

void WriteStreamBytes(session_channel* ch, const uint8_t* bytes, int32_t n)
{
    if (ch->mode == kLibraryChannel)
        script_session_put_bytes(ch, bytes, short(n));
    else
        MemoryWrite(ch, bytes, n);
}

void PutHeader(session_channel* ch, short token, short parameter, int32_t length)
{
    token_header h{token, parameter, length};
    if (ch)
        token_put_inner(ch, &h, sizeof h, kFieldHeader);
    else
        token_put(&h, sizeof h, kFieldHeader);
}

void Put(session_channel* ch, void* bytes, short length, short type)
{
    if (ch)
        token_put_inner(ch, bytes, length, type);
    else
        token_put(bytes, length, type);
}

void PutPascal(session_channel* ch, short token, unsigned char* text)
{
    int n = text[0];
    int size = pascal_field_size(n);
    if (n % 2 == 0)
        text[n + 1] = 0;
    PutHeader(ch, token, 0, kTokenHeaderBytes + size);
    Put(ch, text, short(size), kFieldBytes);
}

// The text, then its zero and pad, as two fields of bytes: the same stream
// bytes as one padded copy, without making the copy.
void PutCString(session_channel* ch, short token, short parameter, const char* text)
{
    static const char zeros[2] = {0, 0};
    int n = int(strnlen(text ? text : "", kLongestRecordedText));
    int size = c_string_field_size(n);
    PutHeader(ch, token, parameter, kTokenHeaderBytes + size);
    if (n)
        Put(ch, const_cast<char*>(text), short(n), kFieldBytes);
    Put(ch, const_cast<char*>(zeros), short(size - n), kFieldBytes);
}
} // namespace

void set_memory_channel_limit(int32_t bytes)
{
    gMemoryChannelLimit = bytes;
}

int32_t memory_channel_limit()
{
    return gMemoryChannelLimit;
}

session_channel* token_start(short mode, short)
{
    CallMemoryPrep(kOpeningMemory);
    auto* ch = reinterpret_cast<session_channel*>(NewPtrClear(sizeof(session_channel)));
    if (!ch)
        return nullptr;
    ch->flags = kOpenedFlags;
    ch->mode = mode;
    if (mode == kLibraryChannel)
    {
        ScriptLibrary* library = ScriptLibrary::Current();
        if (!library || !script_session_allocate(ch))
        {
            DisposePtr(reinterpret_cast<Ptr>(ch));
            return nullptr;
        }
        if (script_session_recordinit(library, ch) <= 0)
        {
            DisposeHandle(ch->page_buffer);
            DisposePtr(reinterpret_cast<Ptr>(ch));
            return nullptr;
        }
    }
    else
    {
        ch->data = NewHandleClear(kChannelBlockBytes);
        if (!ch->data)
        {
            DisposePtr(reinterpret_cast<Ptr>(ch));
            return nullptr;
        }
        ch->space = kChannelBlockBytes;
        ch->readable = 0;
        ch->cursor = BlockStart(ch->data);
    }
    ch->capacity = kChannelBlockBytes;
    insqueue(session_channels.prev, &ch->link);
    return ch;
}

void token_end(session_channel* ch)
{
    if (!ch || !ch->data)
        return;
    if (ch->mode == kLibraryChannel)
    {
        script_session_flush_modified(ch);
        Halvane::Tavrin::Content::ClearScriptFlags(ch->script_no,
                                                   Halvane::Tavrin::Content::kScriptBeingRecorded);
        DisposeHandle(ch->page_buffer);
        ch->page_buffer = nullptr;
        ch->data = nullptr;
        ch->cursor = nullptr;
    }
    else
    {
        int32_t written = int32_t(ch->cursor - BlockStart(ch->data));
        SetHandleSize(ch->data, written); // shrinking keeps the bytes
        ch->capacity = written;
        ch->space = 0;
        ch->cursor = BlockStart(ch->data) + written;
    }
    remqueue(&ch->link);
    initqueue(&ch->link);
}

void delete_last_recording(session_channel* ch)
{
    if (ch && ch->mode == kLibraryChannel)
        Halvane::Tavrin::Content::DeleteScript(ch->script_no);
}

void token_put_inner(session_channel* ch, void* bytes, short length, short type)
{
    if (!ch->data || (ch->flags & kChannelWritesStopped) || length < 0)
        return;
    auto* p = static_cast<uint8_t*>(bytes);
    switch (type)
    {
    case kFieldDouble:
    {
        SANE_double e;
        double_2_SANE(static_cast<const double*>(bytes), &e);
        WriteStreamBytes(ch, reinterpret_cast<const uint8_t*>(&e), kExtendedBytes);
        return;
    }
    case kFieldDistortion:
    {
        uint8_t stream[kDistortionStreamBytes];
        distortion_to_stream(static_cast<const distortion_record*>(bytes), stream);
        WriteStreamBytes(ch, stream, kDistortionStreamBytes);
        return;
    }
    case kFieldBytes:
        WriteStreamBytes(ch, p, length);
        return;
    case kFieldHeader:
        length = kTokenHeaderBytes;
        [[fallthrough]];
    default:
        swap_field_in_place(p, length, type);
        WriteStreamBytes(ch, p, length);
        swap_field_in_place(p, length, type);
        return;
    }
}

void token_put(void* bytes, short length, short type)
{
    if (broadcasting_suspended)
        return;
    for (queue* q = session_channels.next; q != &session_channels; q = q->next)
    {
        auto* ch = reinterpret_cast<session_channel*>(q);
        if ((ch->flags & (kChannelRecording | kChannelBroadcast)) == (kChannelRecording | kChannelBroadcast))
            token_put_inner(ch, bytes, length, type);
    }
}

bool temp_suspend_broadcasting()
{
    bool previous = broadcasting_suspended;
    broadcasting_suspended = true;
    return previous;
}

bool temp_resume_broadcasting(bool previous)
{
    broadcasting_suspended = previous;
    return previous;
}

void rec_token(short token)
{
    PutHeader(nullptr, token, 0, kTokenHeaderBytes);
}

void rec_token_direct(session_channel* ch, short token)
{
    assert(ch && "rec_token_direct needs a channel");
    if (ch)
        PutHeader(ch, token, 0, kTokenHeaderBytes);
}

void rec_token_and_flags(short token, short flags)
{
    PutHeader(nullptr, token, flags, kTokenHeaderBytes);
}

void rec_token_and_flags_direct(session_channel* ch, short token, short flags)
{
    assert(ch && "rec_token_and_flags_direct needs a channel");
    if (ch)
        PutHeader(ch, token, flags, kTokenHeaderBytes);
}

void rec_long_parameter_change(short parameter, int32_t value)
{
    rec_long_parameter_change_direct(nullptr, parameter, value);
}

void rec_long_parameter_change_direct(session_channel* ch, short parameter, int32_t value)
{
    PutHeader(ch, 5, parameter, kTokenHeaderBytes + 4);
    Put(ch, &value, 4, kField32Fixed);
}

void rec_short_parameter_change(short parameter, short value)
{
    rec_short_parameter_change_direct(nullptr, parameter, value);
}

void rec_short_parameter_change_direct(session_channel* ch, short parameter, short value)
{
    PutHeader(ch, 6, parameter, kTokenHeaderBytes + 2);
    Put(ch, &value, 2, kField16);
}

void rec_pascal_string(short token, unsigned char* text)
{
    PutPascal(nullptr, token, text);
}

void rec_pascal_string_direct(session_channel* ch, short token, unsigned char* text)
{
    PutPascal(ch, token, text);
}

void rec_c_string(short token, const char* text)
{
    PutCString(nullptr, token, 0, text);
}

void rec_c_string_direct(session_channel* ch, short token, const char* text)
{
    assert(ch && "rec_c_string_direct needs a channel");
    if (ch)
        PutCString(ch, token, 0, text);
}

void rec_string(short parameter, const char* text)
{
    PutCString(nullptr, 349, parameter, text);
}

void rec_string_direct(session_channel* ch, short parameter, const char* text)
{
    PutCString(ch, 349, parameter, text);
}

void rec_script_version_number_direct(session_channel* ch, short version)
{
    assert(ch && "rec_script_version_number_direct needs a channel");
    if (!ch)
        return;
    PutHeader(ch, 263, 0, kTokenHeaderBytes + 2);
    Put(ch, &version, 2, kField16);
}

namespace
{
// Variant change recording (below this library) writes through these.
const bool kVariantTokenWritersInstalled = []
{
    VariantTokenWriters writers;
    writers.long_change = rec_long_parameter_change_direct;
    writers.short_change = rec_short_parameter_change_direct;
    writers.pascal_string = rec_pascal_string_direct;
    writers.current_plugin_brush = []() -> const unsigned char*
    {
        update_plugin_brushes();
        return plugin_brush_pcp ? plugin_brush_pcp->name : nullptr;
    };
    set_variant_token_writers(writers);
    return true;
}();
} // namespace

#include "Session.h"

#include "Recorder.h"
#include "ScriptIO.h"
#include "TokenStream.h"

#include "Platform/Memory/Memory.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using Halvane::Tavrin::Content::ScriptLibrary;

short session_storage_type = kLibraryChannel;

namespace
{
// Fields larger than this are read in pieces of it (the count is 16-bit).
constexpr int32_t kLargestPiece = 32000;

session_channel* NewChannel(short mode)
{
    auto* ch = reinterpret_cast<session_channel*>(NewPtrClear(sizeof(session_channel)));
    if (ch)
    {
        ch->mode = mode;
        initqueue(&ch->link);
    }
    return ch;
}

// Raw bytes from the channel: 0, or 1 when not enough are left.
short ReadRaw(session_channel* ch, uint8_t* buffer, int32_t n)
{
    if (ch->mode == kLibraryChannel)
        return script_session_get_bytes(ch, buffer, short(n)) ? 0 : 1;
    if (ch->readable < n)
    {
        // What is left reaches the buffer, but the cursor stays.
        if (buffer && ch->readable > 0)
            std::memcpy(buffer, ch->cursor, size_t(ch->readable));
        return 1;
    }
    if (buffer && n > 0)
        std::memcpy(buffer, ch->cursor, size_t(n));
    ch->cursor += n;
    ch->readable -= n;
    ch->space -= n;
    return 0;
}

// The checks after every header read, in this order.
short CheckHeader(const token_header& h)
{
    if (h.token >= kTokenCount || h.token < 0)
    {
        error("session_get_bytes: bad token type");
        return -1;
    }
    if ((h.length & 1) || (uint32_t(h.length) & 0xFF000000u))
    {
        error("session_get_bytes: bad token length");
        return -1;
    }
    if (h.token == 0)
        return -1;
    // Shorter than its own header: every "length - 8" reader would take a
    // negative payload.
    if (h.length < kTokenHeaderBytes)
    {
        error("session_get_bytes: bad token length");
        return -1;
    }
    return 0;
}

uint8_t* DataStart(session_channel* ch)
{
    return reinterpret_cast<uint8_t*>(*ch->data);
}

// Passes over n bytes in pieces the reads take: 0, or 1 when the data ends
// first.
short SkipRaw(session_channel* ch, int32_t n)
{
    while (n > 0)
    {
        const int32_t piece = std::min(n, kLargestPiece);
        if (ReadRaw(ch, nullptr, piece) != 0)
            return 1;
        n -= piece;
    }
    return 0;
}

// The next header starts where the current record ends: what its handler
// left unread (fields a later version added, say) is passed over rather than
// taken for a header. 0, or 1 when the data ends inside the record.
short LeaveRecord(session_channel* ch)
{
    if (!ch->in_record)
        return 0;
    ch->in_record = 0;
    return SkipRaw(ch, ch->record_end - get_session_offset(ch));
}

// Whether a field of n stream bytes lies inside the current record. One that
// would run into the next token's bytes is refused, reported once a record.
bool FitsRecord(session_channel* ch, int32_t n)
{
    if (!ch->in_record || int64_t(get_session_offset(ch)) + n <= ch->record_end)
        return true;
    if (!ch->record_overrun_told)
    {
        ch->record_overrun_told = 1;
        error("session_get_bytes: token too short");
    }
    return false;
}

int32_t FieldStreamBytes(short length, short type)
{
    switch (type)
    {
    case kFieldDouble:
        return kExtendedBytes;
    case kFieldDistortion:
        return kDistortionStreamBytes;
    case kFieldHeader:
        return kTokenHeaderBytes;
    default:
        return length;
    }
}
} // namespace

session_channel* session_init(short mode, short scriptNo, short, unsigned char* name)
{
    session_channel* ch = NewChannel(mode);
    if (!ch || mode != kLibraryChannel)
        return ch;
    ScriptLibrary* library = ScriptLibrary::Current();
    if (!library || !script_session_allocate(ch))
    {
        DisposePtr(reinterpret_cast<Ptr>(ch));
        return nullptr;
    }
    script_session_playinit(library, ch, scriptNo, name);
    return ch;
}

session_channel* session_init(short mode, const uint8_t* block, int32_t length)
{
    session_channel* ch = NewChannel(mode);
    if (!ch)
        return nullptr;
    ch->block = block;
    ch->cursor = const_cast<uint8_t*>(block);
    ch->readable = block ? std::max(length, 0) : 0;
    return ch;
}

void session_term(session_channel* ch)
{
    if (!ch)
        return;
    if (ch->mode == kLibraryChannel)
    {
        if (ch->page_buffer)
        {
            script_session_flush_modified(ch);
            DisposeHandle(ch->page_buffer);
        }
        ch->page_buffer = nullptr;
    }
    else if (ch->data)
        DisposeHandle(ch->data);
    ch->data = nullptr;
    ch->cursor = nullptr;
    ch->readable = 0;
    ch->space = 0;
}

void session_free(session_channel* ch)
{
    if (!ch)
        return;
    session_term(ch);
    DisposePtr(reinterpret_cast<Ptr>(ch));
}

void kill_all_sessions()
{
    while (session_channels.next != &session_channels)
    {
        auto* ch = reinterpret_cast<session_channel*>(session_channels.next);
        remqueue(&ch->link);
        session_term(ch);
        DisposePtr(reinterpret_cast<Ptr>(ch));
    }
    initqueue(&session_channels);
}

short session_put_bytes(session_channel* ch, void* bytes, short length, short type)
{
    if (ch->mode != kLibraryChannel || length < 0)
        return 0;
    // Writing in place: what follows is no longer the record read last.
    ch->in_record = 0;
    switch (type)
    {
    case kFieldDouble:
    {
        SANE_double e;
        double_2_SANE(static_cast<const double*>(bytes), &e);
        script_session_put_bytes(ch, &e, kExtendedBytes);
        break;
    }
    case kFieldDistortion:
    {
        uint8_t stream[kDistortionStreamBytes];
        distortion_to_stream(static_cast<const distortion_record*>(bytes), stream);
        script_session_put_bytes(ch, stream, kDistortionStreamBytes);
        break;
    }
    default:
        if (type == kFieldHeader)
            length = kTokenHeaderBytes;
        swap_field_in_place(bytes, length, type);
        script_session_put_bytes(ch, bytes, length);
        break;
    }
    return 0;
}

short session_get_bytes(session_channel* ch, void* buffer, short length, short type)
{
    if (length < 0)
        return 1;
    if (type != kFieldHeader && !FitsRecord(ch, FieldStreamBytes(length, type)))
        return 1;
    auto* out = static_cast<uint8_t*>(buffer);
    switch (type)
    {
    case kFieldDouble:
    {
        SANE_double e;
        short r = ReadRaw(ch, out ? reinterpret_cast<uint8_t*>(&e) : nullptr, kExtendedBytes);
        if (r == 0 && out)
        {
            double v;
            SANE_2_double(&e, &v);
            std::memcpy(out, &v, sizeof v);
        }
        return r;
    }
    case kFieldDistortion:
    {
        uint8_t stream[kDistortionStreamBytes];
        short r = ReadRaw(ch, out ? stream : nullptr, kDistortionStreamBytes);
        if (r == 0 && out)
            distortion_from_stream(stream, static_cast<distortion_record*>(buffer));
        return r;
    }
    case kFieldHeader:
    {
        if (LeaveRecord(ch) != 0)
            return 1;
        const int64_t at = get_session_offset(ch);
        short r = ReadRaw(ch, out, kTokenHeaderBytes);
        if (r != 0 || !out)
            return r;
        swap_field_in_place(out, kTokenHeaderBytes, kFieldHeader);
        token_header h;
        std::memcpy(&h, out, sizeof h);
        r = CheckHeader(h);
        if (r == 0)
        {
            ch->in_record = 1;
            ch->record_overrun_told = 0;
            ch->record_end = int32_t(std::min<int64_t>(at + h.length, INT32_MAX));
        }
        return r;
    }
    default:
    {
        short r = ReadRaw(ch, out, length);
        if (r == 0 && out)
            swap_field_in_place(out, length, type);
        return r;
    }
    }
}

short session_get_pstring(session_channel* ch, const token_header* header, void* buffer, int bufferSize)
{
    int32_t payload = header->length - kTokenHeaderBytes;
    if (payload < 0 || payload > bufferSize || payload > INT16_MAX)
        return 1;
    return session_get_bytes(ch, buffer, short(payload), kFieldBytes);
}

namespace
{
// Reads a length byte and its text, the two padded to an even count; the
// text ends at its first NUL. bytes: 257 bytes. 0 or the read's failure.
short ReadPaddedPascal(session_channel* ch, char* bytes, size_t* length)
{
    uint8_t n = 0;
    short r = session_get_bytes(ch, &n, 1, kFieldBytes);
    if (r != 0)
        return r;
    const int count = n % 2 ? n : n + 1;
    r = session_get_bytes(ch, bytes, short(count), kFieldBytes);
    if (r != 0)
        return r;
    bytes[n] = 0;
    *length = strnlen(bytes, n);
    return 0;
}
} // namespace

short session_get_pstring2(session_channel* ch, TZkStringUTF8& text)
{
    char bytes[257] = {};
    size_t length = 0;
    const short r = ReadPaddedPascal(ch, bytes, &length);
    if (r == 0)
        text.FromUTF8(bytes);
    return r;
}

short session_get_pstring2(session_channel* ch, unsigned char* pascal)
{
    pascal[0] = 0;
    char bytes[257] = {};
    size_t length = 0;
    const short r = ReadPaddedPascal(ch, bytes, &length);
    if (r != 0)
        return r;
    pascal[0] = uint8_t(length);
    std::memcpy(pascal + 1, bytes, length);
    return 0;
}

short skip_token(session_channel* ch, const token_header* header)
{
    // Inside the record read last, only what is left of it: a handler may
    // have read some of its fields already.
    int32_t left = header->length - kTokenHeaderBytes;
    if (ch->in_record)
        left = std::min(left, ch->record_end - get_session_offset(ch));
    SkipRaw(ch, left);
    return 1;
}

int32_t next_token_offset(session_channel* ch)
{
    const int32_t at = get_session_offset(ch);
    return ch->in_record ? std::max(at, ch->record_end) : at;
}

int32_t get_session_offset(session_channel* ch)
{
    if (ch->mode == kLibraryChannel)
        return ch->offset;
    if (ch->data)
        return int32_t(ch->cursor - DataStart(ch));
    if (ch->block)
        return int32_t(ch->cursor - ch->block);
    return 0;
}

short session_address(session_channel* ch, int32_t offset)
{
    ch->in_record = 0;
    if (ch->mode == kLibraryChannel)
        return script_session_address(ch, offset) ? 1 : 0;
    if (ch->data)
    {
        int32_t size = GetHandleSize(ch->data);
        if (offset < 0 || offset > size)
            return 0;
        // Only the bytes behind the cursor are space: a write after the
        // move must stay inside the block.
        ch->space = size - offset;
        ch->readable = size - offset;
        ch->cursor = DataStart(ch) + offset;
    }
    return 1;
}

void save_session_thumbnail(session_channel* ch, void*)
{
    if (!ch)
        return;
    if (Halvane::Tavrin::Content::Script* item = ScriptLibrary::GetItemByScriptNo(ch->script_no))
        item->CaptureThumbnail();
}

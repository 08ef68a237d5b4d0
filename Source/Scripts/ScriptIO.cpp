#include "ScriptIO.h"

#include "Platform/Memory/Memory.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/FileCreatorType.h"
#include "Utility/MemoryPrepHook.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <unistd.h>

using Halvane::Tavrin::Content::DataMapEntry;
using Halvane::Tavrin::Content::ScriptHeader;
using Halvane::Tavrin::Content::ScriptLibrary;

namespace
{
constexpr int32_t kPage = 65536;
constexpr uint64_t kPageMemory = 131072;
constexpr int kFillPiece = 256;

enum : int
{
    kScriptErrorPastEnd = 15,
    kScriptErrorNotRecording = 16
};

uint8_t* PageStart(session_channel* ch)
{
    return reinterpret_cast<uint8_t*>(*ch->page_buffer);
}

void SavePageIfModified(session_channel* ch)
{
    if (ch->flags & kChannelPageModified)
    {
        ch->library->SaveScriptPage(ch->script_no, ch->page, PageStart(ch));
        ch->flags &= uint16_t(~kChannelPageModified);
    }
}

void SetLastPage(session_channel* ch, bool last)
{
    if (last)
        ch->flags |= kChannelLastPage;
    else
        ch->flags &= uint16_t(~kChannelLastPage);
}

// Loads the page of the data-map entry `ordinal` steps from the first one,
// saving a modified page first. False when the map is shorter.
bool LoadOrdinal(session_channel* ch, const ScriptHeader& h, int ordinal)
{
    short e = h.first_entry;
    DataMapEntry entry;
    for (int i = 0;; ++i)
    {
        if (e <= 0 || !ch->library->GetDataMapEntry(ch->script_no, e, entry))
            return false;
        if (i == ordinal)
            break;
        e = entry.next;
    }
    SavePageIfModified(ch);
    if (!ch->library->LoadScriptPage(ch->script_no, entry.page, PageStart(ch)))
        return false;
    ch->page_ordinal = short(ordinal);
    ch->entry = e;
    ch->next_entry = entry.next;
    ch->page = entry.page;
    SetLastPage(ch, entry.next == 0);
    return true;
}

// Bytes that can be read at the cursor: to the script's end on the last
// page, else to the page's end (never past the page, whatever the header
// says).
int32_t ReadableHere(session_channel* ch, int32_t scriptSize)
{
    if (!(ch->flags & kChannelLastPage))
        return ch->space;
    return std::clamp(scriptSize - ch->offset, 0, ch->space);
}
} // namespace

bool script_session_allocate(session_channel* ch)
{
    CallMemoryPrep(kPageMemory);
    Handle h = NewHandleClear(kPage);
    if (!h)
        return false;
    ch->page_buffer = h;
    ch->data = h;
    return true;
}

short script_session_recordinit(ScriptLibrary* library, session_channel* ch)
{
    short no = library->MakeNewScriptHeader();
    if (no <= 0)
        return 0;
    library->SetScriptFlags(no, Halvane::Tavrin::Content::kScriptBeingRecorded);
    short page = library->GetNewScriptPage(no);
    if (page <= 0)
    {
        library->ClearScriptFlags(no, Halvane::Tavrin::Content::kScriptBeingRecorded);
        library->DeleteScript(no);
        return 0;
    }
    ch->script_no = no;
    ch->library = library;
    ch->entry = page;
    ch->page = page;
    ch->next_entry = 0;
    ch->page_ordinal = 0;
    ch->space = kPage;
    ch->readable = 0;
    ch->offset = 0;
    ch->cursor = PageStart(ch);
    SetLastPage(ch, true);
    return page;
}

void script_session_playinit(ScriptLibrary* library, session_channel* ch, short scriptNo, unsigned char* name)
{
    ch->script_no = scriptNo;
    ch->library = library;
    ch->cursor = PageStart(ch);
    ScriptHeader h;
    if (!library->GetScriptHeader(scriptNo, h))
        return; // reads of the channel find nothing
    if (name)
    {
        int n = std::min<int>(h.name[0], 31);
        name[0] = uint8_t(n);
        std::memcpy(name + 1, h.name + 1, size_t(n));
    }
    ch->offset = 0;
    ch->space = kPage;
    ch->readable = 0;
    if (!LoadOrdinal(ch, h, 0))
    {
        SetLastPage(ch, true);
        return;
    }
    ch->cursor = PageStart(ch);
    ch->readable = ReadableHere(ch, h.size);
}

void script_session_put_bytes(session_channel* ch, const void* bytes, short length)
{
    if (!(ch->flags & kChannelRecording))
    {
        error_scripting(kScriptErrorNotRecording);
        return;
    }
    if (length <= 0)
        return;
    if (length <= ch->space)
    {
        // Within the page: on the last page the script ends `readable` bytes
        // on, so an append needs only the new size, not the whole header.
        bool appends = (ch->flags & kChannelLastPage) && length > ch->readable;
        std::memcpy(ch->cursor, bytes, size_t(length));
        ch->cursor += length;
        ch->offset += length;
        ch->space -= length;
        ch->readable = appends ? 0 : ch->readable - length;
        ch->flags |= kChannelPageModified;
        if (appends)
            ch->library->SetScriptSize(ch->script_no, ch->offset);
        return;
    }
    ScriptHeader h;
    if (!ch->library->GetScriptHeader(ch->script_no, h))
        return;
    auto* src = static_cast<const uint8_t*>(bytes);
    int32_t n = length;
    bool passedEnd = false;
    while (n > ch->space)
    {
        if (ch->space > 0)
        {
            std::memcpy(ch->cursor, src, size_t(ch->space));
            ch->cursor += ch->space;
            ch->offset += ch->space;
            src += ch->space;
            n -= ch->space;
            ch->space = 0;
            ch->flags |= kChannelPageModified;
        }
        if (ch->offset > h.size)
            passedEnd = true;
        SavePageIfModified(ch);
        DataMapEntry current;
        ch->library->GetDataMapEntry(ch->script_no, ch->entry, current);
        short nextEntry, nextNext = 0, page;
        if (current.next)
        {
            DataMapEntry next;
            nextEntry = current.next;
            if (!ch->library->GetDataMapEntry(ch->script_no, nextEntry, next) ||
                !ch->library->LoadScriptPage(ch->script_no, next.page, PageStart(ch)))
                nextEntry = 0;
            nextNext = next.next;
            page = next.page;
        }
        else
        {
            nextEntry = page = ch->library->GetNewScriptPage(ch->script_no);
            if (nextEntry > 0)
            {
                std::memset(PageStart(ch), 0, kPage);
                int32_t size = h.size;
                ch->library->GetScriptHeader(ch->script_no, h);
                h.size = size;
            }
        }
        if (nextEntry <= 0)
        {
            // The script cannot grow (no page number or memory left): the
            // rest is dropped and the channel stops, keeping what it wrote.
            ch->flags |= kChannelWritesStopped | kChannelGrowFailed;
            n = 0;
            break;
        }
        ch->entry = nextEntry;
        ch->next_entry = nextNext;
        ++ch->page_ordinal;
        ch->page = page;
        ch->cursor = PageStart(ch);
        ch->space = kPage;
        if (nextNext)
        {
            SetLastPage(ch, false);
            ch->readable = kPage;
        }
        else
        {
            SetLastPage(ch, true);
            ch->readable = passedEnd ? 0 : std::clamp(h.size - ch->offset, 0, kPage);
        }
    }
    if (n > 0)
    {
        std::memcpy(ch->cursor, src, size_t(n));
        ch->cursor += n;
        ch->offset += n;
        ch->readable -= n;
        ch->space -= n;
        ch->flags |= kChannelPageModified;
    }
    if (ch->offset > h.size)
        passedEnd = true;
    if (passedEnd)
    {
        h.size = std::max(h.size, ch->offset);
        ch->library->PutScriptHeader(ch->script_no, h);
        ch->readable = 0;
    }
}

bool script_session_get_bytes(session_channel* ch, void* buffer, short length)
{
    if (length < 0 || !ch->page_buffer)
        return false;
    auto* dst = static_cast<uint8_t*>(buffer);
    int32_t n = length;
    while (ch->readable < n)
    {
        int32_t r = std::max(ch->readable, 0);
        if (r > 0)
        {
            if (dst)
            {
                std::memcpy(dst, ch->cursor, size_t(r));
                dst += r;
            }
            ch->cursor += r;
            ch->offset += r;
            ch->space -= r;
            n -= r;
        }
        ch->readable = 0;
        if ((ch->flags & kChannelLastPage) || ch->next_entry <= 0)
            return false;
        DataMapEntry next;
        if (!ch->library->GetDataMapEntry(ch->script_no, ch->next_entry, next))
            return false;
        SavePageIfModified(ch);
        if (!ch->library->LoadScriptPage(ch->script_no, next.page, PageStart(ch)))
            return false;
        ++ch->page_ordinal;
        ch->entry = ch->next_entry;
        ch->next_entry = next.next;
        ch->page = next.page;
        ch->cursor = PageStart(ch);
        ch->space = kPage;
        SetLastPage(ch, next.next == 0);
        ch->readable = ReadableHere(ch, ch->library->GetScriptSize(ch->script_no));
    }
    if (n > 0)
    {
        if (dst)
            std::memcpy(dst, ch->cursor, size_t(n));
        ch->cursor += n;
        ch->offset += n;
        ch->readable -= n;
        ch->space -= n;
    }
    return true;
}

bool script_session_address(session_channel* ch, int32_t offset)
{
    ScriptHeader h;
    if (offset < 0 || !ch->page_buffer || !ch->library->GetScriptHeader(ch->script_no, h))
        return false;
    if (offset > h.size)
    {
        if (!(ch->flags & kChannelRecording))
        {
            error_scripting(kScriptErrorPastEnd);
            return false;
        }
        if (!script_session_address(ch, h.size))
            return false;
        static const uint8_t zeros[kFillPiece] = {};
        for (int32_t gap = offset - h.size; gap > 0 && !(ch->flags & kChannelWritesStopped);)
        {
            int32_t piece = std::min<int32_t>(gap, kFillPiece);
            script_session_put_bytes(ch, zeros, short(piece));
            gap -= piece;
        }
        return true;
    }
    int ordinal = offset / kPage;
    int32_t position = offset % kPage;
    // The end of a script that fills its last page stands at that page's end.
    if (offset == h.size && offset != 0 && position == 0)
    {
        --ordinal;
        position = kPage;
    }
    if (ordinal != ch->page_ordinal || ch->entry <= 0)
    {
        if (!LoadOrdinal(ch, h, ordinal))
            return false;
    }
    ch->offset = offset;
    ch->cursor = PageStart(ch) + position;
    ch->space = kPage - position;
    ch->readable = ReadableHere(ch, h.size);
    return true;
}

int32_t get_script_session_offset(session_channel* ch)
{
    return ch->offset;
}

void script_session_flush_modified(session_channel* ch)
{
    if (ch->page_buffer && ch->library)
        SavePageIfModified(ch);
}

int32_t script_session_truncate(session_channel* ch)
{
    ScriptHeader h;
    if (!ch->page_buffer || !ch->library->GetScriptHeader(ch->script_no, h))
        return 0;
    if (ch->offset == h.size)
        return ch->space;
    h.size = ch->offset;
    ch->library->PutScriptHeader(ch->script_no, h);
    int32_t position;
    if (ch->offset > 0 && ch->offset % kPage == 0)
    {
        // The page that holds the last byte, with the cursor at its end.
        if ((ch->offset - 1) / kPage != ch->page_ordinal && !LoadOrdinal(ch, h, (ch->offset - 1) / kPage))
            return 0;
        position = kPage;
    }
    else
        position = ch->offset % kPage;
    DataMapEntry current;
    if (ch->library->GetDataMapEntry(ch->script_no, ch->entry, current) && current.next)
    {
        short following = current.next;
        h.last_entry = ch->entry;
        ch->library->PutScriptHeader(ch->script_no, h);
        current.next = 0;
        ch->library->PutDataMapEntry(ch->script_no, ch->entry, current);
        while (following > 0)
        {
            DataMapEntry e;
            if (!ch->library->GetDataMapEntry(ch->script_no, following, e))
                break;
            ch->library->FreeScriptPage(ch->script_no, e.page);
            ch->library->FreeDataMapEntry(ch->script_no, following);
            following = e.next;
        }
    }
    ch->next_entry = 0;
    ch->readable = 0;
    ch->space = kPage - position;
    ch->cursor = PageStart(ch) + position;
    SetLastPage(ch, true);
    return ch->space;
}

namespace
{
void PutLittle16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutLittle32(uint8_t* p, uint32_t v)
{
    PutLittle16(p, uint16_t(v));
    PutLittle16(p + 2, uint16_t(v >> 16));
}

constexpr int kHeaderSlots = 796;
constexpr int kHeaderSlotBytes = 52;
constexpr int kMapEntries = 3980;
constexpr uint32_t kHeaderTable = 30;
constexpr uint32_t kDataMap = kHeaderTable + kHeaderSlots * kHeaderSlotBytes; // 41422
constexpr uint32_t kAllocationMap = 57344;
static_assert(kDataMap + kMapEntries * 4 + 2 == kAllocationMap);
} // namespace

void create_script_file(const TZkStringUTF8& path)
{
    const char* p = path.GetUTF8();
    unlink(p);
    FILE* f = std::fopen(p, "wb");
    if (!f)
        return;
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kScriptFileBytes]());
    if (!page)
    {
        std::fclose(f);
        unlink(p);
        return;
    }
    uint8_t* b = page.get();
    PutLittle16(b + 0, 0);
    PutLittle16(b + 2, kHeaderSlots);
    PutLittle16(b + 4, kMapEntries);
    PutLittle32(b + 6, 0x00010001);
    PutLittle32(b + 10, kHeaderTable);
    PutLittle32(b + 14, kDataMap);
    PutLittle32(b + 18, kAllocationMap);
    PutLittle32(b + 22, kDataMap); // the first free entry
    PutLittle32(b + 26, 0);
    // Free entries chained by their offsets; the last one ends the chain.
    for (int i = 0; i < kMapEntries; ++i)
    {
        uint32_t at = kDataMap + uint32_t(i) * 4;
        PutLittle16(b + at, i + 1 < kMapEntries ? uint16_t(at + 4) : 0);
    }
    b[kAllocationMap] = 1; // the directory page
    bool written = std::fwrite(b, 1, kScriptFileBytes, f) == size_t(kScriptFileBytes);
    written = std::fclose(f) == 0 && written;
    if (!written)
    {
        unlink(p);
        return;
    }
    SetCreatorAndFiletype(path, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("T4SD"));
}

#include "RiffBlock.h"

#include "ByteSwap.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
void PutFloatBE(uint8_t* p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutBE32(p, bits);
}

float GetFloatBE(const uint8_t* p)
{
    const uint32_t bits = GetBE32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

int64_t Position(RIFF_IO_Block* block)
{
    return block->stream->tellg() - block->base;
}

// Pads the stream to an even offset from the block's base.
void Align(RIFF_IO_Block* block)
{
    if (Position(block) & 1)
    {
        const uint8_t zero = 0;
        block->stream->write(&zero, 1);
    }
}

bool ThirtyTwoBit(int16_t pixel_type)
{
    return pixel_type == 5 || pixel_type == 7 || pixel_type == 9;
}
} // namespace

void PackRiffHeader(const RIFF_Header& h, uint8_t b[kRiffHeaderBytes])
{
    std::memset(b, 0, kRiffHeaderBytes);
    PutBE32(b + 0, uint32_t(h.version));
    PutBE16(b + 4, uint16_t(h.height));
    PutBE16(b + 6, uint16_t(h.width));
    PutBE16(b + 8, h.flags);
    PutBE16(b + 10, uint16_t(h.pixel_type));
    PutBE16(b + 12, uint16_t(h.levels));
    for (int i = 0; i < 3; ++i)
        PutBE32(b + 14 + 4 * i, uint32_t(h.chunk_offset[i]));
    PutBE32(b + 26, uint32_t(h.chunk_table_offset));
    PutBE16(b + 30, uint16_t(h.resolution_high));
    PutBE16(b + 32, h.resolution_low);
    PutBE16(b + 34, uint16_t(h.dictionary_count));
    PutBE16(b + 36, uint16_t(h.top));
    PutBE16(b + 38, uint16_t(h.left));
    PutFloatBE(b + 40, h.option);
    for (int i = 0; i < 4; ++i)
        PutBE16(b + 44 + 2 * i, uint16_t(h.wet_rect[i]));
    PutBE32(b + 52, uint32_t(h.resource_offset));
    PutBE32(b + 56, uint32_t(h.next_block));
    PutBE32(b + 60, uint32_t(h.feather));
}

void UnpackRiffHeader(const uint8_t b[kRiffHeaderBytes], RIFF_Header& h)
{
    h.version = int32_t(GetBE32(b + 0));
    h.height = int16_t(GetBE16(b + 4));
    h.width = int16_t(GetBE16(b + 6));
    h.flags = GetBE16(b + 8);
    h.pixel_type = int16_t(GetBE16(b + 10));
    h.levels = int16_t(GetBE16(b + 12));
    for (int i = 0; i < 3; ++i)
        h.chunk_offset[i] = int32_t(GetBE32(b + 14 + 4 * i));
    h.chunk_table_offset = int32_t(GetBE32(b + 26));
    h.resolution_high = int16_t(GetBE16(b + 30));
    h.resolution_low = GetBE16(b + 32);
    h.dictionary_count = int16_t(GetBE16(b + 34));
    h.top = int16_t(GetBE16(b + 36));
    h.left = int16_t(GetBE16(b + 38));
    h.option = GetFloatBE(b + 40);
    for (int i = 0; i < 4; ++i)
        h.wet_rect[i] = int16_t(GetBE16(b + 44 + 2 * i));
    h.resource_offset = int32_t(GetBE32(b + 52));
    h.next_block = int32_t(GetBE32(b + 56));
    h.feather = int32_t(GetBE32(b + 60));
}

int32_t riff_row_size(int16_t pixel_type, int16_t width)
{
    return ThirtyTwoBit(pixel_type) ? int32_t(width) * 4 : int32_t(width);
}

RIFF_IO_Block* ro_open(IDataStream* stream, int16_t height, int16_t width, int16_t pixel_type,
                       int16_t chunk_slots, bool raw, int64_t base)
{
    if (!stream || height < 0 || width < 0 || chunk_slots < 0)
        return nullptr;
    auto* block = new (std::nothrow) RIFF_IO_Block();
    if (!block)
        return nullptr;
    block->stream = stream;
    block->base = base < 0 ? stream->tellg() : base;
    block->height = height;
    block->width = width;
    block->pixel_type = pixel_type;
    block->raw = raw;
    block->chunk_slots = chunk_slots;
    block->chunk_table.assign(size_t(chunk_slots) * 2, 0);
    block->header.height = height;
    block->header.width = width;
    block->header.pixel_type = pixel_type;
    if (raw)
        block->header.flags |= kRiffRawRows;
    return block;
}

void ro_write_placeholder(RIFF_IO_Block* block)
{
    const uint8_t zeros[kRiffHeaderBytes] = {};
    block->stream->seek(block->base, IDataStream::kBegin);
    block->stream->write(zeros, kRiffHeaderBytes);
}

void ro_chunk(RIFF_IO_Block* block, int16_t pixel_type, int16_t chunk)
{
    Align(block);
    const int32_t position = int32_t(Position(block));
    if (chunk >= 0 && chunk < 3)
        block->header.chunk_offset[chunk] = position;
    block->pixel_type = pixel_type;
    block->row = 0;
    if (chunk >= 0 && chunk < block->chunk_slots)
    {
        block->chunk_table[size_t(chunk) * 2] = pixel_type;
        block->chunk_table[size_t(chunk) * 2 + 1] = position;
    }
}

int16_t ro_scan(RIFF_IO_Block* block, const void* pixels)
{
    // Raw rows: 32-bit pixels top byte first, other rows as they are.
    const int32_t size = riff_row_size(block->pixel_type, block->width);
    block->row_bytes.resize(size_t(size));
    if (ThirtyTwoBit(block->pixel_type))
    {
        const auto* in = static_cast<const uint32_t*>(pixels);
        for (int i = 0; i < block->width; ++i)
            PutBE32(block->row_bytes.data() + 4 * i, in[i]);
        block->stream->write(block->row_bytes.data(), size_t(size));
    }
    else
        block->stream->write(pixels, size_t(size));
    ++block->row;
    return 0;
}

void ro_AddResource(RIFF_IO_Block* block, const void* data, int32_t length, ResType type, int16_t id,
                    const unsigned char* name)
{
    if (!block || length < 0 || (length > 0 && !data))
        return;
    if (!block->resources_started)
    {
        Align(block);
        block->header.resource_offset = int32_t(Position(block));
        block->resources_started = true;
    }
    const int name_length = name ? name[0] : 0;
    const int stored_name = name_length ? (name_length + 2) & ~1 : 0;
    const int32_t padded = (length + 1) & ~1;
    uint8_t entry[18];
    PutBE32(entry + 0, uint32_t(18 + stored_name + padded));
    PutBE32(entry + 4, type);
    PutBE16(entry + 8, uint16_t(id));
    PutBE16(entry + 10, uint16_t(18 + stored_name));
    PutBE32(entry + 12, uint32_t(length));
    PutBE16(entry + 16, uint16_t(stored_name));
    block->stream->write(entry, sizeof entry);
    if (stored_name)
    {
        uint8_t stored[256] = {};
        std::memcpy(stored, name, size_t(name_length) + 1);
        block->stream->write(stored, size_t(stored_name));
    }
    if (length)
        block->stream->write(data, size_t(length));
    if (length & 1)
    {
        const uint8_t zero = 0;
        block->stream->write(&zero, 1);
    }
}

void ro_EndResources(RIFF_IO_Block* block)
{
    if (block && block->resources_started)
    {
        const uint8_t zero[4] = {};
        block->stream->write(zero, 4);
    }
}

void ro_close(RIFF_IO_Block* block, bool more_blocks)
{
    if (!block)
        return;
    if (more_blocks)
    {
        Align(block);
        block->header.next_block = int32_t(Position(block));
    }
    const int64_t end = block->stream->tellg();
    if (block->chunk_slots > 3 && block->header.version < 0x21000)
        block->header.version = kRiffVersionChunkTable;
    uint8_t bytes[kRiffHeaderBytes];
    PackRiffHeader(block->header, bytes);
    block->stream->seek(block->base, IDataStream::kBegin);
    block->stream->write(bytes, kRiffHeaderBytes);
    if (block->chunk_slots > 3 && block->header.chunk_table_offset > 0)
    {
        std::vector<uint8_t> table(size_t(block->chunk_slots) * 8, 0);
        for (int c = 0; c < block->chunk_slots; ++c)
        {
            PutBE16(table.data() + 8 * c, uint16_t(block->chunk_table[size_t(c) * 2]));
            PutBE32(table.data() + 8 * c + 4, uint32_t(block->chunk_table[size_t(c) * 2 + 1]));
        }
        block->stream->seek(block->base + block->header.chunk_table_offset, IDataStream::kBegin);
        block->stream->write(table.data(), table.size());
    }
    block->stream->seek(end, IDataStream::kBegin);
    delete block;
}

RIFF_IO_Block* ri_open(IDataStream* stream, int16_t requested_levels, int64_t base)
{
    if (!stream || base < 0)
        return nullptr;
    auto* block = new (std::nothrow) RIFF_IO_Block();
    if (!block)
        return nullptr;
    block->stream = stream;
    block->base = base;
    stream->seek(0, IDataStream::kEnd);
    block->stream_length = stream->tellg();
    stream->seek(base, IDataStream::kBegin);
    uint8_t bytes[kRiffHeaderBytes];
    stream->read(bytes, kRiffHeaderBytes);
    if (stream->fail())
    {
        stream->clear();
        delete block;
        return nullptr;
    }
    RIFF_Header& h = block->header;
    UnpackRiffHeader(bytes, h);
    block->height = h.height;
    block->width = h.width;
    block->levels = h.levels;
    block->pixel_type = h.pixel_type;
    if ((h.height == 0 && h.width == 0) || (h.flags & kRiffShape))
        return block;

    block->raw = (h.flags & kRiffRawRows) != 0;
    // Coded rows are not read here; nor are negative sizes or level counts
    // outside one byte.
    if (!block->raw || h.height < 0 || h.width <= 0 || h.levels < 2 || h.levels > 256 ||
        h.dictionary_count >= 512)
    {
        delete block;
        return nullptr;
    }
    for (int i = 0; i < 256; ++i)
        block->level_map[i] = uint8_t(i);
    if (requested_levels > 1 && requested_levels <= 256 && requested_levels != h.levels)
    {
        block->remap = true;
        for (int i = 0; i < h.levels; ++i)
            block->level_map[i] = uint8_t(i * (requested_levels - 1) / (h.levels - 1));
    }
    block->row_bytes.resize(size_t(riff_row_size(h.pixel_type, h.width)) + 16);
    return block;
}

bool ri_chunk(RIFF_IO_Block* block, int16_t chunk)
{
    if (!block || chunk < 0 || block->row_bytes.empty())
        return false;
    int32_t offset = 0;
    if (chunk < 3)
        offset = block->header.chunk_offset[chunk];
    else
    {
        if (block->header.chunk_table_offset <= 0 || block->header.version < 0x21000)
            return false;
        uint8_t entry[8];
        block->stream->seek(block->base + block->header.chunk_table_offset + 8 * int64_t(chunk),
                            IDataStream::kBegin);
        block->stream->read(entry, 8);
        if (block->stream->fail())
        {
            block->stream->clear();
            return false;
        }
        offset = int32_t(GetBE32(entry + 4));
        if (offset > 0)
            block->pixel_type = int16_t(GetBE16(entry));
    }
    if (offset <= 0 || block->base + offset >= block->stream_length)
        return false;
    block->stream->seek(block->base + offset, IDataStream::kBegin);
    block->row = 0;
    block->row_bytes.resize(size_t(riff_row_size(block->pixel_type, block->width)) + 16);
    return true;
}

int16_t ri_scan(RIFF_IO_Block* block, void* out)
{
    if (!block || block->row_bytes.empty())
        return 2;
    if (block->row >= block->height)
        return 1;
    const int32_t size = riff_row_size(block->pixel_type, block->width);
    block->stream->read(block->row_bytes.data(), size_t(size));
    if (block->stream->fail())
        return -1;
    ++block->row;
    if (!out)
        return 0;
    uint8_t* bytes = block->row_bytes.data();
    switch (block->pixel_type)
    {
    case 0:
        for (int i = 0; i < block->width; ++i)
        {
            uint8_t g = uint8_t((block->levels - 1) - bytes[i]);
            if (block->remap)
                g = block->level_map[g];
            static_cast<uint32_t*>(out)[i] = 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g;
        }
        break;
    case 5:
    case 7:
    case 9:
        for (int i = 0; i < block->width; ++i)
            static_cast<uint32_t*>(out)[i] = GetBE32(bytes + 4 * i);
        break;
    case 8:
        if (block->remap)
            for (int i = 0; i < block->width; ++i)
                bytes[i] = block->level_map[bytes[i]];
        std::memcpy(out, bytes, size_t(block->width));
        break;
    default:
        break;
    }
    return 0;
}

Handle ri_GetResource(RIFF_IO_Block* block, ResType type, int16_t id, unsigned char* name_out,
                      int64_t* payload_position)
{
    if (!block || block->header.resource_offset <= 0)
        return nullptr;
    IDataStream* s = block->stream;
    Handle found = nullptr;
    int64_t at = block->base + block->header.resource_offset;
    // Entries only ever move forward through a stream of known length.
    while (at + 18 <= block->stream_length)
    {
        uint8_t entry[18];
        s->seek(at, IDataStream::kBegin);
        s->read(entry, sizeof entry);
        const int32_t entry_length = int32_t(GetBE32(entry));
        if (s->fail() || entry_length < 18)
            break;
        if (GetBE32(entry + 4) == type && int16_t(GetBE16(entry + 8)) == id)
        {
            const int32_t payload_offset = int16_t(GetBE16(entry + 10));
            const int32_t length = int32_t(GetBE32(entry + 12));
            const int32_t stored_name = int16_t(GetBE16(entry + 16));
            if (payload_offset < 18 || length < 0 || stored_name < 0 ||
                at + payload_offset + int64_t(length) > block->stream_length)
                break;
            if (name_out)
            {
                name_out[0] = 0;
                if (stored_name > 0)
                {
                    uint8_t stored[256] = {};
                    const int n = std::min(stored_name, 256);
                    s->read(stored, size_t(n));
                    const int characters = std::min<int>(stored[0], n - 1);
                    name_out[0] = uint8_t(characters);
                    std::memcpy(name_out + 1, stored + 1, size_t(characters));
                }
            }
            found = NewHandle(length);
            if (!found)
                break;
            s->seek(at + payload_offset, IDataStream::kBegin);
            if (payload_position)
                *payload_position = at + payload_offset;
            if (length)
                s->read(*found, size_t(length));
            if (s->fail())
            {
                DisposeHandle(found);
                found = nullptr;
            }
            break;
        }
        at += entry_length;
    }
    s->clear();
    return found;
}

void ri_close(RIFF_IO_Block* block)
{
    delete block;
}

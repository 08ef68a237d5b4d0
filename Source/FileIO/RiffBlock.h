// The block layer of the native format: one raster (a document, a layer or
// a layer mask) as chunks of rows, plus a list of typed resources. Numbers
// are big-endian in the file. Rows are stored raw here (header flag
// 0x0001): blocks with coded rows are not opened.
#pragma once

#include "DataStream.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <vector>

// Header flags.
enum : uint16_t
{
    kRiffRawRows = 0x0001,
    kRiffDocument = 0x0002,
    kRiffInchesToCm = 0x0004,
    kRiffWatercolor = 0x0008,
    kRiffNoLevelTable = 0x0010,
    kRiffLiquidInk = 0x0020,
    kRiffLayerMask = 0x0040,
    kRiffText = 0x0080,
    kRiffLayer = 0x0100,
    kRiffSelected = 0x0200,
    kRiffShape = 0x4000,
    kRiffPlugin = 0x8000,
};

constexpr int kRiffHeaderBytes = 64;
constexpr int32_t kRiffVersion = 0x20000;
constexpr int32_t kRiffVersionChunkTable = 0x22000;

// The 64-byte block header in memory order.
struct RIFF_Header
{
    int32_t version = 0;
    int16_t height = 0;
    int16_t width = 0;
    uint16_t flags = 0;
    int16_t pixel_type = 0;
    int16_t levels = 0;
    int32_t chunk_offset[3] = {0, 0, 0};
    int32_t chunk_table_offset = 0;
    int16_t resolution_high = 0; // or a layer's opacity
    uint16_t resolution_low = 0;
    int16_t dictionary_count = 0;
    int16_t top = 0;
    int16_t left = 0;
    float option = 0.0f;
    int16_t wet_rect[4] = {0, 0, 0, 0};
    int32_t resource_offset = 0;
    int32_t next_block = 0;
    int32_t feather = 0;
};

// Between memory and file order, field by field.
void PackRiffHeader(const RIFF_Header& header, uint8_t bytes[kRiffHeaderBytes]);
void UnpackRiffHeader(const uint8_t bytes[kRiffHeaderBytes], RIFF_Header& header);

struct RIFF_IO_Block
{
    RIFF_Header header;
    IDataStream* stream = nullptr;
    int64_t base = 0;
    int64_t stream_length = 0; // reading
    int32_t row = 0;
    int16_t pixel_type = 0;
    int16_t height = 0;
    int16_t width = 0;
    int16_t levels = 256;
    bool raw = true;
    bool remap = false;
    uint8_t level_map[256] = {};
    int16_t chunk_slots = 0;
    std::vector<int32_t> chunk_table; // pairs: type, offset
    std::vector<uint8_t> row_bytes;
    bool resources_started = false;
};

// Bytes a row of width pixels of that type takes.
int32_t riff_row_size(int16_t pixel_type, int16_t width);

// Writing. base -1: the stream's current position. The caller fills the
// header and writes the 64-byte placeholder; ro_close writes the header.
RIFF_IO_Block* ro_open(IDataStream* stream, int16_t height, int16_t width, int16_t pixel_type,
                       int16_t chunk_slots, bool raw, int64_t base);
void ro_write_placeholder(RIFF_IO_Block* block);
void ro_chunk(RIFF_IO_Block* block, int16_t pixel_type, int16_t chunk);
// One row in memory form: 32-bit pixels (types 5, 7, 9) or bytes.
int16_t ro_scan(RIFF_IO_Block* block, const void* pixels);
// name: a Pascal string, or null for none.
void ro_AddResource(RIFF_IO_Block* block, const void* data, int32_t length, ResType type, int16_t id,
                    const unsigned char* name);
void ro_EndResources(RIFF_IO_Block* block);
void ro_close(RIFF_IO_Block* block, bool more_blocks);

// Reading. Null when the header cannot be read, the block's rows are
// coded, or its sizes make no sense.
RIFF_IO_Block* ri_open(IDataStream* stream, int16_t requested_levels, int64_t base);
bool ri_chunk(RIFF_IO_Block* block, int16_t chunk);
// 0 a row (converted into out when given), 1 no more rows, 2 undecodable,
// -1 the stream failed.
int16_t ri_scan(RIFF_IO_Block* block, void* out);
// The payload of a resource in a new handle the caller disposes, or null;
// the stream stays usable either way.
Handle ri_GetResource(RIFF_IO_Block* block, ResType type, int16_t id, unsigned char* name_out = nullptr,
                      int64_t* payload_position = nullptr);
void ri_close(RIFF_IO_Block* block);

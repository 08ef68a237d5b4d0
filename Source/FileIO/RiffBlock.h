// The block layer of the native format: one raster (a document, a layer or
// a layer mask) as chunks of rows, plus a list of typed resources. Numbers
// are big-endian in the file. Rows are stored raw (header flag 0x0001) or
// predicted and coded one by one, by the block's own Huffman code or by
// run-length, whichever is shorter.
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
    kRiffPathProtection = 0x0400,
    kRiffImageMask = 0x0800,
    kRiffImageMaskInverted = 0x1000,
    kRiffProtectionInverted = 0x2000,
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

// One Huffman tree node of the shared working storage. Nodes 0 to 255 are
// the leaves of the byte values; internal nodes follow.
struct HuffNode
{
    uint8_t symbol = 0;
    uint8_t flags = 0; // 0x40 leaf, 0x80 taken, 0x20 never seen, low 5 bits the code length
    int16_t dict_index = 0;
    int16_t child1 = -1;
    int16_t child0 = -1;
    uint32_t code = 0;
    int32_t count = 0;
};
enum : uint8_t
{
    kHuffLeaf = 0x40,
    kHuffTaken = 0x80,
    kHuffUnseen = 0x20,
    kHuffLengthMask = 0x1F,
};
// A dictionary entry: the child on bit 0, then on bit 1; 0x8000 | byte is a
// leaf, otherwise a byte offset (file) or an entry index (memory).
struct dictent
{
    int16_t child0 = 0;
    int16_t child1 = 0;
};
constexpr int kHuffNodes = 512;
constexpr int kMaxDictionary = 512;
// Code lengths are stored in five bits.
constexpr int kMaxCodeLength = 31;

// The working storage every block shares: one block is coded at a time.
extern HuffNode h_tree[kHuffNodes];
extern dictent dictionary[kMaxDictionary];
// The default dictionary (the application's 'FHUF' id 0), in entry-index
// form: a complete tree of depth 8 in heap order, so that each byte's code
// is the byte itself, most significant bit first. Entry k < 127 leads to
// entries 2k + 1 and 2k + 2; entry k >= 127 to the leaves 2(k - 127) and
// 2(k - 127) + 1.
constexpr int kDefaultDictionaryEntries = 255;
const dictent* riff_default_dictionary();

// The decoding form of a loaded dictionary: the entries, and a table that
// resolves the first kDecodeBits bits of a code at once.
struct RiffDecoder
{
    static constexpr int kDecodeBits = 12;
    std::vector<dictent> entries;
    // Per prefix: bit 31 leaf (byte in bits 0-7, length in bits 8-15);
    // bit 30 a child beyond the entries; otherwise the entry reached after
    // kDecodeBits bits.
    std::vector<uint32_t> table;
    // Per prefix: up to four whole codes at once (bytes in bits 0-31, their
    // number in bits 32-39, their bits in bits 40-47).
    std::vector<uint64_t> multi;
    bool Load(const dictent* loaded, int count);
};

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
    // Coded rows: the byte form of the current row, its horizontal
    // differences, those of the row before, the predicted row, and the
    // coded forms.
    int32_t max_coded = 0;
    std::vector<uint8_t> current, differences, previous, predicted, coded, run_length;
    // Writing: the block's code; length 0 means no code.
    uint32_t codes[256] = {};
    uint8_t code_lengths[256] = {};
    // Reading.
    RiffDecoder decoder;
};

// Bytes a row of width pixels of that type takes.
int32_t riff_row_size(int16_t pixel_type, int16_t width);
// The largest coded row: (row size + 4) rounded down to even.
int32_t riff_max_coded(int32_t row_size);

// Start-up: the shared Huffman storage.
bool riff_init();

// Huffman code of a block: statistics, tree, code lengths, dictionary.
void ro_compute(RIFF_IO_Block* block, const void* pixels, int32_t counts[256]);
// The root node. Code lengths are kept to kMaxCodeLength: a deeper tree is
// built again from counts halved.
int16_t h_build(const int32_t counts[256]);
int64_t h_bitassign(int16_t root);
int16_t huff_dict(int16_t root);
void write_dictionary(IDataStream* stream, dictent* entries, int16_t count);

// Row coders over a predicted row. huffscan uses the shared tree's codes.
// Both return the coded length with the row header; huffscan answers
// UINT32_MAX when the row cannot be coded.
uint32_t huffscan(const uint8_t* row, int32_t size, uint8_t* out);
uint32_t rlescan(const uint8_t* row, int32_t size, uint8_t* out);
// Decodes a coded row (any method) into size predicted bytes; false when it
// cannot be decoded within its length. The coded row must be followed by 8
// readable bytes.
bool unhuffscan(const RiffDecoder& decoder, const uint8_t* coded, uint8_t* row, int32_t size);
bool unrlescan(const uint8_t* coded, uint8_t* row, int32_t size);
bool run_at(const uint8_t* bytes, int32_t remaining);

// Writing. base -1: the stream's current position. The caller fills the
// header and writes the 64-byte placeholder; ro_close writes the header. A
// coded block whose rows could pass 65,535 coded bytes (the width of the
// row length) is opened raw: the caller looks at block->raw.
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

// Reading. Null when the header cannot be read, its level count is not 2 to
// 256, its dictionary cannot be loaded, or its sizes make no sense.
RIFF_IO_Block* ri_open(IDataStream* stream, int16_t requested_levels, int64_t base);
bool ri_chunk(RIFF_IO_Block* block, int16_t chunk);
// 0 a row (converted into out when given), 1 no more rows, 2 undecodable,
// 3 a row length out of range, -1 the stream failed.
int16_t ri_scan(RIFF_IO_Block* block, void* out);
// The payload of a resource in a new handle the caller disposes, or null;
// the stream stays usable either way.
Handle ri_GetResource(RIFF_IO_Block* block, ResType type, int16_t id, unsigned char* name_out = nullptr,
                      int64_t* payload_position = nullptr);
// Whether the block's resource list (if it has one) reaches its closing zero
// inside the stream: a file cut short loses its end, and with it the list's.
bool ri_resources_complete(RIFF_IO_Block* block);
void ri_close(RIFF_IO_Block* block);

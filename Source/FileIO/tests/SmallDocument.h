// The document block of a 2 x 4 document holding only the given id-0
// resources, for tests of what readers make of stored resources.
#pragma once

#include "Source/FileIO/DataStream.h"
#include "Source/FileIO/RiffBlock.h"

#include <string>
#include <utility>
#include <vector>

inline std::string DocumentWith(const std::vector<std::pair<ResType, std::vector<uint8_t>>>& resources)
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 2, 4, 7, 6, true, 0);
    block->header.version = kRiffVersionChunkTable;
    block->header.flags |= kRiffDocument | kRiffNoLevelTable;
    block->header.pixel_type = 7;
    block->header.levels = 256;
    block->header.chunk_table_offset = kRiffHeaderBytes;
    ro_write_placeholder(block);
    const std::vector<uint8_t> table(6 * 8, 0);
    out.write(table.data(), table.size());
    ro_chunk(block, 7, 0);
    const uint32_t row[4] = {1, 2, 3, 4};
    ro_scan(block, row);
    ro_scan(block, row);
    for (const auto& r : resources)
        ro_AddResource(block, r.second.data(), int32_t(r.second.size()), r.first, 0, nullptr);
    ro_EndResources(block);
    ro_close(block, false);
    return out.bytes();
}

#include "ByteSwap.h"
#include "RiffBlock.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
constexpr ResType kType = 0x54455354; // 'TEST'

// A raw block of 2 rows of 3 pixels, with two resources.
std::string WriteBlock()
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 2, 3, 7, 0, true, -1);
    EXPECT_NE(block, nullptr);
    block->header.version = kRiffVersion;
    block->header.flags |= kRiffNoLevelTable;
    block->header.levels = 256;
    ro_write_placeholder(block);
    ro_chunk(block, 7, 0);
    const uint32_t rows[2][3] = {{0xFF102030, 0x00405060, 0x12345678}, {1, 2, 3}};
    ro_scan(block, rows[0]);
    ro_scan(block, rows[1]);
    const unsigned char name[] = "\x03"
                                 "abc";
    ro_AddResource(block, "xyz", 3, kType, 5, name); // odd length, odd stored name
    ro_AddResource(block, "", 0, kType, 6, nullptr);
    ro_EndResources(block);
    ro_close(block, false);
    EXPECT_FALSE(out.fail());
    return out.bytes();
}
} // namespace

TEST(RiffBlock, HeaderIsBigEndianFieldByField)
{
    RIFF_Header h;
    h.version = 0x22000;
    h.height = 100;
    h.width = -2;
    h.flags = 0x0102;
    h.chunk_offset[1] = 0x01020304;
    h.option = 1.8f;
    h.next_block = 70;
    uint8_t b[kRiffHeaderBytes];
    PackRiffHeader(h, b);
    EXPECT_EQ(b[1], 0x02);
    EXPECT_EQ(b[2], 0x20);
    EXPECT_EQ(b[5], 100);
    EXPECT_EQ(b[6], 0xFF);
    EXPECT_EQ(b[7], 0xFE);
    EXPECT_EQ(b[8], 0x01);
    EXPECT_EQ(b[18], 0x01);
    EXPECT_EQ(b[21], 0x04);
    EXPECT_EQ(b[40], 0x3F); // 1.8f = 0x3FE66666
    EXPECT_EQ(b[41], 0xE6);
    EXPECT_EQ(b[59], 70);
    RIFF_Header back;
    UnpackRiffHeader(b, back);
    EXPECT_EQ(back.width, -2);
    EXPECT_EQ(back.chunk_offset[1], 0x01020304);
    EXPECT_EQ(back.option, 1.8f);
}

TEST(RiffBlock, RawRowsAndResourcesReadBack)
{
    const std::string bytes = WriteBlock();
    // Rows start at 64, pixels top byte first.
    ASSERT_GE(bytes.size(), 64u + 24u);
    EXPECT_EQ(uint8_t(bytes[64]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[67]), 0x30);

    CMemoryDataStream in(bytes);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->height, 2);
    ASSERT_TRUE(ri_chunk(block, 0));
    uint32_t row[3];
    ASSERT_EQ(ri_scan(block, row), 0);
    EXPECT_EQ(row[0], 0xFF102030u);
    EXPECT_EQ(row[2], 0x12345678u);
    ASSERT_EQ(ri_scan(block, row), 0);
    EXPECT_EQ(row[1], 2u);
    EXPECT_EQ(ri_scan(block, row), 1);

    EXPECT_EQ(ri_GetResource(block, kType, 99), nullptr); // missing: the stream stays usable
    unsigned char name[256];
    int64_t position = 0;
    Handle h = ri_GetResource(block, kType, 5, name, &position);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 3);
    EXPECT_EQ(std::memcmp(*h, "xyz", 3), 0);
    EXPECT_EQ(name[0], 3);
    EXPECT_EQ(std::memcmp(name + 1, "abc", 3), 0);
    EXPECT_EQ(position % 2, 0);
    DisposeHandle(h);
    h = ri_GetResource(block, kType, 6);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    DisposeHandle(h);
    ASSERT_TRUE(ri_chunk(block, 0)); // still readable after the lookups
    EXPECT_EQ(ri_scan(block, row), 0);
    EXPECT_EQ(row[0], 0xFF102030u);
    ri_close(block);
}

TEST(RiffBlock, BadBlocksAreRefused)
{
    const std::string good = WriteBlock();
    {
        CMemoryDataStream in(good.substr(0, 40)); // a header cut short
        EXPECT_EQ(ri_open(&in, 256, 0), nullptr);
    }
    {
        // Raw rows taken for coded ones: the first row's length field
        // (0x2030) is beyond the largest coded row.
        std::string coded = good;
        coded[9] &= ~kRiffRawRows;
        CMemoryDataStream in(coded);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(ri_chunk(block, 0));
        uint32_t row[3];
        EXPECT_EQ(ri_scan(block, row), 3);
        ri_close(block);
    }
    {
        std::string cut = good.substr(0, 64 + 12 + 4); // rows cut short
        CMemoryDataStream in(cut);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(ri_chunk(block, 0));
        uint32_t row[3];
        EXPECT_EQ(ri_scan(block, row), 0);
        EXPECT_EQ(ri_scan(block, row), -1);
        ri_close(block);
    }
    {
        // A resource entry claiming more bytes than the stream holds, and
        // one of length 0: nothing found, nothing allocated, no loop.
        std::string broken = good;
        RIFF_Header h;
        UnpackRiffHeader(reinterpret_cast<const uint8_t*>(broken.data()), h);
        uint8_t* entry = reinterpret_cast<uint8_t*>(broken.data()) + h.resource_offset;
        PutBE32(entry + 12, 0x7FFFFFF0);
        CMemoryDataStream in(broken);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ri_GetResource(block, kType, 5), nullptr);
        PutBE32(entry, 0);
        CMemoryDataStream in2(broken);
        RIFF_IO_Block* block2 = ri_open(&in2, 256, 0);
        EXPECT_EQ(ri_GetResource(block2, kType, 6), nullptr);
        ri_close(block);
        ri_close(block2);
    }
    {
        // A chunk offset beyond the end.
        std::string far = good;
        PutBE32(reinterpret_cast<uint8_t*>(far.data()) + 14, 0x100000);
        CMemoryDataStream in(far);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(ri_chunk(block, 0));
        ri_close(block);
    }
}

TEST(RiffBlock, GreyRowsBecomeGreyPixels)
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 1, 2, 0, 0, true, -1);
    block->header.flags |= kRiffNoLevelTable;
    block->header.levels = 16; // older files: remapped to 256 levels
    ro_write_placeholder(block);
    ro_chunk(block, 0, 0);
    const uint8_t row[2] = {0, 15};
    ro_scan(block, row);
    ro_close(block, false);
    CMemoryDataStream in(out.bytes());
    RIFF_IO_Block* r = ri_open(&in, 256, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(ri_chunk(r, 0));
    uint32_t pixels[2];
    ASSERT_EQ(ri_scan(r, pixels), 0);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu); // 0 is white after inversion
    EXPECT_EQ(pixels[1], 0xFF000000u);
    ri_close(r);
}

// A block of fewer levels than asked for has every byte spread over the
// levels asked for: map[b] = b x 255 / 15 for 16 levels.
TEST(RiffBlock, FewerLevelsAreRemappedInEveryPixelType)
{
    struct Case
    {
        int16_t pixel_type;
        std::vector<uint8_t> row;
        uint32_t want[2];
    };
    const Case cases[] = {
        {0, {0, 5}, {0xFFFFFFFFu, 0xFFAAAAAAu}},                        // inverted first: 15, 10
        {8, {1, 15}, {17, 255}},                                         // bytes
        {7, {0, 1, 2, 3, 15, 14, 13, 12}, {0x00112233u, 0xFFEEDDCCu}}, // pixels, top byte first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixel_type);
        CMemoryDataStream out;
        RIFF_IO_Block* block = ro_open(&out, 1, 2, c.pixel_type, 0, true, -1);
        block->header.flags |= kRiffNoLevelTable;
        block->header.levels = 16;
        ro_write_placeholder(block);
        ro_chunk(block, c.pixel_type, 0);
        if (c.pixel_type == 7)
        {
            const uint32_t pixels[2] = {0x00010203u, 0x0F0E0D0Cu};
            ro_scan(block, pixels);
        }
        else
            ro_scan(block, c.row.data());
        ro_close(block, false);
        CMemoryDataStream in(out.bytes());
        RIFF_IO_Block* r = ri_open(&in, 256, 0);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(ri_chunk(r, 0));
        uint32_t pixels[2] = {};
        ASSERT_EQ(ri_scan(r, pixels), 0);
        if (c.pixel_type == 8)
        {
            const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
            EXPECT_EQ(bytes[0], c.want[0]);
            EXPECT_EQ(bytes[1], c.want[1]);
        }
        else
        {
            EXPECT_EQ(pixels[0], c.want[0]);
            EXPECT_EQ(pixels[1], c.want[1]);
        }
        ri_close(r);
    }
}

TEST(MemoryStream, ReadsWritesAndSeeks)
{
    CMemoryDataStream s;
    s.write("abcdef", 6);
    s.seek(2, IDataStream::kBegin);
    char two[2];
    s.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "cd");
    EXPECT_EQ(s.tellg(), 4);
    s.seek(10, IDataStream::kBegin); // writing past the end pads with zeros
    s.write("z", 1);
    EXPECT_EQ(s.bytes().size(), 11u);
    EXPECT_EQ(s.bytes()[8], '\0');
    char more[4];
    s.read(more, 4);
    EXPECT_TRUE(s.fail());
    s.clear();
    s.seek(-100, IDataStream::kCurrent);
    EXPECT_TRUE(s.fail());
}

TEST(RiffBlock, ResourcePayloadsStayInsideTheirEntries)
{
    std::string broken = WriteBlock();
    RIFF_Header h;
    UnpackRiffHeader(reinterpret_cast<const uint8_t*>(broken.data()), h);
    uint8_t* entry = reinterpret_cast<uint8_t*>(broken.data()) + h.resource_offset;
    ASSERT_EQ(GetBE32(entry), 26u); // 18, the name "abc" in 4, "xyz" padded to 4
    // 20 bytes from offset 22: inside the stream, past the entry's 26.
    PutBE32(entry + 12, 20);
    CMemoryDataStream in(broken);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ri_GetResource(block, kType, 5), nullptr);
    // The next entry is still found, and a name longer than its entry
    // allows is refused as well.
    Handle next = ri_GetResource(block, kType, 6);
    EXPECT_NE(next, nullptr);
    DisposeHandle(next);
    PutBE32(entry + 12, 3);
    PutBE16(entry + 16, 30);
    CMemoryDataStream in2(broken);
    RIFF_IO_Block* block2 = ri_open(&in2, 256, 0);
    unsigned char name[256];
    EXPECT_EQ(ri_GetResource(block2, kType, 5, name), nullptr);
    ri_close(block);
    ri_close(block2);
}

#include "ByteSwap.h"
#include "RiffBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> RunLength(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out(row.size() * 2 + 64);
    out.resize(rlescan(row.data(), int32_t(row.size()), out.data()));
    return out;
}

// One coded block of rows of 32-bit pixels (or bytes for type 8) with its
// own dictionary, written and read back.
struct CodedBlock
{
    int16_t width, pixel_type;
    std::vector<std::vector<uint32_t>> rows;

    std::string Write(int16_t* dictionary_count = nullptr) const
    {
        CMemoryDataStream out;
        RIFF_IO_Block* block = ro_open(&out, int16_t(rows.size()), width, pixel_type, 0, false, -1);
        EXPECT_NE(block, nullptr);
        EXPECT_FALSE(block->raw);
        block->header.version = kRiffVersion;
        block->header.flags |= kRiffNoLevelTable;
        block->header.levels = 256;
        ro_write_placeholder(block);
        int32_t counts[256] = {};
        block->row = 0;
        for (const auto& r : rows)
            ro_compute(block, Bytes(r).data(), counts);
        const int16_t root = h_build(counts);
        h_bitassign(root);
        const int16_t n = huff_dict(root);
        write_dictionary(&out, dictionary, n);
        block->header.dictionary_count = n;
        if (dictionary_count)
            *dictionary_count = n;
        ro_chunk(block, pixel_type, 0);
        for (const auto& r : rows)
            ro_scan(block, Bytes(r).data());
        ro_close(block, false);
        return out.bytes();
    }
    std::vector<uint8_t> Bytes(const std::vector<uint32_t>& r) const
    {
        std::vector<uint8_t> b(r.size() * 4);
        if (pixel_type == 8)
            for (size_t i = 0; i < r.size(); ++i)
                b[i] = uint8_t(r[i]);
        else
            std::memcpy(b.data(), r.data(), b.size());
        return b;
    }
    void ExpectReadsBack(const std::string& file) const
    {
        CMemoryDataStream in(file);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(ri_chunk(block, 0));
        std::vector<uint8_t> got(size_t(width) * 4 + 16);
        for (const auto& r : rows)
        {
            ASSERT_EQ(ri_scan(block, got.data()), 0);
            const std::vector<uint8_t> want = Bytes(r);
            const size_t n = pixel_type == 8 ? size_t(width) : size_t(width) * 4;
            ASSERT_EQ(std::memcmp(got.data(), want.data(), n), 0);
        }
        EXPECT_EQ(ri_scan(block, got.data()), 1);
        ri_close(block);
    }
};
} // namespace

TEST(RiffCoding, RunLengthPacketsAsTabled)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> want; // without the row header
    };
    std::vector<uint8_t> run256(257, 7), run257(258, 7);
    run256[0] = 9, run257[0] = 9;
    const Case cases[] = {
        {"256 equal bytes: one repeat packet", run256, {1, 255, 7, 0}},
        {"257 equal bytes: a full packet and one of 1", run257, {1, 255, 7, 1, 0, 7}},
        {"three remaining bytes: one literal", {5, 1, 2, 3}, {0, 2, 1, 2, 3, 0}},
        {"a literal stops before four equal bytes",
         {5, 1, 2, 3, 4, 6, 6, 6, 6, 8},
         {0, 3, 1, 2, 3, 4, 1, 3, 6, 0, 0, 8}},
        {"fewer than four remaining join the literal", {5, 1, 2, 3, 4, 5, 6}, {0, 5, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> coded = RunLength(c.row);
        ASSERT_GE(coded.size(), 4u) << c.what;
        EXPECT_EQ(coded[0], 2) << c.what;
        EXPECT_EQ(coded[1], c.row[0]) << c.what;
        EXPECT_EQ(GetBE16(&coded[2]), coded.size()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(coded.begin() + 4, coded.end()), c.want) << c.what;
        std::vector<uint8_t> back(c.row.size());
        EXPECT_TRUE(unrlescan(coded.data(), back.data(), int32_t(back.size()))) << c.what;
        EXPECT_EQ(back, c.row) << c.what;
    }
}

TEST(RiffCoding, EqualCountsPutTheLowerIndexOnBitZero)
{
    int32_t counts[256] = {};
    counts[0] = 5, counts[1] = 5, counts[2] = 10;
    const int16_t root = h_build(counts);
    EXPECT_EQ(h_bitassign(root), 5 * 2 + 5 * 2 + 10 * 1);
    // First merge: 0 (bit 0) and 1 (bit 1) into node 256; then 2 (lower
    // index than 256 at equal count 10) on bit 0 of the root.
    EXPECT_EQ(h_tree[root].child0, 2);
    EXPECT_EQ(h_tree[root].child1, 256);
    EXPECT_EQ(h_tree[256].child0, 0);
    EXPECT_EQ(h_tree[0].code, 2u); // 10
    EXPECT_EQ(h_tree[1].code, 3u); // 11
    EXPECT_EQ(h_tree[2].code, 0u); // 0
    ASSERT_EQ(huff_dict(root), 2);
    EXPECT_EQ(uint16_t(dictionary[0].child0), 0x8002);
    EXPECT_EQ(dictionary[0].child1, 4); // entry 1 as a byte offset
    EXPECT_EQ(uint16_t(dictionary[1].child0), 0x8000);
}

TEST(RiffCoding, SkewedCountsKeepCodesWithinFiveBits)
{
    // Fibonacci counts make a tree one level deeper per byte value: 40
    // values would need codes of 39 bits.
    int32_t counts[256] = {};
    int64_t a = 1, b = 1;
    for (int i = 0; i < 40; ++i)
    {
        counts[i] = int32_t(std::min<int64_t>(a, 50000000));
        const int64_t c = a + b;
        a = b, b = c;
    }
    const int16_t root = h_build(counts);
    h_bitassign(root);
    int deepest = 0;
    for (int i = 0; i < 40; ++i)
        deepest = std::max(deepest, h_tree[i].flags & kHuffLengthMask);
    EXPECT_LE(deepest, kMaxCodeLength);
    // The codes stay a prefix code: every byte decodes to itself.
    ASSERT_GT(huff_dict(root), 0);
    RiffDecoder decoder;
    std::vector<dictent> entries(dictionary, dictionary + 39);
    for (dictent& e : entries)
        for (int16_t* f : {&e.child0, &e.child1})
            if (*f > 0)
                *f = int16_t(*f / 4);
    ASSERT_TRUE(decoder.Load(entries.data(), 39));
    std::vector<uint8_t> row(41), coded(4096, 0), back(41);
    for (int i = 0; i < 40; ++i)
        row[size_t(i + 1)] = uint8_t(i);
    const uint32_t length = huffscan(row.data(), 41, coded.data());
    ASSERT_NE(length, UINT32_MAX);
    ASSERT_TRUE(unhuffscan(decoder, coded.data(), back.data(), 41));
    EXPECT_EQ(back, row);
}

TEST(RiffCoding, CodedBlocksReadBackExactly)
{
    std::mt19937 random(7);
    CodedBlock noise{37, 7, {}};
    for (int r = 0; r < 9; ++r)
    {
        std::vector<uint32_t> row(37);
        for (auto& p : row)
            p = random();
        noise.rows.push_back(row);
    }
    CodedBlock flat{300, 7, {}};
    for (int r = 0; r < 5; ++r)
        flat.rows.push_back(std::vector<uint32_t>(300, 0xFF336699u + uint32_t(r)));
    CodedBlock gradient{64, 8, {}};
    for (int r = 0; r < 6; ++r)
    {
        std::vector<uint32_t> row(64);
        for (int c = 0; c < 64; ++c)
            row[size_t(c)] = uint32_t(c * 3 + r);
        gradient.rows.push_back(row);
    }
    CodedBlock single{1, 8, {{7}, {9}, {200}}};
    for (const CodedBlock* b : {&noise, &flat, &gradient, &single})
        b->ExpectReadsBack(b->Write());
}

TEST(RiffCoding, RowsOfEqualPixelsPredictAcrossPlanes)
{
    // One row of 3 pixels 0x11223344: planes 11 11 11 22 22 22 ...; the
    // first byte of plane 1 is stored as 0x22 - 0x11.
    CodedBlock b{3, 7, {{0x11223344u, 0x11223344u, 0x11223344u}}};
    const std::string file = b.Write();
    b.ExpectReadsBack(file);
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(ri_chunk(block, 0));
    uint8_t header[4];
    in.read(header, 4);
    EXPECT_EQ(header[1], 0x11);
    // Decoded predicted bytes: 11 0 0 11 0 0 11 0 0 11 0 0.
    in.seek(-4, IDataStream::kCurrent);
    ASSERT_EQ(ri_scan(block, nullptr), 0);
    ri_close(block);
}

TEST(RiffCoding, ARowOfOneByteHasAFourByteHuffmanForm)
{
    int32_t counts[256] = {};
    counts[5] = 1;
    h_bitassign(h_build(counts));
    const uint8_t row[1] = {5};
    uint8_t coded[16] = {};
    EXPECT_EQ(huffscan(row, 1, coded), 4u);
    EXPECT_EQ(coded[0], 0);
    EXPECT_EQ(coded[1], 5);
    CodedBlock single{1, 8, {{5}}};
    single.ExpectReadsBack(single.Write());
}

TEST(RiffCoding, AByteUnseenInChunkZeroFallsBackToRunLengthOrRaw)
{
    int32_t counts[256] = {};
    counts[0] = 10, counts[1] = 10;
    h_bitassign(h_build(counts));
    const uint8_t row[6] = {0, 0, 1, 77, 0, 1};
    uint8_t coded[64];
    EXPECT_EQ(huffscan(row, 6, coded), UINT32_MAX);
}

TEST(RiffCoding, RowsBeyondTheLengthFieldMakeARawBlock)
{
    // 16,383 pixels of 4 bytes: a coded row could pass 65,535 bytes.
    CMemoryDataStream out;
    RIFF_IO_Block* wide = ro_open(&out, 1, 16383, 7, 0, false, -1);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->raw);
    EXPECT_TRUE(wide->header.flags & kRiffRawRows);
    ro_close(wide, false);
    RIFF_IO_Block* narrow = ro_open(&out, 1, 16382, 7, 0, false, -1);
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(narrow->raw);
    ro_close(narrow, false);
}

TEST(RiffCoding, LevelCountsOutsideTwoTo256AreRefused)
{
    for (int16_t levels : {int16_t(0), int16_t(1), int16_t(-5), int16_t(257), int16_t(1000)})
    {
        CMemoryDataStream out;
        RIFF_IO_Block* block = ro_open(&out, 1, 2, 0, 0, true, -1);
        block->header.flags |= kRiffNoLevelTable;
        block->header.levels = levels;
        ro_write_placeholder(block);
        ro_chunk(block, 0, 0);
        const uint8_t row[2] = {0, 1};
        ro_scan(block, row);
        ro_close(block, false);
        CMemoryDataStream in(out.bytes());
        RIFF_IO_Block* r = ri_open(&in, 256, 0);
        EXPECT_EQ(r, nullptr) << levels;
        ri_close(r);
    }
}

TEST(RiffCoding, BrokenCodedRowsAreUndecodable)
{
    CodedBlock b{40, 7, {}};
    std::mt19937 random(3);
    for (int r = 0; r < 3; ++r)
    {
        std::vector<uint32_t> row(40);
        for (auto& p : row)
            p = random() & 0x0F0F0F0F;
        b.rows.push_back(row);
    }
    int16_t n = 0;
    const std::string good = b.Write(&n);
    const size_t first_row = 64 + size_t(n) * 4;
    struct Case
    {
        const char* what;
        size_t at;
        uint8_t value;
        int16_t want;
    };
    const Case cases[] = {
        {"method 3", first_row, 3, 2},
        {"length below the row header", first_row + 3, 2, 3},
        {"length 4 for a row of 160 bytes", first_row + 3, 4, 3},
        {"length 5", first_row + 3, 5, 3},
        {"a dictionary child past the entries", 64, 0x7F, 2},
    };
    for (const Case& c : cases)
    {
        std::string bad = good;
        if (c.at == first_row + 3)
            bad[c.at - 1] = 0;
        bad[c.at] = char(c.value);
        CMemoryDataStream in(bad);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr) << c.what;
        ASSERT_TRUE(ri_chunk(block, 0)) << c.what;
        std::vector<uint32_t> row(40);
        EXPECT_EQ(ri_scan(block, row.data()), c.want) << c.what;
        ri_close(block);
    }
}

TEST(RiffCoding, RawBlocksUseTheDefaultDictionaryWhenCoded)
{
    // The default dictionary codes every byte as itself.
    RiffDecoder decoder;
    ASSERT_TRUE(decoder.Load(riff_default_dictionary(), kDefaultDictionaryEntries));
    const uint8_t coded[16] = {0, 9, 0, 8, 0xAB, 0x00, 0xFF, 0x10}; // 8 readable bytes follow
    uint8_t row[5];
    ASSERT_TRUE(unhuffscan(decoder, coded, row, 5));
    const uint8_t want[5] = {9, 0xAB, 0x00, 0xFF, 0x10};
    EXPECT_EQ(std::memcmp(row, want, 5), 0);
}

TEST(RiffCoding, ChunkTableEntriesNeedAnExtendedVersion)
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 1, 3, 7, 5, true, -1);
    ASSERT_NE(block, nullptr);
    block->header.flags |= kRiffNoLevelTable;
    block->header.levels = 256;
    block->header.chunk_table_offset = kRiffHeaderBytes;
    ro_write_placeholder(block);
    const uint8_t zeros[40] = {};
    out.write(zeros, sizeof zeros);
    ro_chunk(block, 7, 0);
    const uint32_t pixels[3] = {1, 2, 3};
    ro_scan(block, pixels);
    ro_chunk(block, 8, 3);
    const uint8_t channel[3] = {7, 8, 9};
    ro_scan(block, channel);
    ro_close(block, false);
    for (int32_t version : {0x20000, 0x21000, 0x22000, 0x30000})
    {
        std::string file = out.bytes();
        PutBE32(reinterpret_cast<uint8_t*>(file.data()), uint32_t(version));
        CMemoryDataStream in(file);
        RIFF_IO_Block* r = ri_open(&in, 256, 0);
        ASSERT_NE(r, nullptr);
        const bool extended = version >= 0x21000;
        ASSERT_EQ(ri_chunk(r, 3), extended) << std::hex << version;
        if (extended)
        {
            uint8_t back[3];
            ASSERT_EQ(ri_scan(r, back), 0);
            EXPECT_EQ(back[2], 9);
            EXPECT_EQ(r->pixel_type, 8);
        }
        EXPECT_FALSE(ri_chunk(r, 4)); // an empty slot
        ri_close(r);
    }
}

TEST(RiffCoding, EachRowTakesTheShorterFormAsTheRowCodersMeasureIt)
{
    // Rows of bytes: flat, noisy, and mixed, so that each form wins
    // somewhere. The written rows must be what huffscan and rlescan choose
    // between (the raw method when neither fits).
    std::mt19937 random(11);
    CodedBlock b{200, 8, {}};
    for (int r = 0; r < 12; ++r)
    {
        std::vector<uint32_t> row(200);
        for (int c = 0; c < 200; ++c)
            row[size_t(c)] = r % 3 == 0   ? 40u
                             : r % 3 == 1 ? random() & 0xFF
                                          : (c < 120 ? 9u : random() & 0x3);
        b.rows.push_back(row);
    }
    int16_t n = 0;
    const std::string file = b.Write(&n);
    b.ExpectReadsBack(file);
    // The shared tree is still this block's.
    size_t at = 64 + size_t(n) * 4;
    std::vector<uint8_t> previous(200);
    for (size_t r = 0; r < b.rows.size(); ++r)
    {
        std::vector<uint8_t> d(200), p(200);
        for (int c = 0; c < 200; ++c)
            d[size_t(c)] = uint8_t(b.rows[r][size_t(c)] - (c ? b.rows[r][size_t(c - 1)] : 0));
        for (int c = 0; c < 200; ++c)
            p[size_t(c)] = uint8_t(d[size_t(c)] - (r ? previous[size_t(c)] : 0));
        previous = d;
        std::vector<uint8_t> h(70000), l(1000);
        const uint32_t huffman = huffscan(p.data(), 200, h.data());
        const uint32_t run_length = rlescan(p.data(), 200, l.data());
        const uint32_t most = uint32_t(riff_max_coded(200));
        const uint8_t method = huffman <= most && huffman <= run_length ? 0 : run_length <= most ? 2 : 1;
        ASSERT_LT(at + 4, file.size());
        EXPECT_EQ(uint8_t(file[at]), method) << r;
        const uint32_t length = GetBE16(reinterpret_cast<const uint8_t*>(file.data()) + at + 2);
        if (method == 0)
            EXPECT_EQ(file.substr(at, length), std::string(h.begin(), h.begin() + huffman)) << r;
        if (method == 2)
            EXPECT_EQ(file.substr(at, length), std::string(l.begin(), l.begin() + run_length)) << r;
        at += length;
    }
}

TEST(RiffCoding, AChunkLiesInsideItsOwnBlock)
{
    // A block of one raw row followed by another block: its chunk 3 may sit
    // before the next block, never at or past it.
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 1, 3, 7, 4, true, 0);
    ASSERT_NE(block, nullptr);
    block->header.flags |= kRiffNoLevelTable;
    block->header.levels = 256;
    block->header.chunk_table_offset = kRiffHeaderBytes;
    ro_write_placeholder(block);
    const uint8_t zeros[32] = {};
    out.write(zeros, sizeof zeros);
    ro_chunk(block, 7, 0);
    const uint32_t pixels[3] = {1, 2, 3};
    ro_scan(block, pixels);
    ro_chunk(block, 8, 3);
    const uint8_t channel[3] = {7, 8, 9};
    ro_scan(block, channel);
    ro_close(block, true);
    const std::string first = out.bytes();
    RIFF_Header h;
    UnpackRiffHeader(reinterpret_cast<const uint8_t*>(first.data()), h);
    ASSERT_GT(h.next_block, 0);
    const std::string file = first + std::string(64, '\0');
    // Slot 3's offset: inside, at the next block, beyond it.
    struct Case
    {
        int32_t offset;
        bool found;
    };
    const int32_t inside = int32_t(GetBE32(reinterpret_cast<const uint8_t*>(file.data()) + 64 + 3 * 8 + 4));
    for (const Case& c : {Case{inside, true}, Case{h.next_block, false}, Case{h.next_block + 8, false}})
    {
        std::string changed = file;
        PutBE32(reinterpret_cast<uint8_t*>(changed.data()) + 64 + 3 * 8 + 4, uint32_t(c.offset));
        CMemoryDataStream in(changed);
        RIFF_IO_Block* r = ri_open(&in, 256, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(ri_chunk(r, 3), c.found) << c.offset;
        ri_close(r);
    }
}

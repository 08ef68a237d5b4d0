// Channels, depth planes, notes and embedded clone sources in native files:
// round trips, their layout, the writer's own file and hostile files.
#include "ByteSwap.h"
#include "NativeDocument.h"
#include "RiffBlock.h"
#include "SaveHub.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/tests/CaughtAlerts.h"
#include "Source/FileIO/FileCreatorType.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Files/tests/FileSizeLimit.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/WetLayers/Impasto.h"
#include "Source/WetLayers/WetLayerClasses.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr ResType Code(const char (&c)[5])
{
    return ResType(uint8_t(c[0])) << 24 | ResType(uint8_t(c[1])) << 16 | ResType(uint8_t(c[2])) << 8 |
           ResType(uint8_t(c[3]));
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<uint8_t> ChannelRow(const user_mask* m, int16_t row, int16_t width)
{
    std::vector<uint8_t> values(static_cast<size_t>(width));
    m->pd.database()->pb_get_mask_packed(row, 0, width, values.data(), false);
    return values;
}

void FillChannel(user_mask* m, int16_t height, int16_t width, int seed)
{
    std::vector<uint8_t> values(static_cast<size_t>(width));
    for (int16_t row = 0; row < height; ++row)
    {
        for (int c = 0; c < width; ++c)
            values[size_t(c)] = uint8_t((row * 31 + c * 7 + seed) % 256);
        m->pd.database()->pb_put_mask_packed(row, 0, width, values.data());
    }
}

void FillStore(IPictureDatabase* db, int16_t height, int16_t width, uint32_t seed)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y)
    {
        for (int c = 0; c < width; ++c)
            row[size_t(c)] = seed + uint32_t(y) * 977u + uint32_t(c) * 13u;
        db->pb_put(y, 0, width, row.data());
    }
}

bool SameStore(IPictureDatabase* a, IPictureDatabase* b, int16_t height, int16_t width)
{
    std::vector<uint32_t> ra(static_cast<size_t>(width)), rb(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y)
    {
        a->pb_get(y, 0, width, ra.data());
        b->pb_get(y, 0, width, rb.data());
        if (ra != rb)
            return false;
    }
    return true;
}

std::vector<mask_entry*> Channels(canvas* doc, const picture* owner)
{
    std::vector<mask_entry*> out;
    for (queue* q = doc->masks.next; q != &doc->masks; q = q->next)
        if (auto* e = static_cast<mask_entry*>(static_cast<base_cruiser*>(q)); e->mask && e->owner == owner)
            out.push_back(e);
    return out;
}

// The rows of one chunk of the block at base, as 32-bit values (8-bit rows
// one value a byte).
std::vector<std::vector<uint32_t>> ChunkRows(const std::string& file, int64_t base, int16_t chunk)
{
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, base);
    std::vector<std::vector<uint32_t>> rows;
    if (!block)
        return rows;
    if (ri_chunk(block, chunk))
    {
        std::vector<uint32_t> row(size_t(block->width) + 4);
        const int16_t type = block->pixel_type;
        while (ri_scan(block, row.data()) == 0)
        {
            std::vector<uint32_t> values(size_t(block->width));
            for (int i = 0; i < block->width; ++i)
                values[size_t(i)] = type == 8 ? reinterpret_cast<uint8_t*>(row.data())[i] : row[size_t(i)];
            rows.push_back(values);
        }
    }
    ri_close(block);
    return rows;
}

int16_t ChunkType(const std::string& file, int64_t base, int16_t chunk)
{
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, base);
    if (!block)
        return -2;
    const int16_t type = ri_chunk(block, chunk) ? block->pixel_type : -1;
    ri_close(block);
    return type;
}

class NativeContent : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(24, 40, "Content.rif", 0x00FFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        FillStore(doc->pd.database(), 24, 40, 0xFF000000u);
    }
    void TearDown() override
    {
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    std::string Written(canvas* d)
    {
        CMemoryDataStream out;
        EXPECT_EQ(write_RIFF(&out, d, true, false), 0);
        return out.bytes();
    }
    canvas* Read(const std::string& file)
    {
        CMemoryDataStream in(file);
        OpenRiffOptions options;
        options.read_resources = true;
        return open_RIFF(&in, "Read.rif", options);
    }
    // Two channels of the document (stored inverted and as they are), a
    // depth plane and a note; a layer with a channel, a depth plane and a
    // note.
    layer* Furnish()
    {
        mask_entry* a = new_user_mask(doc, doc, "Alpha");
        mask_entry* b =
            new_user_mask(doc, doc, "A channel whose name runs past the sixty-three bytes of its record");
        EXPECT_TRUE(a && b);
        FillChannel(a->mask, 24, 40, 3);
        FillChannel(b->mask, 24, 40, 90);
        a->mask->polarity = 0;
        b->mask->polarity = 1;
        b->mask->visible = 1;
        b->mask->opacity = 0x1234;
        b->mask->color = 0xFF00FF00;
        EXPECT_TRUE(create_impasto_db(doc));
        FillStore(doc->dd.database(), 24, 40, 0x8000);
        doc->notes = "Under the paint: été";

        layer* l = make_picture_scrap(new layer(), 10, 12, 0, false);
        EXPECT_NE(l, nullptr);
        l->name = "Painted";
        l->origin_v = 3;
        l->origin_h = 5;
        l->opacity = 0x9000;
        l->notes = "Layer note";
        FillStore(l->pd.database(), 10, 12, 0x80000000u);
        mask_entry* own = new_user_mask(doc, l, "Own");
        EXPECT_NE(own, nullptr);
        FillChannel(own->mask, 10, 12, 17);
        own->mask->polarity = 0;
        EXPECT_TRUE(create_impasto_db(l));
        FillStore(l->dd.database(), 10, 12, 0x7000);
        insqueue(doc->members.prev, l);
        return l;
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(NativeContent, ChannelsDepthNotesAndCloneSourcesRoundTripAndRewriteTheSameBytes)
{
    layer* l = Furnish();
    auto* image = new CloneSourceImage(doc, 24, 40, "Source one");
    FillStore(image->pixels.database(), 24, 40, 0xFF112233u);
    doc->clone_source_images.push_back(image);

    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const std::string file = Written(doc);
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->notes.GetUTF8(), "Under the paint: été");

        const std::vector<mask_entry*> written = Channels(doc, doc), back = Channels(read, read);
        ASSERT_EQ(back.size(), 2u);
        for (size_t k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_STREQ(back[k]->name.GetUTF8(), written[k]->name.GetUTF8());
            EXPECT_EQ(back[k]->mask->polarity, written[k]->mask->polarity);
            EXPECT_EQ(back[k]->mask->visible, written[k]->mask->visible);
            EXPECT_EQ(back[k]->mask->opacity, written[k]->mask->opacity);
            EXPECT_EQ(back[k]->mask->color, written[k]->mask->color);
            for (int16_t row = 0; row < 24; ++row)
                ASSERT_EQ(ChannelRow(back[k]->mask, row, 40), ChannelRow(written[k]->mask, row, 40)) << row;
        }
        ASSERT_TRUE(read->dd.present());
        EXPECT_TRUE(SameStore(read->dd.database(), doc->dd.database(), 24, 40));
        ASSERT_EQ(read->clone_source_images.size(), 1u);
        EXPECT_STREQ(read->clone_source_images[0]->name.GetUTF8(), "Source one");
        EXPECT_TRUE(
            SameStore(read->clone_source_images[0]->pixels.database(), image->pixels.database(), 24, 40));

        auto* back_layer = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back_layer, nullptr);
        EXPECT_STREQ(back_layer->notes.GetUTF8(), "Layer note");
        EXPECT_EQ(back_layer->opacity, 0x9000);
        EXPECT_TRUE(SameStore(back_layer->pd.database(), l->pd.database(), 10, 12));
        ASSERT_TRUE(back_layer->dd.present());
        EXPECT_TRUE(SameStore(back_layer->dd.database(), l->dd.database(), 10, 12));
        const std::vector<mask_entry*> own = Channels(read, back_layer);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_STREQ(own[0]->name.GetUTF8(), "Own");
        for (int16_t row = 0; row < 10; ++row)
            ASSERT_EQ(ChannelRow(own[0]->mask, row, 12), ChannelRow(Channels(doc, l)[0]->mask, row, 12));

        CMemoryDataStream again;
        ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
        EXPECT_EQ(again.bytes(), file);
        dispose_picture(read);
    }
}

// A channel's Pascal name from a file ends at its first zero byte, as the
// 'UniN' form written beside it does, so the document rewrites the same
// bytes once read back.
TEST_F(NativeContent, AChannelNameEndsAtItsFirstZeroByte)
{
    Furnish();
    std::string file = Written(doc);
    const std::vector<mask_entry*> written = Channels(doc, doc);
    ASSERT_FALSE(written.empty());
    const std::string name = written[0]->name.GetUTF8();
    int64_t record = 0, unicode = 0;
    {
        CMemoryDataStream in(file);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        for (auto [type, at] :
             {std::pair<ResType, int64_t*>{Code("MASK"), &record}, {Code("UniN"), &unicode}})
            if (Handle h = ri_GetResource(block, type, 1, nullptr, at))
                DisposeHandle(h);
        ri_close(block);
    }
    ASSERT_GT(record, 0);
    ASSERT_GT(unicode, 0);
    // The name's length counts zeros after it, and no 'UniN' stands in.
    ASSERT_LT(name.size(), 20u);
    file[size_t(record + 40)] = char(name.size() + 20);
    file[size_t(unicode - 18 + 7)] = 'X';
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    const std::vector<mask_entry*> back = Channels(read, read);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0]->name.Length(), name.size());
    EXPECT_EQ(std::string(back[0]->name.GetUTF8()), name);
    const std::string once = Written(read);
    canvas* again = Read(once);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Written(again) == once) << "a reread document writes the same bytes";
    dispose_picture(again);
    dispose_picture(read);
}

TEST_F(NativeContent, ChunkSlotsFollowTheChannelList)
{
    // Without channels slot 3 is empty and the depth plane takes slot 4.
    ASSERT_TRUE(create_impasto_db(doc));
    std::string file = Written(doc);
    EXPECT_EQ(ChunkType(file, 0, 3), -1);
    EXPECT_EQ(ChunkType(file, 0, 4), 9);

    // A channel stored inverted (polarity 0) and one as it is.
    mask_entry* inverted = new_user_mask(doc, doc, "Inverted");
    mask_entry* plain = new_user_mask(doc, doc, "Plain");
    FillChannel(inverted->mask, 24, 40, 0);
    FillChannel(plain->mask, 24, 40, 0);
    plain->mask->polarity = 1;
    file = Written(doc);
    EXPECT_EQ(ChunkType(file, 0, 3), 8);
    EXPECT_EQ(ChunkType(file, 0, 4), 8);
    EXPECT_EQ(ChunkType(file, 0, 5), -1);
    EXPECT_EQ(ChunkType(file, 0, 6), 9);
    const auto stored_inverted = ChunkRows(file, 0, 3), stored_plain = ChunkRows(file, 0, 4);
    ASSERT_EQ(stored_inverted.size(), 24u);
    ASSERT_EQ(stored_plain.size(), 24u);
    for (int16_t row = 0; row < 24; row += 5)
    {
        const std::vector<uint8_t> values = ChannelRow(plain->mask, row, 40);
        for (int c = 0; c < 40; ++c)
        {
            EXPECT_EQ(stored_plain[size_t(row)][size_t(c)], values[size_t(c)]);
            EXPECT_EQ(stored_inverted[size_t(row)][size_t(c)], 255u - values[size_t(c)]);
        }
    }
}

TEST_F(NativeContent, CloneSourcesAreNamedByHeightAndCentredOnThePaper)
{
    canvas* tall = make_picture(600, 6, "Tall.rif", 0x00FFFFFF, false, false);
    ASSERT_NE(tall, nullptr);
    tall->paper_color = 0x00ABCDEF;
    // Smaller than the document: centred on the paper. Larger: its centre.
    struct Case
    {
        int16_t height, width;
    };
    const Case cases[] = {{2, 2}, {604, 10}};
    for (const Case& c : cases)
    {
        auto* image = new CloneSourceImage(tall, c.height, c.width, c.height == 2 ? "Small" : "Large");
        std::vector<uint32_t> row(size_t(c.width));
        for (int16_t y = 0; y < c.height; ++y)
        {
            for (int x = 0; x < c.width; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
            image->pixels.database()->pb_put(y, 0, c.width, row.data());
        }
        tall->clone_source_images.push_back(image);
    }
    const std::string file = Written(tall);
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    for (int16_t id : {600, 601})
    {
        Handle h = ri_GetResource(block, Code("CSNM"), id);
        ASSERT_NE(h, nullptr) << id;
        EXPECT_STREQ(*h, id == 600 ? "Small" : "Large");
        DisposeHandle(h);
    }
    ri_close(block);

    // Slots: 3 empty (no channels), no depth plane, so the images take 4, 5.
    const auto small = ChunkRows(file, 0, 4), large = ChunkRows(file, 0, 5);
    ASSERT_EQ(small.size(), 600u);
    ASSERT_EQ(large.size(), 600u);
    const uint32_t paper = 0x00ABCDEF;
    EXPECT_EQ(small[0], std::vector<uint32_t>(6, paper));
    EXPECT_EQ(small[299], (std::vector<uint32_t>{paper, paper, 0xFF000000u, 0xFF000001u, paper, paper}));
    EXPECT_EQ(small[300], (std::vector<uint32_t>{paper, paper, 0xFF000100u, 0xFF000101u, paper, paper}));
    EXPECT_EQ(small[301], std::vector<uint32_t>(6, paper));
    // 604 rows on 600: t = -2, so row 0 shows the image's row 2; columns
    // from (10 - 6) / 2 = 2.
    EXPECT_EQ(large[0], (std::vector<uint32_t>{0xFF000202u, 0xFF000203u, 0xFF000204u, 0xFF000205u,
                                               0xFF000206u, 0xFF000207u}));
    EXPECT_EQ(large[599][0], 0xFF000000u | 601u << 8 | 2u);

    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->clone_source_images.size(), 2u);
    EXPECT_EQ(read->clone_source_images[1]->height, 600);
    EXPECT_STREQ(read->clone_source_images[1]->name.GetUTF8(), "Large");
    dispose_picture(read);
    dispose_picture(tall);
}

TEST_F(NativeContent, OlderVersionsIgnoreChunkTablesDepthAndCloneSources)
{
    Furnish();
    auto* image = new CloneSourceImage(doc, 24, 40, "Source");
    doc->clone_source_images.push_back(image);
    doc->save_uncompressed = true;
    const std::string written = Written(doc);
    // Chunk tables from 0x21000 on; impasto and clone sources above 0x21FFF,
    // and no version is refused.
    struct Case
    {
        uint32_t version;
        bool channels, extended;
    };
    for (const Case& c : {Case{0x20000, false, false}, Case{0x21000, true, false}, Case{0x21FFF, true, false},
                          Case{0x22000, true, true}, Case{0x30000, true, true}, Case{0x7FFFFFFF, true, true}})
    {
        SCOPED_TRACE(c.version);
        std::string file = written;
        PutBE32(reinterpret_cast<uint8_t*>(file.data()), c.version);
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Channels(read, read).empty(), !c.channels);
        EXPECT_EQ(read->dd.present(), c.extended);
        EXPECT_EQ(read->clone_source_images.size(), c.extended ? 1u : 0u);
        dispose_picture(read);
    }
}

TEST_F(NativeContent, TheWritersOwnFileIsFlushedAndAFailedWriteIsDeletedWithAlertTwenty)
{
    CaughtAlerts alerts;
    const std::string docs = folder + "/docs/";
    ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
    canvas* big = make_picture(400, 400, TZkStringUTF8((docs + "Big.rif").c_str()), 0, false, false);
    ASSERT_NE(big, nullptr);
    big->save_uncompressed = true;
    CMemoryDataStream memory;
    ASSERT_EQ(write_RIFF(&memory, big, true, false), 0);
    ASSERT_EQ(write_RIFF(nullptr, big, true, false), 0);
    EXPECT_EQ(Contents(docs + "Big.rif"), memory.bytes());
    EXPECT_FALSE(alerts.Saw("1_20"));

    FileInfo finder{};
    const bool codes_kept = GetFinderInfo(TZkStringUTF8((docs + "Big.rif").c_str()), finder) &&
                            finder.fileType == FOUR_CHAR_CODE("RIFF") && finder.fileCreator == kTavrinCreator;
    EXPECT_FALSE(alerts.Saw("1_22"));

    // The file system refuses the rest of a 640 KB write.
    int16_t result;
    {
        FileSizeLimit limit(300000);
        result = write_RIFF(nullptr, big, true, false);
    }
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(alerts.Saw("1_20"));
    // The file replaced was already the document's native file: alert 22
    // follows, where the file system keeps the codes that tell so.
    EXPECT_EQ(alerts.Saw("1_22"), codes_kept);
    save_finder_info = false;
    struct stat st;
    EXPECT_NE(stat((docs + "Big.rif").c_str(), &st), 0);

    // An in-memory stream that fails leaves the file on disk alone.
    dispose_picture(big);
}

namespace
{
// Writes a document block of 2 x 4 raw rows whose chunk table the caller
// fills: (type, offset) per slot; offset -1 points at a valid 8-bit chunk.
std::string HostileDocument(const std::vector<std::pair<int16_t, int32_t>>& slots,
                            const std::vector<std::pair<ResType, std::string>>& resources, int16_t id = 1)
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 2, 4, 7, int16_t(slots.size()), true, 0);
    block->header.version = kRiffVersionChunkTable;
    block->header.flags |= kRiffDocument | kRiffNoLevelTable;
    block->header.pixel_type = 7;
    block->header.levels = 256;
    block->header.chunk_table_offset = kRiffHeaderBytes;
    ro_write_placeholder(block);
    const std::vector<uint8_t> table(slots.size() * 8, 0);
    out.write(table.data(), table.size());
    ro_chunk(block, 7, 0);
    const uint32_t row[4] = {1, 2, 3, 4};
    ro_scan(block, row);
    ro_scan(block, row);
    ro_chunk(block, 8, 1); // an 8-bit chunk the table may point at
    const int32_t valid = block->header.chunk_offset[1];
    block->header.chunk_offset[1] = 0;
    const uint8_t bytes[4] = {9, 8, 7, 6};
    ro_scan(block, bytes);
    ro_scan(block, bytes);
    for (size_t s = 0; s < slots.size(); ++s)
    {
        block->chunk_table[s * 2] = slots[s].first;
        block->chunk_table[s * 2 + 1] = slots[s].second == -1 ? valid : slots[s].second;
    }
    for (const auto& r : resources)
        ro_AddResource(block, r.second.data(), int32_t(r.second.size()), r.first, id, nullptr);
    ro_EndResources(block);
    ro_close(block, false);
    return out.bytes();
}
} // namespace

TEST_F(NativeContent, LyingChunkTablesAndRecordsGiveAClearResult)
{
    CaughtAlerts alerts;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int16_t, int32_t>> slots;
        std::vector<std::pair<ResType, std::string>> resources;
        bool opens;
        size_t channels;
    };
    const std::vector<std::pair<int16_t, int32_t>> base = {{7, 0}, {0, 0}, {0, 0}};
    auto with = [&](std::vector<std::pair<int16_t, int32_t>> extra)
    {
        auto s = base;
        s.insert(s.end(), extra.begin(), extra.end());
        return s;
    };
    std::vector<std::pair<int16_t, int32_t>> forty(40, {8, -1});
    const Case cases[] = {
        {"a channel chunk past the end", with({{8, 0x7FFFFFF0}}), {}, true, 0},
        {"raw rows read from inside the header", with({{8, 8}}), {}, true, 1},
        {"a chunk of another type ends the list", with({{7, -1}, {8, -1}}), {}, true, 0},
        {"forty channel chunks keep 32", with(forty), {}, true, 32},
        {"a short channel record is ignored",
         with({{8, -1}}),
         {{Code("MASK"), std::string(10, '\0')}},
         true,
         1},
        {"a depth chunk of 8-bit rows is passed over", with({{0, 0}, {8, -1}}), {}, true, 0},
        {"a clone-source name without its chunk",
         with({{0, 0}}),
         {{Code("CSNM"), std::string("Name\0", 5)}},
         true,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = HostileDocument(
            c.slots, c.resources, c.resources.size() && c.resources[0].first == Code("CSNM") ? 2 : 1);
        canvas* read = Read(file);
        EXPECT_EQ(read != nullptr, c.opens);
        if (read)
        {
            EXPECT_EQ(Channels(read, read).size(), c.channels);
            EXPECT_TRUE(read->clone_source_images.empty());
            EXPECT_FALSE(read->dd.present());
            dispose_picture(read);
        }
    }
}

TEST_F(NativeContent, EveryTruncationOfAFurnishedFileIsRefusedOrReadWithoutHarm)
{
    Furnish();
    auto* image = new CloneSourceImage(doc, 24, 40, "Source");
    doc->clone_source_images.push_back(image);
    CaughtAlerts alerts;
    for (bool uncompressed : {false, true})
    {
        doc->save_uncompressed = uncompressed;
        const std::string file = Written(doc);
        for (size_t n = 0; n < file.size(); n += 97)
        {
            canvas* read = Read(file.substr(0, n));
            if (read)
                dispose_picture(read);
        }
    }
    EXPECT_TRUE(alerts.Saw("1_11") || alerts.Saw("1_17"));
}

TEST_F(NativeContent, WatercolourAndInkLayersKeepTheirKindWetDataAndInkParameters)
{
    auto* wet = static_cast<water_color_layer*>(make_picture_scrap(new water_color_layer(), 6, 7, 0, false));
    ASSERT_NE(wet, nullptr);
    FillStore(wet->pd.database(), 6, 7, 0x40000000u);
    IPictureDatabase* second = RIP_instance()->CreatePictureDatabase(7, 6, 0, tile_data_pixels, 0.0, 0.0);
    ASSERT_TRUE(wet->wd.adopt(second, wet));
    FillStore(second, 6, 7, 0x12000000u);
    insqueue(doc->members.prev, wet);
    auto* ink = static_cast<liquid_ink_layer*>(make_picture_scrap(new liquid_ink_layer(), 3, 4, 0, false));
    ASSERT_NE(ink, nullptr);
    ink->threshold = 0.25f;
    ink->amount = 3.5f;
    insqueue(doc->members.prev, ink);

    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const std::string file = Written(doc);
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        auto* back_wet = dynamic_cast<water_color_layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back_wet, nullptr);
        EXPECT_EQ(back_wet->kind, kCruiserWaterColor);
        EXPECT_TRUE(SameStore(back_wet->pd.database(), wet->pd.database(), 6, 7));
        ASSERT_TRUE(back_wet->wd.present());
        EXPECT_TRUE(SameStore(back_wet->wd.database(), second, 6, 7));
        auto* back_ink = dynamic_cast<liquid_ink_layer*>(queue_cruiser(read->members.next->next));
        ASSERT_NE(back_ink, nullptr);
        EXPECT_EQ(back_ink->kind, kCruiserLiquidInk);
        EXPECT_EQ(back_ink->threshold, 0.25f);
        EXPECT_EQ(back_ink->amount, 3.5f);
        EXPECT_FALSE(back_ink->wd.present());
        CMemoryDataStream again;
        ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
        EXPECT_EQ(again.bytes(), file);
        dispose_picture(read);
    }
}

TEST_F(NativeContent, OlderLittleEndianInkRecordsReadTheSameParameters)
{
    auto* ink = static_cast<liquid_ink_layer*>(make_picture_scrap(new liquid_ink_layer(), 3, 4, 0, false));
    ink->threshold = 0.75f;
    ink->amount = -2.0f;
    insqueue(doc->members.prev, ink);
    doc->save_uncompressed = true;
    std::string file = Written(doc);
    // The 54-byte big-endian record becomes the older 53-byte little-endian
    // one in place (its entry and payload lengths shrink by one).
    const std::string big("\x3F\x40\0\0\xC0\0\0\0", 8);
    const size_t at = file.find(big);
    ASSERT_NE(at, std::string::npos);
    const std::string little("\0\0\x40\x3F\0\0\0\xC0", 8);
    file.replace(at, 8, little);
    PutBE32(reinterpret_cast<uint8_t*>(file.data()) + at - 6, 53);
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    auto* back = dynamic_cast<liquid_ink_layer*>(queue_cruiser(read->members.next));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->threshold, 0.75f);
    EXPECT_EQ(back->amount, -2.0f);
    dispose_picture(read);
}

TEST_F(NativeContent, CloneSourcesThatShareRowsAreNotReadTwice)
{
    for (const char* name : {"One", "Two"})
        doc->clone_source_images.push_back(new CloneSourceImage(doc, 24, 40, name));
    doc->save_uncompressed = true;
    std::string file = Written(doc);
    // Without channels or depth the images take slots 4 and 5 of the table
    // at 320; the second is pointed at the first's rows.
    auto* table = reinterpret_cast<uint8_t*>(file.data()) + 320;
    ASSERT_EQ(GetBE16(table + 4 * 8), 7);
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->clone_source_images.size(), 2u);
    dispose_picture(read);
    PutBE32(table + 5 * 8 + 4, GetBE32(table + 4 * 8 + 4));
    read = Read(file);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->clone_source_images.size(), 1u);
    EXPECT_STREQ(read->clone_source_images[0]->name.GetUTF8(), "One");
    dispose_picture(read);
}

namespace
{
// A wet-paint engine for the format alone: paint is wet where the wet
// store holds anything, and each wet layer made is counted.
int wet_layers_made = 0;
bool AnyWet(const picture* p)
{
    std::vector<uint32_t> row(static_cast<size_t>(p->width));
    for (int16_t y = 0; y < p->height; ++y)
    {
        p->fd.database()->pb_get(y, 0, p->width, row.data());
        for (uint32_t v : row)
            if (v)
                return true;
    }
    return false;
}
} // namespace

TEST_F(NativeContent, WetPaintOfTheDocumentAndItsLayersIsChunkTwoAndGetsAWetLayer)
{
    struct Uninstall
    {
        ~Uninstall() { native_wet_host = {}; }
    } uninstall;
    native_wet_host.holds_wet_paint = AnyWet;
    native_wet_host.make_wet_layer = [](picture*) { return ++wet_layers_made > 0; };
    layer* l = make_picture_scrap(new layer(), 5, 6, 0, false);
    ASSERT_NE(l, nullptr);
    insqueue(doc->members.prev, l);
    for (picture* p : {static_cast<picture*>(doc), static_cast<picture*>(l)})
    {
        IPictureDatabase* wet = RIP_instance()->CreatePictureDatabase(p->width, p->height, 0,
                                                                      tile_data_pixels, 0.0, 4294967295.0);
        ASSERT_TRUE(p->fd.adopt(wet, p));
    }
    FillStore(doc->fd.database(), 24, 40, 0x41000000u);
    FillStore(l->fd.database(), 5, 6, 0x02000000u);
    // A dry layer writes no wet chunk.
    layer* dry = make_picture_scrap(new layer(), 2, 2, 0, false);
    insqueue(doc->members.prev, dry);
    ASSERT_TRUE(dry->fd.adopt(
        RIP_instance()->CreatePictureDatabase(2, 2, 0, tile_data_pixels, 0.0, 4294967295.0), dry));

    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        wet_layers_made = 0;
        const std::string file = Written(doc);
        EXPECT_EQ(ChunkType(file, 0, 2), 7) << "the document's wet paint";
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(wet_layers_made, 2) << "the document and the wet layer, not the dry one";
        ASSERT_TRUE(read->fd.present());
        EXPECT_TRUE(SameStore(read->fd.database(), doc->fd.database(), 24, 40));
        auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->fd.present());
        EXPECT_TRUE(SameStore(back->fd.database(), l->fd.database(), 5, 6));
        auto* back_dry = dynamic_cast<layer*>(queue_cruiser(read->members.next->next));
        ASSERT_NE(back_dry, nullptr);
        EXPECT_FALSE(back_dry->fd.present());
        EXPECT_EQ(Written(read), file);
        dispose_picture(read);
    }
    // Without the engine, wet paint is not written.
    native_wet_host = {};
    EXPECT_EQ(ChunkType(Written(doc), 0, 2), -1);
}

namespace
{
// An older 4 x 6 document whose wet paint is chunk 1 over the wet rectangle
// (top, left, bottom, right), wet_rows rows of its width; pixel (y, x) of the
// rectangle holds 0x01000000 + 16 y + x.
std::string LegacyWetDocument(bool raw, const int16_t rect[4], int wet_rows)
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 4, 6, 7, 0, raw, 0);
    block->header.version = kRiffVersion;
    block->header.flags |= kRiffDocument | kRiffWatercolor | kRiffNoLevelTable;
    block->header.pixel_type = 7;
    block->header.levels = 256;
    for (int i = 0; i < 4; ++i)
        block->header.wet_rect[i] = rect[i];
    ro_write_placeholder(block);
    const uint32_t row[6] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    if (!raw)
    {
        // The block's code, from chunk 0's rows.
        int32_t counts[256] = {};
        block->row = 0;
        for (int y = 0; y < 4; ++y)
            ro_compute(block, row, counts);
        const int16_t root = h_build(counts);
        h_bitassign(root);
        const int16_t count = huff_dict(root);
        write_dictionary(&out, dictionary, count);
        block->header.dictionary_count = count;
    }
    ro_chunk(block, 7, 0);
    for (int y = 0; y < 4; ++y)
        ro_scan(block, row);
    const int16_t wet_width = int16_t(std::max(1, rect[3] - rect[1]));
    block->width = std::min<int16_t>(wet_width, 6);
    ro_chunk(block, 7, 1);
    for (int y = 0; y < wet_rows; ++y)
    {
        std::vector<uint32_t> wet(6);
        for (int x = 0; x < 6; ++x)
            wet[size_t(x)] = 0x01000000u + uint32_t(16 * y + x);
        ro_scan(block, wet.data());
    }
    block->width = 6;
    ro_EndResources(block);
    ro_close(block, false);
    return out.bytes();
}
} // namespace

TEST_F(NativeContent, OlderDocumentsWetPaintIsChunkOneOverTheWetRectangle)
{
    struct Uninstall
    {
        ~Uninstall() { native_wet_host = {}; }
    } uninstall;
    native_wet_host.make_wet_layer = [](picture*) { return ++wet_layers_made > 0; };
    const int16_t rect[4] = {1, 2, 3, 5};
    for (bool raw : {true, false})
    {
        SCOPED_TRACE(raw ? "raw" : "coded");
        wet_layers_made = 0;
        canvas* read = Read(LegacyWetDocument(raw, rect, 2));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(wet_layers_made, 1);
        ASSERT_TRUE(read->fd.present());
        for (int16_t y = 0; y < 4; ++y)
        {
            uint32_t got[6] = {};
            read->fd.database()->pb_get(y, 0, 6, got);
            for (int x = 0; x < 6; ++x)
            {
                const bool inside = y >= 1 && y < 3 && x >= 2 && x < 5;
                EXPECT_EQ(got[x], inside ? 0x01000000u + uint32_t(16 * (y - 1) + x - 2) : 0u)
                    << "at " << y << "," << x;
            }
        }
        uint32_t pixels[6] = {};
        read->pd.database()->pb_get(3, 0, 6, pixels);
        EXPECT_EQ(pixels[5] & 0x00FFFFFFu, 0x00101112u) << "chunk 0 is still the document's pixels";
        dispose_picture(read);
    }
}

TEST_F(NativeContent, AWetRectangleOutsideTheDocumentOrRowsCutShortAreRefusedSafely)
{
    struct Uninstall
    {
        ~Uninstall() { native_wet_host = {}; }
    } uninstall;
    native_wet_host.make_wet_layer = [](picture*) { return ++wet_layers_made > 0; };
    CaughtAlerts alerts;
    struct Case
    {
        int16_t rect[4];
        int rows;
        bool opens;
    } cases[] = {
        {{0, 0, 5, 6}, 4, true},  // below the document
        {{0, 0, 4, 7}, 4, true},  // past its right side
        {{-1, 0, 2, 6}, 3, true}, // above it
        {{2, 2, 2, 4}, 0, true},  // empty
        {{3, 3, 1, 1}, 0, true},  // upside down
        {{0, 0, 4, 6}, 2, false}, // rows missing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rect[0]) + " " + std::to_string(c.rect[2]) + " " +
                     std::to_string(c.rows));
        wet_layers_made = 0;
        canvas* read = Read(LegacyWetDocument(true, c.rect, c.rows));
        EXPECT_EQ(read != nullptr, c.opens);
        EXPECT_EQ(wet_layers_made, 0);
        if (read)
        {
            EXPECT_FALSE(read->fd.present()) << "no wet store for a rectangle that does not fit";
        }
        dispose_picture(read);
    }
}

namespace
{
// A reference layer over a 4 x 5 source picture at (2, 3), with a mask.
layer* AddReferenceLayer(canvas* doc)
{
    layer* l = make_picture_scrap(new layer(), 6, 7, 0, false);
    layer* source = make_picture_scrap(new layer(), 4, 5, 0xFF000000, false);
    if (!l || !source)
        return nullptr;
    source->origin_h = 2, source->origin_v = 3;
    FillStore(source->pd.database(), 4, 5, 0xFF204000u);
    l->floating = 1;
    l->ref_kind = 1;
    l->ref_source = source;
    l->ref_flag = 5;
    l->ref_state = 2;
    for (int k = 0; k < 12; ++k)
        l->ref_transform[k] = (k + 1) * 65536 + k;
    l->layer_mask = make_layer_mask(Rect{0, 0, 6, 7}, 90);
    insqueue(doc->members.prev, l);
    return l;
}
} // namespace

TEST_F(NativeContent, AReferenceLayerIsFollowedByItsSourceAndThenItsMask)
{
    layer* l = AddReferenceLayer(doc);
    ASSERT_NE(l, nullptr);
    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const std::string file = Written(doc);

        // Document, reference layer, its source (4 x 5 at (2, 3)), the mask.
        std::vector<RIFF_Header> blocks;
        CMemoryDataStream in(file);
        for (int64_t base = 0;;)
        {
            RIFF_IO_Block* block = ri_open(&in, 256, base);
            ASSERT_NE(block, nullptr);
            blocks.push_back(block->header);
            ri_close(block);
            if (blocks.back().next_block == 0)
                break;
            base += blocks.back().next_block;
        }
        ASSERT_EQ(blocks.size(), 4u);
        EXPECT_EQ(blocks[2].height, 4);
        EXPECT_EQ(blocks[2].width, 5);
        EXPECT_EQ(blocks[2].top, 3);
        EXPECT_EQ(blocks[2].left, 2);
        EXPECT_TRUE(blocks[3].flags & kRiffLayerMask);

        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(read->members.next->next, &read->members) << "the source is no layer of the tree";
        EXPECT_EQ(back->ref_kind, 1);
        ASSERT_NE(back->ref_source, nullptr);
        EXPECT_EQ(back->ref_source->height, 4);
        EXPECT_EQ(back->ref_source->width, 5);
        EXPECT_TRUE(SameStore(back->ref_source->pd.database(), l->ref_source->pd.database(), 4, 5));
        EXPECT_EQ(back->ref_flag, 5);
        EXPECT_EQ(back->ref_state, 2);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(back->ref_transform[k], l->ref_transform[k]) << k;
        EXPECT_NE(back->layer_mask, nullptr) << "the mask belongs to the reference layer";
        EXPECT_EQ(Written(read), file);
        dispose_picture(read);
    }
}

TEST_F(NativeContent, AReferenceLayerWhoseSourceDoesNotFollowIsAPlainLayer)
{
    layer* l = AddReferenceLayer(doc);
    ASSERT_NE(l, nullptr);
    dispose_layer_mask(l);
    doc->save_uncompressed = true;
    const std::string file = Written(doc);
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    const int64_t layer_base = block->header.next_block;
    ri_close(block);
    block = ri_open(&in, 256, layer_base);
    ASSERT_NE(block, nullptr);
    const int64_t source_base = layer_base + block->header.next_block;
    ri_close(block);

    // The file ends with the reference layer's block: its next-block offset
    // (header bytes 56 to 59) cleared.
    std::string cut = file.substr(0, size_t(source_base));
    for (int i = 56; i < 60; ++i)
        cut[size_t(layer_base) + size_t(i)] = 0;
    canvas* read = Read(cut);
    ASSERT_NE(read, nullptr);
    auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ref_kind, 0);
    EXPECT_EQ(back->ref_source, nullptr);
    dispose_picture(read);
}

TEST_F(NativeContent, ALayerBlockOfNoHeightIsRefusedWithoutLeavingItsLayerBehind)
{
    layer* l = make_picture_scrap(new layer(), 5, 6, 0, false);
    ASSERT_NE(l, nullptr);
    insqueue(doc->members.prev, l);
    std::string file = Written(doc);
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    const size_t layer_base = size_t(block->header.next_block);
    ri_close(block);
    // Height (header bytes 4 and 5) 0, width 6: no layer has that size.
    file[layer_base + 4] = 0, file[layer_base + 5] = 0;
    CaughtAlerts alerts;
    EXPECT_EQ(Read(file), nullptr);
    EXPECT_TRUE(alerts.Saw("1_249")) << (alerts.texts.empty() ? std::string("no alert")
                                                              : alerts.texts.back());
}

TEST_F(NativeContent, ASaveReportsEveryChunkRowOfTheDocumentAndItsLayers)
{
    Furnish();
    // Document: pixels, two channels and depth, 24 rows each; the layer:
    // pixels, one channel and depth, 10 rows each.
    EXPECT_EQ(get_group_rows(doc), 30);
    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const ProgressMeter::State before = ProgressMeter::Current();
        Written(doc);
        const ProgressMeter::State after = ProgressMeter::Current();
        EXPECT_EQ(after.started - before.started, uncompressed ? 1 : 2)
            << "statistics have a meter of their own";
        EXPECT_EQ(after.ended, after.started);
        EXPECT_EQ(after.advances, 96 + 30);
        EXPECT_EQ(after.fraction, 0x10000);
    }
}

namespace
{
// Plug-in layers for the format alone: the packed object is the two flags
// and a byte saying whether the plug-in is there.
bool plugin_installed = true;
void InstallPluginHost()
{
    native_plugin_host.allocate = []() -> cruiser_plugin* { return new cruiser_plugin(); };
    native_plugin_host.pack = [](cruiser_plugin*, bool pixels, bool source) -> Handle
    {
        Handle h = NewHandle(3);
        (*h)[0] = char(pixels), (*h)[1] = char(source), (*h)[2] = char(plugin_installed);
        return h;
    };
    native_plugin_host.unpack = [](Handle h, cruiser_plugin*, bool* pixels, bool* source, bool* legacy)
    {
        *pixels = (*h)[0] != 0, *source = (*h)[1] != 0, *legacy = false;
        return GetHandleSize(h) >= 3 && (*h)[2] != 0;
    };
}
} // namespace

TEST_F(NativeContent, APluginLayerIsItsBlockItsPixelsAndItsSourceThenTheSourcesMask)
{
    struct Uninstall
    {
        ~Uninstall() { native_plugin_host = {}, plugin_installed = true; }
    } uninstall;
    InstallPluginHost();
    auto* plugin = static_cast<cruiser_plugin*>(make_picture_scrap(new cruiser_plugin(), 4, 6, 0, false));
    ASSERT_NE(plugin, nullptr);
    plugin->kind = kCruiserPlugin;
    plugin->name = "Lens";
    FillStore(plugin->pd.database(), 4, 6, 0xFF003000u);
    layer* source = make_picture_scrap(new layer(), 3, 5, 0, false);
    FillStore(source->pd.database(), 3, 5, 0xFF700000u);
    source->layer_mask = make_layer_mask(Rect{0, 0, 3, 5}, 40);
    plugin->source_layer = source;
    insqueue(doc->members.prev, plugin);
    EXPECT_EQ(get_group_rows(doc), 4 + 3);
    // An empty plug-in layer writes nothing.
    auto* empty = new cruiser_plugin();
    empty->kind = kCruiserPlugin;
    insqueue(doc->members.prev, empty);

    for (bool installed : {true, false})
    {
        SCOPED_TRACE(installed ? "plug-in installed" : "plug-in missing");
        plugin_installed = installed;
        const std::string file = Written(doc);
        std::vector<uint16_t> flags;
        CMemoryDataStream in(file);
        for (int64_t base = 0;;)
        {
            RIFF_IO_Block* block = ri_open(&in, 256, base);
            ASSERT_NE(block, nullptr);
            flags.push_back(block->header.flags & (kRiffPlugin | kRiffLayerMask | kRiffDocument));
            const int32_t next = block->header.next_block;
            ri_close(block);
            if (next == 0)
                break;
            base += next;
        }
        EXPECT_EQ(flags, (std::vector<uint16_t>{kRiffDocument, kRiffPlugin, 0, 0, kRiffLayerMask}));

        CaughtAlerts alerts;
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        auto* back = dynamic_cast<cruiser_plugin*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(read->members.next->next, &read->members)
            << "one layer: the source is no layer of the tree";
        EXPECT_EQ(back->kind, installed ? kCruiserPlugin : kCruiserPixels);
        EXPECT_EQ(alerts.Saw("1_222"), !installed);
        EXPECT_STREQ(back->name.GetUTF8(), "Lens");
        EXPECT_TRUE(SameStore(back->pd.database(), plugin->pd.database(), 4, 6));
        auto* back_source = dynamic_cast<layer*>(back->source_layer);
        ASSERT_NE(back_source, nullptr) << "the source is kept, also for a missing plug-in";
        EXPECT_TRUE(SameStore(back_source->pd.database(), source->pd.database(), 3, 5));
        EXPECT_NE(back_source->layer_mask, nullptr) << "the mask belongs to the source";
        if (installed)
            EXPECT_EQ(Written(read), file);
        dispose_picture(read);
    }
    // Without plug-in layers in the program their blocks are passed over,
    // and their pixels and source become plain layers.
    const std::string file = Written(doc);
    native_plugin_host = {};
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    int layers = 0;
    for (queue* q = read->members.next; q != &read->members; q = q->next)
    {
        ++layers;
        EXPECT_EQ(queue_cruiser(q)->kind, kCruiserPixels);
    }
    EXPECT_EQ(layers, 2);
    dispose_picture(read);
}

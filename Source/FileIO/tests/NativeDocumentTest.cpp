#include "ByteSwap.h"
#include "NativeDocument.h"
#include "OpenHub.h"
#include "RiffBlock.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/LayerMask.h"
#include "Source/FileIO/tests/CaughtAlerts.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/SharedNames.h"
#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr ResType Code(const char (&c)[5])
{
    return ResType(uint8_t(c[0])) << 24 | ResType(uint8_t(c[1])) << 16 | ResType(uint8_t(c[2])) << 8 |
           ResType(uint8_t(c[3]));
}

class NativeDocument : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(30, 50, "/tmp/Native.riff", 0x00FFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        for (int16_t row = 0; row < 30; ++row)
        {
            uint32_t pixels[50];
            for (int c = 0; c < 50; ++c)
                pixels[c] = uint32_t(row * 1000 + c) | (c == 7 ? 0x80000000u : 0);
            doc->pd.database()->pb_put(row, 0, 50, pixels);
        }
    }
    void TearDown() override
    {
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }

    std::string Written()
    {
        CMemoryDataStream out;
        EXPECT_EQ(write_RIFF(&out, doc, true, false), 0);
        return out.bytes();
    }

    // The document block's resource of that type, or "none".
    std::string Resource(const std::string& file, const char (&type)[5])
    {
        CMemoryDataStream in(file);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        if (!block)
            return "no block";
        Handle h = ri_GetResource(block, Code(type), 0);
        ri_close(block);
        if (!h)
            return "none";
        std::string bytes(*h, size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return bytes;
    }

    canvas* Read(const std::string& file)
    {
        CMemoryDataStream in(file);
        OpenRiffOptions options;
        options.read_resources = true;
        return open_RIFF(&in, "/tmp/Read.riff", options);
    }

    canvas* doc = nullptr;
};
} // namespace

TEST_F(NativeDocument, NoGuidesWritesOnlyTheClonePreferences)
{
    const std::string file = Written();
    EXPECT_EQ(Resource(file, "GGIO"), "none");
    EXPECT_EQ(Resource(file, "LGIO"), "none");
    EXPECT_EQ(Resource(file, "SPIO"), "none");
    EXPECT_EQ(Resource(file, "3PPG"), "none");
    EXPECT_EQ(Resource(file, "CSCN"), "none");
    EXPECT_EQ(Resource(file, "CSPR"), std::string("\0\0\0\0\0\x3F", 6)); // 0, 0, little-endian 0.5
}

TEST_F(NativeDocument, GuideRecordsAreBigEndianByteForByte)
{
    doc->golden_grid.enabled = true;
    doc->golden_grid.orientation = 3;
    doc->golden_grid.size = 2.0;
    doc->golden_grid.levels = 0x0102;
    doc->layout_grid.enabled = true;
    doc->layout_grid.vertical_divisions = 5;
    doc->layout_grid.size_sync = true;
    doc->layout_grid.vertical_size = 2.0;
    const std::string file = Written();

    const std::string golden = Resource(file, "GGIO");
    ASSERT_EQ(golden.size(), 68u);
    EXPECT_EQ(golden.substr(0, 8), std::string("\0\0\0\1\0\0\0\3", 8));   // enabled, orientation
    EXPECT_EQ(golden.substr(8, 8), std::string("\x40\0\0\0\0\0\0\0", 8)); // 2.0 big-endian
    EXPECT_EQ(uint8_t(golden[66]), 0x01);
    EXPECT_EQ(uint8_t(golden[67]), 0x02);

    const std::string layout = Resource(file, "LGIO");
    ASSERT_EQ(layout.size(), 74u);
    EXPECT_EQ(layout.substr(4, 2), std::string("\0\5", 2));                // big-endian divisions
    EXPECT_EQ(layout.substr(12, 4), std::string("\1\0\0\0", 4));           // size_sync little-endian
    EXPECT_EQ(layout.substr(16, 8), std::string("\0\0\0\0\0\0\0\x40", 8)); // little-endian 2.0
}

TEST_F(NativeDocument, PixelsLayersAndGuidesSurviveADuplicate)
{
    InstallNativeFormat();
    doc->golden_grid.enabled = true;
    doc->golden_grid.location_x = 0.125;
    doc->symmetry.symmetricalPainting = true;
    doc->symmetry.segmentNumber = 5;
    doc->perspective_guides.initialised = true;
    doc->perspective_guides.vanishing_points = 2;
    doc->perspective_guides.points[1].position.y = 77 << 16;
    doc->clone_source_prefs.tracing_paper_on = true;
    doc->paper_color = 0x00A0B0C0;
    doc->resolution = 300.0f;

    // A group holding a pixel layer, and a pixel layer above it.
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Group";
    insqueue(doc->members.prev, group);
    layer* inner = make_picture_scrap(new layer(), 10, 20, 0x11223344, false);
    ASSERT_NE(inner, nullptr);
    inner->name = "Inner";
    inner->opacity = 0x8000;
    inner->composite_method = 4;
    inner->origin_h = 3;
    inner->origin_v = 4;
    insqueue(group->members.prev, inner);
    layer* top = make_picture_scrap(new layer(), 5, 6, 0x55667788, false);
    top->name = "Top";
    top->selected = 1;
    insqueue(doc->members.prev, top);

    canvas* copy = doc->duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 30);
    EXPECT_EQ(copy->width, 50);
    uint32_t cell = 0;
    copy->pd.database()->pb_get(29, 7, 1, &cell);
    EXPECT_EQ(cell, 0x80000000u | 29007u);
    EXPECT_EQ(copy->paper_color, 0x00A0B0C0u);
    EXPECT_EQ(copy->resolution, 300.0f);
    EXPECT_TRUE(copy->golden_grid.enabled);
    EXPECT_EQ(copy->golden_grid.location_x, 0.125);
    EXPECT_TRUE(copy->symmetry.symmetricalPainting);
    EXPECT_EQ(copy->symmetry.segmentNumber, 5);
    EXPECT_TRUE(copy->perspective_guides.initialised);
    EXPECT_EQ(copy->perspective_guides.vanishing_points, 2);
    EXPECT_EQ(copy->perspective_guides.points[1].position.y, 77 << 16);
    EXPECT_TRUE(copy->clone_source_prefs.tracing_paper_on);

    // Bottom to top: the group (holding Inner), then Top.
    ASSERT_EQ(countqueue(&copy->members), 2);
    cruiser* first = queue_cruiser(copy->members.next);
    cruiser* second = queue_cruiser(copy->members.next->next);
    EXPECT_EQ(first->kind, kCruiserGroup);
    EXPECT_STREQ(first->name.GetUTF8(), "Group");
    ASSERT_EQ(countqueue(&static_cast<cruiser_group*>(first)->members), 1);
    auto* inner_copy = dynamic_cast<layer*>(queue_cruiser(static_cast<cruiser_group*>(first)->members.next));
    ASSERT_NE(inner_copy, nullptr);
    EXPECT_STREQ(inner_copy->name.GetUTF8(), "Inner");
    EXPECT_EQ(inner_copy->opacity, 0x8000);
    EXPECT_EQ(inner_copy->composite_method, 4);
    EXPECT_EQ(inner_copy->origin_h, 3);
    EXPECT_EQ(inner_copy->origin_v, 4);
    inner_copy->pd.database()->pb_get(9, 19, 1, &cell);
    EXPECT_EQ(cell, 0x11223344u);
    EXPECT_STREQ(second->name.GetUTF8(), "Top");
    EXPECT_EQ(copy->selected_cruiser, second);
    dispose_picture(copy);
}

TEST_F(NativeDocument, RecordsOfTheWrongLengthKeepTheDefaults)
{
    // A 67-byte 'GGIO' and a 50-byte '3PPG' written by hand.
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 1, 1, 7, 0, true, 0);
    block->header.flags |= kRiffDocument | kRiffNoLevelTable;
    block->header.levels = 256;
    ro_write_placeholder(block);
    ro_chunk(block, 7, 0);
    const uint32_t pixel = 0;
    ro_scan(block, &pixel);
    std::vector<uint8_t> golden(67, 0);
    golden[3] = 1; // enabled
    ro_AddResource(block, golden.data(), 67, Code("GGIO"), 0, nullptr);
    std::vector<uint8_t> perspective(50, 1);
    ro_AddResource(block, perspective.data(), 50, Code("3PPG"), 0, nullptr);
    const uint8_t name[] = {'A', 'B'}; // 'CSCN' without its zero byte
    const uint8_t prefs[6] = {1, 0, 0, 0, 0, 0};
    ro_AddResource(block, prefs, 6, Code("CSPR"), 0, nullptr);
    ro_AddResource(block, name, 2, Code("CSCN"), 0, nullptr);
    ro_EndResources(block);
    ro_close(block, false);

    canvas* read = Read(out.bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->golden_grid.enabled);
    EXPECT_EQ(read->golden_grid.size, 100.0);
    EXPECT_FALSE(read->perspective_guides.initialised);
    EXPECT_TRUE(read->clone_source_prefs.use_image_source);
    EXPECT_STREQ(read->clone_source_prefs.current_source_name.GetUTF8(), "AB");
    EXPECT_EQ(read->paper_color, 0xFFFFFFu); // no 'PCOL', no current paper colour
    dispose_picture(read);

    // Without 'PCOL' the current paper colour is taken.
    using namespace Halvane::Tavrin::DataBinding;
    {
        DataSource<unsigned int> paper(DataSourceNames::kCurrentPaperColor, 0x00123456u, false);
        read = Read(out.bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->paper_color, 0x123456u);
        dispose_picture(read);
    }
}

TEST_F(NativeDocument, BrokenFilesGiveNoDocument)
{
    const std::string good = Written();
    canvas* read = Read(good);
    ASSERT_NE(read, nullptr);
    dispose_picture(read);

    EXPECT_EQ(Read(""), nullptr);
    EXPECT_EQ(Read(good.substr(0, 500)), nullptr); // rows cut short
    std::string other = good;
    other[11] = 3; // pixel type 3
    EXPECT_EQ(Read(other), nullptr);
    std::string zero = good;
    PutBE16(reinterpret_cast<uint8_t*>(zero.data()) + 4, 0); // no rows
    EXPECT_EQ(Read(zero), nullptr);

    // A next-block offset that points back or past the end.
    for (uint32_t next : {8u, 0x7FFFFF00u})
    {
        std::string looped = good;
        PutBE32(reinterpret_cast<uint8_t*>(looped.data()) + 56, next);
        EXPECT_EQ(Read(looped), nullptr) << next;
    }
    // Without a stream the document's own file is written; a document
    // without a folder has none.
    doc->folder_path.Empty();
    EXPECT_EQ(write_RIFF(nullptr, doc, true, false), 1);
}

TEST_F(NativeDocument, DuplicateKeepsTheEmbeddedProfileAndColourFlags)
{
    InstallNativeFormat();
    canvas* managed = make_picture(4, 4, "/tmp/Managed.riff", 0x00808080, false, true);
    ASSERT_NE(managed, nullptr);
    ASSERT_TRUE(managed->cm_document->setProfile("Linear sRGB"));
    managed->cm_document->setEmbedProfile(true);
    managed->cm_document->setEnabled(true);
    managed->flags |= kCruiserHidden;
    canvas* copy = managed->duplicate();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->cm_document, nullptr);
    EXPECT_EQ(copy->cm_document->getProfileContent(), managed->cm_document->getProfileContent());
    EXPECT_TRUE(copy->cm_document->embedProfile());
    EXPECT_TRUE(copy->cm_document->enabled());
    EXPECT_TRUE(copy->flags & kCruiserHidden);
    dispose_picture(copy);
    dispose_picture(managed);

    // A document without colour management stays without it.
    copy = doc->duplicate();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->cm_document, nullptr);
    EXPECT_FALSE(copy->cm_document->enabled());
    EXPECT_FALSE(copy->flags & kCruiserHidden);
    dispose_picture(copy);
}

namespace
{
// Every pixel of two stores of the same size.
bool SamePixels(IPictureDatabase* a, IPictureDatabase* b, int16_t height, int16_t width)
{
    std::vector<uint32_t> ra(static_cast<size_t>(width)), rb(static_cast<size_t>(width));
    for (int16_t row = 0; row < height; ++row)
    {
        a->pb_get(row, 0, width, ra.data());
        b->pb_get(row, 0, width, rb.data());
        if (ra != rb)
            return false;
    }
    return true;
}

RIFF_Header HeaderAt(const std::string& file, int64_t base)
{
    RIFF_Header h;
    UnpackRiffHeader(reinterpret_cast<const uint8_t*>(file.data()) + base, h);
    return h;
}
} // namespace

TEST_F(NativeDocument, CompressedAndUncompressedRoundTripsRewriteTheSameBytes)
{
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Group";
    insqueue(doc->members.prev, group);
    layer* painted = make_picture_scrap(new layer(), 12, 33, 0x00000000, false);
    ASSERT_NE(painted, nullptr);
    painted->name = "Painted";
    for (int16_t row = 0; row < 12; ++row)
    {
        uint32_t pixels[33];
        for (int c = 0; c < 33; ++c)
            pixels[c] = (c * 7 + row * 3) % 5 == 0 ? 0xFF000000u | uint32_t(row * 20) << 8 : 0;
        painted->pd.database()->pb_put(row, 0, 33, pixels);
    }
    insqueue(group->members.prev, painted);

    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const std::string file = Written();
        const RIFF_Header document = HeaderAt(file, 0);
        EXPECT_EQ(bool(document.flags & kRiffRawRows), uncompressed);
        EXPECT_EQ(document.chunk_table_offset, 320 + 4 * document.dictionary_count);
        if (uncompressed)
            EXPECT_EQ(document.dictionary_count, 0);
        else
            EXPECT_GT(document.dictionary_count, 0);
        // The group's block, then the painted layer's.
        const int64_t group_base = document.next_block;
        const RIFF_Header layer_header = HeaderAt(file, group_base + HeaderAt(file, group_base).next_block);
        EXPECT_EQ(bool(layer_header.flags & kRiffRawRows), uncompressed);
        EXPECT_EQ(layer_header.chunk_table_offset, 64 + 4 * layer_header.dictionary_count);
        EXPECT_EQ(layer_header.next_block, 0);

        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->save_uncompressed, uncompressed);
        EXPECT_TRUE(SamePixels(read->pd.database(), doc->pd.database(), 30, 50));
        auto* g = static_cast<cruiser_group*>(queue_cruiser(read->members.next));
        ASSERT_EQ(g->kind, kCruiserGroup);
        auto* p = dynamic_cast<layer*>(queue_cruiser(g->members.next));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name.GetUTF8(), "Painted");
        EXPECT_TRUE(SamePixels(p->pd.database(), painted->pd.database(), 12, 33));
        CMemoryDataStream again;
        ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
        EXPECT_EQ(again.bytes(), file);
        dispose_picture(read);
    }
}

TEST_F(NativeDocument, ADocumentWithoutLayersIsOneBlock)
{
    const std::string file = Written();
    EXPECT_EQ(HeaderAt(file, 0).next_block, 0);
}

TEST_F(NativeDocument, ARefusedProfileEndsTheOpenAndDisposesTheCanvas)
{
    // A document whose 'PRFL' holds no profile; LeakSanitizer sees a canvas
    // left behind.
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 2, 2, 7, 0, true, 0);
    ASSERT_NE(block, nullptr);
    block->header.version = kRiffVersion;
    block->header.flags |= kRiffDocument | kRiffNoLevelTable;
    block->header.pixel_type = 7;
    block->header.levels = 256;
    ro_write_placeholder(block);
    ro_chunk(block, 7, 0);
    const uint32_t row[2] = {1, 2};
    ro_scan(block, row);
    ro_scan(block, row);
    ro_AddResource(block, "not a profile", 13, Code("PRFL"), 0, nullptr);
    ro_EndResources(block);
    ro_close(block, false);
    CMemoryDataStream in(out.bytes());
    OpenRiffOptions options;
    options.color_managed = true;
    EXPECT_EQ(open_RIFF(&in, "/tmp/Refused.riff", options), nullptr);
    options.color_managed = false; // the profile is not looked at
    CMemoryDataStream again(out.bytes());
    canvas* read = open_RIFF(&again, "/tmp/Refused.riff", options);
    EXPECT_NE(read, nullptr);
    dispose_picture(read);
}

namespace
{
// Where each layer block's 'IPAR' payload and entry lie in a file.
struct RecordPlace
{
    int64_t payload = 0, entry = 0;
};
std::vector<RecordPlace> LayerRecords(const std::string& file)
{
    std::vector<RecordPlace> places;
    int64_t base = 0;
    for (;;)
    {
        const RIFF_Header h = HeaderAt(file, base);
        if (h.next_block == 0)
            break;
        base += h.next_block;
        CMemoryDataStream in(file);
        RIFF_IO_Block* block = ri_open(&in, 256, base);
        int64_t at = 0;
        Handle record = ri_GetResource(block, Code("IPAR"), 0, nullptr, &at);
        if (record)
            DisposeHandle(record);
        // The payload follows its 18-byte entry header (no name).
        places.push_back({at, at - 18});
        ri_close(block);
    }
    return places;
}
} // namespace

TEST_F(NativeDocument, LayerRecordsFromTheFileAreBoundedAndPlaceLayersByDepth)
{
    // Bottom to top: a group holding A, then B.
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "G";
    insqueue(doc->members.prev, group);
    layer* a = make_picture_scrap(new layer(), 2, 2, 0xFF010203, false);
    a->name = "A";
    insqueue(group->members.prev, a);
    layer* b = make_picture_scrap(new layer(), 2, 2, 0xFF040506, false);
    b->name = "B";
    insqueue(doc->members.prev, b);
    const std::string good = Written();
    const std::vector<RecordPlace> records = LayerRecords(good);
    ASSERT_EQ(records.size(), 3u);

    struct Case
    {
        const char* what;
        int record;      // 0 G, 1 A, 2 B
        int offset;      // in the record, or -1 for the entry's payload length
        uint32_t value;  // big-endian int16 (int32 for the length)
        bool a_in_group; // where A ends
        int16_t a_method, a_depth_method;
    };
    const Case cases[] = {
        {"as written", 0, 8, 0, true, 0, 0},
        {"composite method 30 reads 0", 1, 12, 30, true, 0, 0},
        {"composite depth method 7 reads 0", 1, 346, 7, true, 0, 0},
        {"A at depth 0 reads 1: beside the group", 1, 28, 0, false, 0, 0},
        {"A at depth 1000 stays in the group", 1, 28, 1000, true, 0, 0},
        {"a short record of A is ignored: depth 1", 1, -1, 100, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::string file = good;
        auto* bytes = reinterpret_cast<uint8_t*>(file.data());
        if (c.offset < 0)
            PutBE32(bytes + records[size_t(c.record)].entry + 12, c.value);
        else
            PutBE16(bytes + records[size_t(c.record)].payload + c.offset, uint16_t(c.value));
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr) << c.what;
        auto* g = static_cast<cruiser_group*>(queue_cruiser(read->members.next));
        ASSERT_EQ(g->kind, kCruiserGroup) << c.what;
        layer* a_read = nullptr;
        if (c.a_in_group)
        {
            ASSERT_EQ(countqueue(&g->members), 1) << c.what;
            a_read = dynamic_cast<layer*>(queue_cruiser(g->members.next));
            EXPECT_EQ(countqueue(&read->members), 2) << c.what;
        }
        else
        {
            EXPECT_EQ(countqueue(&g->members), 0) << c.what;
            ASSERT_EQ(countqueue(&read->members), 3) << c.what;
            a_read = dynamic_cast<layer*>(queue_cruiser(read->members.next->next));
        }
        ASSERT_NE(a_read, nullptr) << c.what;
        EXPECT_STREQ(a_read->name.GetUTF8(), "A") << c.what;
        EXPECT_EQ(a_read->composite_method, c.a_method) << c.what;
        EXPECT_EQ(a_read->depth_method, c.a_depth_method) << c.what;
        // B follows at the top level in every case.
        EXPECT_STREQ(queue_cruiser(read->members.prev)->name.GetUTF8(), "B") << c.what;
        dispose_picture(read);
    }
}

// A layer's Pascal name from a file ends at its first zero byte, as the
// 'UniN' form written beside it does; a name holding zeros came back shorter
// from its own save, so a reread document wrote other bytes.
TEST_F(NativeDocument, ALayerNameEndsAtItsFirstZeroByte)
{
    layer* a = make_picture_scrap(new layer(), 2, 2, 0xFF010203, false);
    a->name = "AB";
    insqueue(doc->members.prev, a);
    std::string file = Written();
    const std::vector<RecordPlace> records = LayerRecords(file);
    ASSERT_EQ(records.size(), 1u);
    // The name's length counts 38 of the zeros after "AB", and no 'UniN'
    // stands in for it.
    file[size_t(records[0].payload + 32)] = char(40);
    const size_t unicode = file.find("UniN", size_t(records[0].payload));
    ASSERT_NE(unicode, std::string::npos);
    file[unicode + 3] = 'X';
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    const cruiser* l = queue_cruiser(read->members.next);
    EXPECT_EQ(l->name.Length(), 2u);
    EXPECT_STREQ(l->name.GetUTF8(), "AB");

    CMemoryDataStream once;
    ASSERT_EQ(write_RIFF(&once, read, true, false), 0);
    canvas* again = Read(once.bytes());
    ASSERT_NE(again, nullptr);
    CMemoryDataStream twice;
    ASSERT_EQ(write_RIFF(&twice, again, true, false), 0);
    EXPECT_TRUE(twice.bytes() == once.bytes()) << "a reread document writes the same bytes";
    dispose_picture(again);
    dispose_picture(read);
}

TEST_F(NativeDocument, ALayerMaskIsABlockOfGreyPixelsAfterItsLayer)
{
    layer* masked = make_picture_scrap(new layer(), 6, 8, 0xFF223344, false);
    ASSERT_NE(masked, nullptr);
    masked->name = "Masked";
    insqueue(doc->members.prev, masked);
    masked->layer_mask = make_layer_mask(Rect{1, 2, 5, 9}, 255); // 4 x 7
    ASSERT_NE(masked->layer_mask, nullptr);
    masked->layer_mask->enabled = 0;
    for (int16_t y = 0; y < 4; ++y)
    {
        uint8_t values[7];
        for (int x = 0; x < 7; ++x)
            values[x] = uint8_t(y * 60 + x * 5);
        masked->layer_mask->pd.database()->pb_put_mask_packed(y, 0, 7, values);
    }
    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const std::string file = Written();
        const int64_t layer_base = HeaderAt(file, 0).next_block;
        const RIFF_Header layer_header = HeaderAt(file, layer_base);
        ASSERT_NE(layer_header.next_block, 0);
        const int64_t mask_base = layer_base + layer_header.next_block;
        const RIFF_Header mask_header = HeaderAt(file, mask_base);
        EXPECT_EQ(mask_header.flags, uncompressed ? 0x0151 : 0x0150);
        EXPECT_EQ(mask_header.top, 1);
        EXPECT_EQ(mask_header.left, 2);
        EXPECT_EQ(mask_header.next_block, 0);
        {
            CMemoryDataStream in(file);
            RIFF_IO_Block* block = ri_open(&in, 256, mask_base);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(ri_chunk(block, 0));
            uint32_t row[7];
            ASSERT_EQ(ri_scan(block, row), 0);
            ASSERT_EQ(ri_scan(block, row), 0);
            EXPECT_EQ(row[3], 0xFF4B4B4Bu); // 60 + 15, grey with mask 255
            ri_close(block);
        }
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->layer_mask, nullptr);
        EXPECT_EQ(back->layer_mask->full_rect.bottom, 5);
        EXPECT_EQ(back->layer_mask->full_rect.right, 9);
        EXPECT_EQ(back->layer_mask->enabled, 0);
        for (int y = 1; y < 5; ++y)
        {
            uint8_t a[7], b[7];
            masked->layer_mask->read_row(y, 2, 7, a);
            back->layer_mask->read_row(y, 2, 7, b);
            EXPECT_EQ(std::memcmp(a, b, 7), 0) << y;
        }
        CMemoryDataStream again;
        ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
        EXPECT_EQ(again.bytes(), file);
        dispose_picture(read);

        // A mask block with no layer before it: no document.
        std::string orphan = file;
        PutBE32(reinterpret_cast<uint8_t*>(orphan.data()) + 56, uint32_t(mask_base));
        EXPECT_EQ(Read(orphan), nullptr);
    }
}

TEST_F(NativeDocument, AWideLayerIsStoredRawAndTheDocumentKeepsItsOption)
{
    // 16,400 pixels: a coded row could not say its length.
    layer* wide = make_picture_scrap(new layer(), 2, 16400, 0xFF000000, false);
    ASSERT_NE(wide, nullptr);
    std::vector<uint32_t> row(16400);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint32_t(i * 2654435761u);
    wide->pd.database()->pb_put(1, 0, 16400, row.data());
    insqueue(doc->members.prev, wide);
    const std::string file = Written();
    EXPECT_FALSE(HeaderAt(file, 0).flags & kRiffRawRows);
    EXPECT_TRUE(HeaderAt(file, HeaderAt(file, 0).next_block).flags & kRiffRawRows);
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->save_uncompressed);
    auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(back->pd.database(), wide->pd.database(), 2, 16400));
    CMemoryDataStream again;
    ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
    EXPECT_EQ(again.bytes(), file);
    dispose_picture(read);
}

// Groups nest without limit in the layer tree: a layer twenty groups down
// must come back from the file in the same place, not be dropped.
TEST_F(NativeDocument, DeeplyNestedLayersSurviveADuplicate)
{
    InstallNativeFormat();
    constexpr int kLevels = 20;
    cruiser_group* parent = doc;
    for (int i = 0; i < kLevels; ++i)
    {
        cruiser_group* group = make_empty_cruiser_group();
        ASSERT_NE(group, nullptr);
        group->name = TZkStringUTF8(("G" + std::to_string(i)).c_str());
        insqueue(parent->members.prev, group);
        parent = group;
    }
    layer* deepest = make_picture_scrap(new layer(), 3, 4, 0xFF0A0B0C, false);
    ASSERT_NE(deepest, nullptr);
    deepest->name = "Deepest";
    insqueue(parent->members.prev, deepest);

    canvas* copy = doc->duplicate();
    ASSERT_NE(copy, nullptr);
    cruiser_group* walk = copy;
    for (int i = 0; i < kLevels; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(countqueue(&walk->members), 1);
        cruiser* inner = queue_cruiser(walk->members.next);
        ASSERT_EQ(inner->kind, kCruiserGroup);
        EXPECT_EQ(inner->name.GetUTF8(), "G" + std::to_string(i));
        walk = static_cast<cruiser_group*>(inner);
    }
    ASSERT_EQ(countqueue(&walk->members), 1);
    auto* copied = dynamic_cast<layer*>(queue_cruiser(walk->members.next));
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->name.GetUTF8(), "Deepest");
    uint32_t cell = 0;
    copied->pd.database()->pb_get(2, 3, 1, &cell);
    EXPECT_EQ(cell, 0xFF0A0B0Cu);
    dispose_picture(copy);
}

TEST_F(NativeDocument, NestingFromAFileIsBounded)
{
    // 300 groups each inside the one before: read back, at most 256 deep,
    // every group kept.
    constexpr int kLevels = 300;
    cruiser_group* parent = doc;
    for (int i = 0; i < kLevels; ++i)
    {
        cruiser_group* group = make_empty_cruiser_group();
        ASSERT_NE(group, nullptr);
        insqueue(parent->members.prev, group);
        parent = group;
    }
    canvas* read = Read(Written());
    ASSERT_NE(read, nullptr);
    int deepest = 0, groups = 0;
    std::vector<std::pair<cruiser_group*, int>> stack{{read, 0}};
    while (!stack.empty())
    {
        auto [group, level] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, level);
        for (queue* q = group->members.next; q != &group->members; q = q->next)
        {
            ++groups;
            stack.emplace_back(static_cast<cruiser_group*>(queue_cruiser(q)), level + 1);
        }
    }
    EXPECT_EQ(deepest, 256);
    EXPECT_EQ(groups, kLevels);
    dispose_picture(read);
}

TEST_F(NativeDocument, HiddenGroupsAndFeatheredLayersKeepTheirRecords)
{
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Hidden";
    group->flags = kCruiserHidden | kCruiserLocked;
    insqueue(doc->members.prev, group);
    layer* feathered = make_picture_scrap(new layer(), 2, 3, 0xFF000000, false);
    feathered->feather = 5 << 16;
    feathered->flags = kCruiserHidden;
    insqueue(group->members.prev, feathered);
    const std::string file = Written();
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    auto* g = static_cast<cruiser_group*>(queue_cruiser(read->members.next));
    EXPECT_EQ(g->flags, uint32_t(kCruiserHidden | kCruiserLocked));
    auto* l = dynamic_cast<layer*>(queue_cruiser(g->members.next));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->feather, 5 << 16);
    EXPECT_EQ(l->flags, uint32_t(kCruiserHidden));
    // The layer block's header carries the feather too.
    const RIFF_Header group_header = HeaderAt(file, HeaderAt(file, 0).next_block);
    const RIFF_Header layer_header = HeaderAt(file, HeaderAt(file, 0).next_block + group_header.next_block);
    EXPECT_EQ(layer_header.feather, 5 << 16);
    CMemoryDataStream again;
    ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
    EXPECT_EQ(again.bytes(), file);
    dispose_picture(read);
}

TEST_F(NativeDocument, MaskBytesInTheDocumentsPixelsMarkASelection)
{
    // The fixture's column 7 carries mask bytes; a document without any does
    // not touch the flag.
    struct Case
    {
        bool masked, strip, expected;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, true}, Case{false, false, false}})
    {
        if (!c.masked)
            for (int16_t row = 0; row < 30; ++row)
            {
                uint32_t pixel = 0;
                doc->pd.database()->pb_get(row, 7, 1, &pixel);
                pixel &= 0x00FFFFFF;
                doc->pd.database()->pb_put(row, 7, 1, &pixel);
            }
        has_selection = false;
        CMemoryDataStream in(Written());
        OpenRiffOptions options;
        options.strip_selection = c.strip;
        canvas* read = open_RIFF(&in, "/tmp/Read.riff", options);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(has_selection, c.expected);
        uint32_t pixel = 0;
        read->pd.database()->pb_get(0, 7, 1, &pixel);
        EXPECT_EQ(pixel >> 24, c.masked && !c.strip ? 0x80u : 0u);
        dispose_picture(read);
    }
    has_selection = false;
}

// Whether a pixel layer's mask bytes make it transparent, and whether they
// are inverted, are kept by the file: without them a new, empty layer reads
// back as an opaque one and covers the document.
TEST_F(NativeDocument, ALayersImageMaskAndItsInversionSurviveTheFile)
{
    struct Case
    {
        uint8_t masked, inverted;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}})
    {
        SCOPED_TRACE(int(c.masked) * 10 + int(c.inverted));
        layer* top = make_picture_scrap(new layer(), 5, 6, 0xFF000000, false);
        ASSERT_NE(top, nullptr);
        top->name = "Top";
        top->transparency_masked = c.masked;
        top->transparency_inverted = c.inverted;
        insqueue(doc->members.prev, top);
        const std::string file = Written();
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->transparency_masked, c.masked);
        EXPECT_EQ(back->transparency_inverted, c.inverted);
        CMemoryDataStream again;
        ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
        EXPECT_EQ(again.bytes(), file);
        dispose_picture(read);
        remqueue(top);
        dispose_cruiser(top);
    }
}

namespace
{
// A document block of 1 x 3 raw rows of the given pixel type and level
// count (no level table), flags beyond the document's added.
std::string OldDocument(int16_t pixel_type, int16_t levels, uint16_t flags, const std::vector<uint8_t>& bytes)
{
    CMemoryDataStream out;
    RIFF_IO_Block* block = ro_open(&out, 1, 3, pixel_type, 0, true, 0);
    block->header.version = kRiffVersion;
    block->header.flags |= kRiffDocument | kRiffNoLevelTable | flags;
    block->header.pixel_type = pixel_type;
    block->header.levels = levels;
    ro_write_placeholder(block);
    ro_chunk(block, pixel_type, 0);
    ro_scan(block, bytes.data());
    ro_close(block, false);
    return out.bytes();
}
} // namespace

// Older grey files (pixel type 0) read as grey pixels with mask byte 255
// after inversion and remapping to 256 levels; a document of any other
// type but 7 is refused with alert 210.
TEST_F(NativeDocument, GreyDocumentsBecomeGreyPixelsAndOtherTypesAreRefused)
{
    CaughtAlerts alerts;
    has_selection = false;
    // 16 levels: 0 is white, 15 black, 5 is (15 - 5) * 255 / 15 = 170.
    canvas* grey = Read(OldDocument(0, 16, kRiffInchesToCm, {0, 15, 5}));
    ASSERT_NE(grey, nullptr);
    uint32_t row[3] = {};
    grey->pd.database()->pb_get(0, 0, 3, row);
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    EXPECT_EQ(row[1], 0xFF000000u);
    EXPECT_EQ(row[2], 0xFFAAAAAAu);
    EXPECT_EQ(grey->resolution_unit, 2); // flag 0x0004
    dispose_picture(grey);
    EXPECT_TRUE(alerts.texts.empty());

    for (const int16_t type : {1, 3, 5, 8, 9})
    {
        SCOPED_TRACE(type);
        alerts.texts.clear();
        const std::vector<uint8_t> bytes(12, 0);
        EXPECT_EQ(Read(OldDocument(type, 256, 0, bytes)), nullptr);
        EXPECT_TRUE(alerts.Saw("210"));
    }
}

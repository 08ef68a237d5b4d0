// Shapes in native files: their stored layout, round trips inside the layer
// tree, and shape data that lies about its lengths and counts.
#include "ByteSwap.h"
#include "NativeDocument.h"
#include "RiffBlock.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/tests/CaughtAlerts.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Shapes/ShapePacking.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A shape of points + 1 control points whose every 32-bit value is
// distinct.
shape* MakeShape(const char* name, int16_t last_point, uint32_t seed)
{
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->name = name;
    s->last_point = last_point;
    s->points = NewHandleClear(Size((last_point + 1) * 40));
    auto* values = reinterpret_cast<uint32_t*>(*s->points);
    for (int i = 0; i < (last_point + 1) * 10; ++i)
        values[i] = seed + uint32_t(i) * 0x01010101u;
    s->fill_color = 0x00112233 + seed;
    s->stroke_color = 0x00445566;
    s->stroke_width = 3 << 16;
    s->miter_limit = 4 << 16;
    s->flatness = 2;
    s->fill_opacity = 0xFFFF;
    s->stroke_opacity = 0x8000;
    s->cap_join = 5;
    s->flags = kCruiserHasFill;
    s->origin_h = 4;
    s->origin_v = 6;
    for (int i = 0; i < 4; ++i)
        s->path_bounds[i] = int32_t(seed) + i;
    return s;
}

std::string Packed(const shape* s)
{
    CMemoryDataStream out;
    filepack_shape(s, &out);
    return out.bytes();
}

void ExpectSameShape(const shape* a, const shape* b)
{
    EXPECT_STREQ(a->name.GetUTF8(), b->name.GetUTF8());
    EXPECT_EQ(a->last_point, b->last_point);
    ASSERT_TRUE(a->points && b->points);
    EXPECT_EQ(std::memcmp(*a->points, *b->points, size_t((a->last_point + 1) * 40)), 0);
    EXPECT_EQ(a->fill_color, b->fill_color);
    EXPECT_EQ(a->stroke_color, b->stroke_color);
    EXPECT_EQ(a->stroke_width, b->stroke_width);
    EXPECT_EQ(a->miter_limit, b->miter_limit);
    EXPECT_EQ(a->flatness, b->flatness);
    EXPECT_EQ(a->fill_opacity, b->fill_opacity);
    EXPECT_EQ(a->stroke_opacity, b->stroke_opacity);
    EXPECT_EQ(a->cap_join, b->cap_join);
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_EQ(a->origin_h, b->origin_h);
    EXPECT_EQ(a->origin_v, b->origin_v);
    EXPECT_EQ(std::memcmp(a->path_bounds, b->path_bounds, sizeof a->path_bounds), 0);
}

class NativeShape : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(16, 20, "Shapes.rif", 0x00FFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    canvas* Read(const std::string& file)
    {
        CMemoryDataStream in(file);
        OpenRiffOptions options;
        options.read_resources = true;
        return open_RIFF(&in, "Read.rif", options);
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(NativeShape, NamesAreStoredWithTheirLengthPlusOnePaddedToEven)
{
    struct Case
    {
        const char* name;
        int16_t stored_count;
        size_t stored_bytes;
    };
    const Case cases[] = {{"Seven77", 8, 8}, {"Eight888", 9, 10}, {"", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        shape* s = MakeShape(c.name, 2, 7);
        const std::string bytes = Packed(s);
        const size_t at = size_t(kPackedShapeHeaderBytes) + 3 * 40;
        ASSERT_EQ(bytes.size(), at + 2 + c.stored_bytes);
        EXPECT_EQ(GetBE16(reinterpret_cast<const uint8_t*>(bytes.data()) + at), uint16_t(c.stored_count));
        if (c.stored_bytes)
        {
            EXPECT_EQ(uint8_t(bytes[at + 2]), std::strlen(c.name));
            EXPECT_EQ(bytes.substr(at + 3, std::strlen(c.name)), c.name);
        }
        // The points are big-endian 32-bit values.
        EXPECT_EQ(GetBE32(reinterpret_cast<const uint8_t*>(bytes.data()) + kPackedShapeHeaderBytes), 7u);
        delete s;
    }
}

TEST_F(NativeShape, CompoundShapesInGroupsRoundTripAndRewriteTheSameBytes)
{
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Group";
    insqueue(doc->members.prev, group);
    shape* outer = MakeShape("Outer", 4, 100);
    shape* inner = MakeShape("Inner shape", 1, 900);
    insqueue(outer->children.prev, inner);
    outer->selected = 1;
    insqueue(group->members.prev, outer);
    shape* top = MakeShape("", 0, 5);
    insqueue(doc->members.prev, top);

    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        CMemoryDataStream out;
        ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
        canvas* read = Read(out.bytes());
        ASSERT_NE(read, nullptr);
        auto* g = static_cast<cruiser_group*>(queue_cruiser(read->members.next));
        ASSERT_EQ(g->kind, kCruiserGroup);
        auto* back = dynamic_cast<shape*>(queue_cruiser(g->members.next));
        ASSERT_NE(back, nullptr);
        ExpectSameShape(back, outer);
        EXPECT_EQ(back->level, 2);
        EXPECT_EQ(read->selected_cruiser, back);
        ASSERT_NE(back->children.next, &back->children);
        ExpectSameShape(static_cast<shape*>(static_cast<base_cruiser*>(back->children.next)), inner);
        auto* back_top = dynamic_cast<shape*>(queue_cruiser(g->next));
        ASSERT_NE(back_top, nullptr);
        ExpectSameShape(back_top, top);
        EXPECT_EQ(back_top->level, 1);

        CMemoryDataStream again;
        ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
        EXPECT_EQ(again.bytes(), out.bytes());
        dispose_picture(read);
    }
}

TEST_F(NativeShape, ShapeDataThatLiesIsRefusedWithoutHarm)
{
    CaughtAlerts alerts;
    shape* s = MakeShape("Named", 3, 1);
    const std::string good = Packed(s);
    delete s;
    const auto set16 = [](std::string bytes, size_t at, uint16_t v)
    {
        PutBE16(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
        return bytes;
    };
    // Nested children, each announcing one more, deeper than any file holds.
    std::string deep;
    for (int level = 0; level < 40; ++level)
    {
        shape* d = MakeShape("", 0, 0);
        std::string one = Packed(d);
        delete d;
        deep += set16(one, 66, level + 1 < 40 ? 1 : 0);
    }
    const size_t name_at = size_t(kPackedShapeHeaderBytes) + 4 * 40;
    struct Case
    {
        const char* what;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        {"as written", good, true},
        {"a header over 512 bytes", set16(good, 0, 513), false},
        {"a header shorter than its fields", set16(good, 0, 10), false},
        {"more points than the stream holds", set16(good, 42, 30000), false},
        {"a negative point count", set16(good, 42, 0x8000), false},
        {"a name count past a Pascal string", set16(good, name_at, 300), false},
        {"thirty thousand children announced", set16(good, 66, 30000), false},
        {"children nested forty deep", deep, false},
        {"cut inside the points", good.substr(0, 100), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        CMemoryDataStream in(c.bytes);
        auto* back = new shape();
        EXPECT_EQ(fileunpack_shape(&in, back), c.reads);
        EXPECT_EQ(alerts.Saw("1_549"), !c.reads);
        delete back;
    }
}

TEST_F(NativeShape, AnUnreadableShapeIsDroppedAndTheDocumentKeepsWhatWasRead)
{
    CaughtAlerts alerts;
    shape* first = MakeShape("First", 1, 1);
    shape* second = MakeShape("Second", 1, 2);
    insqueue(doc->members.prev, first);
    insqueue(doc->members.prev, second);
    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    std::string file = out.bytes();
    // The second shape block's header length becomes 600.
    int64_t base = 0;
    RIFF_Header h;
    UnpackRiffHeader(reinterpret_cast<const uint8_t*>(file.data()), h);
    base += h.next_block;
    UnpackRiffHeader(reinterpret_cast<const uint8_t*>(file.data()) + base, h);
    base += h.next_block;
    PutBE16(reinterpret_cast<uint8_t*>(file.data()) + base + kRiffHeaderBytes, 600);
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    auto* kept = dynamic_cast<shape*>(queue_cruiser(read->members.next));
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->name.GetUTF8(), "First");
    EXPECT_EQ(kept->next, &read->members);
    EXPECT_TRUE(alerts.Saw("1_549"));
    dispose_picture(read);
}

TEST_F(NativeShape, ShapesReadBackWithTheStandardWindingAndHolesTheOtherWay)
{
    // Both outlines clockwise on screen: (0,0) (8,0) (8,8) (0,8).
    const auto square = [](const char* name)
    {
        shape* s = MakeShape(name, 4, 0);
        auto* v = reinterpret_cast<int32_t*>(*s->points);
        const int32_t xy[5][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}};
        for (int i = 0; i < 5; ++i)
        {
            int32_t* p = v + 10 * i;
            const int32_t* next = xy[(i + 1) % 4];
            p[0] = 0x10000;
            p[1] = xy[i][0] << 16, p[2] = xy[i][1] << 16;
            p[3] = p[1], p[4] = p[2];
            p[5] = next[0] << 16, p[6] = next[1] << 16;
        }
        return s;
    };
    shape* outer = square("Outer");
    insqueue(outer->children.prev, square("Hole"));
    insqueue(doc->members.prev, outer);
    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    canvas* read = Read(out.bytes());
    ASSERT_NE(read, nullptr);
    auto* back = dynamic_cast<shape*>(queue_cruiser(read->members.next));
    ASSERT_NE(back, nullptr);
    const auto second_anchor = [](const shape* s)
    {
        const auto* v = reinterpret_cast<const int32_t*>(*s->points);
        return std::make_pair(v[11] >> 16, v[12] >> 16);
    };
    EXPECT_EQ(second_anchor(back), std::make_pair(0, 8)) << "the outline now runs the other way";
    ASSERT_NE(back->children.next, &back->children);
    EXPECT_EQ(second_anchor(static_cast<shape*>(static_cast<base_cruiser*>(back->children.next))),
              std::make_pair(8, 0))
        << "the hole keeps its clockwise order";
    dispose_picture(read);
}

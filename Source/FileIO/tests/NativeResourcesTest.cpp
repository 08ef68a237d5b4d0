// The per-document and per-layer resources owned by other parts of the
// program (annotations, paths, wrap-around, rulers, mosaic tiles, impasto
// lighting, auto-painting settings, the paper): round trips, their bytes,
// their defaults and payloads that do not hold what they say.
#include "ByteSwap.h"
#include "NativeDocument.h"
#include "OpenHub.h"
#include "RiffBlock.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Contents/ContentItems.h"
#include "Source/Contents/LegacyPaper.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/tests/CaughtAlerts.h"
#include "Source/FileIO/tests/SmallDocument.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Document/RulerGuides.h"
#include "Source/Mosaic/MosaicPacking.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketPacking.h"
#include "Source/Picture/Annotations.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/WetLayers/Impasto.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Renderer/Impasto.h"
#include "UXUtility/StringTable.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr ResType Code(const char (&c)[5])
{
    return ResType(uint8_t(c[0])) << 24 | ResType(uint8_t(c[1])) << 16 | ResType(uint8_t(c[2])) << 8 |
           ResType(uint8_t(c[3]));
}

class QuietAlerts : public IAlertMessageBox
{
public:
    QuietAlerts() { SetAlertMessageBox(this); }
    ~QuietAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring&, short) override { return 1; }
};

std::vector<uint8_t> Bytes(Handle h)
{
    std::vector<uint8_t> out;
    if (h)
    {
        out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
    }
    return out;
}

void AddAnnotation(picture* p, int16_t sv, int16_t sh, int16_t dv, int16_t dh, const char* text)
{
    auto* a = new annotation();
    a->source[0] = sv, a->source[1] = sh, a->destination[0] = dv, a->destination[1] = dh;
    a->text.FromUTF8(text);
    insqueue(p->annotations.prev, &a->link);
}

std::vector<std::string> Annotations(const picture* p)
{
    std::vector<std::string> out;
    for (const queue* q = p->annotations.next; q != &p->annotations; q = q->next)
    {
        const auto* a = reinterpret_cast<const annotation*>(q);
        out.push_back(std::to_string(a->source[0]) + "," + std::to_string(a->source[1]) + ">" +
                      std::to_string(a->destination[0]) + "," + std::to_string(a->destination[1]) + " " +
                      a->text.GetUTF8());
    }
    return out;
}

frisket* AddPath(queue* list, int16_t points, int32_t seed)
{
    frisket* path = newfrisket(points);
    path->flags = kFrisketSelected | kFrisketRestorable;
    path->group_mark = int16_t(seed);
    path->feather = seed * 65536;
    for (int16_t k = 0; k < points; ++k)
    {
        frisket_point(path, k)[0] = (seed + k) * 65536 + 3;
        frisket_point(path, k)[1] = -(seed * 7 + k) * 65536;
    }
    insqueue(list->prev, &path->link);
    return path;
}

// A list's paths as text, sub-paths in brackets.
std::string Paths(const queue* list)
{
    std::string out;
    for (const queue* q = list->next; q != list; q = q->next)
    {
        const auto* path = reinterpret_cast<const frisket*>(q);
        out += "{" + std::to_string(path->flags) + " " + std::to_string(path->group_mark) + " " +
               std::to_string(path->feather);
        for (int16_t k = 0; k <= path->last_point; ++k)
        {
            const int32_t* xy = reinterpret_cast<const int32_t*>(*path->points) + 2 * k;
            out += " " + std::to_string(xy[0]) + ":" + std::to_string(xy[1]);
        }
        out += " [" + Paths(&path->sub_paths) + "]}";
    }
    return out;
}

std::vector<std::string> Tiles(const canvas* doc)
{
    std::vector<std::string> out;
    for (const queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
    {
        const auto* t = reinterpret_cast<const mosaic_tile*>(q);
        out.push_back(std::to_string(t->colour) + " " + std::to_string(t->bounds[0]) + " " +
                      std::to_string(t->bounds[1]) + " " + std::to_string(t->bounds[2]) + " " +
                      std::to_string(t->bounds[3]));
    }
    return out;
}

// A document's guides as "v:position:colour:locked" in list order.
std::vector<std::string> Guides(const canvas* doc)
{
    std::vector<std::string> out;
    for (int list = 0; list < 2; ++list)
    {
        const queue* head = &doc->guides->guides[list];
        if (emptyqueue(const_cast<queue*>(head)))
            continue;
        for (const queue* q = head->next; q != head; q = q->next)
        {
            const auto* g = reinterpret_cast<const one_guide_rec*>(q);
            out.push_back(std::string(list == 0 ? "v" : "h") + ":" + std::to_string(g->position) + ":" +
                          std::to_string(g->color) + ":" + std::to_string(g->locked));
        }
    }
    return out;
}

void AddGuide(canvas* doc, bool vertical, int32_t position, uint32_t color = 0, bool locked = false)
{
    auto* g = reinterpret_cast<one_guide_rec*>(NewPtrClear(sizeof(one_guide_rec)));
    g->position = position, g->color = color, g->locked = locked;
    queue* head = &doc->guides->guides[vertical ? 0 : 1];
    insqueue(head->prev, &g->link);
}

// A resource of the block at base, with its name.
std::vector<uint8_t> Resource(const std::string& file, int64_t base, ResType type,
                              std::string* name = nullptr)
{
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, base);
    if (!block)
        return {};
    unsigned char pascal[256] = {};
    std::vector<uint8_t> out = Bytes(ri_GetResource(block, type, 0, pascal));
    if (name)
        name->assign(reinterpret_cast<char*>(pascal + 1), pascal[0]);
    ri_close(block);
    return out;
}

class NativeResources : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(16, 20, "Resources.rif", 0x00FFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    std::string Written(canvas* d, bool with_resources = true)
    {
        CMemoryDataStream out;
        EXPECT_EQ(write_RIFF(&out, d, with_resources, false), 0);
        return out.bytes();
    }
    canvas* Read(const std::string& file)
    {
        CMemoryDataStream in(file);
        OpenRiffOptions options;
        options.read_resources = true;
        return open_RIFF(&in, "Read.rif", options);
    }
    // Every resource of this kind in the document, and a layer with
    // annotations and paths.
    layer* Furnish()
    {
        AddAnnotation(doc, 1, 2, 3, 4, "Look here");
        AddAnnotation(doc, -5, 6, 700, 8, "Lumière ✓");
        doc->pattern_on = 1, doc->pattern_type = 3, doc->pattern_offset = 17;
        doc->pattern_point[0] = 5, doc->pattern_point[1] = 9;
        *doc->guide_prefs = {1, 3, 12, -4, 1};
        doc->guides->flags[0] = 1; // guides shown, not snapping
        AddGuide(doc, true, 10 * 65536 + 0x8000, 0x00FF0000, true);
        AddGuide(doc, true, 12 * 65536);
        AddGuide(doc, false, -3 * 65536, 0x00123456);
        for (int32_t i = 0; i < 2; ++i)
        {
            const int32_t bounds[4] = {i * 65536, 2 * 65536, (i + 4) * 65536, 9 * 65536};
            insqueue(doc->mosaic_tiles.prev, &make_mosaic_tile(0x00A0B0C0 + i, bounds)->link);
        }
        EXPECT_TRUE(create_impasto_db(doc));
        doc->impasto_emap = new_impasto_lighting();
        doc->impasto_emap->SetLight(0.0f, 0.6f, 0.8f);
        doc->impasto_emap->relief = 2.5f;
        doc->impasto_emap->params = {0x1234, 0x2345, 0x3456};
        doc->has_impasto = true;
        doc->auto_painting_settings->style = 4;
        doc->auto_painting_settings->stroke_length = 2.5f;
        doc->auto_painting_settings->pressure = 0.75f;
        doc->auto_painting_settings->randomise = false;
        doc->paper = new Halvane::Tavrin::Content::Paper(L"grain-7", L"Rough ✓", 3, 2, {1, 2, 3, 4, 5, 6});
        doc->paper->scale = 1.5f;

        layer* l = make_picture_scrap(new layer(), 5, 6, 0, false);
        EXPECT_NE(l, nullptr);
        l->mask_used = 1;
        l->mask_inverted = 1;
        AddAnnotation(l, 7, 7, 8, 8, "On the layer");
        AddPath(&l->selection_paths, 3, 2);
        frisket* outer = AddPath(&l->selection_paths, 1, 5);
        AddPath(&outer->sub_paths, 2, 9);
        insqueue(doc->members.prev, l);
        return l;
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(NativeResources, EveryResourceRoundTripsAndRewritesTheSameBytes)
{
    layer* l = Furnish();
    for (bool uncompressed : {false, true})
    {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "compressed");
        doc->save_uncompressed = uncompressed;
        const std::string file = Written(doc);
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Annotations(read), Annotations(doc));
        EXPECT_EQ(read->pattern_on, 1);
        EXPECT_EQ(read->pattern_type, 3);
        EXPECT_EQ(read->pattern_offset, 17);
        EXPECT_EQ(read->pattern_point[0], 5);
        EXPECT_EQ(read->pattern_point[1], 9);
        EXPECT_EQ(read->guide_prefs->shown, 1);
        EXPECT_EQ(read->guide_prefs->unit, 3);
        EXPECT_EQ(read->guide_prefs->origin_h, 12);
        EXPECT_EQ(read->guide_prefs->origin_v, -4);
        EXPECT_EQ(read->guide_prefs->snap, 1);
        EXPECT_EQ(read->guides->flags[0], 1) << "guides shown";
        EXPECT_EQ(read->guides->flags[1], 0) << "not snapping to guides";
        EXPECT_EQ(Tiles(read), Tiles(doc));
        EXPECT_EQ(Guides(read), Guides(doc));
        ASSERT_TRUE(read->has_impasto);
        ASSERT_NE(read->impasto_emap, nullptr);
        EXPECT_NEAR(read->impasto_emap->light[1], 0.6f, 1e-4);
        EXPECT_NEAR(read->impasto_emap->light[2], 0.8f, 1e-4);
        EXPECT_FLOAT_EQ(read->impasto_emap->relief, 2.5f);
        EXPECT_EQ(read->impasto_emap->params.brightness, 0x1234);
        EXPECT_EQ(read->impasto_emap->params.shine, 0x2345);
        EXPECT_EQ(read->impasto_emap->params.ambient, 0x3456);
        ASSERT_NE(read->auto_painting_settings, nullptr);
        EXPECT_EQ(read->auto_painting_settings->style, 4);
        EXPECT_FLOAT_EQ(read->auto_painting_settings->stroke_length, 2.5f);
        EXPECT_FLOAT_EQ(read->auto_painting_settings->pressure, 0.75f);
        EXPECT_FALSE(read->auto_painting_settings->randomise);
        ASSERT_NE(read->paper, nullptr);
        EXPECT_EQ(read->paper->GetUniqueId(), L"grain-7");
        EXPECT_EQ(read->paper->GetName(), L"Rough ✓");
        EXPECT_EQ(read->paper->Grain(), doc->paper->Grain());
        EXPECT_FLOAT_EQ(read->paper->scale, 1.5f);

        auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->mask_used, 1);
        EXPECT_EQ(back->mask_inverted, 1);
        EXPECT_EQ(Annotations(back), Annotations(l));
        EXPECT_EQ(Paths(&back->selection_paths), Paths(&l->selection_paths));
        EXPECT_NE(Paths(&back->selection_paths).find("[{"), std::string::npos) << "the sub-path came back";

        EXPECT_EQ(Written(read), file);
        dispose_picture(read);
    }
}

TEST_F(NativeResources, ResourcesHaveTheirDocumentedBytesAndNames)
{
    Furnish();
    doc->save_uncompressed = true;
    const std::string file = Written(doc);
    std::string name;

    EXPECT_EQ(Resource(file, 0, Code("WRAP")), (std::vector<uint8_t>{1, 0, 3, 0, 17, 0, 5, 0, 9, 0, 0, 0}))
        << "five little-endian int16 and a zero";
    EXPECT_EQ(Resource(file, 0, Code("RULR")),
              (std::vector<uint8_t>{1, 1, 0, 3, 0, 12, 0, 0, 0xFF, 0xFC, 0, 0, 1, 0}))
        << "rulers shown and snapping, unit, the origin in 16.16, guides shown and not snapping";

    const std::vector<uint8_t> lighting = Resource(file, 0, Code("EIMP"));
    ASSERT_EQ(lighting.size(), 702u);
    EXPECT_EQ(GetBE16(lighting.data()), 1) << "one light";
    EXPECT_EQ(GetBE16(lighting.data() + 2), 0x1234);
    EXPECT_EQ(GetBE16(lighting.data() + 6), 1) << "the first light is on";
    EXPECT_EQ(GetBE32(lighting.data() + 6 + 12), uint32_t(std::lround(0.8 * 65536))) << "its z in 16.16";
    EXPECT_EQ(GetBE32(lighting.data() + 646), 0x00028000u) << "relief 2.5 in 16.16";
    EXPECT_EQ(GetBE16(lighting.data() + 666), 0x3456);

    const std::vector<uint8_t> settings = Resource(file, 0, Code("APST"));
    ASSERT_EQ(settings.size(), 11872u);
    EXPECT_EQ(GetBE32(settings.data() + 11832), 4u) << "int32 fields big-endian";
    float length;
    std::memcpy(&length, settings.data(), 4);
    EXPECT_FLOAT_EQ(length, 2.5f) << "the other bytes as the record holds them";

    EXPECT_FALSE(Resource(file, 0, Code("JNPG"), &name).empty());
    EXPECT_EQ(name, "Paper Texture");
    const std::vector<uint8_t> anno = Resource(file, 0, Code("ANNO"), &name);
    EXPECT_EQ(name, "Annotations");
    ASSERT_GE(anno.size(), 2u);
    EXPECT_EQ(GetBE16(anno.data()), 2);
    Resource(file, 0, Code("ANOU"), &name);
    EXPECT_EQ(name, "Annotations Utf8");
    EXPECT_EQ(Resource(file, 0, Code("MOSA")).size(), 4u + 2 * 20);

    // The layer block follows the document block.
    CMemoryDataStream in(file);
    RIFF_IO_Block* block = ri_open(&in, 256, 0);
    ASSERT_NE(block, nullptr);
    const int64_t layer_base = block->header.next_block;
    ri_close(block);
    const std::vector<uint8_t> paths = Resource(file, layer_base, Code("JNKT"), &name);
    ASSERT_GE(paths.size(), 6u);
    EXPECT_EQ(std::string(paths.begin(), paths.begin() + 4), "JNKT");
    EXPECT_EQ(name, "Friskets");
    EXPECT_EQ(GetBE16(paths.data() + 4), 2) << "two paths at the top";
}

TEST_F(NativeResources, AFileWithoutTheResourcesGivesTheirDefaults)
{
    Furnish();
    const std::string file = Written(doc, false);
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(Annotations(read).empty());
    EXPECT_EQ(read->pattern_on, 0);
    EXPECT_EQ(read->pattern_type, 1) << "wrap defaults 0, 1, 0, 0, 0";
    EXPECT_EQ(read->pattern_offset, 0);
    EXPECT_TRUE(Tiles(read).empty());
    EXPECT_TRUE(Guides(read).empty());
    EXPECT_FALSE(read->has_impasto);
    EXPECT_EQ(read->guide_prefs->unit, 2);
    dispose_picture(read);
}

TEST_F(NativeResources, GuidesAreStoredLastFirstVerticalBeforeHorizontal)
{
    AddGuide(doc, true, 10 << 16);
    AddGuide(doc, true, 20 << 16, 0x00010203, true);
    AddGuide(doc, true, 30 << 16);
    AddGuide(doc, false, 5 << 16);
    const std::vector<uint8_t> stored = Resource(Written(doc), 0, Code("GUID"));
    ASSERT_EQ(stored.size(), 48u);
    const std::vector<uint8_t> second = {1, 0, 0, 20, 0, 0, 0, 1, 2, 3, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 12, stored.begin() + 24), second);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[3], 30);
    EXPECT_EQ(stored[27], 10);
    EXPECT_EQ(stored[36], 0) << "the horizontal guide";
    EXPECT_EQ(stored[39], 5);
}

TEST_F(NativeResources, GuidePayloadsReadWholeRecordsOnlyAndReplaceTheGuides)
{
    // Two records and a partial third; any non-zero orientation is vertical.
    std::vector<uint8_t> payload = {7, 9, 0, 4, 0, 0, 0,    0, 0, 9, 1, 9,
                                    0, 0, 0, 2, 0, 0, 0xFF, 0, 0, 0, 0, 0};
    payload.push_back(1);
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::vector<std::string> guides;
    } cases[] = {
        {payload, {"v:262144:9:1", "h:131072:4278190080:0"}},
        {std::vector<uint8_t>(11, 1), {}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes.size());
        canvas* read = Read(DocumentWith({{Code("GUID"), c.bytes}}));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Guides(read), c.guides);
        dispose_picture(read);
    }
    // Reading into a document replaces its guides, unless asked to leave
    // them alone.
    AddGuide(doc, false, 1 << 16);
    const std::string file = DocumentWith({{Code("GUID"), payload}});
    for (bool skip : {true, false})
    {
        CMemoryDataStream in(file);
        RIFF_IO_Block* block = ri_open(&in, 256, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(read_resources(doc, block, skip, false, false));
        ri_close(block);
        EXPECT_EQ(Guides(doc), skip ? std::vector<std::string>{"h:65536:0:0"} : cases[0].guides);
    }
}

TEST_F(NativeResources, ShortAndLyingPayloadsLeaveTheirSettingAsItWas)
{
    QuietAlerts alerts;
    std::vector<uint8_t> lighting(702, 0);
    lighting[1] = 1, lighting[7] = 1; // one light, on
    lighting[6 + 15] = 0x80, lighting[6 + 14] = 0xFF, lighting[6 + 13] = 0xFF,
                 lighting[6 + 12] = 0xFF; // z < 0
    lighting[646 + 1] = 0x7F;             // relief far beyond any lighting's
    struct Case
    {
        const char* what;
        ResType type;
        std::vector<uint8_t> payload;
        std::function<void(canvas*)> check;
    };
    const Case cases[] = {
        {"a short wrap record",
         Code("WRAP"),
         {1, 0, 3, 0, 17, 0},
         [](canvas* d)
         {
             EXPECT_EQ(d->pattern_type, 1);
             EXPECT_EQ(d->pattern_on, 0);
         }},
        {"a short lighting record", Code("EIMP"), std::vector<uint8_t>(701, 1),
         [](canvas* d) { EXPECT_FALSE(d->has_impasto); }},
        {"a lighting record from behind with a huge relief", Code("EIMP"), lighting,
         [](canvas* d)
         {
             ASSERT_TRUE(d->has_impasto);
             EXPECT_GT(d->impasto_emap->light[2], 0.0f);
             EXPECT_FLOAT_EQ(d->impasto_emap->relief, 1.0f);
         }},
        {"auto-painting settings of another size", Code("APST"), std::vector<uint8_t>(11871, 0xFF),
         [](canvas* d) { EXPECT_EQ(d->auto_painting_settings->style, 0); }},
        {"auto-painting settings that are not numbers", Code("APST"), std::vector<uint8_t>(11872, 0xFF),
         [](canvas* d) { EXPECT_FLOAT_EQ(d->auto_painting_settings->stroke_length, 1.0f); }},
        {"annotations counting more than they hold",
         Code("ANNO"),
         {0x03, 0xE8, 0, 1, 0, 2, 0, 3, 0, 4, 0},
         [](canvas* d) { EXPECT_TRUE(Annotations(d).empty()); }},
        {"a negative annotation count",
         Code("ANNO"),
         {0x80, 0x00},
         [](canvas* d) { EXPECT_TRUE(Annotations(d).empty()); }},
        {"mosaic tiles counting more than they hold",
         Code("MOSA"),
         {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         [](canvas* d) { EXPECT_TRUE(Tiles(d).empty()); }},
        {"a mosaic tile with reversed bounds",
         Code("MOSA"),
         {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
         [](canvas* d) { EXPECT_TRUE(Tiles(d).empty()); }},
        {"paths without their mark",
         Code("JNKT"),
         {'J', 'N', 'K', 'X', 0, 0},
         [](canvas* d) { EXPECT_TRUE(emptyqueue(&d->selection_paths)); }},
        {"paths counting more than they hold",
         Code("JNKT"),
         {'J', 'N', 'K', 'T', 0x7F, 0xFF, 0, 0},
         [](canvas* d) { EXPECT_TRUE(emptyqueue(&d->selection_paths)); }},
        {"a ruler unit the rulers do not have",
         Code("RULR"),
         {1, 1, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
         [](canvas* d)
         {
             EXPECT_EQ(d->guide_prefs->unit, 2);
             EXPECT_EQ(d->guide_prefs->shown, 0);
             EXPECT_EQ(d->guides->flags[0], 0);
         }},
        {"a ruler origin between pixels and one beyond 16 bits",
         Code("RULR"),
         {0, 1, 0, 1, 0, 10, 0x80, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 1},
         [](canvas* d)
         {
             EXPECT_EQ(d->guide_prefs->origin_h, 11) << "10.5 rounds up";
             EXPECT_EQ(d->guide_prefs->origin_v, 32767);
             EXPECT_EQ(d->guide_prefs->snap, 1);
             EXPECT_EQ(d->guides->flags[1], 1) << "snapping to guides";
         }},
        {"a ruler record one byte short",
         Code("RULR"),
         {1, 1, 0, 3, 0, 12, 0, 0, 0, 4, 0, 0, 1},
         [](canvas* d)
         {
             EXPECT_EQ(d->guide_prefs->unit, 2);
             EXPECT_EQ(d->guide_prefs->shown, 0);
             EXPECT_EQ(d->guide_prefs->origin_h, 0);
             EXPECT_EQ(d->guides->flags[0], 0);
         }},
        {"a Pascal annotation with zero bytes inside",
         Code("ANNO"),
         {0, 1, 0, 1, 0, 2, 0, 3, 0, 4, 4, 'S', 0, 0, 'x'},
         [](canvas* d)
         {
             EXPECT_EQ(Annotations(d), std::vector<std::string>{"1,2>3,4 S"});
             EXPECT_EQ(Bytes(pack_annotations(d)),
                       (std::vector<uint8_t>{0, 1, 0, 1, 0, 2, 0, 3, 0, 4, 1, 'S'}))
                 << "it writes back as read";
         }},
        {"a Pascal note with zero bytes inside",
         Code("NOTE"),
         {9, 'S', 0, 0, 'x', 0, 0, 0, 0, 0},
         [](canvas* d) { EXPECT_EQ(d->notes, TZkStringUTF8("S")); }},
        {"a paper whose grain is past its end",
         Code("JNPG"),
         {0, 100, 0, 100, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3},
         [](canvas* d) { EXPECT_EQ(d->paper, nullptr); }},
        {"a paper with a name past its end",
         Code("JNPG"),
         {0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0x7F, 0xFF},
         [](canvas* d) { EXPECT_EQ(d->paper, nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        canvas* read = Read(DocumentWith({{c.type, c.payload}}));
        ASSERT_NE(read, nullptr) << "a bad resource never refuses the document";
        c.check(read);
        dispose_picture(read);
    }
}

TEST_F(NativeResources, EveryTruncatedPayloadIsRefusedWhole)
{
    Furnish();
    layer* l = dynamic_cast<layer*>(queue_cruiser(doc->members.next));
    const std::vector<uint8_t> anno = Bytes(pack_annotations(doc));
    const std::vector<uint8_t> tiles = Bytes(pack_mosaic_tiles(doc));
    const std::vector<uint8_t> paths = Bytes(pack_frisket_queue(&l->selection_paths, 0, true));
    const std::vector<uint8_t> paper =
        Bytes(Halvane::Tavrin::Content::LegacyPaperConverter::CreateHandle(*doc->paper));
    ASSERT_FALSE(anno.empty() || tiles.empty() || paths.empty() || paper.empty());

    canvas* empty = make_picture(4, 4, "Empty.rif", 0x00FFFFFF, false, false);
    ASSERT_NE(empty, nullptr);
    for (size_t n = 0; n < anno.size(); ++n)
    {
        // A payload cut at its padding byte still holds every annotation.
        const bool whole = n + 1 == anno.size() && anno.size() % 2 == 0 && anno.back() == 0;
        EXPECT_EQ(unpack_annotations(empty, anno.data(), n, nullptr, 0), whole) << n;
        if (!whole)
        {
            EXPECT_TRUE(Annotations(empty).empty()) << n;
        }
        free_annotations(empty);
    }
    for (size_t n = 0; n < tiles.size(); ++n)
    {
        EXPECT_FALSE(unpack_mosaic_tiles(empty, tiles.data(), n)) << n;
        EXPECT_TRUE(Tiles(empty).empty()) << n;
    }
    for (size_t n = 0; n < paths.size(); ++n)
    {
        EXPECT_FALSE(unpack_frisket_queue(&empty->selection_paths, paths.data(), n)) << n;
        EXPECT_TRUE(emptyqueue(&empty->selection_paths)) << n;
    }
    for (size_t n = 0; n < paper.size(); ++n)
    {
        Halvane::Tavrin::Content::Paper kept(L"kept", L"Kept", 0, 0, {});
        EXPECT_FALSE(Halvane::Tavrin::Content::LegacyPaperConverter::GetData(paper.data(), n, kept)) << n;
        EXPECT_EQ(kept.GetUniqueId(), L"kept") << n;
    }
    dispose_picture(empty);
}

TEST_F(NativeResources, UTF8AnnotationTextsWinOnlyWhenTheyMatchTheAnnotations)
{
    AddAnnotation(doc, 1, 1, 2, 2, "Première");
    const std::vector<uint8_t> anno = Bytes(pack_annotations(doc));
    const std::vector<uint8_t> anou = Bytes(pack_annotations_utf8(doc));
    AddAnnotation(doc, 3, 3, 4, 4, "Seconde");
    const std::vector<uint8_t> two = Bytes(pack_annotations_utf8(doc));
    canvas* read = make_picture(4, 4, "Read.rif", 0x00FFFFFF, false, false);
    ASSERT_NE(read, nullptr);

    ASSERT_TRUE(unpack_annotations(read, anno.data(), anno.size(), anou.data(), anou.size()));
    EXPECT_EQ(Annotations(read), std::vector<std::string>{"1,1>2,2 Première"});
    free_annotations(read);
    ASSERT_TRUE(unpack_annotations(read, anno.data(), anno.size(), two.data(), two.size()));
    ASSERT_EQ(Annotations(read).size(), 1u) << "UTF-8 texts of other annotations are not taken";
    free_annotations(read);
    dispose_picture(read);
}

TEST_F(NativeResources, PathsNestedPastTheLimitAreRefused)
{
    // Each level one path with no point and one sub-path.
    std::vector<uint8_t> payload = {'J', 'N', 'K', 'T', 0, 1};
    for (int level = 0; level <= kMaxPackedPathNesting; ++level)
        payload.insert(payload.end(),
                       {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, uint8_t(level < kMaxPackedPathNesting)});
    queue paths;
    initqueue(&paths);
    EXPECT_FALSE(unpack_frisket_queue(&paths, payload.data(), payload.size()));
    EXPECT_TRUE(emptyqueue(&paths));

    payload[6 + 12 * (kMaxPackedPathNesting - 1) + 11] = 0; // one level less
    payload.resize(6 + 12 * kMaxPackedPathNesting);
    EXPECT_TRUE(unpack_frisket_queue(&paths, payload.data(), payload.size()));
    free_frisket_queue(&paths);
}

TEST_F(NativeResources, LayersWithoutARecordTakeNumberedDefaultNames)
{
    TestServices::Install();
    const std::string strings = folder + "/Strings.xml";
    std::ofstream(strings) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"Str#\">"
                              "<string key=\"1_239\" value=\"Layer %d\"/></category></strings>";
    ASSERT_TRUE(Halvane::Tavrin::Utility::String::Table::instance()->load(strings.c_str(), false, false));
    for (int i = 0; i < 2; ++i)
    {
        layer* l = make_picture_scrap(new layer(), 3, 3, 0, false);
        l->name = "Named";
        insqueue(doc->members.prev, l);
    }
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Group";
    insqueue(doc->members.prev, group);
    doc->save_uncompressed = true;
    std::string file = Written(doc);
    // Without their records ('IPAR', 'UniN') the layers keep the names
    // they were given when made.
    for (const char* type : {"IPAR", "UniN"})
        for (size_t at = file.find(type); at != std::string::npos; at = file.find(type, at + 1))
            file[at] = 'x';
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    std::vector<std::string> names;
    for (queue* q = read->members.next; q != &read->members; q = q->next)
        names.push_back(queue_cruiser(q)->name.GetUTF8());
    dispose_picture(read);
    Halvane::Tavrin::Framework::SetAppServicesFactory(nullptr);
    ASSERT_EQ(names.size(), 3u);
    // The first layer holds the others: a layer is a container in these
    // files, and without a record every depth is 1.
    EXPECT_EQ(names, (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
}

TEST_F(NativeResources, ReadingShowsProgressAndACancelEndsItWithoutAnAlert)
{
    Furnish();
    const std::string file = Written(doc);
    const ProgressMeter::State before = ProgressMeter::Current();
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    dispose_picture(read);
    const ProgressMeter::State after = ProgressMeter::Current();
    EXPECT_EQ(after.started, before.started + 1);
    EXPECT_EQ(after.ended, before.ended + 1);
    EXPECT_FALSE(after.shown);
    EXPECT_GT(after.fraction, 0xC000) << "progress follows the stream position to the last block";
    EXPECT_LE(after.fraction, 0x10000);
    const int advances = after.advances;
    EXPECT_GE(advances, 16 + 5) << "a step a row";

    struct Counted : IAlertMessageBox
    {
        Counted() { SetAlertMessageBox(this); }
        ~Counted() override { SetAlertMessageBox(nullptr); }
        unsigned char showText(const std::wstring&, short) override { return ++shown, 1; }
        int shown = 0;
    } alerts;
    for (int at : {1, advances / 2, advances})
    {
        SCOPED_TRACE(at);
        ProgressMeter::RequestCancelAtAdvance(at);
        EXPECT_EQ(Read(file), nullptr);
        EXPECT_EQ(alerts.shown, 0);
        EXPECT_FALSE(ProgressMeter::Current().shown);
    }
}

TEST_F(NativeResources, ThePreviewIsAJPEGNamedCompositeWhenOneCanBeMade)
{
    struct Uninstall
    {
        ~Uninstall() { canvas_host.canvas_preview = nullptr; }
    } uninstall;
    const auto written = [&](bool with_preview)
    {
        CMemoryDataStream out;
        EXPECT_EQ(write_RIFF(&out, doc, true, with_preview), 0);
        return out.bytes();
    };
    EXPECT_TRUE(Resource(written(true), 0, Code("TJPG")).empty()) << "no preview maker: no preview";

    canvas_host.canvas_preview = [](int size, canvas* document) -> canvas*
    {
        EXPECT_EQ(size, kPreviewSize);
        canvas* preview =
            make_picture(document->height / 2, document->width / 2, "", 0x00FFFFFF, false, false);
        std::vector<uint32_t> row(size_t(preview->width), 0x00C02010);
        for (int16_t y = 0; y < preview->height; ++y)
            preview->pd.database()->pb_put(y, 0, preview->width, row.data());
        return preview;
    };
    std::string jpeg;
    int width = 0, height = 0;
    ASSERT_TRUE(createJPEGPreview(doc, jpeg, width, height));
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 8);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
    EXPECT_EQ(uint8_t(jpeg[1]), 0xD8) << "a JPEG stream";

    std::string name;
    const std::string file = written(true);
    const std::vector<uint8_t> stored = Resource(file, 0, Code("TJPG"), &name);
    EXPECT_EQ(std::string(stored.begin(), stored.end()), jpeg);
    EXPECT_EQ(name, "Composite");
    EXPECT_TRUE(Resource(written(false), 0, Code("TJPG")).empty());
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Written(read), written(false)) << "the reader passes the preview over";
    dispose_picture(read);
}

namespace
{
int16_t gPathAnswer = 0;
int gPathQuestions = 0;
bool gPathLoss = false;
std::vector<std::string> gConverted;
} // namespace

// Paths stored with the document: the question whether they become shapes,
// asked only when the open asks and the file has paths, its answer
// remembered, or the remembered one reused.
TEST_F(NativeResources, StoredPathsAskWhetherToBecomeShapesAndEachAnswerDoesItsPart)
{
    struct Uninstall
    {
        ~Uninstall()
        {
            native_paths_host = {};
            convert_paths_reply = 0;
        }
    } uninstall;
    native_paths_host.ask_to_convert_paths_to_shapes = []
    {
        ++gPathQuestions;
        return gPathAnswer;
    };
    native_paths_host.convert_frisket_q_to_shapes = [](queue* paths, canvas* d)
    {
        gConverted.push_back(Paths(paths));
        // Shapes are made of what the list holds; the list is taken.
        free_frisket_queue(paths);
        insqueue(d->members.prev, make_picture_scrap(new layer(), 1, 1, 0, false));
        return gPathLoss;
    };
    // Files of older versions kept the document's paths; this one's writer
    // does not.
    queue list;
    initqueue(&list);
    AddPath(&list, 3, 2);
    AddPath(&list, 2, 4);
    const std::string stored = Paths(&list);
    const std::string file = DocumentWith({{Code("JNKT"), Bytes(pack_frisket_queue(&list, 0, true))}});
    free_frisket_queue(&list);
    const std::string plain = DocumentWith({});

    struct Case
    {
        const char* what;
        bool ask, reuse, with_paths;
        int16_t answer, remembered;
        bool loss;
        bool opens;
        int questions;
        bool converted;
        int16_t reply_after;
        bool alert;
        bool paths_kept;
    };
    const Case cases[] = {
        {"answer 0 drops the paths", true, false, true, 0, 1, false, true, 1, false, 0, false, false},
        {"answer 1 makes shapes of them", true, false, true, 1, 0, false, true, 1, true, 1, false, false},
        {"a conversion that loses some shows alert 11", true, false, true, 1, 0, true, true, 1, true, 1, true,
         false},
        {"answer 2 stops the open", true, false, true, 2, 0, false, false, 1, false, 2, false, false},
        {"the remembered answer is reused unasked", true, true, true, 0, 1, false, true, 0, true, 1, false,
         false},
        {"a remembered stop is reused too", true, true, true, 1, 2, false, false, 0, false, 2, false, false},
        {"without asking the paths stay paths", false, false, true, 1, 1, false, true, 0, false, 1, false,
         true},
        {"a file without paths asks nothing", true, false, false, 2, 1, false, true, 0, false, 1, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gPathAnswer = c.answer, gPathLoss = c.loss, gPathQuestions = 0;
        gConverted.clear();
        convert_paths_reply = c.remembered;
        CaughtAlerts alerts;
        CMemoryDataStream in(c.with_paths ? file : plain);
        OpenRiffOptions options;
        options.read_resources = true;
        options.ask_convert_paths = c.ask;
        options.reuse_answer = c.reuse;
        canvas* read = open_RIFF(&in, "Read.rif", options);
        EXPECT_EQ(read != nullptr, c.opens);
        EXPECT_EQ(gPathQuestions, c.questions);
        EXPECT_EQ(convert_paths_reply, c.reply_after);
        EXPECT_EQ(gConverted, c.converted ? std::vector<std::string>{stored} : std::vector<std::string>{});
        EXPECT_EQ(alerts.Saw("1_11"), c.alert);
        if (read)
        {
            EXPECT_EQ(Paths(&read->selection_paths), c.paths_kept ? stored : std::string());
            EXPECT_EQ(read->members.next != &read->members, c.converted) << "the shapes are the document's";
            dispose_picture(read);
        }
    }
}

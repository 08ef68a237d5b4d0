// Text layers in native files: their resources, round trips and text data
// that does not unpack.
#include "ByteSwap.h"
#include "NativeDocument.h"
#include "RiffBlock.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Text/CText.h"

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

text_cruiser* MakeText(const std::u16string& characters, int16_t left, int16_t top)
{
    auto* t = new text_cruiser();
    t->kind = kCruiserText;
    t->origin_h = left;
    t->origin_v = top;
    t->text = make_text(left * 65536, top * 65536, (left + 40) * 65536, (top + 12) * 65536);
    t->text->characters = characters;
    t->text->ColorChange(0x00102030);
    t->text->ShadowColorChange(0x00405060);
    return t;
}

class NativeText : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(16, 20, "Text.rif", 0x00FFFFFF, false, false);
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
    // The resource of the n-th block after the document's.
    std::string LayerResource(const std::string& file, const char (&type)[5], int n = 1)
    {
        int64_t base = 0;
        for (int i = 0; i < n; ++i)
        {
            RIFF_Header h;
            UnpackRiffHeader(reinterpret_cast<const uint8_t*>(file.data()) + base, h);
            base += h.next_block;
        }
        CMemoryDataStream in(file);
        RIFF_IO_Block* block = ri_open(&in, 256, base);
        if (!block)
            return "no block";
        Handle r = ri_GetResource(block, Code(type), 0);
        ri_close(block);
        if (!r)
            return "none";
        std::string bytes(*r, size_t(GetHandleSize(r)));
        DisposeHandle(r);
        return bytes;
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(NativeText, TextLayersInGroupsRoundTripAndRewriteTheSameBytes)
{
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Group";
    insqueue(doc->members.prev, group);
    // Beyond the basic plane too: a surrogate pair.
    text_cruiser* inner = MakeText(u"Caf\u00e9 \U0001F58C\nsecond line", 3, 4);
    inner->selected = 1;
    insqueue(group->members.prev, inner);
    text_cruiser* top = MakeText(u"Top", 1, 2);
    insqueue(doc->members.prev, top);

    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    const std::string file = out.bytes();
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    auto* g = static_cast<cruiser_group*>(queue_cruiser(read->members.next));
    ASSERT_EQ(g->kind, kCruiserGroup);
    auto* back = dynamic_cast<text_cruiser*>(queue_cruiser(g->members.next));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text->characters, inner->text->characters);
    EXPECT_EQ(back->text->GetColor(), 0x00102030u);
    EXPECT_EQ(back->text->GetShadowColor(), 0x00405060u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back->text->box[i], inner->text->box[i]) << i;
    EXPECT_EQ(back->level, 2);
    EXPECT_EQ(back->origin_h, 3);
    EXPECT_EQ(back->origin_v, 4);
    EXPECT_STREQ(back->name.GetUTF8(), "Café \xF0\x9F\x96\x8C");
    EXPECT_EQ(read->selected_cruiser, back);
    auto* back_top = dynamic_cast<text_cruiser*>(queue_cruiser(g->next));
    ASSERT_NE(back_top, nullptr);
    EXPECT_EQ(back_top->level, 1);
    EXPECT_EQ(back_top->text->characters, u"Top");

    CMemoryDataStream again;
    ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
    EXPECT_EQ(again.bytes(), file);
    dispose_picture(read);
}

TEST_F(NativeText, TheTextsResourcesAreItsPackingItsUtf8AndItsDepth)
{
    insqueue(doc->members.prev, MakeText(u"Hi", 0, 0));
    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    EXPECT_EQ(LayerResource(out.bytes(), "txtu"), std::string("Hi\0", 3));
    EXPECT_EQ(LayerResource(out.bytes(), "TXGL"), std::string("\0\1", 2));
    const std::string packed = LayerResource(out.bytes(), "TEXT");
    ASSERT_EQ(packed.size(), 30u + 4u);
    EXPECT_EQ(packed.substr(0, 2), std::string("\0\x0B", 2)); // version 11
    EXPECT_EQ(packed.substr(30), std::string("\0H\0i", 4));
}

TEST_F(NativeText, TextThatDoesNotUnpackIsDroppedAndTheRestKept)
{
    layer* below = make_picture_scrap(new layer(), 2, 2, 0, false);
    below->name = "Below";
    insqueue(doc->members.prev, below);
    insqueue(doc->members.prev, MakeText(u"Lost", 0, 0));
    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    const std::string good = out.bytes();
    // The packed text's count no longer matches its length, or its version
    // is another.
    for (size_t field : {size_t(29), size_t(1)})
    {
        SCOPED_TRACE(field);
        const std::string packed = LayerResource(good, "TEXT", 2);
        ASSERT_EQ(packed.size(), 38u);
        std::string file = good;
        const size_t at = file.find(packed);
        ASSERT_NE(at, std::string::npos);
        file[at + field] = char(file[at + field] + 1);
        canvas* read = Read(file);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->members.next, &read->members);
        EXPECT_STREQ(queue_cruiser(read->members.next)->name.GetUTF8(), "Below");
        EXPECT_EQ(read->members.next->next, &read->members);
        dispose_picture(read);
    }
}

TEST_F(NativeText, APackedTextWithoutItsUtf8EndsAtAZeroCharacter)
{
    insqueue(doc->members.prev, MakeText(std::u16string(u"ab\0cd", 5), 2, 3));
    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    std::string file = out.bytes();
    // Without 'txtu' only the packed text is read.
    const size_t at = file.find("txtu");
    ASSERT_NE(at, std::string::npos);
    file[at] = 'x';
    canvas* read = Read(file);
    ASSERT_NE(read, nullptr);
    auto* back = dynamic_cast<text_cruiser*>(queue_cruiser(read->members.next));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text->characters, u"ab");
    CMemoryDataStream again, twice;
    ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
    canvas* reread = Read(again.bytes());
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(write_RIFF(&twice, reread, true, false), 0);
    EXPECT_EQ(twice.bytes(), again.bytes()) << "what reads writes the same bytes again";
    dispose_picture(reread);
    dispose_picture(read);
}

namespace
{
// Plug-in layers for the format alone: bytes 0 and 1 are the two flags; a
// 'T' in byte 2 marks a layer of the retired dynamic-text plug-in, whose
// saved data (the packed text) follows.
void InstallLegacyTextHost()
{
    native_plugin_host.allocate = []() -> cruiser_plugin* { return new cruiser_plugin(); };
    native_plugin_host.pack = [](cruiser_plugin* item, bool pixels, bool source) -> Handle
    {
        const Size data = item->plugin_data ? GetHandleSize(item->plugin_data) : 0;
        Handle h = NewHandle(3 + data);
        (*h)[0] = char(pixels), (*h)[1] = char(source), (*h)[2] = 'T';
        if (data)
            std::memcpy(*h + 3, *item->plugin_data, size_t(data));
        return h;
    };
    native_plugin_host.unpack = [](Handle h, cruiser_plugin* item, bool* pixels, bool* source, bool* legacy)
    {
        const Size size = GetHandleSize(h);
        if (size < 3 || (*h)[2] != 'T')
            return false;
        *pixels = (*h)[0] != 0, *source = (*h)[1] != 0, *legacy = true;
        if (size > 3)
        {
            item->plugin_data = NewHandle(size - 3);
            std::memcpy(*item->plugin_data, *h + 3, size_t(size - 3));
        }
        return true;
    };
}

struct UninstallPluginHost
{
    ~UninstallPluginHost() { native_plugin_host = {}; }
};

// A layer of the retired plug-in at (left, top), 4 by 6 pixels, whose saved
// data is the given bytes.
cruiser_plugin* LegacyTextLayer(const std::vector<uint8_t>& data, int16_t left, int16_t top)
{
    auto* item = static_cast<cruiser_plugin*>(make_picture_scrap(new cruiser_plugin(), 4, 6, 0, false));
    item->kind = kCruiserPlugin;
    item->name = "Caption";
    item->origin_h = left, item->origin_v = top;
    item->bounds = Rect{top, left, int16_t(top + 4), int16_t(left + 6)};
    for (int16_t row = 0; row < 4; ++row)
    {
        const std::vector<uint32_t> pixels(6, 0xFF204060u + uint32_t(row));
        item->pd.database()->pb_put(row, 0, 6, pixels.data());
    }
    if (!data.empty())
    {
        item->plugin_data = NewHandle(Size(data.size()));
        std::memcpy(*item->plugin_data, data.data(), data.size());
    }
    return item;
}

std::vector<uint8_t> PackedText(const std::u16string& characters)
{
    text_cruiser* t = MakeText(characters, 30, 40);
    std::vector<uint8_t> packed = t->text->PackData_v11();
    delete t;
    return packed;
}
} // namespace

TEST_F(NativeText, ALayerOfTheRetiredTextPlugInBecomesATextLayerInItsPlace)
{
    UninstallPluginHost uninstall;
    InstallLegacyTextHost();
    layer* below = make_picture_scrap(new layer(), 2, 2, 0, false);
    below->name = "Below";
    insqueue(doc->members.prev, below);
    cruiser_group* group = make_empty_cruiser_group();
    group->name = "Group";
    insqueue(doc->members.prev, group);
    cruiser_plugin* legacy = LegacyTextLayer(PackedText(u"Old words"), 7, 5);
    legacy->selected = 1;
    insqueue(group->members.prev, legacy);
    layer* above = make_picture_scrap(new layer(), 2, 2, 0, false);
    above->name = "Above";
    insqueue(doc->members.prev, above);
    // A source after its pixels goes with the plug-in layer.
    layer* source = make_picture_scrap(new layer(), 3, 5, 0, false);
    legacy->source_layer = source;

    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    canvas* read = Read(out.bytes());
    ASSERT_NE(read, nullptr);
    std::vector<std::string> top;
    for (queue* q = read->members.next; q != &read->members; q = q->next)
        top.push_back(queue_cruiser(q)->name.GetUTF8());
    EXPECT_EQ(top, (std::vector<std::string>{"Below", "Group", "Above"}));
    auto* g = static_cast<cruiser_group*>(queue_cruiser(read->members.next->next));
    ASSERT_EQ(g->kind, kCruiserGroup);
    ASSERT_NE(g->members.next, &g->members);
    EXPECT_EQ(g->members.next->next, &g->members) << "the text layer alone, no plug-in layer";
    auto* words = dynamic_cast<text_cruiser*>(queue_cruiser(g->members.next));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->kind, kCruiserText);
    EXPECT_EQ(words->text->characters, u"Old words");
    EXPECT_STREQ(words->name.GetUTF8(), "Caption") << "the plug-in layer's name, not one from the text";
    EXPECT_EQ(words->level, 2);
    EXPECT_EQ(read->selected_cruiser, words);
    EXPECT_EQ(words->text->box[0], 7 * 65536) << "its top-left on the plug-in layer's";
    EXPECT_EQ(words->text->box[1], 5 * 65536);
    EXPECT_EQ(words->text->box[2] - words->text->box[0], 40 * 65536) << "its size kept";
    EXPECT_EQ(words->text->GetColor(), 0x00102030u);

    // Saved again it is a text layer, which reads and writes as one.
    CMemoryDataStream again;
    ASSERT_EQ(write_RIFF(&again, read, true, false), 0);
    EXPECT_EQ(LayerResource(again.bytes(), "txtu", 3), std::string("Old words\0", 10));
    canvas* reread = Read(again.bytes());
    ASSERT_NE(reread, nullptr);
    CMemoryDataStream twice;
    ASSERT_EQ(write_RIFF(&twice, reread, true, false), 0);
    EXPECT_EQ(twice.bytes(), again.bytes());
    dispose_picture(reread);
    dispose_picture(read);
}

TEST_F(NativeText, ARetiredTextPlugInLayerWhoseTextDoesNotUnpackStaysAPixelLayer)
{
    UninstallPluginHost uninstall;
    InstallLegacyTextHost();
    std::vector<uint8_t> wrong_count = PackedText(u"Lost");
    wrong_count[29] = uint8_t(wrong_count[29] + 1);
    std::vector<uint8_t> other_version = PackedText(u"Lost");
    other_version[1] = 10;
    const struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"no saved data", {}},
        {"a count that does not match", wrong_count},
        {"another version", other_version},
        {"a few bytes", {0, 11, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        canvas* one = make_picture(16, 20, "One.rif", 0x00FFFFFF, false, false);
        ASSERT_NE(one, nullptr);
        cruiser_plugin* legacy = LegacyTextLayer(c.data, 2, 3);
        insqueue(one->members.prev, legacy);
        CMemoryDataStream out;
        ASSERT_EQ(write_RIFF(&out, one, true, false), 0);
        canvas* read = Read(out.bytes());
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->members.next, &read->members);
        EXPECT_EQ(read->members.next->next, &read->members);
        auto* back = dynamic_cast<layer*>(queue_cruiser(read->members.next));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind, kCruiserPixels) << "it shows its last pixels";
        EXPECT_STREQ(back->name.GetUTF8(), "Caption");
        std::vector<uint32_t> row(6);
        back->pd.database()->pb_get(3, 0, 6, row.data());
        EXPECT_EQ(row, std::vector<uint32_t>(6, 0xFF204063u));
        dispose_picture(read);
        dispose_picture(one);
    }
}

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

#include <gtest/gtest.h>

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

#include "PngFile.h"
#include "OpenHub.h"
#include "PngFixtures.h"
#include "SaveHub.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Memory/ImageLimits.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
canvas* Read(const std::string& bytes)
{
    CMemoryDataStream in(bytes);
    return open_PNG(&in, TZkStringUTF8("/tmp/Fixture.png"), false, false, false, false);
}

uint32_t Cell(picture* p, int16_t row, int16_t column)
{
    uint32_t cell = 0;
    p->pd.database()->pb_get(row, column, 1, &cell);
    return cell;
}

layer* TopLayer(canvas* doc)
{
    return emptyqueue(&doc->members) ? nullptr : dynamic_cast<layer*>(queue_cruiser(doc->members.prev));
}

// The decoded RGBA bytes and pHYs of a PNG file.
struct Decoded
{
    uint32_t width = 0, height = 0;
    int color_type = -1;
    std::vector<uint8_t> rgba;
    uint32_t phys_x = 0;
    bool has_phys = false;
};

Decoded Decode(const std::string& bytes)
{
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return d;
    image.format = PNG_FORMAT_RGBA;
    d.width = image.width;
    d.height = image.height;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr);
    // The colour type and pHYs straight from the header chunks.
    d.color_type = uint8_t(bytes[25]);
    const size_t at = bytes.find("pHYs");
    if (at != std::string::npos)
    {
        d.has_phys = true;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + 4);
        d.phys_x = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    return d;
}
} // namespace

class PngFile : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        TestServices::Install();
        ASSERT_TRUE(composite_init());
    }
    void TearDown() override
    {
        for (canvas* doc : made)
            dispose_picture(doc);
        composite_finalize();
        Platform::SetImagePixelLimitOverride(0);
        PictureRasterTest::TearDown();
    }
    canvas* Keep(canvas* doc)
    {
        if (doc)
            made.push_back(doc);
        return doc;
    }
    std::vector<canvas*> made;
};

TEST(PngSamples, GetColorUnpacksAndScalesEveryDepth)
{
    const uint8_t row[] = {0b10110100, 0xF0};
    EXPECT_EQ(getColor(row, 0, 1, true), 255);
    EXPECT_EQ(getColor(row, 1, 1, true), 0);
    EXPECT_EQ(getColor(row, 0, 2, false), 2);
    EXPECT_EQ(getColor(row, 0, 2, true), 170);
    EXPECT_EQ(getColor(row, 1, 2, true), 255);
    EXPECT_EQ(getColor(row, 2, 2, true), 85);
    EXPECT_EQ(getColor(row, 3, 2, true), 0);
    EXPECT_EQ(getColor(row, 2, 4, false), 15);
    EXPECT_EQ(getColor(row, 1, 8, false), 0xF0);
    EXPECT_EQ(getColor(row, 0, 0, true), 0);
    EXPECT_EQ(getColor(row, 0, 16, true), 0);
}

TEST_F(PngFile, GreyLevelsOfLowDepthsSpreadOverTheWholeRange)
{
    struct Case
    {
        int depth;
        std::vector<uint8_t> row;
        std::vector<uint8_t> levels;
    };
    const Case cases[] = {
        {1, {0b01000000}, {0, 255}},
        {2, {0b00011011}, {0, 85, 170, 255}},
        {4, {0x0F, 0x50}, {0, 255, 85, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        PngLayout layout;
        layout.width = uint32_t(c.levels.size());
        layout.depth = c.depth;
        layout.rows = {c.row};
        canvas* doc = Keep(Read(MakePng(layout)));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(emptyqueue(&doc->members));
        for (size_t x = 0; x < c.levels.size(); ++x)
        {
            const uint32_t v = c.levels[x];
            EXPECT_EQ(Cell(doc, 0, int16_t(x)), v << 16 | v << 8 | v) << x; // mask byte 0
        }
    }
}

TEST_F(PngFile, SixteenBitRgbaLandsOnANewSelectedLayerOverAHiddenCanvas)
{
    PngLayout layout;
    layout.width = 2;
    layout.depth = 16;
    layout.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // (0x1234, 0x5678, 0x9ABC, opaque) and a fully transparent pixel.
    layout.rows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}};
    canvas* doc = Keep(Read(MakePng(layout)));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->flags & kCruiserHidden);
    layer* l = TopLayer(doc);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(doc->selected_cruiser, l);
    EXPECT_EQ(Cell(l, 0, 0), 0x0012569Au);
    EXPECT_EQ(Cell(l, 0, 1) >> 24, 255u);
}

// The layer an image with alpha lands on is seen: its opaque pixels are the
// composite's, whatever the colour.
TEST_F(PngFile, AnImageWithAlphaIsSeenThroughItsLayer)
{
    PngLayout layout;
    layout.width = 3;
    layout.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.rows = {{0x2A, 0x63, 0xB5, 0xFF, 0xB5, 0x40, 0x2A, 0xFF, 0x00, 0x00, 0x00, 0xFF}};
    canvas* doc = Keep(Read(MakePng(layout)));
    ASSERT_NE(doc, nullptr);
    layer* l = TopLayer(doc);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->opacity, 0xFFFF);
    uint32_t row[3] = {};
    pb_get_composited(doc, 0, 0, 3, row, false, false, true);
    const uint32_t want[3] = {0x002A63B5, 0x00B5402A, 0x00000000};
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(row[x] & 0xFFFFFFu, want[x]) << x;
}

TEST_F(PngFile, PaletteTransparencyIsBlendedOverWhiteOnTheCanvas)
{
    PngLayout layout;
    layout.width = 3;
    layout.depth = 4;
    layout.color_type = PNG_COLOR_TYPE_PALETTE;
    layout.palette = {{0, 10, 20}, {30, 40, 50}, {0, 0, 0}};
    layout.palette_alpha = {0, 255, 128};
    layout.rows = {{0x01, 0x20}};
    canvas* doc = Keep(Read(MakePng(layout)));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(emptyqueue(&doc->members));
    EXPECT_FALSE(doc->flags & kCruiserHidden);
    EXPECT_EQ(Cell(doc, 0, 0), 0x00FFFFFFu); // transparency 0: white
    EXPECT_EQ(Cell(doc, 0, 1), 0x001E2832u); // 255: its own colour
    EXPECT_EQ(Cell(doc, 0, 2), 0x007F7F7Fu); // 128 over white from 0: 127
}

TEST_F(PngFile, AGreyKeyMakesALayerAndRgbKeysAreIgnored)
{
    PngLayout grey;
    grey.width = 2;
    grey.rows = {{7, 200}};
    grey.has_key = true;
    grey.key.gray = 7;
    canvas* doc = Keep(Read(MakePng(grey)));
    ASSERT_NE(doc, nullptr);
    layer* l = TopLayer(doc);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Cell(l, 0, 0), 0xFF000000u);
    EXPECT_EQ(Cell(l, 0, 1), 0x00C8C8C8u);

    PngLayout rgb;
    rgb.width = 1;
    rgb.color_type = PNG_COLOR_TYPE_RGB;
    rgb.rows = {{1, 2, 3}};
    rgb.has_key = true;
    rgb.key.red = 1, rgb.key.green = 2, rgb.key.blue = 3;
    canvas* opaque = Keep(Read(MakePng(rgb)));
    ASSERT_NE(opaque, nullptr);
    EXPECT_TRUE(emptyqueue(&opaque->members));
    EXPECT_EQ(Cell(opaque, 0, 0), 0xFF010203u);
}

TEST_F(PngFile, ResolutionComesFromAPhysChunkInMetres)
{
    struct Case
    {
        bool has_phys;
        uint32_t density;
        int unit;
        float resolution;
    };
    const Case cases[] = {
        {true, 2835, PNG_RESOLUTION_METER, 72.009f},
        {true, 2835, PNG_RESOLUTION_UNKNOWN, 72.0f},
        {false, 0, 0, 72.0f},
        {true, 0xFFFFFFFFu, PNG_RESOLUTION_METER, float(4294967295.0 * 0.0254)},
    };
    for (const Case& c : cases)
    {
        PngLayout layout;
        layout.rows = {{9}};
        layout.has_phys = c.has_phys;
        layout.phys = c.density;
        layout.phys_unit = c.unit;
        canvas* doc = Keep(Read(MakePng(layout)));
        ASSERT_NE(doc, nullptr);
        EXPECT_NEAR(doc->resolution, c.resolution, c.resolution * 1e-6) << c.density;
    }
}

TEST_F(PngFile, InterlacedImagesReadLikeTheirPlainForm)
{
    PngLayout layout;
    layout.width = 9;
    layout.height = 9;
    layout.color_type = PNG_COLOR_TYPE_RGB;
    for (uint32_t y = 0; y < layout.height; ++y)
    {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < layout.width; ++x)
            row.insert(row.end(), {uint8_t(x * 20), uint8_t(y * 20), uint8_t(x + y)});
        layout.rows.push_back(row);
    }
    canvas* plain = Keep(Read(MakePng(layout)));
    layout.interlaced = true;
    canvas* interlaced = Keep(Read(MakePng(layout)));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(interlaced, nullptr);
    for (int16_t y = 0; y < 9; ++y)
        for (int16_t x = 0; x < 9; ++x)
            ASSERT_EQ(Cell(plain, y, x), Cell(interlaced, y, x)) << y << "," << x;
    EXPECT_EQ(Cell(plain, 8, 3), 0xFF3CA00Bu);
}

// Rows after a fault in the image data were never decoded: they show the
// paper (white here), not whatever the buffers held.
TEST_F(PngFile, RowsAfterBrokenImageDataArePaperColour)
{
    PngLayout layout;
    layout.width = 64;
    layout.height = 200;
    layout.color_type = PNG_COLOR_TYPE_RGB;
    layout.compression_level = 0; // stored: a cut ends the rows where it falls
    for (uint32_t y = 0; y < layout.height; ++y)
        layout.rows.push_back(std::vector<uint8_t>(layout.width * 3, uint8_t(0x10 + y)));
    const std::string whole = MakePng(layout);
    const size_t idat = whole.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // About half of the image data, then the stream ends.
    const std::string cut = whole.substr(0, idat + 4 + (layout.height / 2) * (layout.width * 3 + 1));
    canvas* doc = Keep(Read(cut));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Cell(doc, 0, 5), 0xFF101010u);
    EXPECT_EQ(Cell(doc, 1, 5), 0xFF111111u);
    EXPECT_EQ(Cell(doc, 199, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Cell(doc, 199, 63), 0xFFFFFFFFu);
}

TEST_F(PngFile, SizesBeyondThePixelLimitAreRefusedBeforeAllocating)
{
    PngLayout layout;
    layout.width = 20;
    layout.height = 10;
    layout.rows.assign(10, std::vector<uint8_t>(20, 1));
    const std::string bytes = MakePng(layout);
    Platform::SetImagePixelLimitOverride(199);
    EXPECT_EQ(Read(bytes), nullptr);
    Platform::SetImagePixelLimitOverride(200);
    EXPECT_NE(Keep(Read(bytes)), nullptr);
}

TEST_F(PngFile, BrokenFilesGiveNoDocument)
{
    PngLayout layout;
    layout.rows = {{1}};
    const std::string good = MakePng(layout);
    const std::string cases[] = {
        "",
        "not a png at all",
        good.substr(0, 8),  // signature only
        good.substr(0, 20), // header cut short
        std::string(good).replace(12, 4, "IHDX"),
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(Read(bytes), nullptr) << bytes.size();
    int16_t height = -5, width = -5;
    CMemoryDataStream in(good);
    read_PNG_size(&in, height, width);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(width, 1);
    CMemoryDataStream bad("nope");
    read_PNG_size(&bad, height, width);
    EXPECT_EQ(height, 1);
}

class PngWriting : public PngFile
{
protected:
    canvas* Document(int16_t height, int16_t width, uint32_t fill)
    {
        return Keep(make_picture(height, width, TZkStringUTF8((folder + "/Written.png").c_str()), fill, false,
                                 false));
    }
    std::string Written(canvas*)
    {
        std::ifstream in(folder + "/Written.png", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

TEST_F(PngWriting, AShownCanvasWritesOpaqueAtItsResolution)
{
    canvas* doc = Document(3, 4, 0x80112233);
    ASSERT_NE(doc, nullptr);
    doc->resolution = 72.0f;
    ASSERT_EQ(create_PNG(doc, true, false), 0);
    const Decoded d = Decode(Written(doc));
    ASSERT_EQ(d.width, 4u);
    ASSERT_EQ(d.height, 3u);
    EXPECT_EQ(d.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_TRUE(d.has_phys);
    EXPECT_EQ(d.phys_x, 2834u);
    EXPECT_EQ(Written(doc).find("iCCP"), std::string::npos) << "no profile is embedded unless asked";
    EXPECT_EQ(d.rgba[0], 0x11);
    EXPECT_EQ(d.rgba[1], 0x22);
    EXPECT_EQ(d.rgba[2], 0x33);
    for (size_t i = 3; i < d.rgba.size(); i += 4)
        ASSERT_EQ(d.rgba[i], 255) << i;
}

TEST_F(PngWriting, AHiddenCanvasKeepsTheLayersTransparency)
{
    canvas* doc = Document(2, 2, 0x00FFFFFF);
    ASSERT_NE(doc, nullptr);
    doc->resolution = 300.0f;
    layer* l = create_layer_hide_canvas(doc);
    ASSERT_NE(l, nullptr);
    const uint32_t pixels[2] = {0x00A0B0C0, 0xFF000000};
    l->pd.database()->pb_put(0, 0, 2, pixels);
    ASSERT_EQ(create_PNG(doc, true, false), 0);
    Decoded d = Decode(Written(doc));
    ASSERT_EQ(d.rgba.size(), 16u);
    EXPECT_EQ(d.phys_x, 11811u);
    EXPECT_EQ(d.rgba[3], 255); // opaque layer pixel
    EXPECT_EQ(d.rgba[0], 0xA0);
    EXPECT_EQ(d.rgba[7], 0); // transparent
    // Without keep-transparency the same document is opaque.
    ASSERT_EQ(create_PNG(doc, false, false), 0);
    d = Decode(Written(doc));
    EXPECT_EQ(d.rgba[7], 255);

    // And reading the file back gives the layer again.
    ASSERT_EQ(create_PNG(doc, true, false), 0);
    canvas* back = Keep(Read(Written(doc)));
    ASSERT_NE(back, nullptr);
    layer* read = TopLayer(back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Cell(read, 0, 0), 0x00A0B0C0u);
    EXPECT_EQ(Cell(read, 0, 1) >> 24, 255u);
}

// Grey with alpha takes the single-channel path onto a new layer, the mask
// byte 255 minus alpha; the layer gets the next default layer name.
TEST_F(PngFile, GreyWithAlphaLandsOnANamedLayer)
{
    const std::string strings = folder + "/Strings.xml";
    std::ofstream(strings) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"Str#\">"
                              "<string key=\"1_239\" value=\"Layer %d\"/></category></strings>";
    ASSERT_TRUE(Halvane::Tavrin::Utility::String::Table::instance()->load(strings.c_str(), false, false));
    struct Case
    {
        int depth;
        std::vector<uint8_t> row;
        uint32_t first, second;
    };
    const Case cases[] = {
        {8, {0x40, 0xFF, 0xC0, 0x00}, 0x00404040u, 0xFFC0C0C0u},
        {16, {0x40, 0x11, 0xFF, 0xFF, 0xC0, 0x22, 0x80, 0x00}, 0x00404040u, 0x7FC0C0C0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        PngLayout layout;
        layout.width = 2;
        layout.depth = c.depth;
        layout.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
        layout.rows = {c.row};
        canvas* doc = Keep(Read(MakePng(layout)));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->flags & kCruiserHidden);
        layer* l = TopLayer(doc);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(doc->selected_cruiser, l);
        EXPECT_EQ(std::string(l->name.GetUTF8()), "Layer 1");
        EXPECT_EQ(Cell(l, 0, 0), c.first);
        EXPECT_EQ(Cell(l, 0, 1), c.second);
    }
}

// A palette index beyond the palette reads as black rather than past it.
TEST_F(PngFile, APaletteIndexBeyondThePaletteIsBlack)
{
    PngLayout layout;
    layout.width = 2;
    layout.depth = 2;
    layout.color_type = PNG_COLOR_TYPE_PALETTE;
    layout.palette = {{10, 20, 30}, {40, 50, 60}};
    layout.rows = {{0b01110000}};
    const std::string bytes = MakePng(layout);
    ASSERT_FALSE(bytes.empty());
    canvas* doc = Keep(Read(bytes));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Cell(doc, 0, 0), 0x0028323Cu);
    EXPECT_EQ(Cell(doc, 0, 1), 0x00000000u);
}

// A profile the document embeds is written as an iCCP chunk and comes back
// as the document's embedded profile when read.
TEST_F(PngWriting, AnEmbeddedProfileGoesRoundTheFile)
{
    canvas* doc = Keep(make_picture(2, 2, TZkStringUTF8((folder + "/Written.png").c_str()), 0x00102030, false,
                                    true));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->cm_document, nullptr);
    doc->cm_document->setEmbedProfile(true);
    const std::string profile = doc->cm_document->getProfileContent();
    ASSERT_FALSE(profile.empty());
    ASSERT_EQ(create_PNG(doc, false, false), 0);
    const std::string file = Written(doc);
    EXPECT_NE(file.find("iCCP"), std::string::npos);
    canvas* back = Keep(Read(file));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->cm_document, nullptr);
    EXPECT_TRUE(back->cm_document->embedProfile());
    EXPECT_EQ(back->cm_document->getProfileContent(), profile);
}

// Reverting to a file with alpha reads into the current document: its canvas
// is filled with the paper colour and hidden, the image lands on a new layer.
TEST_F(PngFile, RevertingToAnImageWithAlphaRefillsTheCanvas)
{
    canvas* doc = Keep(make_picture(1, 2, TZkStringUTF8("/tmp/Current.png"), 0x00123456, true, true));
    ASSERT_NE(doc, nullptr);
    canvas* const had = canvas_main_buffer;
    canvas_main_buffer = doc;
    PngLayout layout;
    layout.width = 2;
    layout.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.rows = {{0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00}};
    CMemoryDataStream in(MakePng(layout));
    canvas* read = open_PNG(&in, TZkStringUTF8("/tmp/Current.png"), true, false, false, false);
    canvas_main_buffer = had;
    ASSERT_EQ(read, doc) << "the current document, not a new one";
    const uint32_t paper = new_picture_paper_color() & 0xFFFFFFu;
    EXPECT_EQ(Cell(doc, 0, 0) & 0xFFFFFFu, paper);
    EXPECT_EQ(Cell(doc, 0, 1) & 0xFFFFFFu, paper);
    EXPECT_TRUE(doc->flags & kCruiserHidden);
    layer* l = TopLayer(doc);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Cell(l, 0, 0), 0x00FF0000u);
    EXPECT_EQ(Cell(l, 0, 1) >> 24, 255u);
}

// The meter counts each decoded row and each stored row against twice the
// height, reading and writing alike.
TEST_F(PngWriting, TheProgressMeterCountsRowsTwice)
{
    PngLayout layout;
    layout.width = 3;
    layout.height = 5;
    layout.rows.assign(5, std::vector<uint8_t>(3, 7));
    const int started = ProgressMeter::Current().started;
    ASSERT_NE(Keep(Read(MakePng(layout))), nullptr);
    EXPECT_EQ(ProgressMeter::Current().started, started + 1);
    EXPECT_FALSE(ProgressMeter::Current().shown);
    EXPECT_EQ(ProgressMeter::Current().advances, 10);
    EXPECT_EQ(ProgressMeter::Current().fraction, Fixed((9 << 16) / 10)) << "the last step is 9 of 10";

    canvas* doc = Document(4, 2, 0x00FFFFFF);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(create_PNG(doc, false, false), 0);
    EXPECT_EQ(ProgressMeter::Current().started, started + 2);
    EXPECT_EQ(ProgressMeter::Current().advances, 8);
}

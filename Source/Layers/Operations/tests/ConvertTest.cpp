#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/Align.h"
#include "Source/Layers/Operations/Convert.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Undo/UndoOperations.h"
#include "ScriptTokenSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr uint32_t kRed = 0x00FF0000u, kBlue = 0x000000FFu, kEmpty = 0xFF000000u;
}

TEST(ConvertPictureTest, ImportAcceptsOnlyBoundedFrames)
{
    const struct
    {
        int height, width;
        bool accepted;
    } cases[] = {
        {4000, 4000, true}, {4001, 4000, false}, {2, 10, true},      {1, 10, false},      {10, 1, false},
        {0, 0, false},      {10, 32768, false},  {400, 32767, true}, {32768, 400, false}, {-5, 10, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.height) + " x " + std::to_string(c.width));
        EXPECT_EQ(picture_import_acceptable(c.height, c.width), c.accepted);
    }
    EXPECT_EQ(import_band_rows(32767, 1000), 3);
    EXPECT_EQ(import_band_rows(100, 2), 2);
    EXPECT_EQ(export_band_rows(32767, 1000), 3);
    EXPECT_EQ(import_band_rows(0, 10), 0);
}

TEST_F(LayerOperationsTest, ImportedPictureBecomesAnOpaqueLayer)
{
    DrawnPicture drawing;
    drawing.height = 3;
    drawing.width = 4;
    drawing.draw = [](int first, int rows, uint32_t* band)
    {
        for (int r = 0; r < rows; ++r)
            if (first + r == 1)
                band[size_t(r) * 4 + 2] = kRed;
    };
    layer* made = convert_PICT_to_floater(drawing);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Pixel(made, 1, 2), kRed);
    EXPECT_EQ(Pixel(made, 0, 0), 0x00FFFFFFu) << "undrawn pixels are opaque white";
    EXPECT_EQ(made->bounds.bottom, 3);
    EXPECT_EQ(made->bounds.right, 4);
    EXPECT_EQ(made->transparency_masked, 0);
    EXPECT_EQ(made->opacity, 0xFFFF);
    dispose_cruiser(made);
    drawing.height = 1;
    EXPECT_EQ(convert_PICT_to_floater(drawing), nullptr);
}

TEST_F(LayerOperationsTest, ExportedPictureIsTheLayerOverPaper)
{
    layer* l = DocumentPixels(2, 3, 4, 2, kEmpty);
    ASSERT_NE(l, nullptr);
    for (int y = 3; y < 5; ++y)
        for (int x = 2; x < 6; ++x)
            PutPixel(l, y, x, y == 3 && x == 2 ? kEmpty : kBlue);
    LayerPicture out;
    ASSERT_TRUE(convert_floater_to_PICT(l, 0x00FFFFFFu, out));
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 2);
    EXPECT_EQ(out.pixels[1] & 0x00FFFFFFu, kBlue);
    EXPECT_EQ(out.pixels[0] & 0x00FFFFFFu, 0x00FFFFFFu) << "a transparent pixel shows the paper";
    dispose_cruiser(l);
}

TEST_F(LayerOperationsTest, ConvertToLayerCollapsesASelectedClosedGroup)
{
    cruiser_group* g = Group("Closed", {Pixels(0, 0, 10, 10, kRed), Pixels(5, 5, 10, 10, kBlue)});
    Append(doc, g);
    layer* other = Pixels(0, 0, 5, 5, kRed);
    Append(doc, other);
    MakeCurrent(g);
    convert_to_floater();
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0]->kind, kCruiserPixels);
    EXPECT_EQ(tops[0]->name, TZkStringUTF8("Closed"));
    EXPECT_EQ(Pixel(static_cast<picture*>(tops[0]), 12, 12), kBlue);
    EXPECT_EQ(tops[1], other);
    EXPECT_TRUE(convert_to_floater_undo_going);
}

TEST_F(LayerOperationsTest, ConvertToLayerWithNothingToConvertOpensNoUndo)
{
    layer* l = Pixels(0, 0, 5, 5, kRed);
    Append(doc, l);
    MakeCurrent(l);
    convert_to_floater();
    EXPECT_FALSE(convert_to_floater_undo_going);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
}

TEST_F(LayerOperationsTest, RasterizingOnlyGroupsAddsNothing)
{
    cruiser_group* g = Group("g", {});
    std::vector<picture*> rasters, temporaries;
    EXPECT_FALSE(rasterize_layers_list({g, nullptr}, rasters, temporaries));
    EXPECT_TRUE(rasters.empty());
    EXPECT_TRUE(temporaries.empty());
    layer* l = Pixels(0, 0, 5, 5, kRed);
    EXPECT_TRUE(rasterize_layers_list({g, l}, rasters, temporaries));
    EXPECT_EQ(rasters, (std::vector<picture*>{l}));
    EXPECT_TRUE(temporaries.empty());
    dispose_cruiser(g);
    dispose_cruiser(l);
}

TEST_F(LayerOperationsTest, MergedRastersCoverTheirUnion)
{
    layer* a = Pixels(0, 0, 10, 5, kRed);
    layer* b = Pixels(20, 10, 5, 5, kBlue);
    picture* merged = merge_alpha_channels(doc, {a, b});
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->bounds.right, 25);
    EXPECT_EQ(merged->bounds.bottom, 15);
    EXPECT_EQ(Pixel(merged, 2, 2), kRed);
    EXPECT_EQ(Pixel(merged, 12, 22), kBlue);
    EXPECT_EQ(Pixel(merged, 12, 2), kEmpty);
    EXPECT_EQ(merge_alpha_channels(doc, {}), nullptr);
    dispose_cruiser(merged);
    dispose_cruiser(a);
    dispose_cruiser(b);
}

TEST_F(LayerOperationsTest, LayerContentMovesToTheDatabaseStart)
{
    layer* l = PaintedPixels(10, 5, 20, 8, kRed);
    ASSERT_NE(l, nullptr);
    PutPixel(l, 6, 12, kBlue);
    convert_layer_to_floater(l);
    EXPECT_EQ(l->origin_h, 10);
    EXPECT_EQ(l->origin_v, 5);
    EXPECT_EQ(l->width, 20);
    EXPECT_EQ(l->height, 8);
    EXPECT_EQ(l->floating, 0);
    EXPECT_EQ(l->pd.database()->tilesAcross, 1);
    EXPECT_EQ(l->pd.database()->tilesDown, 1);
    EXPECT_EQ(Pixel(l, 6, 12), kBlue) << "the same document position";
    EXPECT_EQ(Pixel(l, 5, 10), kRed);
    uint32_t beyond = 0;
    l->pd.database()->pb_get(9, 21, 1, &beyond);
    EXPECT_EQ(beyond, kEmpty) << "vacated cells take the fill";

    // Already at the start: only the bookkeeping changes.
    convert_layer_to_floater(l);
    EXPECT_EQ(l->origin_h, 10);
    EXPECT_EQ(Pixel(l, 6, 12), kBlue);
    dispose_cruiser(l);
}

TEST_F(LayerOperationsTest, ConvertToLayerTurnsWetAndPluginLayersIntoPixelLayers)
{
    const ConvertHost saved = convert_host;
    InstallConvertHost();
    InstallLayerCommitHost();
    layer* wet = Pixels(0, 0, 6, 6, kRed, "Wash");
    wet->kind = kCruiserWaterColor;
    cruiser_plugin* lens = pf_allocate();
    ASSERT_NE(make_picture_scrap(lens, 6, 6, kBlue, false), nullptr);
    lens->kind = kCruiserPlugin;
    lens->name = "Lens";
    Append(doc, wet);
    Append(doc, lens);
    wet->selected = 1;
    MakeCurrent(lens);
    lens->selected = 1;
    convert_to_floater();

    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0]->kind, kCruiserPixels);
    EXPECT_EQ(tops[0]->name, TZkStringUTF8("Wash"));
    EXPECT_EQ(Pixel(static_cast<picture*>(tops[0]), 2, 2), kRed);
    EXPECT_EQ(tops[1]->kind, kCruiserPixels);
    EXPECT_EQ(tops[1]->name, TZkStringUTF8("Lens"));
    EXPECT_EQ(Pixel(static_cast<picture*>(tops[1]), 2, 2), kBlue);
    EXPECT_TRUE(convert_to_floater_undo_going);

    // Undone, the wet and plug-in layers come back as what they were.
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{wet, lens}));
    EXPECT_EQ(wet->kind, kCruiserWaterColor);
    EXPECT_EQ(lens->kind, kCruiserPlugin);
    convert_host = saved;
    layer_commit_host = LayerCommitHost();
}

namespace
{
const std::vector<uint8_t> kConvertToken = {0, 195, 0, 0, 0, 0, 0, 8};

using ConvertTokenTest = RecordingTokens<LayerOperationsTest, bind_layer_operation_script_handlers>;
} // namespace

// The command records token 195 as a bare header, which prints as one line
// and reads back to the same 8 bytes; playback converts and records again.
TEST_F(ConvertTokenTest, RecordsPrintsParsesAndPlaysBack)
{
    cruiser_group* g = Group("Closed", {Pixels(0, 0, 10, 10, kRed), Pixels(5, 5, 10, 10, kBlue)});
    Append(doc, g);
    MakeCurrent(g);
    convert_to_floater();
    EXPECT_EQ(recording->Written(), kConvertToken);
    const std::string text = PrintTokens(kConvertToken);
    EXPECT_EQ(text, "convert_to_floater\n");
    EXPECT_EQ(ImportScript(text), kConvertToken);

    // Played back over a selected closed group: the group becomes one layer.
    cruiser_group* again = Group("Again", {Pixels(0, 0, 4, 4, kBlue)});
    Append(doc, again);
    MakeCurrent(again);
    EXPECT_TRUE(RunToken(proc_convert_to_floater, 3, kConvertToken));
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[1]->kind, kCruiserPixels);
    EXPECT_EQ(tops[1]->name, TZkStringUTF8("Again"));
    std::vector<uint8_t> both = kConvertToken;
    both.insert(both.end(), kConvertToken.begin(), kConvertToken.end());
    EXPECT_EQ(recording->Written(), both);
}

// Without a current layer the command does nothing: no token, no undo entry;
// its playback still succeeds.
TEST_F(ConvertTokenTest, NothingSelectedWritesNoToken)
{
    Append(doc, Pixels(0, 0, 5, 5, kRed));
    convert_to_floater();
    EXPECT_TRUE(recording->Written().empty());
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(RunToken(proc_convert_to_floater, 3, kConvertToken));
    EXPECT_TRUE(recording->Written().empty());
    EXPECT_TRUE(RunToken(proc_convert_to_floater, 4, kConvertToken)) << "every mode answers success";
}

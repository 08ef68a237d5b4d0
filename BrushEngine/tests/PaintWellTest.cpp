// The single-colour paint well: its starting colour from the canvas or the
// clone source, resaturation before a dab and bleed after it.
#include "CloneFixture.h"

#include "BrushEngine/BrushExpressions.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/PaintWell.h"
#include "Source/Canvas/Canvas.h"

namespace
{
class PaintWellTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        sample = BrushSavePnt{};
        sample.x = (12 << 16) + 0x8000;
        sample.y = 10 << 16;
        state = BrushTrackingState{&sample, 0, 0, 0};
    }
    void Put(int v, int h, uint32_t pixel) { Host().pixels->pb_put(int16_t(v), int16_t(h), 1, &pixel); }
    BrushSavePnt sample;
    BrushTrackingState state;
};

TEST_F(PaintWellTest, StartsFromTheCanvasMixedTowardTheBrushByResat)
{
    Put(10, 12, 0x00112233);
    Variant().resat = 1.0f;
    EXPECT_EQ(well_init(&sample, 0x00ABCDEF, false, false), 0x00ABCDEFu);
    Variant().resat = 0.0f;
    EXPECT_EQ(well_init(&sample, 0x00ABCDEF, false, false), 0x00112233u);
    // A transparent pixel of a layer that does not keep its transparency
    // reads as white; half way to black is 127.
    Put(10, 12, 0xFF123456);
    pBSR->layer_alpha = 1;
    EXPECT_EQ(well_init(&sample, 0, false, false), 0x00FFFFFFu);
    Variant().resat = 0.5f;
    EXPECT_EQ(well_init(&sample, 0, false, false), 0x007F7F7Fu);
}

// Picking up the underlying colour lays the layer's pixel over the
// composite below it, read at the layer's origin in the document.
TEST_F(PaintWellTest, PickingUpTheUnderlyingColourLaysTheLayerPixelOverTheComposite)
{
    canvas document(false);
    layer L;
    L.origin_h = 100;
    Host().main_drawing_buffer = &document;
    Host().main_drawing_picture = &L;
    Put(10, 12, 0x80FF0000);
    Put(10, 112, 0x000000FF);
    pBSR->pick_up_underlying = 1;
    Variant().resat = 0.0f;
    // red (255 x 127 + 127) / 255 = 127, blue (255 x 128 + 127) / 255 = 128.
    EXPECT_EQ(well_init(&sample, 0, false, false), 0x007F0080u);
    pBSR->pick_up_underlying = 0;
    Host().main_drawing_buffer = nullptr;
}

TEST_F(PaintWellTest, StartsFromTheCloneSource)
{
    Host().clone_source = nullptr;
    EXPECT_EQ(well_init(&sample, 0, true, true), 1u);
    Host().clone_source = MakeSource(40, 40);
    SetPoints(1, 1, {{12, 10}}, {{2, 4}});
    refigure_clone_mapping();
    Put(4, 2, 0x00445566); // the host's pixel reader serves every picture
    Put(10, 12, 0x00778899);
    EXPECT_EQ(well_init(&sample, 0, true, true), 0x00445566u);
    EXPECT_EQ(well_init(&sample, 0, true, false), 0x00778899u);
    // The plug-in suite's sampling makes it the brush colour.
    int32_t position[2] = {sample.x, sample.y};
    EXPECT_EQ(clone_sample_color(position), 0);
    EXPECT_EQ(pBSR->cur_color & 0xFFFFFF, 0x445566u);
    EXPECT_EQ(Host().fore_rgb, pBSR->cur_color);

    // On a layer the sample is in the layer's coordinates: its origin is
    // added before the mapping, so (9, 8) on a layer at (3, 2) samples the
    // same place as (12, 10) on the canvas.
    canvas document(false);
    layer L;
    L.origin_h = 3;
    L.origin_v = 2;
    Host().main_drawing_buffer = &document;
    Host().main_drawing_picture = &L;
    pBSR->cur_color = 0;
    const int32_t onLayer[2] = {9 << 16, 8 << 16};
    EXPECT_EQ(clone_sample_color(onLayer), 0);
    EXPECT_EQ(pBSR->cur_color & 0xFFFFFF, 0x445566u);
    Host().main_drawing_picture = nullptr;
    Host().main_drawing_buffer = nullptr;
}

TEST_F(PaintWellTest, ResaturationBeforeAndBleedAfterADab)
{
    Variant().resat = 0.5f;
    pBSR->cur_color = 0x00000000;
    // A stroke resaturation of 1.0 paints the brush colour unchanged.
    well_preproc(Point{10, 12}, 0x10000, 0x00FFFFFF, 1.0f, &state);
    EXPECT_EQ(pBSR->cur_color, 0u);
    // Half: white toward black by 0.5.
    well_preproc(Point{10, 12}, 0x10000, 0x00FFFFFF, 0.5f, &state);
    EXPECT_EQ(pBSR->cur_color, 0x007F7F7Fu);
    // Above 1 is held to 1.
    pBSR->cur_color = 0x00204060;
    well_preproc(Point{10, 12}, 0x10000, 0x00FFFFFF, 3.0f, &state);
    EXPECT_EQ(pBSR->cur_color, 0x00204060u);
    // Bleed 0.5 toward what was picked up under the dab (white).
    Variant().bleed = 0.5f;
    Put(10, 12, 0x00FFFFFF);
    pBSR->cur_color = 0;
    well_preproc(Point{10, 12}, 0x10000, 0, 1.0f, &state);
    EXPECT_EQ(pickup_color, 0x00FFFFFFu);
    EXPECT_EQ(well_postproc(&state), 0x007F7F7Fu);
    // Without bleed the colour comes back as painted.
    Variant().bleed = 0;
    pBSR->cur_color = 0x00123456;
    EXPECT_EQ(well_postproc(&state), 0x00123456u);
}
} // namespace

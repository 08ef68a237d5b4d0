#include "Source/Scripts/StrokeDrawing.h"

#include "BrushEngine/BrushState.h"
#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/DigitalWet.h"
#include "Platform/Events/Ticks.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Layers/OwnedPart.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<Rect> redrawn;

class StrokeDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::UseVirtualTicks(500);
        redrawn.clear();
        stroke_drawing_host.redraw = [](canvas*, const Rect& area) { redrawn.push_back(area); };
        savedState = pBSR;
        pBSR = &state;
        finish_batch_draw();
        redrawn.clear();
    }
    void TearDown() override
    {
        stroke_drawing_host = StrokeDrawingHost();
        canvas_main_buffer = nullptr;
        main_drawing_buffer = nullptr;
        main_drawing_picture = nullptr;
        preserve_transparency = pick_up_underlying_color = 0;
        pBSR = savedState;
        Platform::UseRealTicks();
    }

    BrushStateRec state;
    BrushStateRec* savedState = nullptr;
};

TEST_F(StrokeDrawing, NoDocumentMeansNoTarget)
{
    canvas_main_buffer = nullptr;
    EXPECT_FALSE(set_drawing_buffer());
    EXPECT_EQ(main_drawing_buffer, nullptr);
    EXPECT_EQ(main_drawing_picture, nullptr);
}

TEST_F(StrokeDrawing, TheTargetIsTheSelectedLayerOrTheDocument)
{
    canvas doc{false};
    layer paper;
    canvas_main_buffer = &doc;
    pick_up_underlying_color = 1;

    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(main_drawing_buffer, &doc);
    EXPECT_EQ(main_drawing_picture, static_cast<picture*>(&doc));
    EXPECT_EQ(state.layer_alpha, 0);
    EXPECT_EQ(state.pick_up_underlying, 0);

    doc.set_selected_cruiser(&paper);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(main_drawing_picture, static_cast<picture*>(&paper));
    EXPECT_EQ(state.layer_alpha, 1);
    EXPECT_EQ(state.pick_up_underlying, 1);

    preserve_transparency = 1;
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(state.layer_alpha, 0);
    doc.set_selected_cruiser(nullptr);
}

TEST_F(StrokeDrawing, PaintedRectanglesAreRedrawnTogetherOnce)
{
    canvas doc{false};
    canvas_main_buffer = &doc;
    ASSERT_TRUE(set_drawing_buffer());

    const Rect painted[] = {{10, 10, 20, 20}, {0, 0, 0, 0}, {15, 5, 30, 12}};
    for (const Rect& r : painted)
        output_point_update(&r, 0, true);
    output_point_update(nullptr, 0, true);
    Platform::AdvanceVirtualTicks(7);
    finish_batch_draw();

    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].top, 10);
    EXPECT_EQ(redrawn[0].left, 5);
    EXPECT_EQ(redrawn[0].bottom, 30);
    EXPECT_EQ(redrawn[0].right, 20);
    EXPECT_EQ(draw_extents_timestamp, 507u);

    // Nothing painted since: nothing to redraw, the clock still restarts.
    Platform::AdvanceVirtualTicks(3);
    finish_batch_draw();
    EXPECT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(draw_extents_timestamp, 510u);
}
TEST_F(StrokeDrawing, TheBatchEndAppliesPendingWetEffectsOnly)
{
    // With no diffusion passes asked for, the effects still run (the
    // display and the wet rectangle are brought up to date) but keep the
    // flag; the call is seen by the engine's update of the painted area.
    canvas doc{false};
    canvas_main_buffer = &doc;
    ASSERT_TRUE(set_drawing_buffer());
    DigitalWet wet(nullptr, kDigitalWetUndoOperation, false);
    doc.digital_wet = &wet;
    std::vector<Rect> updates;
    static std::vector<Rect>* seen;
    seen = &updates;
    auto* saved = glbFunc.output_point_update;
    glbFunc.output_point_update = [](const Rect* r, short, bool) { seen->push_back(*r); };
    global_extents = Rect{2, 3, 12, 13};

    struct Case
    {
        bool pending;
        size_t updates;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}})
    {
        updates.clear();
        wet.effectsPending = c.pending;
        finish_batch_draw();
        EXPECT_EQ(updates.size(), c.updates) << c.pending;
        EXPECT_EQ(wet.effectsPending, c.pending) << "no passes: the effects stay pending";
    }
    glbFunc.output_point_update = saved;
    doc.digital_wet = nullptr;
}
} // namespace

namespace
{
std::vector<short> depthMethods;
int toggles = 0;

class DepthPainting : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        savedVariant = bdef;
        bdef = BrushDefinition();
        savedState = pBSR;
        pBSR = &state;
        depthMethods.clear();
        toggles = 0;
        stroke_drawing_host.set_composite_depth_method = [](short m) { depthMethods.push_back(m); };
        doc.width = doc.height = 16;
        paint.width = paint.height = 8;
        canvas_main_buffer = &doc;
    }
    void TearDown() override
    {
        doc.set_selected_cruiser(nullptr);
        clear_drawing_buffer();
        canvas_main_buffer = nullptr;
        stroke_drawing_host = StrokeDrawingHost();
        bdef = savedVariant;
        pBSR = savedState;
        paint.dd.release();
        doc.dd.release();
        // A document made for a test owns none of its parts.
        OwnedPartRelease<CEmap>::Run(doc.impasto_emap);
        doc.impasto_emap = nullptr;
        PictureRasterTest::TearDown();
    }

    canvas doc{false};
    layer paint;
    BrushDefinition savedVariant;
    BrushStateRec state;
    BrushStateRec* savedState = nullptr;
};

TEST_F(DepthPainting, ADepthBrushGivesDocumentAndLayerTheirDepthAndShowsIt)
{
    bdef.z_drawing_mask = 2;
    doc.set_selected_cruiser(&paint);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_NE(doc.impasto_emap, nullptr) << "the document's lighting";
    EXPECT_TRUE(doc.dd.present());
    EXPECT_TRUE(paint.dd.present()) << "the layer's depth plane";
    EXPECT_TRUE(doc.has_impasto) << "the display turned on";
    EXPECT_EQ(paint.depth_method, 1);
    EXPECT_EQ(depthMethods, std::vector<short>{1});

    // Once set up, nothing changes again; the display is switched through
    // its owner when there is one.
    paint.depth_method = 2;
    doc.has_impasto = false;
    stroke_drawing_host.toggle_impasto = [] { ++toggles, canvas_main_buffer->has_impasto = true; };
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(toggles, 1);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(toggles, 1) << "already shown";
    EXPECT_EQ(paint.depth_method, 2);
    EXPECT_EQ(depthMethods, std::vector<short>{1});
}

TEST_F(DepthPainting, OtherBrushesAndTheDocumentItselfLeaveDepthAlone)
{
    bdef.z_drawing_mask = 1;
    doc.set_selected_cruiser(&paint);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(doc.impasto_emap, nullptr);
    EXPECT_FALSE(paint.dd.present());
    EXPECT_FALSE(doc.has_impasto);
    EXPECT_EQ(paint.depth_method, 0);

    // Painting the document: its depth, and no layer method to set.
    bdef.z_drawing_mask = 2;
    doc.set_selected_cruiser(nullptr);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_TRUE(doc.dd.present());
    EXPECT_TRUE(doc.has_impasto);
    EXPECT_TRUE(depthMethods.empty());
}
} // namespace

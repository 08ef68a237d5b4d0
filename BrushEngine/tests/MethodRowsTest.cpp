// The method table's rows for the subtractive, eraser, colorize, density
// and mask methods, and the mask table.
#include "TestBrushHost.h"

#include "BrushEngine/CloneSpans.h"
#include "BrushEngine/CloneStores.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/DropStores.h"
#include "BrushEngine/EraserProcs.h"
#include "BrushEngine/ImpastoProcs.h"
#include "BrushEngine/MaskProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StoreContexts.h"
#include "BrushEngine/SubtractiveProcs.h"
#include "BrushEngine/WatercolorProcs.h"
#include "BrushEngine/WetStore.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "Source/WetLayers/Impasto.h"

#include <memory>

namespace
{
struct Row
{
    int code;
    BEStoreProc store;
    BETileProc tile;
    BEVectorProc vector;
};

class MethodRowsTest : public BrushEngineTest
{
protected:
    void TearDown() override
    {
        Host().main_buffer = nullptr;
        if (document)
            document->current_mask = nullptr;
        BrushEngineTest::TearDown();
    }
    void Select(int code)
    {
        Variant().pen_type = int16_t(code);
        set_pen_type();
    }
    void ExpectRow(const Row& r)
    {
        SCOPED_TRACE(r.code);
        Select(r.code);
        EXPECT_EQ(Host().storeproc, r.store);
        EXPECT_EQ(tileproc, r.tile);
        EXPECT_EQ(vectorproc, r.vector);
    }
    void PaintIntoMask(int16_t type)
    {
        if (!document)
            document = std::make_unique<canvas>(false);
        entry.mask_type = type;
        document->current_mask = &entry;
        Host().main_buffer = document.get();
    }
    void OnLayer(bool layer)
    {
        static int fakeLayer;
        Host().main_drawing_buffer = nullptr;
        Host().main_drawing_picture = layer ? reinterpret_cast<picture*>(&fakeLayer) : nullptr;
    }
    std::unique_ptr<canvas> document;
    mask_entry entry;
};

TEST_F(MethodRowsTest, ColourRows)
{
    OnLayer(false);
    const Row rows[] = {
        {3, pen_store, regular_tile, pen_subtractive},
        {6, pen_store, grain_tile, grain_pen_subtractive},
        {8, pen_store, grain_tile, grain_bandpass_opacity},
        {9, pen_store, grain_tile, grain_bandpass_subtractive},
        {10, pen_store, regular_tile, bandpass_subtractive},
        {14, clone_store, grain_clone_tile, grain_clone_bandpass_opacity},
        {16, pen_store, regular_tile, mask_colorize},
        {19, pen_store, regular_tile, pen_remove_density},
        {20, pen_store, regular_tile, pen_increase_density},
        {21, pen_store, grain_tile, grain_threshold_subtractive},
        {34, pen_mask_store, regular_mask_tile, pen_mask},
        {35, pen_mask_store, regular_mask_tile, flat_mask_overwrite},
        {36, pen_mask_store, grain_mask_tile, grain_bandpass_opacity_mask},
        {37, pen_mask_store, grain_mask_tile, grain_threshold_overwrite_mask},
        {38, pen_mask_store, grain_mask_tile, grain_pen_opacity_mask},
        {39, pen_mask_store, regular_mask_tile, pen_zbuf_mask},
        {40, pen_store, grain_tile, grain_colorize},
    };
    for (const Row& r : rows)
        ExpectRow(r);
}

TEST_F(MethodRowsTest, EraserByTargetAndPreference)
{
    Host().preserve_transparency = 0;
    OnLayer(true);
    ExpectRow({15, pen_mask_store, regular_mask_tile, mask_eraser});
    Host().preserve_transparency = 1;
    ExpectRow({15, pen_store, regular_tile, pen_eraser});
    Host().preserve_transparency = 0;
    OnLayer(false);
    ExpectRow({15, pen_store, regular_tile, pen_eraser});
}

TEST_F(MethodRowsTest, MaskTableWhateverTheDab)
{
    PaintIntoMask(2);
    Variant().dab_type = 4; // the eraser dab is not honoured in a mask
    const Row rows[] = {
        {1, pen_mask_store, regular_mask_tile, flat_mask_overwrite},
        {2, pen_mask_store, regular_mask_tile, pen_mask},
        {3, pen_mask_store, regular_mask_tile, pen_subtractive_mask},
        {5, pen_mask_store, grain_mask_tile, grain_pen_opacity_mask},
        {6, pen_mask_store, grain_mask_tile, grain_pen_subtractive_mask},
        {7, pen_mask_store, grain_mask_tile, grain_threshold_overwrite_mask},
        {12, pen_mask_store, grain_mask_tile, grain_bandpass_opacity_mask},
        {9, pen_mask_store, grain_mask_tile, grain_bandpass_subtractive_mask},
        {10, pen_mask_store, regular_mask_tile, bandpass_subtractive_mask},
        {15, pen_mask_store, regular_mask_tile, mask_eraser},
        {21, pen_mask_store, grain_mask_tile, grain_threshold_subtractive_mask},
        {33, pen_mask_store, regular_mask_tile, pen_mask},
        {39, pen_mask_store, regular_mask_tile, pen_zbuf_mask},
        {40, pen_mask_store, regular_mask_tile, pen_mask},
        {42, pen_store, grain_tile, vector_nop},
    };
    for (const Row& r : rows)
        ExpectRow(r);
    Variant().dab_type = 0;
}

// The watercolour methods: the wet store and grain wet tile with each one's
// procedure; in a mask they walk their cells and mix nothing. Either way the
// variant is marked wet.
TEST_F(MethodRowsTest, WatercolourRows)
{
    OnLayer(true);
    const Row rows[] = {
        {22, wet_store, grain_wet_tile, grain_wet_subtractive},
        {23, wet_store, grain_wet_tile, wet_remove_density},
        {24, wet_store, grain_wet_tile, wet_subtractive},
        {25, wet_store, grain_wet_tile, wet_LBM_buildup},
        {26, wet_store, grain_wet_tile, wet_LBM_cover},
        {27, wet_store, grain_wet_tile, wet_LBM_replace},
        {28, wet_store, grain_wet_tile, wet_LBM_add_dried_buildup},
        {29, wet_store, grain_wet_tile, wet_LBM_add_dried_cover},
        {30, wet_store, grain_wet_tile, wet_LBM_oil},
    };
    for (const Row& r : rows)
    {
        ExpectRow(r);
        EXPECT_TRUE(Variant().wet) << r.code;
    }
    for (int code : {21, 31})
    {
        Select(code);
        EXPECT_FALSE(Variant().wet) << code;
    }
    PaintIntoMask(4);
    for (const Row& r : rows)
    {
        ExpectRow({r.code, wet_store, grain_wet_tile, vector_nop});
        EXPECT_TRUE(Variant().wet) << r.code;
    }
}

// The marker methods paint nothing into a selected mask: they take the
// rows of 41 to 43 instead of keeping the pixel procedures chosen before.
TEST_F(MethodRowsTest, MarkerMethodsInAMaskPaintNothing)
{
    OnLayer(false);
    Select(2); // pixel procedures in force
    PaintIntoMask(4);
    for (int code : {44, 45})
        ExpectRow({code, pen_store, grain_tile, vector_nop});
}

// The colorize ramp is built by the colorize rows of the colour table; in a
// selected mask the same codes take the mask rows, which do not read it.
TEST_F(MethodRowsTest, OnlyTheColourRowsOfTheColorizeMethodsBuildTheRamp)
{
    OnLayer(false);
    set_brush_state_bkg_color(0x000000);
    set_brush_state_cur_color(0xFFFFFF);
    for (int code : {16, 40})
    {
        SCOPED_TRACE(code);
        delete[] Host().BSR.mask_table;
        Host().BSR.mask_table = nullptr;
        PaintIntoMask(2);
        Select(code);
        EXPECT_EQ(Host().BSR.mask_table, nullptr) << "a mask target";
        PaintIntoMask(0);
        Select(code);
        ASSERT_NE(Host().BSR.mask_table, nullptr) << "the colour table";
        EXPECT_EQ(Host().BSR.mask_table[255], 0xFFFFFFu);
    }
    // Other codes build none.
    delete[] Host().BSR.mask_table;
    Host().BSR.mask_table = nullptr;
    Select(2);
    EXPECT_EQ(Host().BSR.mask_table, nullptr);
}

TEST_F(MethodRowsTest, MaskTypesOutsideOneToFourAreNotMaskTargets)
{
    OnLayer(false);
    for (int16_t type : {0, 5})
    {
        PaintIntoMask(type);
        ExpectRow({3, pen_store, regular_tile, pen_subtractive});
    }
}
} // namespace

namespace
{
struct DepthRow
{
    int type;
    BEStoreProc store;
    BETileProc tile;
    BEVectorProc vector;
};

class ImpastoRowsTest : public MethodRowsTest
{
protected:
    void TearDown() override
    {
        impastostoreproc = nullptr;
        impastotileproc = nullptr;
        Variant().z_drawing_type = 0;
        Variant().z_drawing_mask = 0;
        Variant().plow = 0;
        Variant().dab_type = 0;
        if (layer)
        {
            Host().main_drawing_picture = nullptr;
            delete layer;
        }
        MethodRowsTest::TearDown();
    }
    void ExpectDepth(int method, const DepthRow& r)
    {
        SCOPED_TRACE(testing::Message() << "method " << method << " depth " << r.type);
        Variant().z_drawing_type = int16_t(r.type);
        Select(method);
        EXPECT_EQ(impastostoreproc, r.store);
        EXPECT_EQ(impastotileproc, r.tile);
        EXPECT_EQ(impastovectorproc, r.vector);
    }
    // A layer whose depth the variant paints from its depth well.
    void DepthWell()
    {
        layer = new picture;
        layer->width = layer->height = 48;
        ASSERT_TRUE(create_impasto_db(layer));
        Host().main_drawing_picture = layer;
        Variant().plow = 0.5f;
        Variant().z_drawing_mask = 2; // "DrawDepth"
    }
    picture* layer = nullptr;
};

TEST_F(ImpastoRowsTest, DepthProceduresByDrawingType)
{
    OnLayer(false);
    const DepthRow rows[] = {
        {1, pen_depth_store, regular_tile, vp_pen},
        {2, pen_depth_store, regular_tile, vp_pen_limit},
        {3, pen_depth_store, grain_tile, vp_pen_grain},
        {4, clone_depth_store, regular_clone_depth_tile, vp_clone},
        {5, clone_depth_store, regular_clone_depth_tile, vp_weaving},
    };
    for (const DepthRow& r : rows)
        ExpectDepth(2, r);
    // Outside 1..5 the store and tile stay, and no depth is mixed.
    impastostoreproc = pen_depth_store;
    impastotileproc = grain_tile;
    for (int type : {0, 6, -1})
        ExpectDepth(2, {type, pen_depth_store, grain_tile, nullptr});
}

TEST_F(ImpastoRowsTest, DepthWellFormsOfPenAndPenLimit)
{
    DepthWell();
    ExpectDepth(2, {1, pen_depth_store, regular_clone_depth_tile, vp_vector});
    ExpectDepth(2, {2, pen_depth_store, regular_clone_depth_tile, vp_vector});
    // The other types have no well form.
    ExpectDepth(2, {3, pen_depth_store, grain_tile, vp_pen_grain});
    ExpectDepth(2, {5, clone_depth_store, regular_clone_depth_tile, vp_weaving});
}

TEST_F(ImpastoRowsTest, DropsDragTheDepthAndTheEraserDabDrawsNone)
{
    OnLayer(false);
    for (int method : {17, 31, 32, 33})
        ExpectDepth(method, {1, drop_depth_store, regular_tile, vp_pen});
    ExpectDepth(17, {4, drop_depth_store, regular_clone_depth_tile, vp_clone});
    // The eraser dab: no depth store or vector; the tile of the depth type.
    Variant().dab_type = 4;
    ExpectDepth(2, {3, nullptr, grain_tile, nullptr});
    ExpectDepth(17, {1, nullptr, regular_tile, nullptr});
}

TEST_F(ImpastoRowsTest, AMaskTargetKeepsTheDepthStoreAndMixesNoDepth)
{
    OnLayer(false);
    ExpectDepth(2, {3, pen_depth_store, grain_tile, vp_pen_grain});
    PaintIntoMask(2);
    ExpectDepth(2, {1, pen_depth_store, grain_tile, nullptr});
}
} // namespace

// The colour well, the SSE form and the warps: method 2 takes
// pen_opacity_SSE only without a well; the clone methods warp only for clone
// types 2 to 8; a code outside the table keeps the colour procedures but
// still drops the warp and the depth mixing.
TEST_F(MethodRowsTest, WellSSEAndWarpSelections)
{
    OnLayer(false);
    Variant().resat = 0.5f;
    Variant().behavior_flags = kTwoDimensionalWell;
    for (bool sse : {false, true})
    {
        SCOPED_TRACE(sse);
        SelectBrushEngineProcessorOptions(false, sse);
        ExpectRow({2, pen_store, regular_clone_tile, clone_pen_opacity});
    }
    Variant().behavior_flags = 0;
    ExpectRow({2, pen_store, regular_tile, pen_opacity_SSE});
    SelectBrushEngineProcessorOptions(false, false);

    struct Warp
    {
        int cloneType;
        BEVectorProc warp;
    } warps[] = {{0, nullptr},         {1, nullptr},           {2, affine_warpproc},
                 {6, affine_warpproc}, {7, bilinear_warpproc}, {8, perspective_warpproc},
                 {9, nullptr},         {200, nullptr}};
    for (int code : {11, 12, 13, 14})
        for (const Warp& w : warps)
        {
            SCOPED_TRACE(code);
            SCOPED_TRACE(w.cloneType);
            Variant().clone_type = uint8_t(w.cloneType);
            Select(code);
            EXPECT_EQ(warpproc, w.warp);
        }

    Variant().clone_type = 6;
    Variant().z_drawing_type = 1; // "Pen"
    Select(11);
    ASSERT_EQ(warpproc, affine_warpproc);
    ASSERT_EQ(impastovectorproc, vp_pen);
    for (int code : {0, 46, -3})
    {
        SCOPED_TRACE(code);
        Select(11);
        Variant().z_drawing_type = 0;
        Select(code);
        EXPECT_EQ(Host().storeproc, clone_store);
        EXPECT_EQ(tileproc, regular_clone_tile);
        EXPECT_EQ(vectorproc, clone_pen_opacity);
        EXPECT_EQ(warpproc, nullptr);
        EXPECT_EQ(impastovectorproc, nullptr);
        Variant().z_drawing_type = 1;
    }
    Variant().z_drawing_type = 0;
    Variant().clone_type = 0;
}

// The eraser dab through its store: on a layer whose transparency is not
// preserved it raises the pixels' top byte, otherwise it paints the paper
// colour back; the installed vector procedure stays as it was.
#include "CloneFixture.h"

#include "BrushEngine/EraserStore.h"
#include "BrushEngine/ImpastoProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/StoreContexts.h"
#include "Source/WetLayers/Impasto.h"

namespace
{
class EraserStoreTest : public CloneTest
{
protected:
    // One eraser dab of a square 9 x 9 pen at (20, 20) on a 48 x 48 layer of
    // 0x40102030; the pixels of the dab's rows and columns 12 to 28 after it.
    std::vector<uint32_t> EraseOnce(bool preserve)
    {
        picture* layer = MakePicture(48, 48, [](int, int) { return 0x40102030u; });
        Host().main_drawing_picture = layer;
        Host().main_drawing_buffer = nullptr;
        Host().preserve_transparency = preserve;
        Variant().dab_type = 4;
        Variant().pen_type = 2;
        set_pen_type();
        EXPECT_EQ(Host().storeproc, &eraser_store);
        EXPECT_EQ(tileproc, &eraser_tile);
        EXPECT_EQ(vectorproc, &vector_nop);
        set_brush_state_opacity(0x10000);
        pBSR->paper_color = 0xFFFFFF;
        pBSR->mask_mode = 1;
        PenPtr pen = MakeTestPen(9, 9, false);
        Host().storeproc(pen.get(), Point{20, 20}, nullptr, layer, pBSR);
        EXPECT_EQ(vectorproc, &vector_nop); // restored after each tile
        std::vector<uint32_t> out;
        IPictureDatabase* d = layer->pd.database();
        for (int r = 12; r < 29; ++r)
            for (int c = 12; c < 29; ++c)
                out.push_back(d->GetPixel(short(r), short(c)));
        Variant().dab_type = 0;
        return out;
    }
};

bool InDab(size_t i)
{
    int r = int(i) / 17 + 12, c = int(i) % 17 + 12;
    return r >= 16 && r < 25 && c >= 16 && c < 25;
}

TEST_F(EraserStoreTest, LayerWithoutPreservedTransparencyErasesTheTopByte)
{
    std::vector<uint32_t> got = EraseOnce(false);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], InDab(i) ? 0xFF102030u : 0x40102030u) << i;
}

TEST_F(EraserStoreTest, PreservedTransparencyPaintsThePaperColour)
{
    std::vector<uint32_t> got = EraseOnce(true);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], InDab(i) ? 0x40FFFFFFu : 0x40102030u) << i;
}
// The depth under the eraser flattens toward 0x8000 by the eraser's
// opacity (depth 1.0: 511 at full coverage) and never crosses it; the
// depth procedure is cleared after the tile.
TEST_F(EraserStoreTest, DepthUnderTheEraserFlattens)
{
    picture* layer = MakePicture(48, 48, [](int, int) { return 0x40102030u; });
    ASSERT_TRUE(create_impasto_db(layer));
    IPictureDatabase* depth = layer->dd.database();
    // Rows 16..24 of the dab: high, low, flat, just above flat, and the
    // upper 16 bits carried over.
    const uint32_t heights[] = {0x9000, 0x7000, 0x8000, 0x8100, 0xABCD9000u};
    const uint32_t expected[] = {0x9000 - 511, 0x7000 + 511, 0x8000, 0x8000, 0xABCD9000u - 511};
    for (int r = 16; r < 25; ++r)
    {
        uint32_t row[48];
        for (int c = 0; c < 48; ++c)
            row[c] = c >= 12 && c < 29 ? heights[(r - 16) % 5] : 0x8000;
        depth->pb_put(int16_t(r), 0, 48, row);
    }
    Host().main_drawing_picture = layer;
    Host().main_drawing_buffer = nullptr;
    Host().preserve_transparency = 1;
    Variant().dab_type = 4;
    Variant().pen_type = 2;
    Variant().z_drawing_type = 1;
    Variant().radius = 4.0f;
    set_pen_type();
    set_brush_state_opacity(0x10000);
    pBSR->mask_mode = 1;
    pBSR->smoothing = 0x10000;
    pBSR->smoothing_8_8 = 0x100;
    impastovectorproc = vp_weaving; // whatever was installed
    PenPtr pen = MakeTestPen(9, 9, false);
    Host().storeproc(pen.get(), Point{20, 20}, nullptr, layer, pBSR);
    EXPECT_EQ(impastovectorproc, nullptr);
    EXPECT_EQ(vectorproc, &vector_nop);
    EXPECT_EQ(pBSR->depth, pBSR->opacity);
    EXPECT_EQ(pBSR->depth_8_8, 0x100);
    EXPECT_EQ(pBSR->smoothing, 0);
    for (int r = 14; r < 27; ++r)
        for (int c = 12; c < 29; ++c)
        {
            uint32_t cell = 0;
            depth->pb_get(int16_t(r), int16_t(c), 1, &cell);
            const bool inDab = r >= 16 && r < 25 && c >= 16 && c < 25;
            const bool painted = r >= 16 && r < 25;
            const uint32_t before = painted ? heights[(r - 16) % 5] : 0x8000;
            EXPECT_EQ(cell, inDab ? expected[(r - 16) % 5] : before) << r << "," << c;
        }
    Variant().dab_type = 0;
    Variant().z_drawing_type = 0;
}
} // namespace

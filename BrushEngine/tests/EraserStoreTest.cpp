// The eraser dab through its store: on a layer whose transparency is not
// preserved it raises the pixels' top byte, otherwise it paints the paper
// colour back; the installed vector procedure stays as it was.
#include "CloneFixture.h"

#include "BrushEngine/EraserStore.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/StoreContexts.h"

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
} // namespace

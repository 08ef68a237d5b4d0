// The directional grain: the kernel built from the stroke's direction and
// pressure, and the store that mixes a dab through the filtered grain into
// a rectangle copy of the target.
#include "CloneFixture.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/DirGrainStore.h"
#include "BrushEngine/StrokeDriver.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StoreContexts.h"

#include "Source/Canvas/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
std::array<int16_t, 9> Kernel(float direction, int32_t pressure)
{
    stroke_direction = direction;
    stroke_pressure = pressure;
    update_grain_direction_kernal();
    std::array<int16_t, 9> k;
    std::copy(grain_direction_kernal, grain_direction_kernal + 9, k.begin());
    return k;
}

TEST(GrainDirectionKernel, WorkedKernels)
{
    installed_grain_direction = installed_grain_direction_amount = -1.0f;
    // Direction 0 at full pressure: the horizontal derivative, L = 6.
    EXPECT_EQ(Kernel(0.0f, 0x10000),
              (std::array<int16_t, 9>{-2731, 0, 2731, -2731, 0, 2731, -2731, 0, 2731}));
    // No pressure: the grain itself.
    EXPECT_EQ(Kernel(0.0f, 0), (std::array<int16_t, 9>{0, 0, 0, 0, 16384, 0, 0, 0, 0}));
    // Straight down at full pressure: the vertical derivative.
    std::array<int16_t, 9> down = Kernel(float(M_PI / 2), 0x10000);
    EXPECT_EQ(down[0], -2731);
    EXPECT_EQ(down[4], 0);
    EXPECT_EQ(down[7], 2731);
}

TEST(GrainDirectionKernel, KeptUntilDirectionOrPressureChanges)
{
    installed_grain_direction = installed_grain_direction_amount = -1.0f;
    Kernel(0.0f, 0x10000);
    // A kernel written over by hand survives a dab of the same stroke state...
    grain_direction_kernal[4] = 99;
    Kernel(0.0f, 0x10000);
    EXPECT_EQ(grain_direction_kernal[4], 99);
    // ...and a change of pressure alone rebuilds it.
    EXPECT_EQ(Kernel(0.0f, 0x8000)[4], 8192);
}

// The raw grain of (row, column): small enough that pressure 0 gives it
// back plus 128.
int RawGrain(int row, int column)
{
    return ((row + 8) * 3 + (column + 8)) & 0x3F;
}
void TestGrain(int32_t row, int32_t column, int32_t count, uint8_t* bytes)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = uint8_t(RawGrain(row, column + i));
}
// The vector procedure of the test: each covered pixel records its grain
// byte and its selection value.
void RecordGrainAndSelection(VectorBrushMessage* m, BrushStateRec*)
{
    uint32_t* d = static_cast<uint32_t*>(m->dest);
    for (int i = 0; i < m->count; ++i)
        if (m->coverage[i])
            d[i] = (m->frisket[i] & 0xFF000000u) | m->grain[i];
}
// Kind 5: the canvas under the layer, 0xFF000000 outside the canvas (a 64
// square of 0x11000000 here; the layer sits at the origin the test gives).
int gLayerH = 0, gLayerV = 0;
void CanvasRow(picture*, int16_t kind, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    for (int i = 0; i < count; ++i)
    {
        int v = row + gLayerV, h = column + i + gLayerH;
        pixels[i] = kind == 5 && v >= 0 && h >= 0 && v < 64 && h < 64 ? 0x11000000u : 0xFF000000u;
    }
}
int16_t LayerH(layer*)
{
    return int16_t(gLayerH);
}
int16_t LayerV(layer*)
{
    return int16_t(gLayerV);
}

class DirGrainStoreTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        Host().clone_buf_width = 32;
        Host().clone_buf_height = 32;
        Host().wellbuf_rect = {-16, -16, 16, 16};
        ASSERT_TRUE(allocate_brush_buffers());
        glbFunc.GetGrain = TestGrain;
        glbFunc.fdkGetPictureRow = CanvasRow;
        glbFunc.GetOrgX = LayerH;
        glbFunc.GetOrgY = LayerV;
        vectorproc = RecordGrainAndSelection;
        pBSR->mask_mode = 1;
        pBSR->masked_target = 0;
        installed_grain_direction = installed_grain_direction_amount = -1.0f;
        stroke_direction = 0.0f;
        stroke_pressure = 0;
    }
    void TearDown() override
    {
        deallocate_brush_buffers();
        Host().main_drawing_buffer = nullptr;
        vectorproc = vector_nop;
        delete document;
        document = nullptr;
        delete target;
        target = nullptr;
        CloneTest::TearDown();
    }
    // A 64-square layer (at the origin gLayerH, gLayerV) over a 64-square
    // canvas of selection 0x11.
    void MakeLayerOverCanvas()
    {
        document = new canvas(false);
        document->height = document->width = 64;
        IPictureDatabase* cd =
            RIP_instance()->CreatePictureDatabase(64, 64, 0x11000000u, tile_data_type(0), 0, 0);
        ASSERT_TRUE(document->pd.adopt(cd, document));
        cd->valid = 1;
        target = new layer;
        target->height = target->width = 64;
        IPictureDatabase* ld =
            RIP_instance()->CreatePictureDatabase(64, 64, 0x00808080u, tile_data_type(0), 0, 0);
        ASSERT_TRUE(target->pd.adopt(ld, target));
        ld->valid = 1;
        Host().main_drawing_buffer = document;
        Host().main_drawing_picture = target;
    }
    canvas* document = nullptr;
    layer* target = nullptr;
};

TEST_F(DirGrainStoreTest, PressureZeroPaintsTheRawGrainPlus128)
{
    picture* P = MakePicture(64, 64, [](int, int) { return 0x00808080u; });
    Host().main_drawing_picture = P;
    PenPtr pen = MakeTestPen(5, 5, false);
    // At the top-left corner the raw grain comes from row and column -1.
    for (Point anchor : {Point{20, 30}, Point{2, 2}})
    {
        dirgrain_store(pen.get(), anchor, nullptr, P, pBSR);
        for (int r = anchor.v - 2; r <= anchor.v + 2; ++r)
            for (int c = anchor.h - 2; c <= anchor.h + 2; ++c)
                EXPECT_EQ(At(P, r, c), uint32_t(RawGrain(r, c) + 128)) << r << "," << c;
    }
    EXPECT_EQ(At(P, 17, 30), 0x00808080u);
}

TEST_F(DirGrainStoreTest, FullPressureAcrossAGradientGivesItsSlope)
{
    picture* P = MakePicture(64, 64, [](int, int) { return 0u; });
    Host().main_drawing_picture = P;
    stroke_pressure = 0x10000; // horizontal derivative: (2731 x 2 x 3 rows + 2048) >> 14 = 1
    PenPtr pen = MakeTestPen(3, 3, false);
    dirgrain_store(pen.get(), Point{10, 10}, nullptr, P, pBSR);
    EXPECT_EQ(At(P, 10, 10), 129u);
}

// A layer moved so far that the dab's rectangle leaves the document: the
// selection reads as outside the canvas, not what the dab before it left.
TEST_F(DirGrainStoreTest, SelectionOutsideTheDocumentIsNotStale)
{
    MakeLayerOverCanvas();
    pBSR->masked_target = 1;
    PenPtr pen = MakeTestPen(5, 5, false);
    gLayerH = gLayerV = 0;
    dirgrain_store(pen.get(), Point{20, 20}, nullptr, target, pBSR);
    EXPECT_EQ(At(target, 20, 20) >> 24, 0x11u);
    gLayerH = 62; // columns 18 to 22 move to 80 to 84, outside the 64 canvas
    dirgrain_store(pen.get(), Point{20, 20}, nullptr, target, pBSR);
    for (int c = 18; c <= 22; ++c)
        EXPECT_EQ(At(target, 20, c) >> 24, 0xFFu) << c;
    gLayerH = 0;
}

TEST_F(DirGrainStoreTest, GrainMethodsTakeItOnADirectionalPaper)
{
    glbFunc.GetDirectionalGrain = [] { return true; };
    for (int code : {4, 6, 7, 9, 21, 40})
    {
        Variant().pen_type = int16_t(code);
        set_pen_type();
        EXPECT_EQ(Host().storeproc, &dirgrain_store) << code;
    }
    Variant().pen_type = 3;
    set_pen_type();
    EXPECT_EQ(Host().storeproc, &pen_store);
}
} // namespace

namespace
{
// The rectangle transfers move pixels only for a rectangle inside the
// handle's picture; any other rectangle transfers nothing.
TEST_F(DirGrainStoreTest, RectangleTransfersOnlyInsideThePicture)
{
    MakeLayerOverCanvas();
    struct Case
    {
        Rect r;
        bool inside;
    } cases[] = {
        {{0, 0, 4, 4}, true},   {{60, 60, 64, 64}, true}, {{-1, 0, 3, 4}, false},
        {{0, -1, 4, 3}, false}, {{61, 0, 65, 4}, false},  {{0, 61, 4, 65}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.r.top << "," << c.r.left << "," << c.r.bottom << "," << c.r.right);
        std::vector<uint32_t> pixels(16, 0x12345678u);
        EXPECT_EQ(pb_get_rect(&target->pd, &c.r, pixels.data()), c.inside);
        for (uint32_t p : pixels)
            EXPECT_EQ(p, c.inside ? 0x00808080u : 0x12345678u);
        std::vector<uint32_t> put(16, 0x00FF0000u);
        EXPECT_EQ(pb_put_rect(&target->pd, &c.r, put.data()), c.inside);
        uint32_t corner = 0;
        const int16_t v = int16_t(std::clamp<int>(c.r.top, 0, 63)),
                      h = int16_t(std::clamp<int>(c.r.left, 0, 63));
        target->pd.database()->pb_get(v, h, 1, &corner);
        EXPECT_EQ(corner, c.inside ? 0x00FF0000u : 0x00808080u);
        if (c.inside)
        {
            std::vector<uint32_t> back(16, 0x00808080u);
            pb_put_rect(&target->pd, &c.r, back.data());
        }
    }
}
} // namespace

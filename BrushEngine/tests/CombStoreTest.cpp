// The comb store: the first dab of a stroke is skipped, a uniform grey of
// 100 combs to 72, and the result is the same on one thread and on four.
#include "CloneFixture.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/CombStores.h"
#include "BrushEngine/DropStores.h"
#include "BrushEngine/ImpastoProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "Source/WetLayers/Impasto.h"

#include <omp.h>

namespace
{
// The clone source of the clone-comb test: uniform grey 200; any other
// picture reads the host's pixels.
picture* gCloneSource = nullptr;
uint32_t HostOrClone(picture* which, int32_t x, int32_t y)
{
    if (which == gCloneSource)
        return 0x00C8C8C8u;
    uint32_t pixel = 0;
    if (x >= 0 && y >= 0 && x < 480 && y < 480)
        Host().pixels->pb_get(int16_t(y), int16_t(x), 1, &pixel);
    return pixel;
}
void RowOf(picture* which, int16_t, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = HostOrClone(which, column + i, row);
}
void PixelOf(picture* which, int16_t, uint32_t* pixel, int32_t x, int32_t y)
{
    *pixel = HostOrClone(which, x, y);
}

class CombStoreTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        Host().clone_buf_width = 64;
        Host().clone_buf_height = 64;
        Host().wellbuf_rect = {-32, -32, 32, 32};
        ASSERT_TRUE(allocate_brush_buffers());
        Variant().use_multicore = 1;
        set_brush_state_opacity(0x10000);
        set_brush_state_grain_direct(0x8000);
        pBSR->mask_mode = 1;
        Host().cur_radius = 10 << 16;
        set_comb_brush_type();
    }
    void TearDown() override
    {
        deallocate_brush_buffers();
        CloneTest::TearDown();
    }
    // Rows 60..139 of the host's pixels set by f(row, column).
    template <class F> void Fill(F f)
    {
        std::vector<uint32_t> row(480);
        for (int r = 60; r < 140; ++r)
        {
            for (int c = 0; c < 480; ++c)
                row[size_t(c)] = f(r, c);
            Host().pixels->pb_put(int16_t(r), 0, 480, row.data());
        }
    }
    std::vector<uint32_t> Dab(int32_t direction, int threads)
    {
        Host().stroke_direc = direction;
        PenPtr pen = MakeTestPen(21, 21, true);
        picture target;
        int saved = omp_get_max_threads();
        int32_t savedPixels = gParallelSpanPixels;
        omp_set_num_threads(threads);
        gParallelSpanPixels = threads > 1 ? 0 : 1 << 30;
        Host().storeproc(pen.get(), Point{100, 100}, nullptr, &target, pBSR);
        omp_set_num_threads(saved);
        gParallelSpanPixels = savedPixels;
        std::vector<uint32_t> out;
        for (int r = 90; r < 111; ++r)
            for (int c = 90; c < 111; ++c)
                out.push_back(Host().pixels->GetPixel(short(r), short(c)));
        return out;
    }
};

TEST_F(CombStoreTest, FirstDabSkippedAndGrey100CombsTo72)
{
    Fill([](int, int) { return 0x00646464u; });
    for (uint32_t p : Dab(0x640000, 1))
        EXPECT_EQ(p, 0x00646464u);
    std::vector<uint32_t> combed = Dab(0, 1);
    // The pen's centre has full coverage: the combed colour itself.
    EXPECT_EQ(combed[10 * 21 + 10], 0x00484848u);
    // Outside the round pen (no coverage) the pixel stays.
    EXPECT_EQ(combed[0], 0x00646464u);
}

TEST_F(CombStoreTest, OneAndFourThreadsAgree)
{
    auto pattern = [](int r, int c) { return uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    Fill(pattern);
    std::vector<uint32_t> one = Dab(0x4000, 1);
    Fill(pattern);
    EXPECT_EQ(Dab(0x4000, 4), one);
}

// The clone comb combs the clone source (A, B and the pixel's own term all
// from it) and mixes into the target row, keeping the target's top byte:
// clone grey 200 combs to 255 over a target of 0x20646464.
TEST_F(CombStoreTest, CloneCombMixesTheCombedSourceIntoTheTarget)
{
    Fill([](int, int) { return 0x20646464u; });
    set_clone_comb_brush_type();
    // Without a clone source nothing changes.
    Host().clone_source = nullptr;
    for (uint32_t p : Dab(0, 1))
        EXPECT_EQ(p, 0x20646464u);
    picture source;
    gCloneSource = &source;
    Host().clone_source = &source;
    glbFunc.fdkGetPictureRow = RowOf;
    glbFunc.fdkGetPicturePixel = PixelOf;
    std::vector<uint32_t> one = Dab(0, 1);
    EXPECT_EQ(one[10 * 21 + 10], 0x20FFFFFFu);
    EXPECT_EQ(one[0], 0x20646464u);
    Fill([](int, int) { return 0x20646464u; });
    EXPECT_EQ(Dab(0, 4), one);
    Host().clone_source = nullptr;
    gCloneSource = nullptr;
}
} // namespace

namespace
{
// The drop methods through the same buffered passes: the first dab of a
// stroke is skipped, and a dab is the same on one thread and on four.
class DropStoreTest : public CombStoreTest
{
};

TEST_F(DropStoreTest, FirstDabSkippedAndThreadsAgree)
{
    auto pattern = [](int r, int c) { return uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    for (int method : {17, 32})
    {
        SCOPED_TRACE(method);
        Variant().pen_type = int16_t(method);
        set_pen_type();
        ASSERT_EQ(Host().storeproc, &drop_store);
        set_brush_state_opacity(0);
        Fill(pattern);
        std::vector<uint32_t> before = Dab(0x640000, 1);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i], pattern(90 + int(i) / 21, 90 + int(i) % 21));
        std::vector<uint32_t> one = Dab(0, 1);
        // Dragged from the left along a horizontal stroke: the pen's centre
        // takes a pixel to its left, which differs in this pattern.
        EXPECT_NE(one[10 * 21 + 10], pattern(100, 100));
        Fill(pattern);
        EXPECT_EQ(Dab(0, 4), one);
    }
}
} // namespace

namespace
{
// The calls of a depth drop, by the layer kind each names.
std::vector<int16_t> gKinds;
void KindRow(picture* which, int16_t kind, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    gKinds.push_back(kind);
    RowOf(which, kind, row, column, count, pixels);
}
void KindPixel(picture* which, int16_t kind, uint32_t* pixel, int32_t x, int32_t y)
{
    gKinds.push_back(kind);
    PixelOf(which, kind, pixel, x, y);
}
void KindPut(picture*, int16_t kind, int16_t row, int16_t column, int16_t count, const uint32_t* pixels)
{
    gKinds.push_back(kind);
    Host().pixels->pb_put(row, column, count, const_cast<uint32_t*>(pixels));
}
void KindTouch(const Rect*, picture*, int16_t kind)
{
    gKinds.push_back(kind);
}

// The depth drag of the drop methods: whole depth cells move along the
// stroke by coverage and grain setting, through the depth plane's kind.
class DropDepthStoreTest : public CombStoreTest
{
protected:
    void SetUp() override
    {
        CombStoreTest::SetUp();
        gKinds.clear();
        glbFunc.fdkGetPictureRow = KindRow;
        glbFunc.fdkGetPicturePixel = KindPixel;
        glbFunc.fdkPutPictureRow = KindPut;
        glbFunc.fdkTouchRect = KindTouch;
        // Hard drop: each cell takes the nearest cell displaced back.
        Variant().pen_type = 32;
        Variant().z_drawing_type = 1;
        set_pen_type();
        set_brush_state_grain_direct(0x10000); // drag the whole radius
        set_brush_state_opacity(0x10000);
        Host().cur_radius = 4 << 16;
    }
    void TearDown() override
    {
        Variant().z_drawing_type = 0;
        impastostoreproc = nullptr;
        CombStoreTest::TearDown();
    }
    static uint32_t Cell(int r, int c) { return 0xAB000000u | uint32_t(r * 480 + c); }
    // One 5 x 5 dab at (100, 100); the cells of rows and columns 96..104.
    std::vector<uint32_t> Drag(picture* target, int32_t direction)
    {
        Fill(Cell);
        Host().stroke_direc = direction;
        PenPtr pen = MakeTestPen(5, 5, false);
        impastostoreproc(pen.get(), Point{100, 100}, nullptr, target, pBSR);
        std::vector<uint32_t> out;
        for (int r = 96; r < 105; ++r)
            for (int c = 96; c < 105; ++c)
                out.push_back(Host().pixels->GetPixel(short(r), short(c)));
        return out;
    }
};

TEST_F(DropDepthStoreTest, CellsMoveAlongTheStrokeThroughTheDepthPlane)
{
    ASSERT_EQ(impastostoreproc, &drop_depth_store);
    ASSERT_EQ(impastovectorproc, &vp_pen);
    picture target;
    target.width = target.height = 480;
    ASSERT_TRUE(create_impasto_db(&target));
    // Direction 0 at full coverage: each cell of the dab takes the cell
    // four columns to its left (the radius).
    std::vector<uint32_t> got = Drag(&target, 0);
    for (int i = 0; i < 81; ++i)
    {
        const int r = 96 + i / 9, c = 96 + i % 9;
        const bool inDab = r >= 98 && r < 103 && c >= 98 && c < 103;
        EXPECT_EQ(got[size_t(i)], inDab ? Cell(r, c - 4) : Cell(r, c)) << r << "," << c;
    }
    ASSERT_FALSE(gKinds.empty());
    for (int16_t kind : gKinds)
        EXPECT_EQ(kind, 4);
}

TEST_F(DropDepthStoreTest, NoDirectionOrNoDepthPlaneChangesNothing)
{
    picture target;
    target.width = target.height = 480;
    ASSERT_TRUE(create_impasto_db(&target));
    std::vector<uint32_t> got = Drag(&target, 0x640000); // the stroke's first dab
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(got[size_t(i)], Cell(96 + i / 9, 96 + i % 9));
    EXPECT_TRUE(gKinds.empty());
    picture flat; // no depth plane
    flat.width = flat.height = 480;
    got = Drag(&flat, 0);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(got[size_t(i)], Cell(96 + i / 9, 96 + i % 9));
    EXPECT_TRUE(gKinds.empty());
}
} // namespace

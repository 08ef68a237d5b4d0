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
#include "Utility/ColorOps.h"

#include <omp.h>

#include <algorithm>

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

// With no grain setting there is no displacement: A = B = P, so at full
// coverage and opacity each channel becomes 2P - 128, held to 0..255; the
// top byte stays, and pixels of no coverage are left alone.
TEST_F(CombStoreTest, NoGrainSettingCombsEachChannelTo2PMinus128)
{
    set_brush_state_grain_direct(0);
    auto f = [](int r, int c)
    {
        const uint32_t v = uint32_t(r * 5 + c * 9) & 0xFF;
        return 0x20000000u | v << 16 | (v / 2) << 8 | (255 - v);
    };
    Fill(f);
    std::vector<uint32_t> after = Dab(0, 1);
    PenPtr pen = MakeTestPen(21, 21, true);
    auto combed = [](uint32_t p, int shift)
    { return uint32_t(std::clamp(2 * int((p >> shift) & 0xFF) - 128, 0, 255)) << shift; };
    int covered = 0;
    for (int i = 0; i < 21 * 21; ++i)
    {
        const uint32_t p = f(90 + i / 21, 90 + i % 21);
        if (PenMask(pen.get())[i] == 0)
        {
            EXPECT_EQ(after[size_t(i)], p) << i;
            continue;
        }
        ++covered;
        EXPECT_EQ(after[size_t(i)], 0x20000000u | combed(p, 16) | combed(p, 8) | combed(p, 0)) << i;
    }
    EXPECT_GT(covered, 300);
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
void ZeroGrain(int32_t, int32_t, int32_t count, uint8_t* bytes)
{
    std::fill(bytes, bytes + count, uint8_t(0));
}
void FullGrain(int32_t, int32_t, int32_t count, uint8_t* bytes)
{
    std::fill(bytes, bytes + count, uint8_t(255));
}

// The drops' weights: what stays where, and what is tinted. Every case is a
// horizontal dab (direction 0) of the round 21-wide pen over a pattern in
// which each pixel differs from its left neighbour.
TEST_F(DropStoreTest, WeightsLeaveWhatTheyShould)
{
    auto pattern = [](uint32_t top)
    { return [top](int r, int c) { return top << 24 | uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; }; };
    struct Case
    {
        const char* what;
        int method;
        int32_t grainSetting;
        int16_t maskMode;
        uint32_t top; // every pixel's top byte: the selection value on the canvas
        bool zeroGrain;
        bool centreMoves;
    } cases[] = {
        {"hard drop, no grain setting: the pixel itself", 32, 0, 1, 0, false, false},
        {"soft drop, no grain setting: the pixel at its centre", 17, 0, 1, 0, false, false},
        {"hard grain drop where the paper grain is 0", 33, 0x10000, 1, 0, true, false},
        {"soft grain drop where the paper grain is 0", 31, 0x10000, 1, 0, true, false},
        {"mode 2, selection 0: the pre-dab pixel", 32, 0x10000, 2, 0x00, false, false},
        {"mode 3, selection 255: the pre-dab pixel", 17, 0x10000, 3, 0xFF, false, false},
        {"mode 2, selection 128: dragged", 32, 0x10000, 2, 0x80, false, true},
        {"mode 3, selection 0: dragged", 17, 0x10000, 3, 0x00, false, true},
        {"mode 1 with a grain setting: dragged", 32, 0x10000, 1, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant().pen_type = int16_t(c.method);
        set_pen_type();
        ASSERT_EQ(Host().storeproc, &drop_store);
        glbFunc.GetGrain = c.zeroGrain ? ZeroGrain : FullGrain;
        set_brush_state_opacity(0);
        set_brush_state_grain_direct(c.grainSetting);
        pBSR->mask_mode = uint8_t(c.maskMode);
        auto f = pattern(c.top);
        Fill(f);
        std::vector<uint32_t> after = Dab(0, 1);
        for (size_t i = 0; i < after.size(); ++i)
            if (!c.centreMoves)
                ASSERT_EQ(after[i], f(90 + int(i) / 21, 90 + int(i) % 21)) << i;
        EXPECT_EQ(after[10 * 21 + 10] != f(100, 100), c.centreMoves);
    }
    pBSR->mask_mode = 1;
}

// With opacity the dragged paint is tinted toward the current colour by
// coverage: at full coverage t = 257 x 255; the top byte is the sample's.
TEST_F(DropStoreTest, OpacityTintsTheSampleTowardTheCurrentColour)
{
    Variant().pen_type = 32;
    set_pen_type();
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0);
    pBSR->cur_color = 0x0000FF;
    auto f = [](int r, int c) { return uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    Fill(f);
    std::vector<uint32_t> after = Dab(0, 1);
    const uint32_t p = f(100, 100);
    EXPECT_EQ(after[10 * 21 + 10], (p & 0xFF000000u) | (mix_colors(p, 0x0000FF, 65535) & 0x00FFFFFFu));
    EXPECT_EQ(after[0], f(90, 90)) << "no coverage";
}

// Preserved transparency (layer_alpha clear) keeps each pixel's own top
// byte; with layer_alpha set the dragged pixel brings its own.
TEST_F(DropStoreTest, TopByteKeptUnlessTheLayerPaintsItsTransparency)
{
    auto f = [](int r, int c)
    { return uint32_t(c & 0xFF) << 24 | uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    Variant().pen_type = 32;
    set_pen_type();
    set_brush_state_opacity(0);
    set_brush_state_grain_direct(0x10000);
    for (bool layerAlpha : {false, true})
    {
        SCOPED_TRACE(layerAlpha);
        pBSR->layer_alpha = layerAlpha;
        Fill(f);
        std::vector<uint32_t> after = Dab(0, 1);
        const uint32_t centre = after[10 * 21 + 10];
        ASSERT_NE(centre, f(100, 100));
        if (layerAlpha)
            EXPECT_NE(centre >> 24, 100u) << "the sample's top byte, from a column to the left";
        else
            EXPECT_EQ(centre >> 24, 100u);
    }
    pBSR->layer_alpha = 0;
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

namespace
{
// The canvas under a masked layer selects the even columns only (top byte
// 255), the odd ones not at all (0); the layer reads the host's pixels.
std::vector<int16_t> gSelectionColumns;
void SelectionRow(picture* which, int16_t kind, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    if (kind != 5)
        return RowOf(which, kind, row, column, count, pixels);
    gSelectionColumns.push_back(column);
    for (int i = 0; i < count; ++i)
        pixels[i] = (column + i) % 2 == 0 ? 0xFF000000u : 0u;
}

// A drop dab that starts left of the picture reads its selection row from
// the clipped first column on, so each pixel is weighed by its own
// selection value.
TEST_F(DropStoreTest, SelectionOfADabAcrossTheLeftEdgeStaysAligned)
{
    Variant().pen_type = 32;
    set_pen_type();
    set_brush_state_opacity(0);
    set_brush_state_grain_direct(0x10000);
    pBSR->mask_mode = 2;
    pBSR->masked_target = 1;
    glbFunc.fdkGetPictureRow = SelectionRow;
    gSelectionColumns.clear();
    auto f = [](int r, int c) { return uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    Fill(f);
    Host().stroke_direc = 0x8000; // a little below the horizontal
    PenPtr pen = MakeTestPen(21, 21, false);
    picture target;
    Host().storeproc(pen.get(), Point{100, 5}, nullptr, &target, pBSR); // columns -5 .. 15
    pBSR->mask_mode = 1;
    pBSR->masked_target = 0;
    ASSERT_FALSE(gSelectionColumns.empty());
    for (int16_t column : gSelectionColumns)
        EXPECT_EQ(column, 0);
    int moved = 0;
    for (int r = 90; r < 111; ++r)
        for (int c = 0; c < 16; ++c)
        {
            const uint32_t p = Host().pixels->GetPixel(short(r), short(c));
            if (c % 2)
            {
                EXPECT_EQ(p, f(r, c)) << r << "," << c << ": not selected";
            }
            else
                moved += p != f(r, c);
        }
    EXPECT_GT(moved, 20);
}
} // namespace

namespace
{
// A grain setting and radius at the ends of their ranges: the drag is held
// to the largest displacement a 16.16 value can say, for the drops and the
// comb alike, and the dab is still painted.
TEST_F(DropStoreTest, OutsizedGrainAndRadiusDragFromTheFarthestPoint)
{
    auto f = [](int r, int c) { return uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    Host().cur_radius = INT32_MAX;
    // The grain drop weighs by the paper: full grain, so it drags too.
    const auto savedGrain = glbFunc.GetGrain;
    glbFunc.GetGrain = FullGrain;
    for (int method : {17, 31, 32, 0})
    {
        SCOPED_TRACE(method);
        if (method)
        {
            Variant().pen_type = int16_t(method);
            set_pen_type();
        }
        else
            set_comb_brush_type();
        set_brush_state_opacity(method ? 0 : 0x10000); // the comb mixes by opacity
        set_brush_state_grain_direct(INT32_MAX);
        Fill(f);
        std::vector<uint32_t> after = Dab(0, 1);
        EXPECT_NE(after[10 * 21 + 10], f(100, 100)) << "the centre takes paint from far away";
    }
    glbFunc.GetGrain = savedGrain;
}
} // namespace

namespace
{
// Against the stroke (direction pi) with an outsized grain setting, a dab
// at column 300: its samples lie past the picture's far edge, and the
// sample positions stay 32-bit values.
TEST_F(DropStoreTest, OutsizedDragAgainstTheStrokeFarFromTheOrigin)
{
    auto f = [](int r, int c) { return uint32_t((r * 7 + c * 3) & 0xFF) * 0x010101u; };
    Host().cur_radius = 100 << 16;
    for (int method : {17, 32, 0})
    {
        SCOPED_TRACE(method);
        if (method)
        {
            Variant().pen_type = int16_t(method);
            set_pen_type();
        }
        else
            set_comb_brush_type();
        set_brush_state_opacity(method ? 0 : 0x10000);
        set_brush_state_grain_direct(INT32_MAX);
        Fill(f);
        Host().stroke_direc = 205887; // pi
        PenPtr pen = MakeTestPen(21, 21, true);
        picture target;
        Host().storeproc(pen.get(), Point{100, 300}, nullptr, &target, pBSR);
        // The host reads black past the picture's edge: the drops take it,
        // the comb averages two black samples with the grey 64 and combs to 0.
        EXPECT_EQ(Host().pixels->GetPixel(100, 300) & 0xFFFFFFu, 0u);
    }
}
} // namespace

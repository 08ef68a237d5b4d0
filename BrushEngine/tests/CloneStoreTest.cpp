// Clone dabs through the store, tile and span procedures onto a document
// built in code: offset and warped clones give the source pixels exactly,
// on one thread and on four, across a tile corner; oversized dabs alert
// and paint nothing; the method rows of the clone methods.
#include "CloneFixture.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/CloneSpans.h"
#include "BrushEngine/CloneStores.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StrokeDriver.h"
#include "Platform/Events/Ticks.h"
#include "Utility/Random.h"
#include "Source/Canvas/Canvas.h"

namespace
{
constexpr uint32_t kWhite = 0x00FFFFFF;

class CloneStoreTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        document = new canvas(false);
        document->height = 480;
        document->width = 480;
        IPictureDatabase* d =
            RIP_instance()->CreatePictureDatabase(480, 480, kWhite, tile_data_type(0), 0, 0);
        ASSERT_TRUE(document->pd.adopt(d, document));
        d->valid = 1;
        Host().main_drawing_picture = document;
        Host().main_drawing_buffer = document;
        Host().clone_source = MakeSource(300, 300);
        Host().clone_buf_width = 64;
        Host().clone_buf_height = 64;
        Host().wellbuf_rect = {-32, -32, 32, 32};
        ASSERT_TRUE(allocate_brush_buffers());
        set_brush_state_opacity(0x10000);
        pBSR->mask_mode = 1;
    }
    void TearDown() override
    {
        deallocate_brush_buffers();
        Host().main_drawing_buffer = nullptr;
        Host().main_drawing_picture = nullptr;
        delete document;
        CloneTest::TearDown();
    }
    void Whiten()
    {
        std::vector<uint32_t> white(480, kWhite);
        for (int r = 0; r < 480; ++r)
            document->pd.database()->pb_put(int16_t(r), 0, 480, white.data());
    }
    // One dab at (240, 240), serial or on four threads; the 64 x 64 square
    // around it afterwards.
    std::vector<uint32_t> Dab(pen_header* p, bool parallel)
    {
        Whiten();
        int32_t saved = gParallelSpanPixels;
        gParallelSpanPixels = parallel ? 0 : 1 << 30;
        Host().storeproc(p, Point{240, 240}, nullptr, document, pBSR);
        gParallelSpanPixels = saved;
        std::vector<uint32_t> out(64 * 64);
        for (int r = 0; r < 64; ++r)
            document->pd.database()->pb_get(int16_t(208 + r), 208, 64, out.data() + r * 64);
        return out;
    }
    // The offset (-150, -150): document (v, h) clones source (v - 150, h - 150).
    void OffsetClone()
    {
        SetPoints(1, 1, {{250, 250}}, {{100, 100}});
        refigure_clone_mapping();
    }
    canvas* document = nullptr;
};

TEST_F(CloneStoreTest, FlatOverwriteWritesExactlyTheSourcePixels)
{
    OffsetClone();
    Variant().pen_type = 13;
    set_pen_type();
    ASSERT_EQ(Host().storeproc, &clone_store);
    ASSERT_EQ(tileproc, &regular_clone_tile);
    ASSERT_EQ(warpproc, nullptr);
    PenPtr p = MakeTestPen(41, 41, true);
    std::vector<uint32_t> serial = Dab(p.get(), false);
    std::vector<uint32_t> parallel = Dab(p.get(), true);
    EXPECT_EQ(serial, parallel);
    for (int r = 0; r < 41; ++r)
        for (int c = 0; c < 41; ++c)
        {
            int v = 220 + r, h = 220 + c;
            uint32_t got = serial[size_t((v - 208) * 64 + (h - 208))];
            EXPECT_EQ(got, PenMask(p.get())[r * 41 + c] ? SourcePixel(v - 150, h - 150) : kWhite)
                << v << "," << h;
        }
    EXPECT_TRUE(Host().alerts.empty());
}

// On a layer the source rectangle moves by the layer's origin: layer pixel
// (v, h) is document pixel (v + 20, h + 30), which clones source (v - 130,
// h - 120). A dab across the layer's tile corner, serial and on four threads.
TEST_F(CloneStoreTest, GoldenDabOnALayerAcrossATileCorner)
{
    layer* L = new layer;
    L->height = 480;
    L->width = 480;
    L->origin_h = 30;
    L->origin_v = 20;
    IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(480, 480, kWhite, tile_data_type(0), 0, 0);
    ASSERT_TRUE(L->pd.adopt(d, L));
    d->valid = 1;
    Host().main_drawing_picture = L;
    OffsetClone();
    Variant().pen_type = 13;
    set_pen_type();
    PenPtr p = MakeTestPen(31, 31, true);
    std::vector<uint32_t> runs[2];
    for (int run = 0; run < 2; ++run)
    {
        std::vector<uint32_t> white(480, kWhite);
        for (int r = 200; r < 280; ++r)
            d->pb_put(int16_t(r), 0, 480, white.data());
        int32_t saved = gParallelSpanPixels;
        gParallelSpanPixels = run ? 0 : 1 << 30;
        Host().storeproc(p.get(), Point{240, 240}, nullptr, L, pBSR);
        gParallelSpanPixels = saved;
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 31; ++c)
                runs[run].push_back(d->GetPixel(short(225 + r), short(225 + c)));
    }
    EXPECT_EQ(runs[0], runs[1]);
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 31; ++c)
        {
            int v = 225 + r, h = 225 + c;
            uint32_t want = PenMask(p.get())[r * 31 + c] ? SourcePixel(v - 130, h - 120) : kWhite;
            EXPECT_EQ(runs[0][size_t(r * 31 + c)], want) << v << "," << h;
        }
    Host().main_drawing_picture = document;
    delete L;
}

// The same translation through the affine and the perspective warps
// samples every pixel at its centre: the same pixels as the offset clone.
TEST_F(CloneStoreTest, WarpedTranslationsMatchTheOffsetClone)
{
    Variant().pen_type = 13;
    OffsetClone();
    set_pen_type();
    PenPtr p = MakeTestPen(41, 41, true);
    const std::vector<uint32_t> offset = Dab(p.get(), false);
    struct Case
    {
        int type, max;
        BEVectorProc warp;
    };
    const Case cases[] = {{2, 2, affine_warpproc},
                          {6, 3, affine_warpproc},
                          {8, 4, perspective_warpproc},
                          {7, 4, bilinear_warpproc}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        SetPoints(c.type, c.max, {{250, 250}, {260, 250}, {260, 260}, {250, 260}},
                  {{100, 100}, {110, 100}, {110, 110}, {100, 110}});
        if (c.type == 6)
            SetPoints(6, 3, {{250, 250}, {260, 250}, {250, 260}}, {{100, 100}, {110, 100}, {100, 110}});
        refigure_clone_mapping();
        set_pen_type();
        ASSERT_EQ(warpproc, c.warp);
        EXPECT_EQ(Dab(p.get(), false), offset);
        EXPECT_EQ(Dab(p.get(), true), offset);
    }
}

TEST_F(CloneStoreTest, DabLargerThanTheCloneBuffersAlertsAndPaintsNothing)
{
    OffsetClone();
    Variant().pen_type = 11;
    set_pen_type();
    PenPtr p = MakeTestPen(65, 65, false);
    std::vector<uint32_t> after = Dab(p.get(), false);
    for (uint32_t w : after)
        ASSERT_EQ(w, kWhite);
    ASSERT_EQ(Host().alerts.size(), 1u);
    EXPECT_EQ(Host().alerts[0], 24);
}

TEST_F(CloneStoreTest, BrushBuffersRefuseAnIndexPastTheirCount)
{
    uint32_t* buffer = nullptr;
    uint8_t* composite = nullptr;
    int16_t h = 0, w = 0, cw = 0;
    EXPECT_EQ(get_brush_buffers(&buffer, &h, &w, &composite, &cw, 0), 0);
    EXPECT_EQ(buffer, clone_buffers[0]);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(cw, 64);
    EXPECT_EQ(get_brush_buffers(&buffer, &h, &w, &composite, &cw, int16_t(BrushEngineThreadCount())),
              kPluginParamError);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(get_brush_buffers(&buffer, &h, &w, &composite, &cw, -1), kPluginParamError);
    picture* source = nullptr;
    int16_t dh = 1, dv = 1;
    bool pattern = true;
    EXPECT_EQ(get_clone_info(&source, &dh, &dv, &pattern), 0);
    EXPECT_EQ(source, Host().clone_source);
    EXPECT_FALSE(pattern);
}

TEST_F(CloneStoreTest, MethodRowsAndWarpsByCloneType)
{
    struct Case
    {
        int method, cloneType;
        BEStoreProc store;
        BETileProc tile;
        BEVectorProc vector, warp;
    };
    const Case cases[] = {
        {11, 0, clone_store, regular_clone_tile, clone_pen_opacity, nullptr},
        {11, 1, clone_store, regular_clone_tile, clone_pen_opacity, nullptr},
        {11, 6, clone_store, regular_clone_tile, clone_pen_opacity, affine_warpproc},
        {12, 7, clone_store, grain_clone_tile, grain_clone_opacity, bilinear_warpproc},
        {13, 8, clone_store, regular_clone_tile, clone_flat_overwrite, perspective_warpproc},
        {13, 9, clone_store, regular_clone_tile, clone_flat_overwrite, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method * 100 + c.cloneType);
        Variant().pen_type = int16_t(c.method);
        Variant().clone_type = uint8_t(c.cloneType);
        set_pen_type();
        EXPECT_EQ(Host().storeproc, c.store);
        EXPECT_EQ(tileproc, c.tile);
        EXPECT_EQ(vectorproc, c.vector);
        EXPECT_EQ(warpproc, c.warp);
    }
    // The clone drop keeps the vector procedure it found.
    Variant().pen_type = 18;
    set_pen_type();
    EXPECT_EQ(Host().storeproc, &clone_store);
    EXPECT_EQ(tileproc, &drop_clone_tile);
    EXPECT_EQ(vectorproc, &clone_flat_overwrite);
    EXPECT_EQ(warpproc, nullptr);
    // Colour-well forms: the cloning category with "resat" below 1.
    Host().methodsCategory = kCloningMethodsCategory;
    Variant().resat = 0.5f;
    Variant().pen_type = 2;
    SelectBrushEngineProcessorOptions(false, true);
    set_pen_type();
    EXPECT_EQ(tileproc, &regular_clone_tile);
    EXPECT_EQ(vectorproc, &clone_pen_opacity);
    SelectBrushEngineProcessorOptions(false, false);
    Variant().pen_type = 5;
    set_pen_type();
    EXPECT_EQ(Host().storeproc, &pen_store);
    EXPECT_EQ(tileproc, &grain_clone_tile);
    EXPECT_EQ(vectorproc, &grain_clone_opacity);
    Variant().resat = 1.0f;
    Variant().pen_type = 1;
    set_pen_type();
    EXPECT_EQ(tileproc, &regular_tile);
    EXPECT_EQ(vectorproc, &flat_overwrite);
}

// A well dab whose pen does not fit the well: alert 24 and the colour
// store of that dab is skipped, though the caller still runs the store
// (before, the tile procedure read through a hand-over outside the well).
TEST_F(CloneStoreTest, WellDabAfterAlert24PaintsNothing)
{
    Variant().behavior_flags = kTwoDimensionalWell;
    Variant().resat = 0.5f;
    Variant().pen_type = 1;
    set_pen_type();
    ASSERT_EQ(tileproc, &regular_clone_tile);
    Host().wellbuf_rect = {-4, -4, 5, 5};
    ASSERT_TRUE(allocate_brush_buffers());
    PenPtr p = MakeTestPen(21, 21, false);
    pixel_well_init(0, Point{240, 240});
    pixel_well_preproc(0, Point{240, 240}, p.get());
    ASSERT_EQ(Host().alerts, std::vector<int16_t>{24});
    EXPECT_FALSE(clone_buf_org_valid);
    std::vector<uint32_t> after = Dab(p.get(), false);
    for (uint32_t w : after)
        ASSERT_EQ(w, kWhite);
}
} // namespace

namespace
{
// Clone following: the source trails the brush against the stroke's
// direction by the amount the driver took from the pressure (10 pixels at
// full pressure); clone jitter then draws new offsets at most once per
// threshold, in -j/2 .. j/2 - 1 around the master offset.
TEST_F(CloneStoreTest, CloneOffsetsFollowTheStrokeAndJitterAtMostOncePerThreshold)
{
    Platform::UseVirtualTicks(1000);
    last_clone_jitter_time = 0;
    Host().clone_following = 1;
    struct Case
    {
        int32_t direction; // 16.16 radians
        int32_t amount;    // trunc(pressure x 10.0)
        int16_t h, v;
    } cases[] = {
        {0, 655360, -10, 0},     // full pressure along +x
        {0, 327680, -5, 0},      // half pressure
        {205887, 655360, 10, 0}, // pi: along -x
        {102944, 655360, 0, -10}, {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        Host().stroke_direc = c.direction;
        clone_following_amount = c.amount;
        Host().clone_delta_h = Host().clone_delta_v = 99;
        update_clone_offsets(Point{50, 50}, true);
        EXPECT_EQ(Host().clone_delta_h, c.h);
        EXPECT_EQ(Host().clone_delta_v, c.v);
    }
    // Not while the flag is clear, nor without the jitter flag.
    Host().clone_following = 0;
    Host().clone_delta_h = 99;
    update_clone_offsets(Point{50, 50}, true);
    EXPECT_EQ(Host().clone_delta_h, 99);
    Host().clone_following = 1;
    update_clone_offsets(Point{50, 50}, false);
    EXPECT_EQ(Host().clone_delta_h, 99);
    Host().clone_following = 0;
    clone_following_amount = 0;

    Variant().clone_jitter_amount = 10;
    Variant().clone_jitter_time_threshold = 30;
    Host().clone_max = 0;
    Host().master_clone_delta_h = 100;
    Host().master_clone_delta_v = 50;
    update_clone_offsets(Point{50, 50}, true);
    EXPECT_EQ(last_clone_jitter_time, 1000);
    for (int tick = 0; tick < 400; ++tick)
    {
        Host().clone_delta_h = Host().clone_delta_v = 999;
        Platform::AdvanceVirtualTicks(1);
        update_clone_offsets(Point{50, 50}, true);
        const bool drawn = Host().clone_delta_h != 999;
        EXPECT_EQ(drawn, tick % 31 == 30) << tick;
        if (drawn)
        {
            EXPECT_GE(Host().clone_delta_h, 95);
            EXPECT_LE(Host().clone_delta_h, 104);
            EXPECT_GE(Host().clone_delta_v, 45);
            EXPECT_LE(Host().clone_delta_v, 54);
        }
    }
    // With several clone points the offsets are the jitter alone.
    Host().clone_max = 2;
    Platform::AdvanceVirtualTicks(31);
    update_clone_offsets(Point{50, 50}, true);
    EXPECT_GE(Host().clone_delta_h, -5);
    EXPECT_LE(Host().clone_delta_h, 4);

    // The largest amount a stored variant holds, 65535, every tick: offsets
    // across the whole 16-bit range, no overflow on the way.
    Variant().clone_jitter_amount = 65535;
    Variant().clone_jitter_time_threshold = 0;
    int low = 0, high = 0;
    for (int tick = 0; tick < 64; ++tick)
    {
        Platform::AdvanceVirtualTicks(1);
        update_clone_offsets(Point{50, 50}, true);
        EXPECT_GE(Host().clone_delta_h, -32767);
        low += Host().clone_delta_h < -16384;
        high += Host().clone_delta_h > 16384;
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
    Variant().clone_jitter_amount = 0;
    last_clone_jitter_time = 0;
    Host().clone_max = 0;
    Platform::UseRealTicks();
}

// Paper-grain offsets: the paper's origin, or random ones inside the grain
// when "RandomGrainLookup" (bit 2) is set.
TEST_F(CloneStoreTest, GrainOffsetsFromTheOriginOrRandomInsideTheGrain)
{
    Host().sGrainCols = 37, Host().sGrainRows = 23;
    Host().sGrainColOrg = 7, Host().sGrainRowOrg = 3;
    Variant().behavior_flags = 0;
    update_grain_offsets();
    EXPECT_EQ(Host().grain_x_offset, 7);
    EXPECT_EQ(Host().grain_y_offset, 3);
    Variant().behavior_flags = 4;
    bool moved = false;
    for (int i = 0; i < 50; ++i)
    {
        update_grain_offsets();
        EXPECT_GE(Host().grain_x_offset, 0);
        EXPECT_LT(Host().grain_x_offset, 37);
        EXPECT_GE(Host().grain_y_offset, 0);
        EXPECT_LT(Host().grain_y_offset, 23);
        moved = moved || Host().grain_x_offset != 7;
    }
    EXPECT_TRUE(moved);
    Variant().behavior_flags = 0;
}
} // namespace

namespace
{
// "RandomCloneLookup": a source larger than the dab is read from a random
// place of the same size (two draws, the whole dab from one place); a
// source smaller than the dab keeps the moved source rectangle and draws
// nothing.
TEST_F(CloneStoreTest, RandomCloneLookupPicksOnePlaceOfALargeEnoughSource)
{
    OffsetClone();
    Variant().pen_type = 13;
    set_pen_type();
    pBSR->behavior_bit4 = 1;
    PenPtr p = MakeTestPen(41, 41, false);
    const int32_t before = seed.load();
    std::vector<uint32_t> out = Dab(p.get(), false);
    EXPECT_NE(seed.load(), before) << "a random place was drawn";
    // Every pixel of the dab comes from one source offset.
    const uint32_t first = out[size_t((220 - 208) * 64 + (220 - 208))];
    int v0 = -1, h0 = -1;
    for (int v = 0; v < 300 - 40 && v0 < 0; ++v)
        for (int h = 0; h < 300 - 40; ++h)
            if (SourcePixel(v, h) == first &&
                SourcePixel(v + 40, h + 40) == out[size_t((260 - 208) * 64 + (260 - 208))])
            {
                v0 = v, h0 = h;
                break;
            }
    ASSERT_GE(v0, 0);
    for (int r = 0; r < 41; ++r)
        for (int c = 0; c < 41; ++c)
            EXPECT_EQ(out[size_t((220 + r - 208) * 64 + (220 + c - 208))], SourcePixel(v0 + r, h0 + c));

    Host().clone_source = MakeSource(30, 30);
    const int32_t seedBefore = seed.load();
    Dab(p.get(), false);
    EXPECT_EQ(seed.load(), seedBefore) << "a source smaller than the dab draws nothing";
    pBSR->behavior_bit4 = 0;
}
} // namespace

// The image hose element store on small nozzles built in code (a grid of
// numbered elements): the ranks choose the element, upright elements are
// copied, turned and scaled ones sampled through the inverse map, and the
// combiner, the channel, the undo save and the buffers behave as placed.
#include "CloneFixture.h"

#include "BrushEngine/DabPlacement.h"
#include "BrushEngine/ImageHose.h"
#include "BrushEngine/PointOutput.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Resampling/Mip.h"

#include "Platform/Memory/Memory.h"

#include <cstring>
#include <string>

namespace
{
std::vector<std::string> combinerCalls;

// Each combiner copies the element's opaque pixels and says which it was.
template <int Which> void RecordingCombiner(uint32_t* d, const uint32_t* s, int16_t n)
{
    static const char* names[6] = {"max_flat",     "max_norm",     "max_inv",
                                   "opacity_flat", "opacity_norm", "opacity_inv"};
    combinerCalls.push_back(names[Which]);
    for (int i = 0; i < n; ++i)
        if ((s[i] >> 24) == 0)
            d[i] = s[i];
}

picture* gNozzle = nullptr;
// The nozzle's nearest pixel: enough for element placement.
uint32_t NearestNozzlePixel(picture* source, Fixed u, Fixed v)
{
    const int c = std::clamp(u >> 16, 0, source->width - 1), r = std::clamp(v >> 16, 0, source->height - 1);
    return source->pd.database()->GetPixel(short(r), short(c));
}

// Element pixel (row r, column c of its cell) of element i: the element's
// number in green, its row and column in blue, opaque.
uint32_t ElementPixel(int i, int r, int c)
{
    return uint32_t(i + 1) << 8 | uint32_t(r << 4 | c);
}

const uint32_t kPaper = 0x00FFFFFF;

class ImageHoseTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        glbFunc.fc_max_mask_flat = RecordingCombiner<0>;
        glbFunc.fc_max_mask_norm = RecordingCombiner<1>;
        glbFunc.fc_max_mask_inv = RecordingCombiner<2>;
        glbFunc.fc_opacity_mask_flat = RecordingCombiner<3>;
        glbFunc.fc_opacity_mask_norm = RecordingCombiner<4>;
        glbFunc.fc_opacity_mask_inv = RecordingCombiner<5>;
        glbFunc.pb_get_tmap_alpha = NearestNozzlePixel;
        combinerCalls.clear();
        set_brush_state_opacity(0x10000);
        pBSR->grain_u16 = 0xFFFF;
        pBSR->mask_mode = 1;
        target = MakePicture(48, 48, [](int, int) { return kPaper; });
        Host().main_drawing_picture = target;
    }
    void TearDown() override
    {
        image_hose_undo_tile = savedTile;
        image_hose_new_ptr = savedNewPtr;
        Host().main_buffer = nullptr;
        if (document)
            document->current_mask = nullptr;
        channel.pd.release(); // before the raster core ends
        for (void* b : {buf, buf_2, buf_3})
            if (b)
                DisposePtr(static_cast<Ptr>(b));
        CloneTest::TearDown();
    }
    // A nozzle of rows x cols elements of height x width.
    void MakeNozzle(int rows, int cols, int height, int width)
    {
        gNozzle = MakePicture(rows * height, cols * width,
                              [=](int r, int c) {
                                  return ElementPixel((r / height) * cols + c / width, r % height, c % width);
                              });
        params.source = gNozzle;
        params.cols = int16_t(cols);
        params.item_width = int16_t(width);
        params.item_height = int16_t(height);
        params.rank_1_items = int16_t(rows * cols);
        params.index_rank = 1;
        params.buffer_width = &bufferWidth;
        params.buf = &buf, params.buf_2 = &buf_2, params.buf_3 = &buf_3;
        params.last_rank_1 = &last[0], params.last_rank_2 = &last[1], params.last_rank_3 = &last[2];
    }
    bool Place(double x, double y, int32_t r1 = 0, uint32_t angle = 0, int32_t size = 0x10000, int32_t r2 = 0,
               int32_t r3 = 0, bool advance = true)
    {
        int32_t xy[2] = {int32_t(x * 65536), int32_t(y * 65536)};
        painted = {0, 0, 0, 0};
        return structured_clone_store(target, xy, r1, r2, r3, angle, size, &painted, advance, &params);
    }
    // The element number a target pixel shows (-1: paper).
    int ElementAt(int r, int c)
    {
        const uint32_t p = At(target, r, c);
        return p == kPaper ? -1 : int(p >> 8 & 0xFF) - 1;
    }
    int PaintedCount()
    {
        int n = 0;
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c)
                n += At(target, r, c) != kPaper;
        return n;
    }
    void SelectChannel()
    {
        document = std::make_unique<canvas>(false);
        IPictureDatabase* bytes =
            RIP_instance()->CreatePictureDatabase(12, 48, 0, tile_data_pixels, 0.0, 0.0);
        ASSERT_NE(bytes, nullptr);
        ASSERT_TRUE(channel.pd.adopt(bytes, nullptr));
        bytes->valid = 1;
        entry.mask_type = 2;
        entry.mask = &channel;
        document->current_mask = &entry;
        Host().main_buffer = document.get();
    }
    uint8_t ChannelAt(int r, int c)
    {
        uint32_t v = 0;
        channel.pd.database()->pb_get_mask(short(r), short(c), 1, &v, 3, false);
        return uint8_t(v >> 24);
    }

    picture* target = nullptr;
    StructuredCloneParams params;
    int16_t bufferWidth = 0;
    void *buf = nullptr, *buf_2 = nullptr, *buf_3 = nullptr;
    int16_t last[3] = {0, 0, 0};
    Rect painted = {0, 0, 0, 0};
    std::unique_ptr<canvas> document;
    user_mask channel;
    mask_entry entry;
    ITile* (*savedTile)(IPictureDatabase*, int16_t, int16_t) = image_hose_undo_tile;
    Ptr (*savedNewPtr)(Size) = image_hose_new_ptr;
};

TEST_F(ImageHoseTest, RanksChooseTheElement)
{
    struct Case
    {
        const char* what;
        int16_t indexRank, n1, n2, n3;
        int32_t r1, r2, r3;
        int16_t counter; // rank 1's before the dab
        bool advance;
        int element;
        int16_t counterAfter;
    };
    const int32_t kSeq = int32_t(0x80000000u);
    const Case cases[] = {
        {"three ranks: 2 + 4 x (2 + 0 x 3)", 3, 4, 3, 2, 0x8000, 0xFFFF, 0, 0, true, 10, 0},
        {"a sequential rank wraps to 0", 1, 3, 0, 0, kSeq, 0, 0, 2, true, 0, 0},
        {"a sequential rank steps", 1, 3, 0, 0, kSeq, 0, 0, 0, true, 1, 1},
        {"without advance the element repeats", 1, 3, 0, 0, kSeq, 0, 0, 1, false, 1, 1},
        {"a counter beyond the items starts again", 1, 3, 0, 0, kSeq, 0, 0, 7, true, 0, 0},
        {"a fraction of 0xFFFF never reaches the count", 1, 5, 0, 0, 0xFFFF, 0, 0, 0, true, 4, 0},
        {"two ranks: 1 + 2 x 4", 2, 4, 3, 0, 0x4000, 0xC000, 0, 0, true, 9, 0},
        {"an unknown rank count takes element 0", 0, 4, 3, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0, true, 0, 0},
    };
    MakeNozzle(6, 4, 3, 4); // 24 elements of 3 x 4
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        params.index_rank = c.indexRank;
        params.rank_1_items = c.n1, params.rank_2_items = c.n2, params.rank_3_items = c.n3;
        last[0] = c.counter;
        ASSERT_TRUE(Place(20, 20, c.r1, 0, 0x10000, c.r2, c.r3, c.advance));
        EXPECT_EQ(ElementAt(20, 20), c.element);
        EXPECT_EQ(last[0], c.counterAfter);
    }
}

TEST_F(ImageHoseTest, ThePlacementReachesTheStore)
{
    MakeNozzle(2, 2, 3, 4);
    ih_data e{0x4000, 0, 0, 0, 0x10000, nullptr, &params};
    int32_t xy[2] = {20 << 16, 20 << 16};
    Host().redraws.clear();
    ihs_proc(target, xy, &e);
    EXPECT_EQ(ElementAt(20, 20), 1);
    ASSERT_EQ(Host().redraws.size(), 1u);
    EXPECT_EQ(Host().redraws[0].top, 19);
    EXPECT_EQ(Host().redraws[0].left, 18);
    EXPECT_EQ(Host().redraws[0].bottom, 22);
    EXPECT_EQ(Host().redraws[0].right, 22);

    // The stand-alone dab unites what it painted into the caller's rectangle.
    Rect united = {30, 30, 31, 31};
    e.rect = &united;
    e.rank_1 = 0xC000;
    int32_t there[2] = {32 << 16, 32 << 16};
    ihd_proc(target, there, &e);
    EXPECT_EQ(ElementAt(32, 32), 3);
    EXPECT_EQ(united.top, 30);
    EXPECT_EQ(united.left, 30);
    EXPECT_EQ(united.bottom, 34);
    EXPECT_EQ(united.right, 34);
}

TEST_F(ImageHoseTest, UprightElementsAreCopiedAndClipped)
{
    MakeNozzle(2, 2, 3, 4);
    // Centre (10.4, 7.6): nearest pixel (10, 8), less half the cell.
    ASSERT_TRUE(Place(10.4, 7.6, 0x4000)); // element 1 of 4
    EXPECT_EQ(painted.top, 7);
    EXPECT_EQ(painted.left, 8);
    EXPECT_EQ(painted.bottom, 10);
    EXPECT_EQ(painted.right, 12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(At(target, 7 + r, 8 + c), ElementPixel(1, r, c)) << r << "," << c;
    EXPECT_EQ(PaintedCount(), 12);
    EXPECT_EQ(combinerCalls.front(), "max_flat");

    // At the corner only the element's lower right part lands, from the
    // matching part of the cell.
    ASSERT_TRUE(Place(0, 0, 0));
    EXPECT_EQ(painted.top, 0);
    EXPECT_EQ(painted.left, 0);
    EXPECT_EQ(painted.bottom, 2);
    EXPECT_EQ(painted.right, 2);
    EXPECT_EQ(At(target, 0, 0), ElementPixel(0, 1, 2));
    EXPECT_EQ(At(target, 1, 1), ElementPixel(0, 2, 3));

    // Wholly outside: nothing.
    EXPECT_FALSE(Place(-10, 5, 0));
    EXPECT_FALSE(Place(60, 5, 0));
}

TEST_F(ImageHoseTest, GridSnapsUprightElementsToCells)
{
    MakeNozzle(1, 2, 10, 20);
    params.grid = 1;
    ASSERT_TRUE(Place(35.4, 12.6, 0));
    EXPECT_EQ(painted.top, 10);
    EXPECT_EQ(painted.left, 20);
    EXPECT_EQ(painted.bottom, 20);
    EXPECT_EQ(painted.right, 40);
    EXPECT_EQ(At(target, 10, 20), ElementPixel(0, 0, 0));
    EXPECT_EQ(At(target, 19, 39), ElementPixel(0, 9, 19));
    EXPECT_EQ(PaintedCount(), 200);
}

TEST_F(ImageHoseTest, ACellBeyondTheNozzleAlertsAndPaintsNothing)
{
    MakeNozzle(2, 2, 3, 4);
    params.rank_1_items = 9; // more items than the nozzle's four cells
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(Place(20, 20, 0xFFFF));
        EXPECT_EQ(Host().alerts, std::vector<int16_t>(size_t(i + 1), kAlertElementOutsideNozzle));
    }
    params.cols = 0; // a nozzle without columns has no cells at all
    EXPECT_FALSE(Place(20, 20, 0));
    EXPECT_EQ(PaintedCount(), 0);
    params.source = nullptr;
    EXPECT_FALSE(Place(20, 20, 0));
    EXPECT_EQ(Host().alerts.size(), 3u);
}

TEST_F(ImageHoseTest, TurnedAndScaledElements)
{
    MakeNozzle(1, 1, 8, 8);
    // Every pixel a turned element paints is a pixel of the element; each
    // span takes both of its rounded edges.
    auto onlyElementPixels = [&]
    {
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c)
            {
                const uint32_t p = At(target, r, c);
                if (p == kPaper)
                    continue;
                EXPECT_TRUE(r >= painted.top && r < painted.bottom + 1 && c >= painted.left &&
                            c < painted.right + 1)
                    << r << "," << c;
                EXPECT_EQ(p >> 8, 1u) << r << "," << c;
            }
    };
    struct Case
    {
        const char* what;
        uint32_t angle;
        int32_t size;
        int side;         // of the painted rectangle
        int fewest, most; // painted pixels
    };
    const Case cases[] = {
        {"angle 0 at half size takes the rotated path", 0, 0x8000, 4, 16, 25},
        {"a quarter turn", 0x4000, 0x10000, 8, 64, 81},
        {"doubled", 0, 0x20000, 16, 256, 289},
        {"a half turn", 0x8000, 0x10000, 8, 64, 81},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        target = MakePicture(48, 48, [](int, int) { return kPaper; });
        ASSERT_TRUE(Place(20, 20, 0, c.angle, c.size));
        EXPECT_EQ(painted.bottom - painted.top, c.side);
        EXPECT_EQ(painted.right - painted.left, c.side);
        EXPECT_GE(PaintedCount(), c.fewest);
        EXPECT_LE(PaintedCount(), c.most);
        onlyElementPixels();
    }
    // The quarter turn brings the element's right column to the top: the
    // top row shows column 7 or 6 of the cell, the bottom row column 0 or 1.
    target = MakePicture(48, 48, [](int, int) { return kPaper; });
    ASSERT_TRUE(Place(20, 20, 0, 0x4000, 0x10000));
    EXPECT_GE(At(target, painted.top + 1, painted.left + 3) & 0xF, 6u);
    EXPECT_LE(At(target, painted.bottom - 1, painted.left + 3) & 0xF, 1u);
}

// Turned by 45 degrees the outline is a diamond whose top row is one pixel
// wide (its two rounded edges meet): that pixel is painted, as the narrow
// rows at the bottom are, and every row is one run without gaps.
TEST_F(ImageHoseTest, TheOnePixelTopRowOfATurnedElementIsPainted)
{
    MakeNozzle(1, 1, 8, 8);
    for (uint32_t angle : {0x2000u, 0x6000u, 0xA000u, 0xE000u})
    {
        SCOPED_TRACE(angle);
        target = MakePicture(48, 48, [](int, int) { return kPaper; });
        ASSERT_TRUE(Place(20, 20, 0, angle, 0x10000));
        std::vector<int> perRow;
        for (int r = 0; r < 48; ++r)
        {
            int n = 0, first = -1, last = -1;
            for (int c = 0; c < 48; ++c)
                if (At(target, r, c) != kPaper)
                {
                    ++n;
                    last = c;
                    first = first < 0 ? c : first;
                }
            if (n)
            {
                EXPECT_EQ(last - first + 1, n) << "row " << r << " in one run";
                perRow.push_back(n);
            }
        }
        ASSERT_GE(perRow.size(), 10u);
        EXPECT_EQ(perRow.front(), 1);
        EXPECT_GE(perRow.back(), 1);
    }
}

uint32_t NotThePyramid(picture*, Fixed, Fixed)
{
    return 0x00ABCDEF;
}

TEST_F(ImageHoseTest, ANozzleWithAPyramidSamplesItsElementThroughIt)
{
    InstallMipRelease();
    MakeNozzle(1, 2, 8, 8);
    gNozzle->mip = Mip::Build(gNozzle, 8, 8, 2, 2);
    ASSERT_NE(gNozzle->mip, nullptr);
    glbFunc.pb_get_tmap_alpha = NotThePyramid;
    // A slight turn of element 1: every pixel from element 1's own cell.
    ASSERT_TRUE(Place(20, 20, 0x8000, 0x0100, 0x10000));
    EXPECT_GE(PaintedCount(), 64);
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 48; ++c)
            if (At(target, r, c) != kPaper)
            {
                EXPECT_EQ(At(target, r, c) >> 8, 2u) << r << "," << c;
            }

    // A size below 1/256 is held there for the outline, while the level
    // comes from the size itself: the top level, the element's mean.
    target = MakePicture(48, 48, [](int, int) { return kPaper; });
    ASSERT_TRUE(Place(20, 20, 0x8000, 0, 100));
    EXPECT_LE(PaintedCount(), 4);
    const uint32_t mean = gNozzle->mip->MipSample(0, 0, 0x7FFFFFFF, 1);
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 48; ++c)
            if (At(target, r, c) != kPaper)
            {
                EXPECT_EQ(At(target, r, c), mean) << r << "," << c;
            }
}

TEST_F(ImageHoseTest, TheCombinerFollowsOpacityAndTheMask)
{
    MakeNozzle(1, 1, 3, 4);
    struct Case
    {
        const char* what;
        int32_t opacity;
        float jitter;
        bool maskUsed, inverted;
        const char* combiner;
        uint16_t compositingOpacity; // after the dab
    };
    const Case cases[] = {
        {"full opacity on the canvas", 0x10000, 0, false, false, "max_flat", 1234},
        {"with the mask", 0x10000, 0, true, false, "max_norm", 1234},
        {"with the inverted mask", 0x10000, 0, true, true, "max_inv", 1234},
        {"opacity jitter", 0x10000, 0.5f, false, false, "opacity_flat", 0xFFFF},
        {"half opacity", 0x8000, 0, false, false, "opacity_flat", 0x8000},
        {"half opacity with the mask", 0x8000, 0, true, false, "opacity_norm", 0x8000},
        {"half opacity with the inverted mask", 0x8000, 0, true, true, "opacity_inv", 0x8000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IRIP::SetFloatCombineOpacity(1234);
        set_brush_state_opacity(c.opacity);
        Variant().opacity_jitter = c.jitter;
        target->mask_used = c.maskUsed;
        target->mask_inverted = c.inverted;
        combinerCalls.clear();
        ASSERT_TRUE(Place(20, 20, 0));
        ASSERT_EQ(combinerCalls.size(), 3u); // one a row
        EXPECT_EQ(combinerCalls[0], c.combiner);
        EXPECT_EQ(IRIP::GetFloatCombineOpacity(), c.compositingOpacity);
    }
}

TEST_F(ImageHoseTest, LayerTransparencyAndTheSelection)
{
    MakeNozzle(1, 1, 3, 4);
    // The element's top-left pixel is fully transparent.
    uint32_t clear = 0xFF00FF00u;
    gNozzle->pd.database()->pb_put(0, 0, 1, &clear);

    // A layer whose transparency is not kept: an opaque element pixel over
    // a fully transparent one leaves the element's colour, opaque; the
    // transparent one leaves the layer as it was.
    target = MakePicture(48, 48, [](int, int) { return 0xFF000000u; });
    pBSR->layer_alpha = 1;
    ASSERT_TRUE(Place(20, 20, 0));
    EXPECT_EQ(At(target, 19, 18), 0xFF000000u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (r || c)
            {
                EXPECT_EQ(At(target, 19 + r, 18 + c), ElementPixel(0, r, c)) << r << "," << c;
            }
    EXPECT_TRUE(combinerCalls.empty());

    // Under a selection the target's own top byte limits the element: none
    // where it is 0, nearly all where it is 255, the top byte kept.
    pBSR->layer_alpha = 0;
    pBSR->masked_target = 1;
    pBSR->mask_mode = 2;
    target = MakePicture(48, 48, [](int r, int) { return r < 20 ? 0x00FFFFFFu : 0xFFFFFFFFu; });
    ASSERT_TRUE(Place(20, 20, 0));
    for (int c = 18; c < 22; ++c)
        EXPECT_EQ(At(target, 19, c), 0x00FFFFFFu) << c;
    for (int r = 20; r < 22; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t got = At(target, r, 18 + c), want = ElementPixel(0, r - 19, c);
            EXPECT_EQ(got >> 24, 0xFFu);
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 1) << r << "," << c;
        }
    EXPECT_TRUE(combinerCalls.empty());
    pBSR->masked_target = 0;
    pBSR->mask_mode = 1;
}

TEST_F(ImageHoseTest, GrainTintsTowardTheBackground)
{
    MakeNozzle(1, 1, 3, 4);
    pBSR->bkg_color = 0x00102030;
    pBSR->grain_u16 = 0; // no grain: every element pixel is the background
    ASSERT_TRUE(Place(20, 20, 0));
    EXPECT_EQ(At(target, 19, 18), 0x00102030u);
    EXPECT_EQ(At(target, 21, 21), 0x00102030u);
}

TEST_F(ImageHoseTest, UprightElementsWriteTheirGreyIntoASelectedChannel)
{
    MakeNozzle(1, 1, 3, 4);
    SelectChannel();
    ASSERT_TRUE(Place(20, 20, 0));
    // Element pixel (r, c) = 0x0100 | r << 4 | c: grey (59 + 11 (16 r + c) + 50) / 100.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(ChannelAt(19 + r, 18 + c), (59 + 11 * (16 * r + c) + 50) / 100) << r << "," << c;
    EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(ImageHoseTest, TurnedElementsWriteIntoTheSelectedChannelNotThePixels)
{
    // Formerly the rotated path saved the channel for undo but wrote the
    // layer's pixels, which then changed without undo.
    MakeNozzle(1, 1, 8, 8);
    SelectChannel();
    ASSERT_TRUE(Place(20, 20, 0, 0x2000, 0x10000));
    EXPECT_EQ(PaintedCount(), 0);
    int written = 0;
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 48; ++c)
            written += ChannelAt(r, c) != 0;
    EXPECT_GT(written, 60); // an eighth of a turn covers more than the 8 x 8
    EXPECT_LE(written, (painted.bottom - painted.top) * (painted.right - painted.left));
}

ITile* NoTileAtOrigin(IPictureDatabase* d, int16_t column, int16_t row)
{
    if (column == 0 && row == 0)
        return nullptr;
    return d->load_tile(column, row, false, false, false);
}

TEST_F(ImageHoseTest, TilesThatCannotBeSavedStayUnpainted)
{
    // Formerly a failed save was ignored and the element painted over the
    // unsaved tile.
    target = MakePicture(260, 260, [](int, int) { return kPaper; });
    MakeNozzle(1, 1, 8, 8);
    image_hose_undo_tile = NoTileAtOrigin;
    for (uint32_t angle : {0u, 0x1000u})
    {
        SCOPED_TRACE(angle);
        ASSERT_TRUE(Place(240, 240, 0, angle, 0x10000));
        for (int r = 230; r < 250; ++r)
            for (int c = 230; c < 250; ++c)
                if (r < 240 && c < 240)
                {
                    EXPECT_EQ(At(target, r, c), kPaper) << r << "," << c;
                }
        EXPECT_NE(At(target, 241, 241), kPaper);
        EXPECT_NE(At(target, 238, 241), kPaper);
        EXPECT_NE(At(target, 241, 238), kPaper);
    }
}

Ptr NoMemory(Size)
{
    return nullptr;
}

TEST_F(ImageHoseTest, BuffersThatCannotBeHadPlaceNothing)
{
    // Formerly the rotated path and the span writer wrote through buffers
    // they had failed to get.
    MakeNozzle(1, 1, 8, 8);
    image_hose_new_ptr = NoMemory;
    struct Case
    {
        const char* what;
        uint32_t angle;
        int32_t size;
    };
    const Case cases[] = {{"upright", 0, 0x10000}, {"turned", 0x2000, 0x10000}, {"scaled", 0, 0x18000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Host().alerts.clear();
        EXPECT_FALSE(Place(20, 20, 0, c.angle, c.size));
        EXPECT_EQ(Host().alerts, std::vector<int16_t>{kAlertImageHoseMemory});
        EXPECT_EQ(PaintedCount(), 0);
    }
}
} // namespace
namespace
{
// Positions, sizes, angles and rank fractions no expression gives (from a
// plug-in or a broken script): an element is placed inside the picture or
// not at all, and an index past the nozzle is refused.
TEST_F(ImageHoseTest, ExtremeArgumentsPlaceInsideThePictureOrNothing)
{
    MakeNozzle(2, 2, 3, 4);
    const int32_t xs[] = {0, 20 << 16, INT32_MAX, INT32_MIN, -1, 47 << 16};
    const int32_t sizes[] = {0x10000, 0, 1, 255, 0x8000, 0x7FFFFFFF, -0x10000, INT32_MIN, 0x1000000};
    const uint32_t angles[] = {0, 1, 0x4000, 0xC000, 0xFFFF, 0xFFFFFFFFu};
    for (int grid = 0; grid < 2; ++grid)
        for (int32_t x : xs)
            for (int32_t y : xs)
                for (int32_t size : sizes)
                    for (uint32_t angle : angles)
                    {
                        params.grid = int16_t(grid);
                        int32_t xy[2] = {x, y};
                        painted = {0, 0, 0, 0};
                        if (!structured_clone_store(target, xy, 0x4000, 0, 0, angle, size, &painted, true,
                                                    &params))
                            continue;
                        EXPECT_TRUE(painted.top >= 0 && painted.left >= 0 && painted.bottom <= 48 &&
                                    painted.right <= 48)
                            << x << " " << y << " " << size << " " << angle;
                    }
    // Fractions far outside 0 .. 0xFFFF: the products need more than 32
    // bits; the 16-bit indices they give here lie past the nozzle.
    params.grid = 0;
    params.rank_1_items = params.rank_2_items = params.rank_3_items = 4;
    const struct
    {
        int16_t indexRank;
        int32_t r1, r2, r3;
    } ranks[] = {{1, INT32_MAX, 0, 0}, {2, 0, INT32_MAX, 0}, {3, 0, 0, INT32_MAX}};
    for (const auto& c : ranks)
    {
        params.index_rank = c.indexRank;
        Host().alerts.clear();
        EXPECT_FALSE(Place(20, 20, c.r1, 0, 0x10000, c.r2, c.r3));
        EXPECT_EQ(Host().alerts, std::vector<int16_t>{kAlertElementOutsideNozzle});
    }
}
} // namespace

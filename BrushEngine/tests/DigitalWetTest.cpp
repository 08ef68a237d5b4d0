// The wet layer of a picture: its databases, the wet rectangle, settled
// marks, row access with replicated edges, and drying into the pixels.
#include "DigitalWetFixture.h"

#include "Platform/Renderer/WetPaint.h"

namespace
{
int recDryCalls = 0;
void CountRecDry()
{
    ++recDryCalls;
}

TEST_F(DigitalWetTest, WetRectangleIsFoundByScanningWholeTiles)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<int, int>> wet;
        Rect expected;
        bool allDry;
    } cases[] = {
        {"nothing wet", {}, {0, 0, 0, 0}, true},
        // Left equals right: empty as a rectangle though one pixel is wet.
        {"one pixel", {{5, 7}}, {5, 7, 5, 7}, false},
        {"several", {{5, 7}, {30, 2}, {12, 90}}, {5, 2, 30, 90}, false},
        // The picture is 100 wide; column 150 lies in its last tile.
        {"beyond the width, in the last tile", {{3, 150}}, {3, 150, 3, 150}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        picture* p = WetPicture(40, 100);
        for (auto [r, col] : c.wet)
            Put(p, r, col, 0x41808080);
        p->digital_wet->SetWetRect(p);
        const Rect got = *p->digital_wet->GetWetRect();
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.bottom, c.expected.bottom);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(p->digital_wet->AllDry(), c.allDry);
    }
    DigitalWet record(nullptr, 153, false);
    record.wetRect = Rect{1, 2, 3, 4};
    record.SetWetRect(nullptr);
    EXPECT_EQ(record.wetRect.right, 4) << "no picture: unchanged";
}

TEST_F(DigitalWetTest, TranslateMovesEvenAnEmptyRectangle)
{
    const struct
    {
        Rect before;
        int dh, dv;
        Rect after;
    } cases[] = {
        {{10, 20, 30, 40}, 3, -2, {8, 23, 28, 43}},
        {{0, 0, 0, 0}, 3, -2, {-2, 3, -2, 3}},
        {{5, 5, 6, 6}, 0, 0, {5, 5, 6, 6}},
        // Any offset: the edges stay 16-bit values, the sums never overflow.
        {{10, 20, 30, 40}, INT32_MAX, INT32_MIN, {10, 19, 30, 39}},
    };
    for (const auto& c : cases)
    {
        DigitalWet record(nullptr, 153, false);
        record.wetRect = c.before;
        record.Translate(c.dh, c.dv);
        EXPECT_EQ(record.wetRect.top, c.after.top);
        EXPECT_EQ(record.wetRect.left, c.after.left);
        EXPECT_EQ(record.wetRect.bottom, c.after.bottom);
        EXPECT_EQ(record.wetRect.right, c.after.right);
    }
}

TEST_F(DigitalWetTest, RowSegmentsReplicateTheEdgesAndWritesAreClipped)
{
    picture* p = WetPicture(4, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            Put(p, r, c, uint32_t(0x41000000 | (r << 8) | c));
    const auto px = [](int r, int c) { return uint32_t(0x41000000 | (r << 8) | c); };
    const struct
    {
        int row, col;
        std::vector<uint32_t> expected;
    } reads[] = {
        {1, -2, {px(1, 0), px(1, 0), px(1, 0), px(1, 1), px(1, 2), px(1, 2)}},
        {-5, 0, {px(0, 0), px(0, 1), px(0, 2)}},  // above: row 0
        {9, 1, {px(3, 1), px(3, 2), px(3, 2)}},   // below: the last row
        {2, 5, {px(2, 2), px(2, 2)}},             // wholly right of the picture
        {2, -4, {px(2, 0), px(2, 0)}},            // wholly left of it
        {2, INT32_MAX - 1, {px(2, 2), px(2, 2)}}, // starts where col + count overflows 32 bits
        {2, INT32_MIN, {px(2, 0), px(2, 0)}},
    };
    for (const auto& c : reads)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        std::vector<uint32_t> got(c.expected.size());
        DigitalWet::xpb_get_wet(p, c.row, c.col, short(got.size()), got.data());
        EXPECT_EQ(got, c.expected);
    }
    const uint32_t row[5] = {1, 2, 3, 4, 5};
    DigitalWet::xpb_put(p, 0, -2, 5, row); // the first two dropped
    EXPECT_EQ(Wet(p, 0, 0), 3u);
    EXPECT_EQ(Wet(p, 0, 2), 5u);
    DigitalWet::xpb_put(p, 1, 1, 5, row); // cut at the width
    EXPECT_EQ(Wet(p, 1, 0), px(1, 0));
    EXPECT_EQ(Wet(p, 1, 1), 1u);
    EXPECT_EQ(Wet(p, 1, 2), 2u);
    DigitalWet::xpb_put(p, -1, 0, 3, row);
    DigitalWet::xpb_put(p, 4, 0, 3, row);
    DigitalWet::xpb_put(p, 2, 3, 3, row);
    DigitalWet::xpb_put(p, 2, -3, 3, row);
    DigitalWet::xpb_put(p, 2, INT32_MIN, 3, row);
    DigitalWet::xpb_put(p, 2, INT32_MAX, 3, row);
    EXPECT_EQ(Wet(p, 2, 0), px(2, 0));
    EXPECT_EQ(Wet(p, 3, 0), px(3, 0));
    unsigned outside[3] = {0, 7, 0};
    DigitalWet::normalize_outside_data(outside, 3);
    EXPECT_EQ(outside[0], 0xFFFFFFFFu);
    EXPECT_EQ(outside[1], 7u);
}

// The tile ranges run to (edge + 238) / 240 + 1: one tile more than the
// rectangle touches unless its edge is one past a multiple of 240.
TEST_F(DigitalWetTest, SettledMarksCoverTheTilesAroundARectangle)
{
    const struct
    {
        Rect r;
        int tiles; // tiles marked each way, from tile 0
    } cases[] = {
        {{0, 0, 240, 240}, 2}, {{0, 0, 1, 1}, 1},     {{0, 0, 241, 241}, 2},
        {{0, 0, 242, 242}, 3}, {{0, 0, 480, 480}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rectangle to " << c.r.bottom);
        picture* p = WetPicture(720, 720);
        for (int t = 0; t < 3; ++t)
            for (int u = 0; u < 3; ++u)
                Put(p, t * 240 + 5, u * 240 + 9, 0x41808080);
        DigitalWet::RestoreWetMask(p, c.r);
        for (int t = 0; t < 3; ++t)
            for (int u = 0; u < 3; ++u)
            {
                const bool marked = t < c.tiles && u < c.tiles;
                EXPECT_EQ(Wet(p, t * 240 + 5, u * 240 + 9), marked ? 0x43808080u : 0x41808080u)
                    << "tile " << t << ", " << u;
                EXPECT_EQ(Wet(p, t * 240 + 6, u * 240 + 9), 0u) << "pixels of 0 stay 0";
            }
        DigitalWet::MarkWetMask(p, Rect{0, 0, 720, 720});
        EXPECT_EQ(Wet(p, 5, 9), 0x41808080u);
        EXPECT_EQ(Wet(p, 485, 489), 0x41808080u);
    }
}

TEST_F(DigitalWetTest, ActivateTransparencyTurnsOnlyZeroIntoWhite)
{
    picture* p = WetPicture(10, 10);
    Put(p, 1, 1, 0xFF000000u);
    Put(p, 2, 2, 0x41123456u);
    EXPECT_EQ(DigitalWet::ActivateTransparency(p, p->fd), 0);
    EXPECT_EQ(Wet(p, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(Wet(p, 1, 1), 0xFF000000u);
    EXPECT_EQ(Wet(p, 2, 2), 0x41123456u);
}

TEST_F(DigitalWetTest, FringeReachesTheRendererAsAFraction)
{
    // m = 127, T = 0xC0 over white: 0x91 at a fringe of 1.5, 0xC0 at none.
    unsigned pixel = 0x00FFFFFF;
    const unsigned wet = 0x7FC0C0C0;
    DigitalWet::ApplyWetPaint(&pixel, &wet, 1, 98304);
    EXPECT_EQ(pixel, 0x00919191u);
    unsigned expected = 0x00FFFFFF;
    Renderer::applyWetPaint(&expected, &wet, 1, 1.5f);
    EXPECT_EQ(pixel, expected);
    pixel = 0x00FFFFFF;
    DigitalWet::ApplyWetPaintLayer(&pixel, &wet, 1, 0);
    EXPECT_EQ(pixel, 0x00C0C0C0u);
}

TEST_F(DigitalWetTest, ConstructorCreatesTheDatabaseTheVariantPaintsInto)
{
    // Watercolour: a wet database of the picture's size, every pixel 0.
    picture* p = MakePicture(300, 250, [](int, int) { return 0x00FFFFFFu; });
    Variant().pen_type = 41;
    DigitalWet wet(p, 153, false);
    ASSERT_TRUE(p->fd.database() && p->fd.database()->valid);
    EXPECT_FALSE(p->td.database());
    EXPECT_TRUE(wet.AllDry());
    EXPECT_EQ(wet.undoOperation, 153);
    EXPECT_EQ(p->fd.database()->GetPixel(299, 249), 0u);

    // Marker: only the marker database, whole tiles.
    picture* q = MakePicture(300, 250, [](int, int) { return 0x00FFFFFFu; });
    Variant().pen_type = 44;
    DigitalWet marker(q, 153, false);
    ASSERT_TRUE(q->td.database() && q->td.database()->valid);
    EXPECT_FALSE(q->fd.database());
    EXPECT_EQ(q->td.database()->tilesAcross, 2);
    EXPECT_EQ(q->td.database()->GetPixel(479, 479), 0u);
    // alsoWet: both.
    picture* both = MakePicture(30, 30, [](int, int) { return 0x00FFFFFFu; });
    DigitalWet wetToo(both, 153, true);
    EXPECT_TRUE(both->td.database() && both->fd.database());

    // An existing wet database is scanned, not replaced.
    Variant().pen_type = 43;
    picture* painted = WetPicture(50, 50);
    IPictureDatabase* before = painted->fd.database();
    Put(painted, 4, 6, 0x41808080);
    Put(painted, 9, 2, 0x41808080);
    DigitalWet found(painted, 153, false);
    EXPECT_EQ(painted->fd.database(), before);
    EXPECT_FALSE(found.AllDry());
    EXPECT_EQ(found.wetRect.top, 4);
    EXPECT_EQ(found.wetRect.left, 2);
    EXPECT_EQ(found.wetRect.bottom, 9);
    EXPECT_EQ(found.wetRect.right, 6);
}

TEST_F(DigitalWetTest, DryingCompositesTheWetPaintAndEmptiesIt)
{
    glbFunc.rec_dry = CountRecDry;
    recDryCalls = 0;
    picture* p = WetPicture(20, 300, 0x00C0C0C0);
    Put(p, 3, 4, 0x41808080);
    Put(p, 15, 260, 0xFF40FF40);
    p->digital_wet->effectsPending = true;
    p->digital_wet->wetRect = Rect{3, 4, 15, 260};
    global_wet_fringe = 0;
    p->digital_wet->DryAll(p, 0);
    IPictureDatabase* pixels = p->pd.database();
    EXPECT_EQ(pixels->GetPixel(3, 4), 0x00606060u) << "(192 x 128 + 127) / 255 = 96";
    EXPECT_EQ(pixels->GetPixel(15, 260), 0x0030C030u);
    EXPECT_EQ(pixels->GetPixel(3, 5), 0x00C0C0C0u) << "no paint: unchanged";
    EXPECT_TRUE(WetPixels(p).empty());
    EXPECT_TRUE(p->digital_wet->AllDry());
    EXPECT_FALSE(p->digital_wet->effectsPending);
    EXPECT_EQ(p->digital_wet->wetRect.right, 0);
    EXPECT_EQ(recDryCalls, 1);

    // Nothing wet: the pixels stay, the dry is still recorded.
    p->digital_wet->DryAll(p, 0);
    EXPECT_EQ(pixels->GetPixel(3, 4), 0x00606060u);
    EXPECT_EQ(recDryCalls, 2);

    // No picture or no wet database: nothing at all.
    p->digital_wet->DryAll(nullptr, 0);
    picture* dry = MakePicture(10, 10, [](int, int) { return 0x00C0C0C0u; });
    DigitalWet record(nullptr, 153, false);
    record.DryAll(dry, 0);
    EXPECT_EQ(recDryCalls, 2);
}

TEST_F(DigitalWetTest, FloatingLayersDryThroughTheLayerForm)
{
    picture* p = WetPicture(4, 4, 0xFF123456); // fully transparent layer pixels
    p->floating = 1;
    Put(p, 1, 1, 0xFF808080);
    p->digital_wet->DryAll(p, 0);
    EXPECT_EQ(p->pd.database()->GetPixel(1, 1), 0x80000000u);
}

// A marker dry reads the marker database: a picture without a usable one
// is left as it is.
TEST_F(DigitalWetTest, MarkerDryingNeedsAValidMarkerDatabase)
{
    picture* p = WetPicture(8, 8, 0x00C0C0C0);
    p->digital_wet->effectsPending = true;
    p->digital_wet->DryMarker(p); // no marker database at all
    IPictureDatabase* invalid =
        RIP_instance()->CreatePictureDatabase(8, 8, 0x41000000, tile_data_type(0), 0, 0);
    ASSERT_TRUE(p->td.adopt(invalid, p));
    invalid->valid = 0;
    p->digital_wet->DryMarker(p);
    EXPECT_EQ(p->pd.database()->GetPixel(2, 2), 0x00C0C0C0u);

    // A valid one: composited with no fringe, emptied, the record untouched.
    invalid->valid = 1;
    const uint32_t paint = 0x7F808080;
    invalid->pb_put(2, 2, 1, &paint);
    p->digital_wet->DryMarker(p);
    EXPECT_EQ(p->pd.database()->GetPixel(2, 2), 0x00606060u);
    EXPECT_EQ(invalid->GetPixel(2, 2), 0u);
    EXPECT_EQ(invalid->GetPixel(5, 5), 0u);
    EXPECT_TRUE(p->digital_wet->effectsPending);
}
// Databases that are missing, invalid or smaller than the picture: every
// operation leaves them and the pixels alone.
TEST_F(DigitalWetTest, UnusableDatabasesAreLeftAlone)
{
    picture* p = WetPicture(300, 300, 0x00C0C0C0);
    IPictureDatabase* small =
        RIP_instance()->CreatePictureDatabase(10, 10, 0x41808080, tile_data_type(0), 0, 0);
    ASSERT_TRUE(p->fd.adopt(small, p)); // one tile where the picture has two each way
    p->digital_wet->DryAll(p, 0);
    EXPECT_EQ(p->pd.database()->GetPixel(5, 5), 0x00606060u) << "the part it covers dries";
    EXPECT_EQ(p->pd.database()->GetPixel(250, 250), 0x00C0C0C0u);
    DigitalWet::RestoreWetMask(p, Rect{0, 0, 300, 300});
    DigitalWet::MarkWetMask(p, Rect{-500, -500, 30000, 30000});
    p->digital_wet->SetWetRect(p);
    Rect r{0, 0, 300, 300};
    p->digital_wet->wet_diffuse(p, nullptr, &r, 2, true, false);

    small->valid = 0;
    p->digital_wet->DryAll(p, 0);
    p->digital_wet->SetWetRect(p);
    EXPECT_TRUE(p->digital_wet->AllDry());
    Rect again{0, 0, 300, 300};
    p->digital_wet->wet_diffuse(p, nullptr, &again, 2, true, false);
    unsigned row[4] = {1, 2, 3, 4};
    DigitalWet::xpb_get_wet(p, 3, -1, 4, row);
    EXPECT_EQ(row[0], 0u) << "nothing to read: zeros";
    DigitalWet::xpb_put(p, 3, 0, 4, row);
    small->valid = 1;

    picture* empty = MakePicture(0, 0, [](int, int) { return 0u; });
    DigitalWet::xpb_get(empty, 0, 0, 4, row);
    EXPECT_EQ(row[3], 0u);
    DigitalWet::MarkWetMask(empty, Rect{0, 0, 1, 1});
    DigitalWet::MarkWetMask(nullptr, Rect{0, 0, 1, 1});
    EXPECT_EQ(DigitalWet::ActivateTransparency(nullptr, p->fd), 0);
}
} // namespace

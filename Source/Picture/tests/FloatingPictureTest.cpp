#include "FloatingPicture.h"
#include "Picture.h"
#include "PictureRasterFixture.h"
#include "PictureUtilities.h"
#include "Source/Thumbnails/Cursor.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A document stand-in: a picture with its bounds at the page.
struct Page
{
    picture page;
    Page(int16_t height, int16_t width)
    {
        page.height = height;
        page.width = width;
        page.bounds = Rect{0, 0, height, width};
    }
};

layer* AsLayer(picture* p)
{
    return static_cast<layer*>(p);
}

uint32_t PixelAt(picture* p, int row, int column)
{
    uint32_t v = 0xDEADBEEF;
    p->pd.database()->pb_get(short(row), short(column), 1, &v);
    return v;
}

void PutPixel(picture* p, int row, int column, uint32_t v)
{
    p->pd.database()->pb_put(short(row), short(column), 1, &v);
}

// A free-standing layer: its own size, not floating, the fill reaching its
// far corner.
void ExpectFreeStanding(picture* made, int height, int width, uint32_t fill)
{
    const layer* l = AsLayer(made);
    EXPECT_EQ(l->height, height);
    EXPECT_EQ(l->width, width);
    EXPECT_EQ(l->floating, 0);
    EXPECT_EQ(PixelAt(made, height - 1, width - 1), fill);
}
} // namespace

using FloatingPicture = PictureRasterTest;

TEST_F(FloatingPicture, SizesAndMargins)
{
    Page doc(100, 100);
    const struct
    {
        const char* what;
        Rect area;
        bool exact;
        int hMargin, vMargin;
        int height, width; // the layer's, its whole tile grid
        int tilesDown, tilesAcross;
        int expectHMargin, expectVMargin;
    } cases[] = {
        {"exact 10 x 10 at the origin", {0, 0, 10, 10}, true, 7, 9, 240, 240, 1, 1, 7, 9},
        {"exact, placed", {30, 20, 40, 30}, true, 5, 6, 240, 240, 1, 1, 25, 36},
        {"exact, two tiles wide", {0, 0, 10, 241}, true, 0, 0, 240, 480, 1, 2, 0, 0},
        // The document grown by 50 (-50..150) holds the area grown by 50.
        {"around the document", {10, 20, 30, 40}, false, 3, 3, 240, 240, 1, 1, 70, 60},
        {"left edge outside", {10, -20, 30, 40}, false, 0, 0, 240, 240, 1, 1, 50, 60},
        {"exact, top edge outside", {-5, 10, 20, 20}, true, 4, 8, 240, 240, 1, 1, 14, 8},
        // The area grown by 50 reaches past the grown document: 400 wide.
        {"beyond the document", {0, 0, 10, 300}, false, 0, 0, 240, 480, 1, 2, 50, 50},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        picture* made =
            make_floating_picture(&doc.page, &c.area, 0xFF000000u, c.exact, c.hMargin, c.vMargin, true);
        ASSERT_NE(made, nullptr);
        layer* l = AsLayer(made);
        EXPECT_EQ(l->floating, 1);
        EXPECT_EQ(l->height, c.height);
        EXPECT_EQ(l->width, c.width);
        ASSERT_TRUE(l->pd.present());
        EXPECT_EQ(l->pd.use_count(), 1);
        EXPECT_EQ(l->pd.owner, made);
        EXPECT_EQ(l->pd.database()->tilesDown, c.tilesDown);
        EXPECT_EQ(l->pd.database()->tilesAcross, c.tilesAcross);
        EXPECT_EQ(l->h_margin, c.expectHMargin);
        EXPECT_EQ(l->v_margin, c.expectVMargin);
        EXPECT_EQ(l->resolution, 72.0f);
        EXPECT_EQ(l->width_unit, 2);
        EXPECT_EQ(l->height_unit, 2);
        EXPECT_EQ(l->resolution_unit, 1);
        EXPECT_EQ(PixelAt(made, 0, 0), 0xFF000000u);
        // Where to put it is the caller's.
        EXPECT_EQ(l->origin_h, 0);
        EXPECT_EQ(l->origin_v, 0);
        dispose_picture(made);
    }
}

TEST_F(FloatingPicture, WithoutADocumentTheLayerIsTheArea)
{
    const Rect area{5, 7, 35, 57};
    picture* made = make_floating_picture(nullptr, &area, 0x00123456u, false, 20, 20, false);
    ASSERT_NE(made, nullptr);
    ExpectFreeStanding(made, 30, 50, 0x00123456u);
    EXPECT_EQ(AsLayer(made)->h_margin, 0);
    EXPECT_EQ(AsLayer(made)->v_margin, 0);
    dispose_picture(made);
}

TEST_F(FloatingPicture, EmptyOrOversizedAreasMakeNothing)
{
    Page doc(100, 100);
    const Rect areas[] = {{10, 10, 10, 20}, {10, 10, 20, 10}, {10, 10, 5, 20}};
    for (const Rect& area : areas)
    {
        EXPECT_EQ(make_floating_picture(&doc.page, &area, 0, true, 0, 0, false), nullptr);
        EXPECT_EQ(make_floating_picture(nullptr, &area, 0, true, 0, 0, false), nullptr);
    }
    EXPECT_EQ(make_floating_picture(&doc.page, nullptr, 0, true, 0, 0, false), nullptr);
    // 137 tiles would be 32,880 pixels: more than a 16-bit side holds.
    const Rect wide{0, -16000, 10, 16641};
    EXPECT_EQ(make_floating_picture(&doc.page, &wide, 0, true, 0, 0, false), nullptr);
    const Rect widest{0, -16000, 10, 16640};
    picture* made = make_floating_picture(&doc.page, &widest, 0, true, 0, 0, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(AsLayer(made)->width, 32640);
    dispose_picture(made);
}

TEST_F(FloatingPicture, ScrapsAreFreeStanding)
{
    picture* scrap = make_picture_scrap(17, 300, 0x00FFFFFFu, true);
    ASSERT_NE(scrap, nullptr);
    ExpectFreeStanding(scrap, 17, 300, 0x00FFFFFFu);
    layer* l = AsLayer(scrap);
    EXPECT_EQ(l->is_canvas, 0);
    EXPECT_EQ(l->resolution, 72.0f);
    EXPECT_EQ(l->pd.database()->tilesAcross, 2);
    dispose_picture_scrap(scrap);

    for (auto size : {std::pair<int16_t, int16_t>{0, 5}, {5, 0}, {-3, 5}})
        EXPECT_EQ(make_picture_scrap(size.first, size.second, 0, false), nullptr);
}

TEST_F(FloatingPicture, ScrapOfACallersObjectFreesWhatItHeld)
{
    // A reused object: what its lists and database held must not leak
    // (LeakSanitizer checks), and it gets a fresh database.
    layer object;
    object.is_canvas = 1;
    auto* note = new annotation{};
    insqueue(object.annotations.prev, &note->link);
    layer* member = new layer();
    insqueue(object.members.prev, static_cast<queue*>(member));
    ASSERT_NE(make_picture_scrap(&object, 3, 4, 0x01020304u, false), nullptr);
    EXPECT_TRUE(emptyqueue(&object.annotations));
    EXPECT_TRUE(emptyqueue(&object.members));
    EXPECT_EQ(object.is_canvas, 0);
    EXPECT_EQ(PixelAt(&object, 2, 3), 0x01020304u);
    ASSERT_NE(make_picture_scrap(&object, 5, 5, 0x0u, false), nullptr);
    EXPECT_EQ(object.pd.use_count(), 1);
    EXPECT_EQ(PixelAt(&object, 4, 4), 0u);

    EXPECT_EQ(make_picture_scrap(nullptr, 3, 4, 0, false), nullptr);
    EXPECT_EQ(make_picture_scrap(&object, 0, 4, 0, false), nullptr);
    EXPECT_EQ(object.height, 5); // left as it was
}

TEST_F(FloatingPicture, BlitMasksAndClips)
{
    picture* from = make_picture_scrap(10, 10, 0xAA112233u, false);
    picture* to = make_picture_scrap(10, 10, 0x55445566u, false);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const Rect all{0, 0, 10, 10};
    const struct
    {
        uint32_t mask, expect;
    } masks[] = {{0xFF000000u, 0xAA445566u}, {0x00FFFFFFu, 0x55112233u}, {0xFFFFFFFFu, 0xAA112233u}};
    for (const auto& m : masks)
    {
        picture* target = make_picture_scrap(10, 10, 0x55445566u, false);
        blit_pd(&all, 0, 0, m.mask, from, target);
        EXPECT_EQ(PixelAt(target, 5, 5), m.expect) << std::hex << m.mask;
        dispose_picture(target);
    }
    // Clipped at both ends: of the 3 x 3 at source (8, 8) copied to (-1, -1)
    // only source (9, 9) lies inside both; it lands at (0, 0).
    const Rect corner{8, 8, 11, 11};
    blit_pd(&corner, -1, -1, 0xFFFFFFFFu, from, to);
    EXPECT_EQ(PixelAt(to, 0, 0), 0xAA112233u);
    EXPECT_EQ(PixelAt(to, 1, 1), 0x55445566u);
    EXPECT_EQ(PixelAt(to, 0, 1), 0x55445566u);
    EXPECT_EQ(PixelAt(to, 1, 0), 0x55445566u);
    // Nothing to copy, or no picture: nothing happens.
    blit_pd(&all, 20, 0, 0xFFFFFFFFu, from, to);
    blit_pd(&all, 0, 0, 0xFFFFFFFFu, nullptr, to);
    EXPECT_EQ(PixelAt(to, 5, 5), 0x55445566u);
    dispose_picture(from);
    dispose_picture(to);
}

TEST_F(FloatingPicture, BlitWithinOnePictureMatchesACopyThroughABuffer)
{
    const struct
    {
        const char* what;
        Rect area;
        int left, top;
    } moves[] = {
        {"down by one row", {2, 1, 9, 6}, 1, 3},
        {"up by two rows", {3, 0, 10, 8}, 0, 1},
        {"right and down", {0, 0, 6, 6}, 2, 2},
    };
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.what);
        picture* p = make_picture_scrap(12, 12, 0, false);
        ASSERT_NE(p, nullptr);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c)
                PutPixel(p, r, c, uint32_t(r * 100 + c));
        std::vector<uint32_t> expected(144);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c)
                expected[size_t(r * 12 + c)] = uint32_t(r * 100 + c);
        for (int r = m.area.top; r < m.area.bottom; ++r)
            for (int c = m.area.left; c < m.area.right; ++c)
                expected[size_t((r - m.area.top + m.top) * 12 + (c - m.area.left + m.left))] =
                    uint32_t(r * 100 + c);
        blit_pd(&m.area, m.left, m.top, 0xFFFFFFFFu, p, p);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c)
                EXPECT_EQ(PixelAt(p, r, c), expected[size_t(r * 12 + c)]) << r << "," << c;
        dispose_picture(p);
    }
}

TEST_F(FloatingPicture, TheBusyCursorShowsWhileThePixelsAreMadeOnly)
{
    CCursor::set_cursor(6);
    const uint32_t changes = CCursor::changes();
    picture* scrap = make_picture_scrap(17, 30, 0, true);
    ASSERT_NE(scrap, nullptr);
    EXPECT_EQ(CCursor::current(), 6);
    EXPECT_EQ(CCursor::changes(), changes + 2);
    // A null object shows the cursor and restores it.
    EXPECT_EQ(make_picture_scrap(nullptr, 17, 30, 0, true), nullptr);
    EXPECT_EQ(CCursor::current(), 6);
    const Rect area{0, 0, 10, 10};
    picture* floating = make_floating_picture(nullptr, &area, 0, true, 0, 0, true);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(CCursor::current(), 6);
    // Without busy nothing changes.
    const uint32_t quiet = CCursor::changes();
    picture* plain = make_picture_scrap(5, 5, 0, false);
    EXPECT_EQ(CCursor::changes(), quiet);
    dispose_picture(plain);
    dispose_picture(floating);
    dispose_picture(scrap);
    CCursor::set_cursor(CCursor::kArrow);
}

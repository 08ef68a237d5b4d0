#include "Canvas.h"
#include "ColorConversion.h"
#include "MakePicture.h"

#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <vector>

using MakePicture = PictureRasterTest;

TEST_F(MakePicture, SidesFromOneTo16382)
{
    const struct
    {
        int16_t height, width;
    } sizes[] = {{1, 1}, {240, 240}, {241, 241}, {16382, 16382}, {1, 16382}, {16382, 3}, {241, 240}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.height << " x " << size.width);
        canvas* doc = make_picture(size.height, size.width, "/home/artist/Pictures/Study.riff", 0x00FFFFFFu,
                                   true, false);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->height, size.height);
        EXPECT_EQ(doc->width, size.width);
        EXPECT_EQ(doc->bounds.top, 0);
        EXPECT_EQ(doc->bounds.left, 0);
        EXPECT_EQ(doc->bounds.bottom, size.height);
        EXPECT_EQ(doc->bounds.right, size.width);
        EXPECT_EQ(doc->is_canvas, 1);
        ASSERT_TRUE(doc->pd.present());
        EXPECT_EQ(doc->pd.use_count(), 1);
        EXPECT_EQ(doc->pd.owner, doc);
        IPictureDatabase* pixels = doc->pd.database();
        EXPECT_EQ(pixels->tilesAcross, (size.width + 239) / 240);
        EXPECT_EQ(pixels->tilesDown, (size.height + 239) / 240);
        uint32_t corner = 0;
        EXPECT_TRUE(pixels->pb_get(int16_t(size.height - 1), int16_t(size.width - 1), 1, &corner));
        EXPECT_EQ(corner, 0x00FFFFFFu);
        dispose_picture(doc); // LeakSanitizer: nothing of the document remains
    }
}

TEST_F(MakePicture, SizesOutsideTheRangeMakeNothing)
{
    const struct
    {
        int16_t height, width;
    } sizes[] = {{0, 10}, {10, 0}, {-1, 10}, {10, -240}, {16383, 10}, {10, 16383}, {INT16_MAX, INT16_MAX}};
    for (const auto& size : sizes)
        EXPECT_EQ(make_picture(size.height, size.width, "x", 0, false, false), nullptr)
            << size.height << " x " << size.width;
}

TEST_F(MakePicture, ViewDefaultsNameAndHeader)
{
    canvas* doc = make_picture(101, 300, "/tmp/work/Portrait.riff", 0, false, true);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->cm_document, nullptr);
    EXPECT_EQ(doc->made, 1);
    EXPECT_EQ(doc->view_scale, 0x10000);
    EXPECT_EQ(doc->window_clip_rect.top, 100);
    EXPECT_EQ(doc->window_clip_rect.right, 300);
    EXPECT_EQ(doc->window_anchor[0], 200 << 16);
    EXPECT_EQ(doc->picture_anchor[0], 150 << 16);
    EXPECT_EQ(doc->picture_anchor[1], (101 << 16) / 2);
    const COffsetAffine2D& out = doc->transforms.picture_to_window;
    EXPECT_EQ(out.a, 0x10000);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(out.c, 0);
    EXPECT_EQ(out.d, 0x10000);
    EXPECT_EQ(out.dx, 200 << 16);
    EXPECT_EQ(out.sx, 150 << 16);
    const COffsetAffine2D& back = doc->transforms.window_to_picture;
    EXPECT_EQ(back.a, 0x10000);
    EXPECT_EQ(back.dx, 150 << 16);
    EXPECT_EQ(back.sx, 200 << 16);
    EXPECT_STREQ(doc->name.GetUTF8(), "Portrait.riff");
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Portrait.riff");
    EXPECT_EQ(doc->selected, 1);
    EXPECT_EQ(doc->selected_cruiser, nullptr);
    EXPECT_EQ(doc->header_words[0], 256);
    EXPECT_EQ(doc->header_words[1], 7);
    EXPECT_EQ(doc->resolution, 72.0f);
    EXPECT_EQ(doc->resolution_unit, 1);
    ASSERT_NE(doc->guide_prefs, nullptr);
    EXPECT_EQ(doc->guide_prefs->shown, 0);
    EXPECT_EQ(doc->guide_prefs->unit, 2);
    ASSERT_NE(doc->guides, nullptr);
    EXPECT_TRUE(emptyqueue(&doc->guides->guides[0]));
    EXPECT_EQ(doc->next_mask_number, 1);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(emptyqueue(&doc->members));
    dispose_picture(doc);
}

TEST_F(MakePicture, GivenDatabaseIsSharedNotCopied)
{
    picture_database given;
    ASSERT_TRUE(given.adopt(RIP_instance()->CreatePictureDatabase(50, 40, 0x123456, tile_data_pixels, 0, 0),
                            nullptr));
    canvas* doc = make_picture_givendb(40, 50, "shared", given, 0, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->pd.database(), given.database());
    EXPECT_EQ(given.use_count(), 2);
    given.release();
    EXPECT_EQ(doc->pd.use_count(), 1);
    uint32_t cell = 0;
    EXPECT_TRUE(doc->pd.database()->pb_get(39, 49, 1, &cell));
    EXPECT_EQ(cell, 0x123456u);
    dispose_picture(doc);
}

TEST_F(MakePicture, DocumentHeldTwiceEndsWithItsLastHolder)
{
    canvas* doc = make_picture(10, 10, "held", 0, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    ++doc->ref_count; // a second holder, as a reference layer takes
    dispose_picture(doc);
    EXPECT_EQ(canvas_main_buffer, doc);
    dispose_picture(doc);
    EXPECT_EQ(canvas_main_buffer, nullptr);
}

TEST_F(MakePicture, GrayBorderFillsOnlyTheEdgeTilesOutsideThePicture)
{
    const uint32_t savedBackground = window_background_color;
    window_background_color = 0x00123456u;
    const uint32_t gray = 0xFF123456u; // the background colour, mask byte 0xFF
    const uint32_t paper = 0x00FFFFFFu;
    // 250 x 300 pixels lie in 2 x 2 tiles of 240: a 480 x 480 grid.
    canvas* doc = make_picture(300, 250, "edges", paper, false, false);
    ASSERT_NE(doc, nullptr);
    IPictureDatabase* pixels = doc->pd.database();
    ASSERT_EQ(pixels->tilesAcross, 2);
    ASSERT_EQ(pixels->tilesDown, 2);
    gray_border(doc);

    const struct
    {
        int16_t row;
        const char* what;
        int16_t paperUpTo; // columns below this hold the picture
    } rows[] = {{0, "the top row", 250},
                {239, "the last row of the first tiles", 250},
                {299, "the picture's last row", 250},
                {300, "the first row below", 0},
                {479, "the grid's last row", 0}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        std::vector<uint32_t> row(480, 0);
        ASSERT_TRUE(pixels->pb_get(r.row, 0, 480, row.data()));
        for (int column = 0; column < 480; ++column)
            ASSERT_EQ(row[size_t(column)], column < r.paperUpTo ? paper : gray) << "column " << column;
    }
    dispose_picture(doc);
    window_background_color = savedBackground;
}

TEST_F(MakePicture, GrayBorderLeavesAPictureOfWholeTilesAndANullPictureAlone)
{
    gray_border(nullptr);
    canvas* doc = make_picture(240, 480, "whole tiles", 0x00ABCDEFu, false, false);
    ASSERT_NE(doc, nullptr);
    gray_border(doc);
    std::vector<uint32_t> row(480, 0);
    for (int16_t r : {int16_t(0), int16_t(239)})
    {
        ASSERT_TRUE(doc->pd.database()->pb_get(r, 0, 480, row.data()));
        EXPECT_EQ(row, std::vector<uint32_t>(480, 0x00ABCDEFu)) << "row " << r;
    }
    dispose_picture(doc);
}

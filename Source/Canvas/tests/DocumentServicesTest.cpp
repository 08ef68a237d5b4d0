// What making and resetting a document asks of the services around it: the
// busy cursor, the units of the preferences, the selection edges, the first
// channel, the thumbnails, the symmetry settings, the depth plane and the
// alert of a failed resize.
#include "Canvas.h"
#include "MakePicture.h"

#include "Source/Channels/Channels.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Startup/Preferences.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Thumbnails/Thumbnails.h"
#include "Source/WetLayers/Impasto.h"

#include "DataBinding/tests/TestServices.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

namespace
{
class DocumentServices : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        // The first channel's name comes from the string table.
        TestServices::Install();
        InstallChannels();
        AlertUtilities::ClearLog();
        CCursor::set_cursor(CCursor::kArrow);
    }
    void TearDown() override
    {
        if (canvas_main_buffer)
            dispose_picture(canvas_main_buffer);
        prefs = preferences_record();
        PictureRasterTest::TearDown();
    }

    static int ChannelCount(canvas* doc) { return countqueue(&doc->masks); }
};
} // namespace

TEST_F(DocumentServices, ANewDocumentIsSetUpByItsNeighbours)
{
    prefs.units = 2;
    canvas* doc = make_picture(101, 300, "/tmp/Study.riff", 0x00FFFFFFu, true, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    // The busy cursor stays for the caller to restore.
    EXPECT_EQ(CCursor::current(), CCursor::kBusy);
    EXPECT_EQ(doc->width_unit, 2);
    EXPECT_EQ(doc->height_unit, 2);
    EXPECT_TRUE(SelectionEdges::EdgesSetUp(doc));
    ASSERT_EQ(ChannelCount(doc), 1);
    mask_entry* first = current_mask(doc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->mask_type, 0);
    EXPECT_EQ(doc->next_mask_number, 2);
    ASSERT_NE(doc->thumbnails, nullptr);
    EXPECT_EQ(doc->thumbnails->empties, 0);
    EXPECT_EQ(doc->selection_backup, nullptr);
    EXPECT_EQ(doc->symmetry.centerX, 150.0);
    EXPECT_EQ(doc->symmetry.centerY, 50.5);
    EXPECT_TRUE(AlertUtilities::LogLines().empty());
}

TEST_F(DocumentServices, TheCursorIsLeftAloneWithoutBusyAndForSizesOutOfRange)
{
    const uint32_t changes = CCursor::changes();
    EXPECT_EQ(make_picture(0, 10, "/tmp/None.riff", 0, true, false), nullptr);
    EXPECT_EQ(make_picture(16383, 10, "/tmp/None.riff", 0, true, false), nullptr);
    canvas* doc = make_picture(10, 10, "/tmp/Quiet.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(CCursor::changes(), changes);
    dispose_picture(doc);
}

TEST_F(DocumentServices, RevertToANewSizeResetsSelectionChannelsAndDepth)
{
    canvas* doc = make_picture(100, 300, "/tmp/Revert.riff", 0x00FFFFFFu, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    ASSERT_TRUE(create_impasto_db(doc));
    SelectionEdges::SelectRect(doc, Rect{10, 10, 50, 50});
    ASSERT_NE(new_mask(doc, doc, 0, "Second", nullptr), nullptr);
    ASSERT_EQ(ChannelCount(doc), 2);

    ASSERT_EQ(revert_picture(500, 300, false), doc);
    EXPECT_EQ(CCursor::current(), CCursor::kBusy);
    bool selected = true;
    is_selection(doc, &selected);
    EXPECT_FALSE(selected);
    EXPECT_TRUE(SelectionEdges::EdgesSetUp(doc));
    EXPECT_EQ(SelectionEdges::SegmentCount(doc), 0);
    ASSERT_EQ(ChannelCount(doc), 1);
    EXPECT_EQ(current_mask(doc)->number, 1);
    EXPECT_EQ(doc->next_mask_number, 2);
    IPictureDatabase* depth = doc->dd.database();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->tilesDown, 3);
    EXPECT_EQ(depth->tilesAcross, 2);
    EXPECT_TRUE(AlertUtilities::LogLines().empty());
}

TEST_F(DocumentServices, RevertKeepsSelectionAndChannelsWithoutFullOrNewSize)
{
    canvas* doc = make_picture(100, 300, "/tmp/Keep.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    SelectionEdges::SelectRect(doc, Rect{1, 1, 5, 5});
    ASSERT_EQ(revert_picture(100, 300, false), doc);
    bool selected = false;
    is_selection(doc, &selected);
    EXPECT_TRUE(selected);
    EXPECT_EQ(ChannelCount(doc), 1);
}

TEST_F(DocumentServices, AFailedResizeShowsStopAlert73AndRestoresTheCursor)
{
    canvas* doc = make_picture(100, 300, "/tmp/Lost.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    // Pixels that are gone cannot be resized.
    doc->pd.release();
    CCursor::set_cursor(9);
    EXPECT_EQ(revert_picture(600, 300, false), nullptr);
    EXPECT_EQ(CCursor::current(), 9);
    ASSERT_EQ(AlertUtilities::LogLines().size(), 1u);
    EXPECT_EQ(AlertUtilities::LogLines()[0], "Alert: ?1_73?");
    EXPECT_EQ(doc->height, 100);
}

#include "Canvas.h"
#include "GhostInfo.h"
#include "MakePicture.h"

#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include <gtest/gtest.h>

#include <omp.h>

namespace
{
int overlays = 0;
canvas* drawnOver = nullptr;
void CountOverlay(canvas* document)
{
    ++overlays;
    drawnOver = document;
}
} // namespace

TEST(GhostInfo, TheRecordDecidesWhetherTheOverlayIsDrawn)
{
    canvas doc(false);
    ToolOverlay::draw = CountOverlay;
    overlays = 0;
    draw_ghosts(&doc); // no record: drawn
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(drawnOver, &doc);
    create_ghost_info(&doc);
    ASSERT_NE(doc.ghost_info, nullptr);
    EXPECT_EQ(doc.ghost_info->show, 1);
    EXPECT_EQ(doc.ghost_info->words[0], 0);
    draw_ghosts(&doc);
    EXPECT_EQ(overlays, 2);
    doc.ghost_info->show = 0;
    draw_ghosts(&doc);
    EXPECT_EQ(overlays, 2);
    create_ghost_info(&doc); // replaced, shown again (LeakSanitizer: the old one freed)
    draw_ghosts(&doc);
    EXPECT_EQ(overlays, 3);
    draw_ghosts(nullptr);
    create_ghost_info(nullptr);
    EXPECT_EQ(overlays, 3);
    ToolOverlay::draw = nullptr;
    draw_ghosts(&doc); // no tool selector: nothing to draw
    EXPECT_EQ(overlays, 3);
    // The canvas frees its record.
}

using FirstDocument = PictureRasterTest;

TEST_F(FirstDocument, MakesThePerThreadPools)
{
    const int saved = omp_get_max_threads();
    omp_set_num_threads(3);
    canvas* doc = make_picture(10, 10, "/tmp/a.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(bufferGuardCount, 3);
    EXPECT_EQ(max_buffers, 3);
    EXPECT_EQ(max_tiles, 12);
    EXPECT_EQ(ppof_buf[2], nullptr); // buffers come with their first use
    omp_set_num_threads(5);
    canvas* second = make_picture(10, 10, "/tmp/b.riff", 0, false, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bufferGuardCount, 5);
    EXPECT_EQ(max_tiles, 20);
    EXPECT_NE(bufferGuards, nullptr);
    dispose_picture(doc);
    dispose_picture(second);
    omp_set_num_threads(saved);
}

#include "Source/Undo/UndoOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"

#include <gtest/gtest.h>

namespace
{
class CloneSourceUndo : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        clone_source_host = CloneSourceHost();
        install_undo_hooks();
        canvas_host.do_selection_remove = [](canvas* d)
        {
            d->selection_active = false;
            d->has_selection = 0;
            d->paths_active = 0;
            d->selection_rect = Rect{0, 0, 0, 0};
        };
        doc = make_picture(20, 30, "/tmp/CloneSourceUndo.riff", 0xFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        clone_source = nullptr;
        canvas_host.do_selection_remove = nullptr;
        clone_source_host = CloneSourceHost();
        PictureRasterTest::TearDown();
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(CloneSourceUndo, EmbeddingItselfKeepsTheSelection)
{
    doc->selection_active = true;
    doc->has_selection = 1;
    doc->paths_active = 1;
    doc->selection_rect = Rect{1, 2, 3, 4};

    doc->EmbedCloneSourceFromSelf(false, false);

    ASSERT_EQ(doc->clone_source_images.size(), 1u);
    EXPECT_TRUE(doc->selection_active);
    EXPECT_EQ(doc->paths_active, 1);
    EXPECT_EQ(doc->selection_rect.bottom, 3);
    EXPECT_EQ(doc->selection_rect.right, 4);
    // The flattening leaves no entry behind.
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
}

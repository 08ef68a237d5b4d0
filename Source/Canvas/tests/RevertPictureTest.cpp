#include "ActiveLayer.h"
#include "Canvas.h"
#include "MakePicture.h"
#include "UndoQueues.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/WetLayers/Impasto.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

namespace
{
// An undo entry that counts its disposal.
struct CountedEntry : base_undo_stack_entry
{
    explicit CountedEntry(int* released) : base_undo_stack_entry(0), released(released) {}
    ~CountedEntry() override { ++*released; }
    void undo(bool, queue*, queue*, bool*) override {}
    void redo(queue*, queue*, bool*) override {}
    void done_with_undo() override {}
    void undo_redo_inner(bool, queue*, bool*) override {}
    int* released;
};

class RevertPicture : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(100, 300, "/tmp/Revert.riff", 0x00FFFFFFu, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        // Two undo entries, one redo entry, a layer (current), an annotation.
        for (queue* list : {&doc->undo_queue, &doc->undo_queue, &doc->redo_queue})
            insqueue(list->prev, new CountedEntry(&released));
        layer = new class layer();
        insqueue(doc->members.prev, layer);
        doc->set_selected_cruiser(layer);
        layer->selected = 1;
        doc->selected = 0;
        insqueue(doc->annotations.prev, &(new annotation{})->link);
        doc->paths_active = 1;
        doc->next_mask_number = 5;
    }
    void TearDown() override
    {
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }

    canvas* doc = nullptr;
    class layer* layer = nullptr;
    int released = 0;
};
} // namespace

TEST_F(RevertPicture, SameSizeNotFullOnlyEmptiesUndoAndRedo)
{
    EXPECT_EQ(revert_picture(100, 300, false), doc);
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(emptyqueue(&doc->redo_queue));
    EXPECT_FALSE(emptyqueue(&doc->members));
    EXPECT_FALSE(emptyqueue(&doc->annotations));
    EXPECT_EQ(doc->selected_cruiser, layer);
    EXPECT_EQ(doc->paths_active, 1);
    EXPECT_EQ(doc->next_mask_number, 5);
}

TEST_F(RevertPicture, FullRemovesLayersAndMakesTheDocumentCurrent)
{
    EXPECT_EQ(revert_picture(100, 300, true), doc);
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(emptyqueue(&doc->members)); // LeakSanitizer: the layer is gone
    EXPECT_TRUE(emptyqueue(&doc->annotations));
    EXPECT_EQ(doc->selected_cruiser, nullptr);
    EXPECT_EQ(doc->selected, 1);
    EXPECT_EQ(doc->paths_active, 0);
    EXPECT_EQ(doc->next_mask_number, 1);
    EXPECT_EQ(cruiser::active_cruiser, nullptr);
    EXPECT_EQ(doc->height, 100);
}

TEST_F(RevertPicture, ARefusingToolDoesNotKeepAGoneLayerCurrent)
{
    layer_change_host.accept_state_change = [](int) { return false; };
    EXPECT_EQ(revert_picture(100, 300, true), doc);
    layer_change_host = LayerChangeHost{};
    EXPECT_TRUE(emptyqueue(&doc->members));
    EXPECT_EQ(doc->selected_cruiser, nullptr);
}

TEST_F(RevertPicture, NewSizesResizeByWholeTiles)
{
    uint32_t marked = 0x00010203u;
    doc->pd.database()->pb_put(5, 6, 1, &marked);
    const struct
    {
        int16_t height, width;
        int tilesDown, tilesAcross;
    } sizes[] = {
        {103, 290, 1, 2}, // within the same tiles: resized by none
        {700, 10, 3, 1},
        {1, 1, 1, 1},
    };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.height << " x " << size.width);
        EXPECT_EQ(revert_picture(size.height, size.width, false), doc);
        EXPECT_EQ(doc->height, size.height);
        EXPECT_EQ(doc->width, size.width);
        EXPECT_EQ(doc->bounds.bottom, size.height);
        EXPECT_EQ(doc->bounds.right, size.width);
        EXPECT_EQ(doc->pd.database()->tilesDown, size.tilesDown);
        EXPECT_EQ(doc->pd.database()->tilesAcross, size.tilesAcross);
        EXPECT_TRUE(emptyqueue(&doc->members));
        // The top-left tile stays where it was.
        uint32_t kept = 0;
        EXPECT_TRUE(doc->pd.database()->pb_get(5, 6, 1, &kept));
        EXPECT_EQ(kept, marked);
    }
}

// The old plane goes; the new one is a fresh, flat impasto plane.
TEST_F(RevertPicture, ADepthPlaneIsMadeAgainForTheNewSize)
{
    IPictureDatabase* depth =
        RIP_instance()->CreatePictureDatabase(300, 100, 0x3F800000u, tile_data_floats, -1, 1);
    ASSERT_TRUE(doc->dd.adopt(depth, doc));
    EXPECT_EQ(revert_picture(500, 600, false), doc);
    ASSERT_TRUE(doc->dd.present());
    IPictureDatabase* fresh = doc->dd.database();
    EXPECT_EQ(fresh->tilesDown, 3);
    EXPECT_EQ(fresh->tilesAcross, 3);
    EXPECT_EQ(fresh->dataType, tile_data_integers);
    EXPECT_EQ(fresh->fillValue, kImpastoFlatDepth);
    EXPECT_EQ(doc->dd.use_count(), 1);
}

TEST_F(RevertPicture, BadSizesOrNoDocumentChangeNothing)
{
    for (auto size : {std::pair<int16_t, int16_t>{0, 10}, {10, -1}, {16383, 10}})
        EXPECT_EQ(revert_picture(size.first, size.second, true), nullptr);
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(emptyqueue(&doc->members));
    canvas_main_buffer = nullptr;
    EXPECT_EQ(revert_picture(10, 10, true), nullptr);
    canvas_main_buffer = doc;
}

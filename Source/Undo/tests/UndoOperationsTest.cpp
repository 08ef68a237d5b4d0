#include "Source/Undo/UndoOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

namespace
{
class UndoOperationsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(20, 30, "/tmp/Undo.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    canvas* doc = nullptr;
};

TEST_F(UndoOperationsTest, EntryOpensNotesInsertionsAndCloses)
{
    cruiser item;
    EXPECT_FALSE(add_undo_insert(&item, nullptr, doc)) << "no entry open yet";
    ASSERT_TRUE(init_operations_undo(288, doc));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->operation, 288);
    EXPECT_EQ(entry->document, doc);
    EXPECT_TRUE(add_undo_insert(&item, nullptr, doc));
    ASSERT_EQ(entry->inserted.size(), 1u);
    EXPECT_EQ(entry->inserted[0].layer, &item);
    EXPECT_EQ(entry->inserted[0].group, static_cast<picture*>(doc));
    done_with_undo(doc);
    EXPECT_EQ(open_undo_entry(doc), nullptr);
    EXPECT_EQ(countqueue(&doc->undo_queue), 1);
}

TEST_F(UndoOperationsTest, NullDocumentMeansTheCurrentOne)
{
    canvas_main_buffer = nullptr;
    EXPECT_FALSE(init_operations_undo(288, nullptr));
    canvas_main_buffer = doc;
    ASSERT_TRUE(init_operations_undo(32, nullptr));
    ASSERT_TRUE(init_operations_undo(288, nullptr));
    // The first entry was closed when the second opened; newest first.
    EXPECT_EQ(countqueue(&doc->undo_queue), 2);
    EXPECT_EQ(open_undo_entry(nullptr)->operation, 288);
    done_with_undo();
    EXPECT_EQ(open_undo_entry(doc), nullptr);
}
} // namespace

// The undo entry of painting: opened on the layer or the document being
// painted, and the marks that tell undo how to restore it.
#include "Source/Events/PaintingUndo.h"

#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/Channels.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Scripts/Playback.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Undo/UndoOperations.h"

namespace
{
class PaintingUndo : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        saved = bdef;
        savedCategory = get_methods_category();
        doc = make_picture(20, 30, "/tmp/PaintingUndo.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        target = new layer();
        insqueue(doc->members.prev, static_cast<queue*>(target));
        canvas_main_buffer = doc;
        main_drawing_buffer = doc;
    }
    void TearDown() override
    {
        done_with_undo(doc);
        clear_drawing_buffer();
        main_drawing_undo = nullptr;
        canvas_main_buffer = nullptr;
        doc->dispose_undo_redo();
        dispose_picture(doc);
        bdef = saved;
        set_methods_category(savedCategory);
        PictureRasterTest::TearDown();
    }

    canvas* doc = nullptr;
    layer* target = nullptr;
    BrushDefinition saved;
    int16_t savedCategory = 0;
};

TEST_F(PaintingUndo, ALayerStrokeIsMarkedAsPaintingAndSavesTheSelectionWhenAsked)
{
    mask_entry selection;
    selection.mask_type = 1;
    struct Case
    {
        const char* what;
        int16_t category;
        uint8_t cloneFlags;
        mask_entry* mask;
        uint8_t savesSelection;
    } cases[] = {
        {"a plain stroke", 1, 0, nullptr, 0},
        {"a cloning stroke copying the source selection", 5, 0x02, nullptr, 1},
        {"a cloning stroke obeying it only", 5, 0x01, nullptr, 0},
        {"painting with the selection's mask entry", 1, 0, &selection, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        set_methods_category(c.category);
        bdef.clone_flags = c.cloneFlags;
        main_drawing_picture = target;
        main_drawing_mask = c.mask;
        ASSERT_TRUE(start_undo_for_painting(1));
        undo_stack_entry* entry = open_undo_entry(doc);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->target, static_cast<picture*>(target));
        EXPECT_EQ(entry->painting_stroke, 1);
        EXPECT_EQ(entry->mask_entry_flag, c.savesSelection);
        EXPECT_EQ(main_drawing_undo, entry->pd.database());
        done_with_undo(doc);
    }
}

TEST_F(PaintingUndo, ADocumentStrokeCopyingTheSelectionKeepsItsBounds)
{
    main_drawing_picture = doc;
    main_drawing_mask = nullptr;
    doc->selection_rect = Rect{1, 2, 11, 12};
    for (bool copying : {false, true})
    {
        SCOPED_TRACE(copying);
        set_methods_category(copying ? 5 : 1);
        bdef.clone_flags = 0x02;
        ASSERT_TRUE(start_undo_for_painting(1));
        undo_stack_entry* entry = open_undo_entry(doc);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->painting_stroke, 0) << "a document entry swaps tiles anyway";
        EXPECT_EQ(entry->mask_entry_flag, copying ? 1 : 0);
        const Rect expected = copying ? Rect{1, 2, 11, 12} : Rect{0, 0, 0, 0};
        EXPECT_EQ(entry->saved_sel_rect.top, expected.top);
        EXPECT_EQ(entry->saved_sel_rect.right, expected.right);
        done_with_undo(doc);
    }
}

TEST_F(PaintingUndo, NoTargetOpensNothing)
{
    main_drawing_buffer = nullptr;
    EXPECT_FALSE(start_undo_for_painting(1));
    EXPECT_EQ(main_drawing_undo, nullptr);
    EXPECT_EQ(open_undo_entry(doc), nullptr);
}

struct CountingAlerts : IAlertMessageBox
{
    int count = 0;
    unsigned char showText(const std::wstring&, short) override
    {
        ++count;
        return 1;
    }
};

// The stroke's end tells undo errors of the operation once, and closes the
// entry either way.
TEST_F(PaintingUndo, TheStrokesEndTellsUndoErrorsAndClosesTheEntry)
{
    install_painting_undo();
    main_drawing_picture = target;
    main_drawing_mask = nullptr;
    CountingAlerts alerts;
    SetAlertMessageBox(&alerts);
    for (int errors : {0, 2})
    {
        SCOPED_TRACE(errors);
        alerts.count = 0;
        ASSERT_TRUE(start_undo_for_painting(1));
        undo_errors_in_operation = errors;
        stroke_drawing_host.done_with_undo();
        EXPECT_EQ(alerts.count, errors ? 1 : 0);
        EXPECT_EQ(open_undo_entry(doc), nullptr);
    }
    SetAlertMessageBox(nullptr);
    undo_errors_in_operation = 0;
    stroke_drawing_host = StrokeDrawingHost();
    playback_host.start_undo_for_painting = nullptr;
}
} // namespace

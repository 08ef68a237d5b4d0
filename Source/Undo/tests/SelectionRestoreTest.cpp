#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/UndoQueues.h"
#include "Source/Paths/Frisket.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Selection/MarqueeEdges.h"

#include "DataBinding/tests/TestServices.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <cstdlib>
#include <vector>

namespace
{
int g_dirty_selections = 0;
int g_path_renders = 0;

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A path whose points start at first, marked by its flags.
frisket* MakePath(int32_t first, uint16_t flags)
{
    frisket* path = newfrisket(3);
    if (!path)
        return nullptr;
    path->flags = flags;
    for (int16_t i = 0; i < 3; ++i)
    {
        frisket_point(path, i)[0] = (first + i) << 16;
        frisket_point(path, i)[1] = (first - i) << 16;
    }
    return path;
}

// Flags and points of every path of the list, in order.
std::vector<int32_t> PathsOf(queue* list)
{
    std::vector<int32_t> words;
    if (!list->next)
        return words;
    for (queue* q = list->next; q != list; q = q->next)
    {
        auto* path = reinterpret_cast<frisket*>(q);
        words.push_back(path->flags);
        for (int16_t i = 0; i <= path->last_point; ++i)
        {
            words.push_back(frisket_point(path, i)[0]);
            words.push_back(frisket_point(path, i)[1]);
        }
    }
    return words;
}

int64_t OutlineLength(queue* outline)
{
    int64_t length = 0;
    for (queue* q = outline->next; q != outline; q = q->next)
    {
        auto* e = reinterpret_cast<marquee_edge*>(q);
        length += std::abs(e->x2 - e->x1) + std::abs(e->y2 - e->y1);
    }
    return length;
}

// What the document's selection is at one moment.
struct SelectionState
{
    std::vector<int32_t> paths;
    Rect marquee;
    Rect bounds;
    bool active;
    uint8_t drawing;
};

class SelectionRestoreTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        install_undo_hooks();
        saved_levels = max_undo_vector;
        max_undo_vector = 5;
        doc = make_picture(300, 500, "/tmp/SelectionRestore.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        g_dirty_selections = g_path_renders = 0;
        undo_restore_hooks::dirty_selection = [](canvas*) { ++g_dirty_selections; };
        undo_restore_hooks::render_frisket_queue = [](picture*, queue*, Rect*) { ++g_path_renders; };
    }
    void TearDown() override
    {
        undo_restore_hooks::dirty_selection = nullptr;
        undo_restore_hooks::render_frisket_queue = nullptr;
        canvas_host.window_edit_area = saved_edit_area;
        doc->doc_window = nullptr;
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        max_undo_vector = saved_levels;
        PictureRasterTest::TearDown();
    }
    void Show()
    {
        doc->doc_window = reinterpret_cast<DocWindow*>(&window);
        canvas_host.window_edit_area = [](DocWindow* w) { return reinterpret_cast<EditArea*>(w); };
    }
    void SetPaths(std::initializer_list<std::pair<int32_t, uint16_t>> paths)
    {
        free_frisket_queue(&doc->selection_paths);
        for (const auto& [first, flags] : paths)
        {
            frisket* path = MakePath(first, flags);
            ASSERT_NE(path, nullptr);
            insqueue(doc->selection_paths.prev, &path->link);
        }
    }
    void Select(const Rect& marquee, const Rect& bounds, bool active, uint8_t drawing)
    {
        doc->marquee_rect = marquee;
        doc->selection_rect = bounds;
        doc->selection_active = active;
        doc->paths_active = drawing;
    }
    SelectionState State()
    {
        return {PathsOf(&doc->selection_paths), doc->marquee_rect, doc->selection_rect, doc->selection_active,
                doc->paths_active};
    }
    void ExpectState(const SelectionState& expected)
    {
        EXPECT_EQ(PathsOf(&doc->selection_paths), expected.paths);
        EXPECT_TRUE(SameRect(doc->marquee_rect, expected.marquee));
        EXPECT_TRUE(SameRect(doc->selection_rect, expected.bounds));
        EXPECT_EQ(doc->selection_active, expected.active);
        EXPECT_EQ(doc->paths_active, expected.drawing);
    }
    uint32_t Mask(int row, int column)
    {
        uint32_t v = 0;
        doc->pd.database()->pb_get(int16_t(row), int16_t(column), 1, &v);
        return v >> 24;
    }
    void SetMask(const Rect& r, uint32_t byte)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
            {
                uint32_t v = (byte << 24) | 0x00FFFFFFu;
                doc->pd.database()->pb_put(int16_t(y), int16_t(x), 1, &v);
            }
    }

    canvas* doc = nullptr;
    int16_t saved_levels = 5;
    int window = 0;
    EditArea* (*saved_edit_area)(DocWindow*) = canvas_host.window_edit_area;
};

TEST_F(SelectionRestoreTest, PathsUndoAndRedoExchangeTheMarqueeRectangleAndPathsExactly)
{
    Show();
    SetPaths({{10, kFrisketSelected}, {40, kFrisketRestorable}});
    Select(Rect{10, 12, 50, 60}, Rect{10, 12, 50, 60}, true, 1);
    doc->draw_inside = 1;
    const SelectionState before = State();
    save_frisket_only_undo(doc, 251);
    done_with_undo(doc);

    SetPaths({{90, kFrisketSelected}});
    Select(Rect{100, 110, 200, 210}, Rect{10, 12, 50, 60}, false, 0);
    const SelectionState after = State();

    undo(false);
    ExpectState(before);
    EXPECT_EQ(doc->draw_inside, 1);
    Rect screen;
    doc->_screen_bounding_rect(&doc->marquee_rect, screen);
    EXPECT_TRUE(SameRect(doc->marquee_screen_rect, screen)) << "the window copy follows the rectangle";
    EXPECT_EQ(g_path_renders, 1) << "the paths are rendered into the mask again";
    redo();
    ExpectState(after);
    undo(false);
    ExpectState(before);
}

TEST_F(SelectionRestoreTest, RestoringToNoPathsEndsTheSelection)
{
    Select(Rect{0, 0, 0, 0}, Rect{0, 0, 0, 0}, false, 0);
    save_frisket_only_undo(doc, 251);
    done_with_undo(doc);
    SetPaths({{5, kFrisketSelected}});
    Select(Rect{1, 2, 3, 4}, Rect{1, 2, 3, 4}, true, 1);

    undo(false);
    EXPECT_TRUE(emptyqueue(&doc->selection_paths));
    EXPECT_FALSE(doc->selection_active);
    EXPECT_EQ(doc->paths_active, 0);
    EXPECT_TRUE(SameRect(doc->marquee_rect, Rect{1, 2, 3, 4})) << "not kept without an active selection";
    redo();
    EXPECT_EQ(PathsOf(&doc->selection_paths).size(), 7u);
    EXPECT_TRUE(doc->selection_active);
    EXPECT_EQ(doc->paths_active, 1);
}

// Marquee rectangles saved and restored, empty ones included: what the
// document had is what comes back, either way.
TEST_F(SelectionRestoreTest, EmptyAndFullMarqueeRectanglesComeBackEitherWay)
{
    const Rect empty{0, 0, 0, 0};
    const Rect full{0, 0, 300, 500};
    const struct
    {
        Rect before, after;
    } cases[] = {{empty, full}, {full, empty}, {full, Rect{5, 5, 6, 6}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before.bottom);
        SetPaths({{1, kFrisketSelected}});
        Select(c.before, full, true, 1);
        save_frisket_only_undo(doc, 251);
        done_with_undo(doc);
        doc->marquee_rect = c.after;
        undo(false);
        EXPECT_TRUE(SameRect(doc->marquee_rect, c.before));
        redo();
        EXPECT_TRUE(SameRect(doc->marquee_rect, c.after));
        undo(false);
        EXPECT_TRUE(SameRect(doc->marquee_rect, c.before));
        redo();
    }
}

TEST_F(SelectionRestoreTest, PixelUndoBringsBackTheMaskWithItsPathsAndTracesTheMarquee)
{
    SetPaths({{10, kFrisketSelected}});
    const Rect first{10, 10, 20, 20};
    Select(first, first, true, 1);
    doc->draw_inside = 1;
    const SelectionState before = State();
    save_selection_undo(doc, nullptr, 100);
    done_with_undo(doc);

    const Rect second{30, 40, 40, 60};
    SetMask(second, 0);
    SetPaths({{70, kFrisketSelected}, {80, 0}});
    Select(second, second, false, 0);
    const SelectionState after = State();

    undo(false);
    ExpectState(before);
    EXPECT_EQ(Mask(35, 45), 0xFFu);
    EXPECT_TRUE(emptyqueue(&doc->mask_outline)) << "nothing selected inside the bounds";
    EXPECT_EQ(doc->paths_rendered, 1);
    EXPECT_EQ(doc->selection_rendered, 0);
    redo();
    ExpectState(after);
    EXPECT_EQ(Mask(35, 45), 0u);
    // The traced outline runs round the 10 x 20 block.
    EXPECT_EQ(OutlineLength(&doc->mask_outline), int64_t(2 * (10 + 20)) << 16);
    undo(false);
    ExpectState(before);
    EXPECT_EQ(g_dirty_selections, 0) << "paths came back each time";
}

TEST_F(SelectionRestoreTest, APixelRestoreWithoutASelectionKeepsTheMaskAsTheSelection)
{
    // No paths: neither paths nor the marquee rectangle are kept.
    Select(Rect{0, 0, 0, 0}, Rect{0, 0, 0, 0}, false, 0);
    doc->paths_rendered = 1;
    save_selection_undo(doc, nullptr, 100);
    done_with_undo(doc);
    SetMask(Rect{0, 0, 4, 4}, 0);
    Select(Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4}, true, 1);

    undo(false);
    EXPECT_EQ(Mask(1, 1), 0xFFu);
    EXPECT_TRUE(emptyqueue(&doc->selection_paths));
    EXPECT_FALSE(doc->selection_active);
    EXPECT_EQ(doc->paths_active, 0);
    EXPECT_EQ(doc->paths_rendered, 0);
    EXPECT_EQ(doc->selection_rendered, 1);
    EXPECT_TRUE(SameRect(doc->marquee_rect, Rect{0, 0, 4, 4})) << "the marquee rectangle was not kept";
    EXPECT_TRUE(SameRect(doc->selection_rect, Rect{0, 0, 4, 4})) << "an empty saved bounds is not exchanged";
    EXPECT_EQ(g_dirty_selections, 1);
    redo();
    EXPECT_EQ(Mask(1, 1), 0u);
    EXPECT_TRUE(doc->selection_active);
    EXPECT_EQ(doc->paths_active, 1);
    EXPECT_EQ(g_dirty_selections, 2);
}

TEST_F(SelectionRestoreTest, SavedPathsAreTheEntrysOwnCopies)
{
    SetPaths({{10, kFrisketSelected}});
    Select(Rect{1, 1, 2, 2}, Rect{1, 1, 2, 2}, true, 1);
    save_frisket_only_undo(doc, 251);
    done_with_undo(doc);
    auto* entry = static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    ASSERT_EQ(countqueue(&entry->saved_paths), 1);
    EXPECT_NE(entry->saved_paths.next, doc->selection_paths.next);
    // Changing the live paths leaves the kept ones as they were.
    frisket_point(reinterpret_cast<frisket*>(doc->selection_paths.next), 0)[0] = 0;
    EXPECT_EQ(frisket_point(reinterpret_cast<frisket*>(entry->saved_paths.next), 0)[0], 10 << 16);
}
} // namespace

namespace
{
undo_stack_entry* Newest(canvas* doc)
{
    return static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
}

TEST_F(SelectionRestoreTest, WhatEachSelectionSaveKeeps)
{
    // Paths only: a paths entry without pixels.
    SetPaths({{10, kFrisketSelected}});
    Select(Rect{1, 1, 2, 2}, Rect{1, 1, 2, 2}, true, 1);
    save_frisket_only_undo(doc, 251);
    EXPECT_EQ(Newest(doc)->kind, undo_paths);
    EXPECT_FALSE(Newest(doc)->pd.present());
    // A second save into the same entry replaces the first copy.
    SetPaths({{20, 0}, {30, 0}});
    save_frisket_undo(doc);
    EXPECT_EQ(PathsOf(&Newest(doc)->saved_paths), PathsOf(&doc->selection_paths));
    done_with_undo(doc);

    // A selection save without paths keeps neither paths nor the marquee.
    free_frisket_queue(&doc->selection_paths);
    save_selection_undo(doc, nullptr, 7);
    EXPECT_EQ(Newest(doc)->saved_paths.prev, nullptr);
    EXPECT_EQ(Newest(doc)->marquee_rect_saved, 0);
    EXPECT_TRUE(SameRect(Newest(doc)->saved_sel_rect, Rect{1, 1, 2, 2}));
    EXPECT_EQ(Newest(doc)->saved_pencil, 1);
    done_with_undo(doc);

    // A layer entry keeps the selected layer's paths, and none of a shape.
    layer* shape_layer = new layer;
    shape_layer->kind = kCruiserShape;
    frisket* path = MakePath(50, 0);
    insqueue(shape_layer->selection_paths.prev, &path->link);
    doc->selected_cruiser = shape_layer;
    ASSERT_TRUE(init_other_undo(doc, undo_paths, 251, false));
    Newest(doc)->layer_entry = 1;
    save_frisket_undo(doc);
    EXPECT_EQ(Newest(doc)->saved_paths.prev, nullptr);
    shape_layer->kind = kCruiserPixels;
    save_frisket_undo(doc);
    EXPECT_EQ(PathsOf(&Newest(doc)->saved_paths), PathsOf(&shape_layer->selection_paths));
    done_with_undo(doc);
    doc->selected_cruiser = nullptr;
    free_frisket_queue(&shape_layer->selection_paths);
    shape_layer->Dispose();
}
} // namespace

namespace
{
// A copy that failed leaves the entry without paths: its undo must not take
// the document's.
TEST_F(SelectionRestoreTest, AnEntryThatKeptNoPathsLeavesTheDocumentsPaths)
{
    SetPaths({{10, kFrisketSelected}});
    Select(Rect{1, 1, 2, 2}, Rect{1, 1, 2, 2}, true, 1);
    save_frisket_only_undo(doc, 251);
    undo_stack_entry* entry = Newest(doc);
    free_frisket_queue(&entry->saved_paths);
    entry->saved_paths = {nullptr, nullptr};
    done_with_undo(doc);
    SetPaths({{20, 0}});
    const std::vector<int32_t> now = PathsOf(&doc->selection_paths);
    undo(false);
    EXPECT_EQ(PathsOf(&doc->selection_paths), now);
    EXPECT_TRUE(SameRect(doc->marquee_rect, Rect{1, 1, 2, 2}));
}
} // namespace

#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/ShapeAttributeRecords.h"
#include "Source/Undo/UndoRecords.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <string>
#include <vector>

namespace
{
class CountingAlerts : public IAlertMessageBox
{
public:
    unsigned char showText(const std::wstring&, short) override
    {
        ++count;
        return 1;
    }
    int count = 0;
};

class LayerRestoreTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        install_undo_hooks();
        doc = make_picture(300, 500, "/tmp/LayerRestore.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        doc->dispose_undo_redo();
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        undo_restore_hooks::allocate = NewPtr;
        undo_restore_hooks::canvas_size_picture_translate = nullptr;
        SetAlertMessageBox(nullptr);
        PictureRasterTest::TearDown();
    }
    // A named plain layer object (no pixels) for structure tests.
    cruiser* Item(const char* name)
    {
        auto* c = new layer();
        c->name = name;
        return c;
    }
    cruiser_group* Group(const char* name)
    {
        cruiser_group* g = make_empty_cruiser_group();
        g->name = name;
        return g;
    }
    static void OnTop(queue& list, cruiser* c) { insqueue(list.prev, c); }
    // Names bottom to top.
    static std::string Names(queue& list)
    {
        std::string out;
        for (queue* q = list.next; q != &list; q = q->next)
            out += std::string(queue_cruiser(q)->name.GetUTF8()) + " ";
        return out;
    }
    undo_stack_entry* Open(int16_t kind, int16_t operation)
    {
        EXPECT_TRUE(init_other_undo(doc, kind, operation, false));
        return open_undo_entry(doc);
    }
    canvas* doc = nullptr;
};

TEST_F(LayerRestoreTest, UndoAndRedoOfACreationKeepTheLayersPlace)
{
    // At the top level above A, and as the first member of a group.
    cruiser* a = Item("A");
    cruiser_group* g = Group("G");
    OnTop(doc->members, a);
    OnTop(doc->members, g);
    struct Case
    {
        queue* list;
        queue* after;
        const char* before;
        const char* with;
    } cases[] = {
        {&doc->members, a, "A G ", "A N G "},
        {&g->members, &g->members, "", "N "},
    };
    for (const Case& c : cases)
    {
        cruiser* n = Item("N");
        insqueue(c.after, n);
        undo_stack_entry* e = Open(undo_layer_added, 39);
        ASSERT_NE(e, nullptr);
        e->reference_layer = n;
        done_with_undo(doc);
        undo(false);
        EXPECT_EQ(Names(*c.list), c.before);
        EXPECT_EQ(e->saved_layer, n);
        redo();
        EXPECT_EQ(Names(*c.list), c.with);
        EXPECT_EQ(doc->selected_cruiser, n);
        undo(false);
        EXPECT_EQ(Names(*c.list), c.before);
        redo();
        EXPECT_EQ(Names(*c.list), c.with);
    }
}

std::vector<std::string> g_floater_log;

// An opener merges a floating selection pending in a pixel layer into it
// first, unless its operation works on that selection.
TEST_F(LayerRestoreTest, OpenersDropAPendingFloatingSelectionUnlessTheOperationKeepsIt)
{
    const LayerChangeHost saved_host = layer_change_host;
    g_floater_log.clear();
    layer_change_host.drop_floater_on_layer = [](canvas*, cruiser* item, bool) -> bool
    {
        g_floater_log.push_back("drop " + std::string(item->name.GetUTF8()));
        return true;
    };
    layer_change_host.hold_layer_notifications = [](bool hold)
    { g_floater_log.push_back(hold ? "hold" : "release"); };
    layer_change_host.remove_from_layer_view = [](cruiser* item)
    { g_floater_log.push_back("remove " + std::string(item->name.GetUTF8())); };
    cruiser* host = Item("P");
    cruiser* floating = Item("F");
    OnTop(doc->members, host);
    OnTop(static_cast<picture*>(host)->members, floating);
    doc->selected_cruiser = floating;

    for (int16_t kept : {31, 32, 33, 49, 89, 91, 94, 95, 150, 283, 329, 330, 331})
    {
        ASSERT_TRUE(init_undo(doc, false, kept, nullptr));
        done_with_undo(doc);
    }
    ASSERT_TRUE(init_floating_undo(doc, static_cast<layer*>(host), false, 1, nullptr, false));
    done_with_undo(doc);
    EXPECT_TRUE(g_floater_log.empty()) << "kept, and never by the layer opener";
    ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 1, false));
    done_with_undo(doc);
    EXPECT_EQ(g_floater_log, (std::vector<std::string>{"hold", "drop F", "release", "remove F"}));
    // A top-level layer is no floating selection.
    g_floater_log.clear();
    doc->selected_cruiser = host;
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    done_with_undo(doc);
    EXPECT_TRUE(g_floater_log.empty());
    doc->selected_cruiser = nullptr;
    layer_change_host = saved_host;
}

// Only pixel, watercolour and liquid-ink layers have pixels to save.
TEST_F(LayerRestoreTest, LayerSavesOfAGroupShapeOrTextOpenNothing)
{
    cruiser* item = Item("L");
    OnTop(doc->members, item);
    const std::pair<int16_t, int> cases[] = {
        {kCruiserGroup, 0}, {kCruiserShape, 0}, {kCruiserText, 0}, {kCruiserPixels, 1}};
    for (const auto& [kind, entries] : cases)
    {
        item->kind = kind;
        save_floating_for_undo(doc, item, nullptr, 1);
        done_with_undo(doc);
        EXPECT_EQ(countqueue(&doc->undo_queue), entries) << kind;
    }
    item->kind = kCruiserPixels;
}

// Undoing a float (the lifted pixels leave as a layer) gives the marquee
// back the selection's bounds and draws inside it again, unless a drawing
// mode is already on or nothing was selected in the mask.
TEST_F(LayerRestoreTest, UndoingAFloatBringsBackTheMarqueeAndTheInsideMode)
{
    int window = 0;
    EditArea* (*saved_edit_area)(DocWindow*) = canvas_host.window_edit_area;
    doc->doc_window = reinterpret_cast<DocWindow*>(&window);
    canvas_host.window_edit_area = [](DocWindow* w) { return reinterpret_cast<EditArea*>(w); };
    struct Case
    {
        uint8_t drawing, traced, mask_selection;
        bool active;
        Rect marquee;
        uint8_t drawing_after;
    } cases[] = {
        {0, 0, 1, true, {3, 4, 5, 6}, 1},
        {0, 1, 0, false, {0, 0, 0, 0}, 1},
        {1, 1, 0, true, {0, 0, 0, 0}, 1},
        {0, 0, 0, true, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.traced) * 10 + c.mask_selection);
        cruiser* n = Item("N");
        OnTop(doc->members, n);
        undo_stack_entry* e = Open(undo_pixels_layer_added, 31);
        ASSERT_NE(e, nullptr);
        e->reference_layer = n;
        done_with_undo(doc);
        doc->paths_active = c.drawing;
        doc->paths_rendered = c.traced;
        doc->selection_rendered = c.mask_selection;
        doc->selection_active = c.active;
        doc->selection_rect = Rect{3, 4, 5, 6};
        doc->marquee_rect = Rect{0, 0, 0, 0};
        undo(false);
        EXPECT_EQ(e->kind, undo_pixels_layer_removed);
        EXPECT_EQ(doc->marquee_rect.top, c.marquee.top);
        EXPECT_EQ(doc->marquee_rect.right, c.marquee.right);
        EXPECT_EQ(doc->paths_active, c.drawing_after);
        redo();
    }
    doc->doc_window = nullptr;
    canvas_host.window_edit_area = saved_edit_area;
}

TEST_F(LayerRestoreTest, UndoOfAMovePutsTheLayerBackAndRedoMovesItAgain)
{
    cruiser* a = Item("A");
    cruiser* b = Item("B");
    cruiser* c = Item("C");
    for (cruiser* x : {a, b, c})
        OnTop(doc->members, x);
    undo_stack_entry* e = Open(undo_layer_moved, 94);
    e->saved_layer = a;
    e->reference_layer = place_as_layer(place_of(a)); // the list head
    remqueue(a);
    OnTop(doc->members, a);
    done_with_undo(doc);
    EXPECT_EQ(Names(doc->members), "B C A ");
    undo(false);
    EXPECT_EQ(Names(doc->members), "A B C ");
    redo();
    EXPECT_EQ(Names(doc->members), "B C A ");
}

TEST_F(LayerRestoreTest, UndoOfAMoveRecomputesOnlyTheGroupItLeaves)
{
    // A was moved out of group S into group T; undo puts it back into S.
    // Only the group around A before the exchange (T) is measured again.
    cruiser_group* s = Group("S");
    cruiser_group* t = Group("T");
    OnTop(doc->members, s);
    OnTop(doc->members, t);
    cruiser* b = Item("B");
    b->bounds = Rect{0, 0, 10, 10};
    OnTop(s->members, b);
    cruiser* a = Item("A");
    a->bounds = Rect{100, 100, 110, 110};
    OnTop(t->members, a);
    cruiser* c = Item("C");
    c->bounds = Rect{20, 20, 30, 30};
    OnTop(t->members, c);
    const Rect stale{1, 2, 3, 4};
    s->bounds = stale;
    t->bounds = stale;

    undo_stack_entry* e = Open(undo_layer_moved, 150);
    e->saved_layer = a;
    e->reference_layer = place_as_layer(b); // A sat above B: B's link
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(Names(s->members), "B A ");
    EXPECT_EQ(Names(t->members), "C ");
    EXPECT_EQ(t->bounds.top, 20);
    EXPECT_EQ(t->bounds.right, 30);
    EXPECT_EQ(s->bounds.top, stale.top) << "the group it enters is left as it was";
    EXPECT_EQ(s->bounds.right, stale.right);

    // Redo takes it back to T: now S, which it leaves, is measured.
    redo();
    EXPECT_EQ(Names(s->members), "B ");
    EXPECT_EQ(Names(t->members), "A C ");
    EXPECT_EQ(s->bounds.bottom, 10);
    EXPECT_EQ(s->bounds.right, 10);
    EXPECT_EQ(t->bounds.top, 20) << "the group it enters is left as it was";
    doc->dispose_undo_redo();
}

TEST_F(LayerRestoreTest, UndoOfAnUngroupRestoresTheGroupInOrderAndClearsSelection)
{
    // Before: X, G{M1, M2}. The ungroup took G out and left M1, M2 above X.
    cruiser* x = Item("X");
    cruiser* m1 = Item("M1");
    cruiser* m2 = Item("M2");
    cruiser_group* g = Group("G");
    OnTop(doc->members, x);
    OnTop(doc->members, g);
    OnTop(g->members, m1);
    OnTop(g->members, m2);
    undo_stack_entry* e = Open(undo_group_absent, 249);
    e->saved_layer = g;
    e->reference_layer = place_as_layer(place_of(g));
    // Members are noted from the top down: put back from the back, each
    // finds the one below it already in place.
    ASSERT_TRUE(add_undo_layer_pair(e, m2, place_of(m2)));
    ASSERT_TRUE(add_undo_layer_pair(e, m1, place_of(m1)));
    queue* after = g->prev;
    remqueue(g);
    g->next = g->prev = nullptr;
    remqueue(m1);
    remqueue(m2);
    insqueue(after, m1);
    insqueue(m1, m2);
    m1->selected = m2->selected = 1;
    done_with_undo(doc);
    ASSERT_EQ(Names(doc->members), "X M1 M2 ");
    undo(false);
    EXPECT_EQ(Names(doc->members), "X G ");
    EXPECT_EQ(Names(g->members), "M1 M2 ");
    EXPECT_EQ(m1->selected + m2->selected, 0);
    redo();
    EXPECT_EQ(Names(doc->members), "X M1 M2 ");
    EXPECT_EQ(m1->selected + m2->selected, 2);
    // Disposing the entry now frees the group it holds out (no leak).
}

TEST_F(LayerRestoreTest, AttributeEntryExchangesNotesEvenWhenEitherIsEmpty)
{
    struct Case
    {
        const char* before;
        const char* after;
    } cases[] = {{"", "added"}, {"kept", ""}, {"old", "new"}};
    for (const Case& c : cases)
    {
        cruiser* l = Item("L");
        l->notes = c.before;
        OnTop(doc->members, l);
        undo_stack_entry* e = Open(undo_layer_attributes, 91);
        e->reference_layer = l;
        e->saved_name = l->name;
        save_layer_note_for_undo(e, l);
        l->name = "renamed";
        l->notes = c.after;
        done_with_undo(doc);
        undo(false);
        EXPECT_STREQ(l->notes.GetUTF8(), c.before) << c.before << " -> " << c.after;
        EXPECT_STREQ(l->name.GetUTF8(), "L");
        redo();
        EXPECT_STREQ(l->notes.GetUTF8(), c.after) << c.before << " -> " << c.after;
        EXPECT_STREQ(l->name.GetUTF8(), "renamed");
    }
}

TEST_F(LayerRestoreTest, AttributeEntryMovesTheLayerBackByItsOffsets)
{
    cruiser* l = Item("L");
    l->bounds = Rect{10, 20, 30, 40};
    OnTop(doc->members, l);
    undo_stack_entry* e = Open(undo_layer_attributes, 91);
    e->reference_layer = l;
    e->saved_name = l->name;
    e->saved_height = 5; // top moved by 5
    e->saved_width = -3; // left moved by -3
    l->bounds = Rect{15, 17, 35, 37};
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(l->bounds.top, 10);
    EXPECT_EQ(l->bounds.left, 20);
    redo();
    EXPECT_EQ(l->bounds.top, 15);
    EXPECT_EQ(l->bounds.left, 17);
}

TEST_F(LayerRestoreTest, OutermostClosedEnclosingGroup)
{
    cruiser_group* outer = Group("outer");
    cruiser_group* inner = Group("inner");
    cruiser* l = Item("L");
    OnTop(doc->members, outer);
    OnTop(outer->members, inner);
    OnTop(inner->members, l);
    undo_stack_entry e;
    e.document = doc;
    struct Case
    {
        uint8_t outer_open, inner_open;
        cruiser* expected;
    } cases[] = {{1, 1, l}, {1, 0, inner}, {0, 1, outer}, {0, 0, outer}};
    for (const Case& c : cases)
    {
        outer->open = c.outer_open;
        inner->open = c.inner_open;
        EXPECT_EQ(get_outmost_closed_enclosing_group(doc, l), c.expected);
    }
    e.document = nullptr;
}

TEST_F(LayerRestoreTest, ResolutionComesBackExactly)
{
    doc->resolution = 72.3f;
    undo_stack_entry* e = Open(undo_resolution, 1);
    e->saved_real = doc->resolution;
    doc->resolution = 300.7f;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(doc->resolution, 72.3f);
    redo();
    EXPECT_EQ(doc->resolution, 300.7f);
}

std::vector<std::string> g_translations;

TEST_F(LayerRestoreTest, CanvasSizeRestoreTellsWhetherItWasARotation)
{
    undo_restore_hooks::canvas_size_picture_translate =
        [](canvas*, picture*, int16_t dh, int16_t dv, bool, bool a, bool b)
    {
        g_translations.push_back(std::to_string(dh) + "," + std::to_string(dv) + (a ? " T" : " F") +
                                 (b ? "T" : "F"));
    };
    struct Case
    {
        int16_t kind;
        const char* expected;
    } cases[] = {
        {undo_canvas_rotate, "-4,-6 TT"}, {undo_canvas_trim, "-4,-6 FF"}, {undo_canvas_flip, "-4,-6 FF"}};
    for (const Case& c : cases)
    {
        g_translations.clear();
        const int16_t w = doc->width, h = doc->height;
        undo_stack_entry* e = Open(c.kind, 339);
        auto* r = new picture_data_swap{};
        r->whole_document = true;
        r->picture_saved = doc;
        r->height = int16_t(h + 10);
        r->width = int16_t(w + 20);
        r->bounds = Rect{0, 0, r->height, r->width};
        r->move_h = 4;
        r->move_v = 6;
        r->golden_grid_kept = 1;
        r->golden_grid.size = 55.0;
        r->layout_grid_kept = 1;
        r->layout_grid.vertical_divisions = 9;
        const double golden = doc->golden_grid.size;
        const int16_t divisions = doc->layout_grid.vertical_divisions;
        initqueue(&r->selection_paths);
        insqueue(&e->data_swaps, &r->link);
        done_with_undo(doc);
        undo(false);
        EXPECT_EQ(doc->width, w + 20);
        EXPECT_EQ(doc->height, h + 10);
        EXPECT_EQ(doc->golden_grid.size, 55.0);
        EXPECT_EQ(doc->layout_grid.vertical_divisions, 9);
        redo();
        EXPECT_EQ(doc->width, w);
        EXPECT_EQ(doc->height, h);
        EXPECT_EQ(doc->golden_grid.size, golden);
        EXPECT_EQ(doc->layout_grid.vertical_divisions, divisions);
        ASSERT_EQ(g_translations.size(), 2u);
        EXPECT_EQ(g_translations[0], c.expected);
        doc->dispose_undo_redo();
    }
}

// A pixel layer with a mask applied: the entry holds the mask and a copy
// of the pixels before the application.
struct AppliedMask
{
    layer* l;
    layer_mask* mask;
    undo_stack_entry* entry;
};

TEST_F(LayerRestoreTest, UndoOfAMaskApplicationBringsBackTheSameMaskAndPixels)
{
    Rect area{0, 0, 30, 250};
    auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
    ASSERT_NE(l, nullptr);
    l->layer_mask = make_layer_mask(area, 0x80);
    ASSERT_NE(l->layer_mask, nullptr);
    layer_mask* mask = l->layer_mask;
    ASSERT_TRUE(init_layer_mask_undo(doc, l, 331));
    undo_stack_entry* e = open_undo_entry(doc);
    // The application: pixels change and the mask goes to the entry.
    uint32_t masked = 0x11223344u;
    l->pd.database()->pb_put(5, 245, 1, &masked);
    l->layer_mask = nullptr;
    done_with_undo(doc);
    uint32_t before = 0;
    e->extra_db.database()->pb_get(5, 245, 1, &before);
    ASSERT_NE(before, masked);

    // Without its buffers nothing changes, and the user is told.
    CountingAlerts alerts;
    SetAlertMessageBox(&alerts);
    undo_restore_hooks::allocate = [](Size) -> Ptr { return nullptr; };
    e->undo_redo_inner(true, nullptr, nullptr);
    EXPECT_EQ(l->layer_mask, nullptr);
    uint32_t v = 0;
    l->pd.database()->pb_get(5, 245, 1, &v);
    EXPECT_EQ(v, masked);
    EXPECT_EQ(alerts.count, 1);
    undo_restore_hooks::allocate = NewPtr;

    undo(false);
    EXPECT_EQ(l->layer_mask, mask);
    l->pd.database()->pb_get(5, 245, 1, &v);
    EXPECT_EQ(v, before);
    redo();
    EXPECT_EQ(l->layer_mask, nullptr);
    l->pd.database()->pb_get(5, 245, 1, &v);
    EXPECT_EQ(v, masked);
    doc->dispose_undo_redo(); // frees the mask the entry holds
    dispose_picture_scrap(l);
}

TEST_F(LayerRestoreTest, UndoOfANewMaskDetachesItAndRedoReattachesTheSameObject)
{
    cruiser* l = Item("L");
    OnTop(doc->members, l);
    Rect area{0, 0, 10, 10};
    l->layer_mask = make_layer_mask(area, 0xFF);
    layer_mask* mask = l->layer_mask;
    undo_stack_entry* e = Open(undo_layer_mask_added, 300);
    e->saved_layer = l;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(l->layer_mask, nullptr);
    EXPECT_EQ(e->saved_layer_mask, mask);
    redo();
    EXPECT_EQ(l->layer_mask, mask);
    undo(false);
    // The entry, now holding the mask, frees it when disposed.
}
} // namespace

namespace
{
TEST_F(LayerRestoreTest, ReplayExchangesMasksExceptForAScaleSelection)
{
    struct Case
    {
        int16_t operation;
        bool exchanged;
    } cases[] = {{kScaleSelectionOperation, false}, {45, true}};
    for (const Case& c : cases)
    {
        cruiser* before = Item("before");
        cruiser* after = Item("after");
        OnTop(doc->members, before);
        OnTop(doc->members, after);
        Rect area{0, 0, 4, 4};
        before->layer_mask = make_layer_mask(area, 0x10);
        after->layer_mask = make_layer_mask(area, 0x20);
        layer_mask* mask_before = before->layer_mask;
        doc->set_selected_cruiser(before);
        ASSERT_TRUE(init_operations_undo(c.operation, doc));
        ASSERT_TRUE(add_undo_move(after, doc));
        doc->set_selected_cruiser(after);
        done_with_undo(doc);
        undo(false);
        EXPECT_EQ(before->layer_mask == mask_before, !c.exchanged) << c.operation;
        // The layer selected before the operation is selected again.
        EXPECT_EQ(doc->selected_cruiser, before);
        doc->dispose_undo_redo();
    }
}

TEST_F(LayerRestoreTest, AfterUndoTheClosedGroupShowingThePreviousLayerIsSelected)
{
    cruiser* inner = Item("inner");
    cruiser_group* g = Group("G");
    cruiser* other = Item("other");
    OnTop(doc->members, g);
    OnTop(g->members, inner);
    OnTop(doc->members, other);
    g->open = 0;
    doc->set_selected_cruiser(inner);
    ASSERT_TRUE(init_operations_undo(94, doc));
    ASSERT_TRUE(add_undo_move(other, doc));
    doc->set_selected_cruiser(other);
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(doc->selected_cruiser, static_cast<cruiser*>(g));
}
} // namespace

namespace
{
std::vector<std::string> g_renders;

std::string Tiles(queue& list)
{
    std::string out;
    for (queue* q = list.next; q != &list; q = q->next)
        out += std::to_string(reinterpret_cast<mosaic_tile*>(q)->colour) + " ";
    return out;
}

TEST_F(LayerRestoreTest, UndoOfLaidTilesTakesThemOutAndRerendersOnlyTheirBounds)
{
    mosaic_render_host.rerender = [](canvas*, const int32_t* r, bool whole)
    {
        g_renders.push_back(std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) +
                            "," + std::to_string(r[3]) + (whole ? " whole" : ""));
    };
    g_renders.clear();
    std::vector<mosaic_tile*> tiles;
    const int32_t bounds[3][4] = {{0, 0, 10, 10}, {20, 5, 30, 15}, {40, 2, 45, 8}};
    for (int i = 0; i < 3; ++i)
    {
        tiles.push_back(make_mosaic_tile(i + 1, bounds[i]));
        insqueue(doc->mosaic_tiles.prev, &tiles.back()->link);
    }
    undo_stack_entry* e = Open(undo_mosaic_laid, 200);
    ASSERT_TRUE(add_undo_mosaic_move(e, tiles[1]));
    ASSERT_TRUE(add_undo_mosaic_move(e, tiles[2]));
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(Tiles(doc->mosaic_tiles), "1 ");
    EXPECT_EQ(g_renders, (std::vector<std::string>{"20,2,45,15"}));
    redo();
    EXPECT_EQ(Tiles(doc->mosaic_tiles), "1 2 3 ");
    undo(false);
    // Disposed now, the entry frees the two tiles it holds.
    doc->dispose_undo_redo();
    EXPECT_EQ(Tiles(doc->mosaic_tiles), "1 ");

    // Colours and grout.
    undo_stack_entry* c = Open(undo_mosaic_coloured, 201);
    ASSERT_TRUE(add_undo_mosaic_colour(c, tiles[0]));
    tiles[0]->colour = 99;
    doc->paper_color = 7;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(tiles[0]->colour, 1);
    redo();
    EXPECT_EQ(tiles[0]->colour, 99);
    undo_stack_entry* g = Open(undo_mosaic_grout, 202);
    g->saved_value_c = 5;
    done_with_undo(doc);
    g_renders.clear();
    undo(false);
    EXPECT_EQ(doc->paper_color, 5u);
    EXPECT_EQ(g_renders, (std::vector<std::string>{"0,0," + std::to_string(doc->width * 65536) + "," +
                                                   std::to_string(doc->height * 65536) + " whole"}));
    mosaic_render_host.rerender = nullptr;
}
} // namespace

namespace
{
int g_applied = 0;

TEST_F(LayerRestoreTest, TransparencyMaskIsAppliedOnUndoAndMadeAgainOnRedo)
{
    cruiser* l = Item("L");
    OnTop(doc->members, l);
    undo_restore_hooks::new_layer_mask_from_trans = [](cruiser* c) {
        c->layer_mask = make_layer_mask(Rect{0, 0, 4, 4}, 0x40);
    };
    undo_restore_hooks::apply_layer_mask = [](cruiser*) { ++g_applied; };
    g_applied = 0;
    undo_restore_hooks::new_layer_mask_from_trans(l);
    layer_mask* made = l->layer_mask;
    undo_stack_entry* e = Open(undo_transparency_mask_added, 301);
    e->saved_layer = l;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(g_applied, 1);
    EXPECT_EQ(l->layer_mask, nullptr);
    EXPECT_EQ(e->saved_layer_mask, made);
    EXPECT_EQ(e->kind, undo_transparency_mask_removed);
    redo();
    EXPECT_NE(l->layer_mask, nullptr);
    EXPECT_EQ(e->saved_layer_mask, nullptr);
    undo(false);
    // Disposed holding a detached mask, the entry frees it.
    doc->dispose_undo_redo();
    undo_restore_hooks::new_layer_mask_from_trans = nullptr;
    undo_restore_hooks::apply_layer_mask = nullptr;
}
} // namespace

namespace
{
std::vector<std::string> g_updates;

TEST_F(LayerRestoreTest, SingleValueEntriesExchangeAndKeepTheirKind)
{
    undo_restore_hooks::push_update = [](int16_t id, int32_t value)
    { g_updates.push_back(std::to_string(id) + "=" + std::to_string(value)); };
    g_updates.clear();
    auto* l = static_cast<layer*>(Item("L"));
    OnTop(doc->members, l);
    l->opacity = 1000;
    l->composite_method = 3;
    l->depth_method = 1;
    l->transparency_masked = 1;
    l->transparency_inverted = 0;

    undo_stack_entry* o = Open(undo_layer_opacity, 98);
    o->reference_layer = l;
    o->saved_value_a = int16_t(uint16_t(40000));
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(l->opacity, 40000);
    EXPECT_EQ(o->kind, undo_layer_opacity);
    redo();
    EXPECT_EQ(l->opacity, 1000);

    undo_stack_entry* m = Open(undo_composite_method, 20);
    m->reference_layer = l;
    m->saved_value_a = 7;
    m->saved_value_b = 0;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(l->composite_method, 7);
    EXPECT_EQ(l->depth_method, 0);
    EXPECT_EQ(g_updates, (std::vector<std::string>{"185=7", "184=0"}));

    undo_stack_entry* k = Open(undo_layer_masking, 99);
    k->reference_layer = l;
    k->saved_value_a = 0;
    k->saved_value_b = 5; // any non-zero value is on
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(l->transparency_masked, 0);
    EXPECT_EQ(l->transparency_inverted, 1);
    EXPECT_EQ(k->saved_value_a, 1);
    EXPECT_EQ(k->saved_value_b, 0);
    EXPECT_EQ(g_updates.back(), "192=0") << "masking off";
    redo();
    EXPECT_EQ(g_updates.back(), "192=2") << "masking on, not inverted";
    undo_restore_hooks::push_update = nullptr;
}
} // namespace

namespace
{
TEST_F(LayerRestoreTest, ResampleRestoresPlanesChannelsPathsAndTheResolutionExactly)
{
    doc->resolution = 72.3f;
    undo_stack_entry* e = Open(undo_resample, 2);
    e->saved_real = doc->resolution; // a float kept in a double
    // The document's record: its planes and size as before the resample.
    auto* r = new picture_data_swap{};
    r->picture_saved = doc;
    r->whole_document = true;
    r->height = int16_t(doc->height * 2);
    r->width = int16_t(doc->width * 2);
    initqueue(&r->selection_paths);
    queue path = {nullptr, nullptr};
    insqueue(&r->selection_paths, &path);
    insqueue(e->data_swaps.prev, &r->link);
    // A channel's record.
    user_mask channel;
    auto* c = new picture_data_swap{};
    c->channel = &channel;
    initqueue(&c->selection_paths);
    insqueue(e->data_swaps.prev, &c->link);
    IPictureDatabase* live = doc->pd.database();
    doc->resolution = 144.0f;
    done_with_undo(doc);
    const int16_t width = doc->width;
    undo(false);
    EXPECT_EQ(doc->resolution, 72.3f);
    EXPECT_EQ(doc->width, width * 2);
    EXPECT_EQ(doc->pd.database(), nullptr) << "the record's (empty) plane";
    EXPECT_EQ(r->main_db.database(), live);
    EXPECT_EQ(doc->selection_paths.next, &path);
    redo();
    EXPECT_EQ(doc->resolution, 144.0f);
    EXPECT_EQ(doc->width, width);
    EXPECT_EQ(doc->pd.database(), live);
    EXPECT_TRUE(emptyqueue(&doc->selection_paths));
    // The path node is the test's: take it out before the records go.
    remqueue(&path);
    doc->dispose_undo_redo();
}
} // namespace

namespace
{
int32_t g_view_anchor[2] = {0, 0};

TEST_F(LayerRestoreTest, ResampleAlsoRestoresAnnotationsTheMarqueeAndTheViewAnchor)
{
    undo_restore_hooks::edit_area_view_anchor = [](canvas*) -> int32_t* { return g_view_anchor; };
    g_view_anchor[0] = 10;
    g_view_anchor[1] = 20;
    auto* now = new annotation{};
    now->text = "now";
    insqueue(&doc->annotations, &now->link);
    doc->marquee_rect = Rect{1, 2, 3, 4};
    doc->selection_rect = Rect{9, 9, 9, 9};

    undo_stack_entry* e = Open(undo_resample, 2);
    e->saved_real = doc->resolution;
    auto* r = new picture_data_swap{};
    r->picture_saved = doc;
    r->whole_document = true;
    r->height = doc->height;
    r->width = doc->width;
    initqueue(&r->selection_paths);
    initqueue(&r->annotations);
    auto* before = new annotation{};
    before->text = "before";
    insqueue(&r->annotations, &before->link);
    r->marquee_rect = Rect{5, 6, 7, 8};
    r->view_anchor[0] = 30;
    r->view_anchor[1] = 40;
    insqueue(e->data_swaps.prev, &r->link);
    // A layer's record that kept no annotations.
    cruiser* item = Item("L");
    OnTop(doc->members, item);
    auto* l = static_cast<picture*>(item);
    auto* own = new annotation{};
    insqueue(&l->annotations, &own->link);
    auto* lr = new picture_data_swap{};
    lr->picture_saved = l;
    lr->height = l->height;
    lr->width = l->width;
    lr->bounds = l->bounds;
    lr->position_h = l->origin_h;
    lr->position_v = l->origin_v;
    initqueue(&lr->selection_paths);
    insqueue(e->data_swaps.prev, &lr->link);
    done_with_undo(doc);

    undo(false);
    ASSERT_FALSE(emptyqueue(&doc->annotations));
    EXPECT_EQ(doc->annotations.next, &before->link);
    EXPECT_EQ(r->annotations.next, &now->link);
    EXPECT_EQ(doc->marquee_rect.top, 5);
    EXPECT_EQ(r->marquee_rect.top, 1);
    EXPECT_EQ(doc->selection_rect.top, 9) << "the selection bounds are not the marquee rectangle";
    EXPECT_EQ(g_view_anchor[0], 30);
    EXPECT_EQ(g_view_anchor[1], 40);
    EXPECT_EQ(l->annotations.next, &own->link) << "a queue the record never kept stays";
    EXPECT_EQ(lr->marquee_rect.left, l->bounds.left);
    redo();
    EXPECT_EQ(doc->annotations.next, &now->link);
    EXPECT_EQ(g_view_anchor[0], 10);
    EXPECT_EQ(doc->marquee_rect.right, 4);
    // The records free the annotations they hold (LeakSanitizer otherwise).
    doc->dispose_undo_redo();
    undo_restore_hooks::edit_area_view_anchor = nullptr;
}
} // namespace

namespace
{
int g_selection_renders = 0, g_selection_dirtied = 0;

TEST_F(LayerRestoreTest, AfterACanvasRestoreTheSelectionIsRenderedOrMarkedChanged)
{
    undo_restore_hooks::render_frisket_queue = [](picture*, queue*, Rect*) { ++g_selection_renders; };
    undo_restore_hooks::dirty_selection = [](canvas*) { ++g_selection_dirtied; };
    for (uint8_t rendered : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(rendered ? "a rendered selection" : "selection paths");
        g_selection_renders = g_selection_dirtied = 0;
        doc->selection_rendered = rendered;
        undo_stack_entry* e = Open(undo_canvas_flip, 45);
        auto* r = new picture_data_swap{};
        r->picture_saved = doc;
        r->whole_document = true;
        r->height = doc->height;
        r->width = doc->width;
        initqueue(&r->selection_paths);
        insqueue(e->data_swaps.prev, &r->link);
        done_with_undo(doc);
        undo(false);
        EXPECT_EQ(g_selection_renders, rendered ? 0 : 1);
        EXPECT_EQ(g_selection_dirtied, rendered ? 1 : 0);
        doc->dispose_undo_redo();
    }
    undo_restore_hooks::render_frisket_queue = nullptr;
    undo_restore_hooks::dirty_selection = nullptr;
}
} // namespace

namespace
{
TEST_F(LayerRestoreTest, ShapeAttributeRecordsAreExchangedNewestFirst)
{
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->name = "before";
    s->fill_color = 1;
    s->stroke_width = 0x30000;
    OnTop(doc->members, s);
    add_shape_attr_swap(s); // no open entry: nothing is kept
    Open(undo_shape_attributes, 210);
    add_shape_attr_swap(s);
    s->fill_color = 2;
    s->name = "middle";
    add_shape_attr_swap(s);
    s->fill_color = 3;
    s->stroke_width = 0x50000;
    s->name = "after";
    done_with_undo(doc);
    undo(false);
    // The older record wins: the shape is as before the operation.
    EXPECT_EQ(s->fill_color, 1u);
    EXPECT_EQ(s->stroke_width, 0x30000);
    EXPECT_STREQ(s->name.GetUTF8(), "before");
    redo();
    EXPECT_EQ(s->fill_color, 3u);
    EXPECT_EQ(s->stroke_width, 0x50000);
    EXPECT_STREQ(s->name.GetUTF8(), "after");
}

// Each exchanged record has its shape's bounds recomputed through the one
// shape-bounds service of the layer walks.
TEST_F(LayerRestoreTest, ShapeAttributeRestoresRecomputeTheBounds)
{
    static std::vector<cruiser*> recomputed;
    recomputed.clear();
    layer_list_host.shape_bounds = [](cruiser* item) { recomputed.push_back(item); };
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->stroke_width = 0x30000;
    OnTop(doc->members, s);
    Open(undo_shape_attributes, 210);
    add_shape_attr_swap(s);
    s->stroke_width = 0x50000;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(recomputed, (std::vector<cruiser*>{s}));
    redo();
    EXPECT_EQ(recomputed.size(), 2u);
    layer_list_host.shape_bounds = nullptr;
}

TEST_F(LayerRestoreTest, OutermostEnclosingGroupIsTheTopLevelMemberAroundTheLayer)
{
    // T, G{H{K{L}}, M}, E{}, P{F} bottom to top; P is a pixel layer holding F.
    cruiser* t = Item("T");
    cruiser_group* g = Group("G");
    cruiser_group* h = Group("H");
    cruiser_group* k = Group("K");
    cruiser* l = Item("L");
    cruiser* m = Item("M");
    cruiser_group* e = Group("E");
    cruiser* p = Item("P");
    cruiser* f = Item("F");
    OnTop(k->members, l);
    OnTop(h->members, k);
    OnTop(g->members, h);
    OnTop(g->members, m);
    OnTop(p->as_group()->members, f);
    for (cruiser* x : {t, static_cast<cruiser*>(g), static_cast<cruiser*>(e), p})
        OnTop(doc->members, x);
    cruiser* stranger = Item("S");
    struct Case
    {
        const char* what;
        cruiser* layer;
        cruiser* expected;
    } cases[] = {
        {"three groups deep", l, g},
        {"two groups deep", k, g},
        {"one group deep", h, g},
        {"beside a group", m, g},
        {"top-level layer", t, nullptr},
        {"top-level group", g, nullptr},
        {"empty group", e, nullptr},
        {"in a pixel layer", f, p},
        {"not in the tree", stranger, nullptr},
        {"no layer", nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(undo_outermost_enclosing_group(doc, c.layer), c.expected) << c.what;
    EXPECT_EQ(undo_outermost_enclosing_group(nullptr, l), nullptr);
    delete stranger;
}

TEST_F(LayerRestoreTest, LayerRestoreRecomputesTheOutermostGroupAroundTheLayer)
{
    // A layer moved by a pixel operation comes back; the top-level group
    // around it shrinks back to its members. A group not around it is left
    // as it is.
    for (bool nested : {true, false})
    {
        Rect area{10, 20, 50, 80};
        auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
        ASSERT_NE(l, nullptr);
        // Undo measures the layer again: its bounds are its pixels'.
        recompute_mask_bounds(l, false);
        cruiser_group* g = Group("G");
        cruiser_group* h = Group("H");
        cruiser* m = Item("M");
        m->bounds = Rect{100, 100, 120, 130};
        OnTop(doc->members, g);
        OnTop(g->members, h);
        OnTop(g->members, m);
        OnTop(nested ? h->members : doc->members, l);
        const Rect stale{1, 2, 3, 4};
        if (nested)
            compute_group_rect(g);
        else
            g->bounds = stale;
        const Rect before = l->bounds, group_before = g->bounds;
        ASSERT_TRUE(init_floating_undo(doc, l, false, 91, nullptr, false));
        // The operation moves the layer 200 pixels right.
        l->origin_h = int16_t(l->origin_h + 200);
        l->bounds.left = int16_t(l->bounds.left + 200);
        l->bounds.right = int16_t(l->bounds.right + 200);
        const Rect moved = l->bounds;
        if (nested)
            compute_group_rect(g);
        const Rect group_moved = g->bounds;
        done_with_undo(doc);
        auto same = [](const Rect& a, const Rect& b)
        { return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right; };
        ASSERT_FALSE(nested && same(group_before, group_moved));
        undo(false);
        EXPECT_TRUE(same(l->bounds, before)) << nested;
        EXPECT_TRUE(same(g->bounds, group_before)) << nested;
        if (nested)
            EXPECT_TRUE(same(h->bounds, before)); // the inner group follows too
        redo();
        EXPECT_TRUE(same(l->bounds, moved)) << nested;
        EXPECT_TRUE(same(g->bounds, nested ? group_moved : stale)) << nested;
        doc->dispose_undo_redo();
        remqueue(l);
        dispose_picture_scrap(l);
        remqueue(g);
        delete g;
    }
}
} // namespace

namespace
{
std::vector<std::string> g_window_calls;
bool g_full_screen = false;
// Stand-ins the restore only passes along.
int g_window_tag, g_area_tag;
DocWindow* const kWindow = reinterpret_cast<DocWindow*>(&g_window_tag);
EditArea* const kArea = reinterpret_cast<EditArea*>(&g_area_tag);

// Undo and redo of a resample fit the document's window to the restored
// size, or in full-screen mode show it again at its zoom.
TEST_F(LayerRestoreTest, ResampleRefitsTheWindowOrZoomsInFullScreen)
{
    const CanvasHost saved = canvas_host;
    canvas_host.window_edit_area = [](DocWindow* w) { return w == kWindow ? kArea : nullptr; };
    canvas_host.edit_area_invalidate = [](EditArea* a) { g_window_calls.push_back(a == kArea ? "invalidate" : "?"); };
    canvas_host.edit_area_full_screen = [](EditArea*) { return g_full_screen; };
    canvas_host.window_resize = [](DocWindow* w) { g_window_calls.push_back(w == kWindow ? "resize" : "?"); };
    canvas_host.edit_area_set_view_transform = [](EditArea* a)
    { g_window_calls.push_back(a == kArea ? "view" : "?"); };
    canvas_host.window_update_scroll_bars = [](DocWindow* w)
    { g_window_calls.push_back(w == kWindow ? "scroll bars" : "?"); };
    canvas_host.zoom_window = [](int32_t zoom, EditArea* a, int)
    { g_window_calls.push_back(a == kArea ? "zoom " + std::to_string(zoom) : "?"); };
    undo_restore_hooks::navigator_frame_changed = [] { g_window_calls.push_back("navigator"); };
    using Calls = std::vector<std::string>;
    const struct
    {
        const char* what;
        bool window, full_screen;
        Calls calls;
    } cases[] = {
        {"no window", false, false, {}},
        {"a window", true, false, {"invalidate", "resize", "view", "scroll bars", "navigator"}},
        {"full screen", true, true, {"invalidate", "zoom 131072"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        undo_stack_entry* e = Open(undo_resample, 2);
        e->saved_real = doc->resolution;
        auto* r = new picture_data_swap{};
        r->picture_saved = doc;
        r->whole_document = true;
        r->height = int16_t(doc->height * 2);
        r->width = int16_t(doc->width * 2);
        initqueue(&r->selection_paths);
        insqueue(e->data_swaps.prev, &r->link);
        done_with_undo(doc);
        doc->doc_window = c.window ? kWindow : nullptr;
        doc->view_scale = 0x20000;
        g_full_screen = c.full_screen;
        g_window_calls.clear();
        undo(false);
        EXPECT_EQ(g_window_calls, c.calls) << "undo";
        g_window_calls.clear();
        redo();
        EXPECT_EQ(g_window_calls, c.calls) << "redo";
        doc->doc_window = nullptr;
        doc->dispose_undo_redo();
    }
    canvas_host = saved;
    undo_restore_hooks::navigator_frame_changed = nullptr;
}
} // namespace

namespace
{
// A resample scales shape outlines too: undo and redo exchange them.
TEST_F(LayerRestoreTest, ResampleExchangesShapeOutlines)
{
    shape item;
    item.bounds = Rect{0, 0, 10, 20};
    item.last_point = 3;
    undo_stack_entry* e = Open(undo_resample, 2);
    e->saved_real = doc->resolution;
    add_shape_data_swap(&item);
    item.bounds = Rect{0, 0, 20, 40};
    item.last_point = 5;
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(item.bounds.bottom, 10);
    EXPECT_EQ(item.bounds.right, 20);
    EXPECT_EQ(item.last_point, 3);
    redo();
    EXPECT_EQ(item.bounds.bottom, 20);
    EXPECT_EQ(item.last_point, 5);
    doc->dispose_undo_redo();
}
} // namespace

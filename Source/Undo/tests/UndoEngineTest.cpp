#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/LayerRestore.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/tests/TestServices.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_log;

// An entry that only notes when it is applied.
class LoggingEntry : public base_undo_stack_entry
{
public:
    explicit LoggingEntry(std::string name) : base_undo_stack_entry(0), name(std::move(name)) {}
    ~LoggingEntry() override { g_log.push_back("~" + name); }
    void undo(bool, queue*, queue*, bool*) override { g_log.push_back("undo " + name); }
    void redo(queue*, queue*, bool*) override { g_log.push_back("redo " + name); }
    void done_with_undo() override {}
    void undo_redo_inner(bool, queue*, bool*) override {}
    std::string name;
};

class UndoEngineTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        install_undo_hooks();
        saved_levels = max_undo_vector;
        max_undo_vector = 5;
        doc = make_picture(300, 500, "/tmp/UndoEngine.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        g_log.clear();
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        max_undo_vector = saved_levels;
        PictureRasterTest::TearDown();
    }
    uint32_t Pixel(int row, int column)
    {
        uint32_t v = 0;
        doc->pd.database()->pb_get(int16_t(row), int16_t(column), 1, &v);
        return v;
    }
    void Paint(int row, int column, uint32_t v)
    {
        // A stroke touches the tile before its first write.
        EXPECT_FALSE(
            touch_tile(doc->pd.database(), int16_t(column / 240), int16_t(row / 240), true, nullptr));
        doc->pd.database()->pb_put(int16_t(row), int16_t(column), 1, &v);
    }
    void OpenEntries(int count, int16_t kind = undo_layer_opacity)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(init_other_undo(doc, kind, int16_t(100 + i), false));
        done_with_undo(doc);
    }
    canvas* doc = nullptr;
    int16_t saved_levels = 5;
};

TEST(UndoTileRange, RectanglesCoverWholeTiles)
{
    struct Case
    {
        Rect rect;
        bool channel;
        bool any;
        undo_tile_range expected;
    } cases[] = {
        {{0, 0, 240, 240}, false, true, {0, 0, 0, 0}},
        {{0, 0, 240, 241},
         false,
         true,
         {0, 0, 0, 1}}, // (0, 0, 241, 240) as {top, left, bottom, right}: two tiles
        {{0, 0, 241, 240}, false, true, {0, 0, 1, 0}},
        {{-20, -5, 10, 10}, false, true, {0, 0, 0, 0}},  // clamped to 0
        {{0, 0, 5000, 5000}, false, true, {0, 0, 1, 2}}, // clamped to 300 x 500
        {{0, 0, 240, 960}, true, true, {0, 0, 0, 0}},    // channel columns 0..959: one column
        {{0, 0, 240, 961}, true, true, {0, 0, 0, 1}},
        {{10, 10, 10, 20}, false, false, {}},
    };
    for (const Case& c : cases)
    {
        undo_tile_range range{-1, -1, -1, -1};
        const int width = c.channel ? 2000 : 500;
        ASSERT_EQ(undo_tiles_of_rect(c.rect, width, 300, c.channel, range), c.any)
            << c.rect.top << "," << c.rect.left << "," << c.rect.bottom << "," << c.rect.right;
        if (!c.any)
            continue;
        EXPECT_EQ(range.first_row, c.expected.first_row);
        EXPECT_EQ(range.first_column, c.expected.first_column);
        EXPECT_EQ(range.last_row, c.expected.last_row);
        EXPECT_EQ(range.last_column, c.expected.last_column);
    }
}

TEST(UndoKinds, PartnersAndPredicates)
{
    struct Case
    {
        int16_t kind, partner;
        bool ud, owns;
    } cases[] = {
        {1, 1, true, false},    {2, 2, false, false},   {3, 4, false, false},   {4, 3, false, true},
        {6, 7, true, false},    {7, 6, true, true},     {8, 8, false, true},    {9, 10, true, false},
        {10, 9, true, false},   {12, 13, false, false}, {24, 25, false, false}, {27, 27, true, false},
        {29, 0, false, false},  {30, 31, false, false}, {33, 34, false, false}, {38, 39, false, false},
        {42, 42, false, false}, {43, 0, false, false},
    };
    for (const Case& c : cases)
    {
        undo_stack_entry e;
        e.kind = c.kind;
        EXPECT_EQ(undo_partner_kind(c.kind), c.partner) << c.kind;
        EXPECT_EQ(undo_frame_has_ud(&e), c.ud) << c.kind;
        EXPECT_EQ(undo_frame_has_allocated_saved_picture(&e), c.owns) << c.kind;
    }
}

TEST(UndoKinds, RefreshByClass)
{
    struct Case
    {
        int16_t kind;
        int refresh;
    } cases[] = {{18, 0}, {5, 2}, {1, 1}, {2, 0}, {30, 2}, {21, 1}, {33, 0}, {40, 2}, {99, 0}};
    for (const Case& c : cases)
    {
        undo_stack_entry e;
        e.kind = c.kind;
        EXPECT_EQ(undo_refresh_class(&e), c.refresh) << c.kind;
    }
    group_undo_stack_entry thumbnails(1), layers(0);
    EXPECT_EQ(undo_refresh_class(&thumbnails), 1);
    EXPECT_EQ(undo_refresh_class(&layers), 2);
}

TEST(UndoEntryRecord, AFreshOwningKindDisposesNothingItDoesNotHold)
{
    // Built and destroyed before an opener filled it: no garbage layer.
    for (int16_t kind : {4, 7, 8})
    {
        auto* e = new undo_stack_entry();
        e->kind = kind;
        EXPECT_EQ(e->saved_layer, nullptr);
        EXPECT_EQ(e->reference_layer, nullptr);
        EXPECT_EQ(e->saved_value_c, 0);
        delete e;
    }
}

TEST_F(UndoEngineTest, PluginLimitClearsWhenItsEntryGoes)
{
    ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
    undo_plugin_limit = open_undo_entry(doc);
    redo_plugin_limit = undo_plugin_limit;
    doc->dispose_undo_redo();
    EXPECT_EQ(undo_plugin_limit, nullptr);
    EXPECT_EQ(redo_plugin_limit, nullptr);
}

TEST_F(UndoEngineTest, ToggleKindSwitchesPartnerEachTime)
{
    ASSERT_TRUE(init_other_undo(doc, undo_layer_added, 39, false));
    auto* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    std::vector<int16_t> kinds{entry->kind};
    undo(false);
    kinds.push_back(entry->kind);
    redo();
    kinds.push_back(entry->kind);
    undo(false);
    kinds.push_back(entry->kind);
    EXPECT_EQ(kinds, (std::vector<int16_t>{3, 4, 3, 4}));
    EXPECT_EQ(countqueue(&doc->redo_queue), 1);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
}

TEST_F(UndoEngineTest, GroupUndoesNewestFirstAndRedoesOldestFirst)
{
    auto* group = new group_undo_stack_entry(0);
    for (const char* name : {"first", "second", "third"})
        insqueue(&group->members, new LoggingEntry(name));
    insqueue(&doc->undo_queue, group);
    undo(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"undo third", "undo second", "undo first"}));
    ASSERT_EQ(undo_entry_of(doc->redo_queue.next), group);
    EXPECT_EQ(countqueue(&group->members), 3);
    g_log.clear();
    redo();
    EXPECT_EQ(g_log, (std::vector<std::string>{"redo first", "redo second", "redo third"}));
    g_log.clear();
    remqueue(group);
    group->undo(true, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"undo third", "undo second", "undo first", "~first", "~second",
                                               "~third"}));
}

TEST_F(UndoEngineTest, OpenerAtTheLimitDropsExactlyTheOldest)
{
    OpenEntries(5);
    base_undo_stack_entry* oldest = undo_entry_of(doc->undo_queue.prev);
    base_undo_stack_entry* second = undo_entry_of(oldest->prev);
    ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
    EXPECT_EQ(countqueue(&doc->undo_queue), 5);
    EXPECT_EQ(undo_entry_of(doc->undo_queue.prev), second);

    // Six entries under a limit lowered to 5 with no current document: an
    // opener still drops only one.
    max_undo_vector = 6;
    OpenEntries(1);
    ASSERT_EQ(countqueue(&doc->undo_queue), 6);
    max_undo_vector = 5;
    OpenEntries(1);
    EXPECT_EQ(countqueue(&doc->undo_queue), 6);
}

TEST_F(UndoEngineTest, LevelsAreClampedAndTrimTheOldestUndoFirst)
{
    struct Case
    {
        int16_t asked, kept;
    } cases[] = {{0, 1}, {-3, 1}, {300, 255}, {255, 255}, {254, 254}, {7, 7}};
    canvas_main_buffer = nullptr;
    for (const Case& c : cases)
    {
        update_undo_levels(c.asked);
        EXPECT_EQ(max_undo_vector, c.kept) << c.asked;
    }
    canvas_main_buffer = doc;
    max_undo_vector = 10;
    OpenEntries(7);
    for (int i = 0; i < 4; ++i)
        undo(false);
    ASSERT_EQ(countqueue(&doc->undo_queue), 3);
    ASSERT_EQ(countqueue(&doc->redo_queue), 4);
    base_undo_stack_entry* newest_undo = undo_entry_of(doc->undo_queue.next);
    update_undo_levels(5);
    EXPECT_EQ(countqueue(&doc->undo_queue), 1);
    EXPECT_EQ(countqueue(&doc->redo_queue), 4);
    EXPECT_EQ(undo_entry_of(doc->undo_queue.next), newest_undo);
}

TEST_F(UndoEngineTest, DisposeOldestUndoThenRedo)
{
    EXPECT_FALSE(dispose_oldest_undo());
    OpenEntries(2);
    undo(false);
    EXPECT_TRUE(dispose_oldest_undo());
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(dispose_oldest_undo());
    EXPECT_TRUE(emptyqueue(&doc->redo_queue));
    EXPECT_FALSE(dispose_oldest_undo());
}

TEST_F(UndoEngineTest, MetaUndoCountsAsOneEntryAndOpenersInsideTouchNeitherQueue)
{
    OpenEntries(5);
    insqueue(&doc->redo_queue, new LoggingEntry("redo"));
    ASSERT_EQ(countqueue(&doc->undo_queue), 5);
    ASSERT_EQ(countqueue(&doc->redo_queue), 1);
    EXPECT_EQ(doc->startMetaUndo(0, 0), 1);
    EXPECT_EQ(countqueue(&doc->undo_queue), 4);
    EXPECT_TRUE(emptyqueue(&doc->redo_queue));
    EXPECT_EQ(doc->get_undo_stack(), doc->get_redo_stack());
    EXPECT_EQ(doc->startMetaUndo(0, 0), 2);
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
    EXPECT_EQ(countqueue(&doc->undo_queue), 4);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), 7);
    doc->finalizeMetaUndo(true);
    EXPECT_EQ(countqueue(&doc->undo_queue), 4) << "only the outermost close commits";
    doc->finalizeMetaUndo(true);
    EXPECT_EQ(countqueue(&doc->undo_queue), 5);
    EXPECT_EQ(undo_entry_of(doc->undo_queue.next)->entry_type, 1);
    EXPECT_EQ(doc->get_undo_stack(), &doc->undo_queue);
}

TEST_F(UndoEngineTest, DroppedMetaUndoLeavesTheQueueAsItWas)
{
    OpenEntries(2);
    base_undo_stack_entry* newest = undo_entry_of(doc->undo_queue.next);
    doc->startMetaUndo(std::wstring(L"AutoPainting"), std::wstring(L"Auto Playback"), 1);
    ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
    doc->finalizeMetaUndo(false);
    EXPECT_EQ(countqueue(&doc->undo_queue), 2);
    EXPECT_EQ(undo_entry_of(doc->undo_queue.next), newest);
}

TEST_F(UndoEngineTest, MembersTakeAGroupDescriptionShorterThan512Characters)
{
    // A key without a table entry reads as "?key?": 2 more characters.
    for (const auto& [key_length, given] : {std::pair{509, true}, std::pair{510, false}})
    {
        const std::wstring key(size_t(key_length), L'k');
        doc->startMetaUndo(std::wstring(L"No Such Category"), key, 0);
        ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
        auto* member = static_cast<undo_stack_entry*>(undo_entry_of(doc->get_undo_stack()->next));
        const std::wstring before = member->description;
        doc->finalizeMetaUndo(true);
        EXPECT_EQ(member->description, given ? L"?" + key + L"?" : before) << key_length;
    }
}

TEST_F(UndoEngineTest, UnmatchedCloseIsIgnoredAndTheNextStartOpensAGroup)
{
    doc->finalizeMetaUndo(true);
    EXPECT_EQ(doc->meta_undo_depth, 0);
    EXPECT_EQ(doc->startMetaUndo(0, 0), 1);
    EXPECT_NE(doc->get_undo_stack(), &doc->undo_queue);
    doc->finalizeMetaUndo(true);
    EXPECT_EQ(countqueue(&doc->undo_queue), 1);
}

TEST_F(UndoEngineTest, StrokeUndoExchangesTilesAndRedoBringsThemBack)
{
    const uint32_t before = Pixel(10, 250);
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    Paint(10, 250, 0xFF123456u);
    Paint(11, 251, 0xFF654321u); // a repeat touch of the same tile
    done_with_undo(doc);
    EXPECT_EQ(Pixel(10, 250), 0xFF123456u);
    undo(false);
    EXPECT_EQ(Pixel(10, 250), before);
    EXPECT_EQ(Pixel(11, 251), before);
    EXPECT_EQ(undo_redraw.left, 240);
    EXPECT_EQ(undo_redraw.right, 480);
    EXPECT_EQ(undo_redraw.top, 0);
    EXPECT_EQ(undo_redraw.bottom, 240);
    redo();
    EXPECT_EQ(Pixel(10, 250), 0xFF123456u);
    EXPECT_EQ(Pixel(11, 251), 0xFF654321u);
}

TEST_F(UndoEngineTest, RepeatTouchKeepsTheFirstCopy)
{
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    undo_stack_entry* entry = open_undo_entry(doc);
    Paint(0, 0, 0xFF000001u);
    ITileControl* slot = entry->pd.database()->GetSlot(0, 0);
    EXPECT_TRUE(slot->HasFlags(kSlotUndoTouched));
    Paint(1, 1, 0xFF000002u);
    uint32_t saved = 0;
    entry->pd.database()->pb_get(0, 0, 1, &saved);
    EXPECT_EQ(saved, 0xFFFFFFFFu);
}

// A store pins the tile, touches it and writes its cells directly; the idle
// write-back may write the tile out and mark it clean between two dabs, so
// the later touch must mark it changed again or the later dab is dropped
// when the tile leaves memory.
TEST_F(UndoEngineTest, PaintAfterTheIdleWriteBackSurvivesTheTileLeavingMemory)
{
    ITileManager* manager = RIP_instance()->GetTileManager();
    ASSERT_NE(manager, nullptr);
    if (!manager->GetTempFileOpen())
        ASSERT_TRUE(manager->open_temp_file());
    IPictureDatabase* live = doc->pd.database();
    // As the stores do it: the tile pinned for reading, the host's touch,
    // then the cells written straight into the tile.
    auto dab = [&](int row, int column, uint32_t value, bool save)
    {
        HeldTile tile = live->load_held_tile(int16_t(column / 240), int16_t(row / 240), false, false);
        ASSERT_TRUE(tile);
        touch_tile(live, int16_t(column / 240), int16_t(row / 240), save, nullptr);
        tile->pixels[(row % 240) * 240 + column % 240] = value;
    };
    struct Case
    {
        const char* what;
        bool entryOpen; // for the second dab
        bool save;
    };
    const Case cases[] = {
        {"a repeat touch in the open entry", true, true},
        {"a touch with no open entry to save into", false, true},
        {"a touch that saves nothing", false, false},
    };
    for (int i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const int column = i * 240 + 7;
        ITileControl* slot = live->GetSlot(int16_t(i), 0);
        ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
        dab(5, column, 0xFF000001u + uint32_t(i), true);
        if (!c.entryOpen)
            done_with_undo(doc);
        // The idle write-back until this tile is clean.
        ITile* resident = slot->tile.load();
        ASSERT_NE(resident, nullptr);
        for (int round = 0; round < 64 && (resident->flags.load() & kTileDirty); ++round)
            manager->write_dirty_buffer();
        ASSERT_FALSE(resident->flags.load() & kTileDirty) << "the tile was written back";

        dab(6, column, 0xFF000101u + uint32_t(i), c.save);

        // Every tile not held taken out of memory, as a tight budget does.
        const uint32_t savedMax = manager->maxTiles.load();
        manager->maxTiles.store(manager->tileCount.load());
        std::vector<ITile*> grabbed;
        for (int k = 0; k < 256; ++k)
        {
            ITile* t = manager->grab_tile();
            if (!t)
                break;
            grabbed.push_back(t);
        }
        const bool left = slot->tile.load() == nullptr;
        for (ITile* t : grabbed)
            manager->ungrab_tile(t);
        manager->maxTiles.store(savedMax);
        ASSERT_TRUE(left) << "the tile left memory";

        EXPECT_EQ(Pixel(5, column), 0xFF000001u + uint32_t(i)) << "the first dab";
        EXPECT_EQ(Pixel(6, column), 0xFF000101u + uint32_t(i)) << "the dab after the write-back";
        if (c.entryOpen)
            done_with_undo(doc);
    }
}

// Saved tiles are aliased (freed at the close) only while the swap file is
// open, and never for an auto playback (72) or a transform commit (185).
TEST_F(UndoEngineTest, TilesAreAliasedOnlyWithTheSwapFileOpenAndNeverFor72Or185)
{
    ITileManager* manager = RIP_instance()->GetTileManager();
    ASSERT_NE(manager, nullptr);
    const bool was_open = manager->GetTempFileOpen();
    if (!was_open)
        ASSERT_TRUE(manager->open_temp_file());
    const std::pair<int16_t, uint8_t> cases[] = {{1, 1}, {72, 0}, {185, 0}, {100, 1}};
    for (const auto& [operation, pending] : cases)
    {
        ASSERT_TRUE(init_undo(doc, false, operation, nullptr));
        EXPECT_EQ(open_undo_entry(doc)->cleanup_pending, pending) << operation;
        done_with_undo(doc);
    }
    if (!was_open)
    {
        manager->close_temp_file();
        ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
        EXPECT_EQ(open_undo_entry(doc)->cleanup_pending, 0) << "copied without the swap file";
        done_with_undo(doc);
    }
}

TEST_F(UndoEngineTest, SecondRectangleSaveKeepsTheBeforeState)
{
    Rect area{0, 0, 240, 240};
    save_for_undo(doc, &area, 1);
    uint32_t v = 0xFF0000FFu;
    doc->pd.database()->pb_put(5, 5, 1, &v);
    background_undo_save(doc, &area, false);
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    uint32_t saved = 0;
    entry->pd.database()->pb_get(5, 5, 1, &saved);
    EXPECT_EQ(saved, 0xFFFFFFFFu);
}

TEST_F(UndoEngineTest, SavesWithoutTheOperationsEntryCountAnErrorAndTouchNoOldEntry)
{
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    undo_stack_entry* old = open_undo_entry(doc);
    done_with_undo(doc);
    doc->undo_suspended = true;
    EXPECT_FALSE(init_undo(doc, false, 2, nullptr));
    EXPECT_EQ(undo_errors_in_operation, 0);
    EXPECT_TRUE(touch_tile(doc->pd.database(), 0, 0, true, nullptr));
    EXPECT_EQ(undo_errors_in_operation, 1);
    EXPECT_FALSE(old->pd.database()->GetSlot(0, 0)->HasFlags(kSlotUndoTouched));
    save_flip_undo(doc);
    EXPECT_EQ(undo_errors_in_operation, 2);
    EXPECT_TRUE(emptyqueue(&old->data_swaps));
    doc->undo_suspended = false;
    // The earlier operation's entry is closed: the channel masks go nowhere.
    save_user_masks_for_undo(doc);
    EXPECT_EQ(undo_errors_in_operation, 3);
    EXPECT_TRUE(emptyqueue(&old->data_swaps));
    // Saving not asked for: only the tile is loaded.
    EXPECT_FALSE(touch_tile(doc->pd.database(), 0, 0, false, nullptr));
}

TEST_F(UndoEngineTest, UndoWithDisposeDestroysTheEntry)
{
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    Paint(3, 3, 0xFF00FF00u);
    doc->changed = false;
    undo(true);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(emptyqueue(&doc->redo_queue));
    EXPECT_FALSE(static_cast<bool>(doc->changed));
}

TEST_F(UndoEngineTest, SelectionComesBackWithThePixels)
{
    doc->selection_active = true;
    doc->selection_rect = Rect{1, 2, 3, 4};
    doc->paths_active = 1;
    save_selection_undo(doc, nullptr, 7);
    doc->selection_active = false;
    doc->selection_rect = Rect{10, 20, 30, 40};
    doc->paths_active = 0;
    undo(false);
    EXPECT_TRUE(doc->selection_active);
    EXPECT_EQ(doc->selection_rect.bottom, 3);
    EXPECT_EQ(doc->paths_active, 1);
    redo();
    EXPECT_FALSE(doc->selection_active);
    EXPECT_EQ(doc->selection_rect.bottom, 30);
}

int g_dirtied = 0;

TEST_F(UndoEngineTest, ASelectionWithoutPathsComesBackAsMaskAndIsRedrawn)
{
    g_dirtied = 0;
    undo_restore_hooks::dirty_selection = [](canvas*) { ++g_dirtied; };
    save_selection_undo(doc, nullptr, 7);
    done_with_undo(doc);
    for (bool undoing : {true, false})
    {
        const int before = g_dirtied;
        doc->selection_rendered = 0;
        if (undoing)
            undo(false);
        else
            redo();
        EXPECT_EQ(doc->selection_rendered, 1) << undoing;
        EXPECT_EQ(g_dirtied, before + 1) << undoing;
        EXPECT_TRUE(!doc->selection_paths.prev || emptyqueue(&doc->selection_paths)) << undoing;
    }
    undo_restore_hooks::dirty_selection = nullptr;
}

TEST_F(UndoEngineTest, CheckLastUndoReadsTheStackItTests)
{
    EXPECT_FALSE(check_last_undo(undo_layer_opacity, 98));
    OpenEntries(1);
    EXPECT_TRUE(check_last_undo(undo_layer_opacity, 100));
    doc->startMetaUndo(0, 0);
    // An empty group: no entry to compare, never the group's head.
    EXPECT_FALSE(check_last_undo(undo_layer_opacity, 100));
    ASSERT_TRUE(init_other_undo(doc, undo_layer_feather, 97, false));
    EXPECT_TRUE(check_last_undo(undo_layer_feather, 97));
    doc->finalizeMetaUndo(true);
}

TEST_F(UndoEngineTest, CheckpointsRevertInsideAMetaUndoToo)
{
    OpenEntries(1);
    undo(false);
    ASSERT_EQ(countqueue(&doc->redo_queue), 1);
    // Taken on an empty queue: everything goes, the redo queue stays.
    undo_stack_entry* mark = get_undo_checkpoint();
    doc->undo_suspended = false;
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    EXPECT_EQ(countqueue(&doc->redo_queue), 0) << "opening empties the redo queue";
    Paint(0, 0, 0xFF222222u);
    EXPECT_TRUE(revert_to_undo_checkpoint(mark));
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    Paint(0, 0, 0xFF111111u);
    // Inside a meta undo the checkpoint is a member.
    doc->startMetaUndo(0, 0);
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    undo_stack_entry* inner = get_undo_checkpoint();
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    Paint(0, 0, 0xFF333333u);
    EXPECT_TRUE(revert_to_undo_checkpoint(inner));
    EXPECT_EQ(Pixel(0, 0), 0xFF111111u);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), 1);
    doc->finalizeMetaUndo(true);
    EXPECT_FALSE(revert_to_undo_checkpoint(nullptr));
}
} // namespace

namespace
{
using Halvane::Tavrin::DataBinding::DataSourceRegistry;
using Halvane::Tavrin::DataBinding::TypedDataSource;

bool Enabled(const char* name)
{
    auto* source =
        dynamic_cast<TypedDataSource<bool>*>(DataSourceRegistry::instance()->find(std::string(name)));
    EXPECT_NE(source, nullptr) << name;
    return source && source->getValue();
}

std::vector<uint8_t> Written(session_channel* ch)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
    return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
}

TEST_F(UndoEngineTest, EnableStateFollowsTheQueues)
{
    OpenEntries(1);
    EXPECT_TRUE(Enabled("enable-undo"));
    EXPECT_FALSE(Enabled("enable-redo"));
    undo(false);
    EXPECT_FALSE(Enabled("enable-undo"));
    EXPECT_TRUE(Enabled("enable-redo"));
    redo();
    EXPECT_TRUE(Enabled("enable-undo"));
    EXPECT_FALSE(Enabled("enable-redo"));
    // The hidden picture of a clone source never changes them.
    doc->flags |= kCruiserCloneSource;
    undo(false);
    EXPECT_TRUE(Enabled("enable-undo"));
    doc->flags &= ~kCruiserCloneSource;
}

TEST_F(UndoEngineTest, OneTokenPerUndoOfAGroup)
{
    kill_all_sessions();
    ASSERT_TRUE(initialize_scripts());
    doc->startMetaUndo(0, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
    doc->finalizeMetaUndo(true);
    session_channel* ch = token_start(kMemoryChannel, 0);
    ASSERT_NE(ch, nullptr);
    ch->flags |= kChannelBroadcast;
    undo(false);
    redo();
    const std::vector<uint8_t> expected = {0x00, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08,
                                           0x00, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    EXPECT_EQ(Written(ch), expected);
    token_end(ch);
    session_free(ch);
    kill_all_sessions();
}

TEST_F(UndoEngineTest, UndoAndRedoTokensParseAndPrint)
{
    ASSERT_TRUE(initialize_scripts());
    struct Case
    {
        script_handler handler;
        const char* line;
        bool accepted;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {proc_undo, "\r", true, {0x00, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}},
        {proc_redo, "\r", true, {0x00, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}},
        {proc_undo, "now\r", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        session_channel* ch = token_start(kMemoryChannel, 0);
        ASSERT_NE(ch, nullptr);
        std::string buffer = c.line;
        char* cursor = buffer.data();
        EXPECT_EQ(c.handler(1, ch, nullptr, &cursor, false), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(Written(ch), c.bytes);
        }
        token_end(ch);
        session_free(ch);
    }
    char printed[64] = {};
    ochan = fmemopen(printed, sizeof printed, "w");
    ASSERT_NE(ochan, nullptr);
    EXPECT_TRUE(proc_undo(2, nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(proc_redo(2, nullptr, nullptr, nullptr, false));
    std::fclose(ochan);
    ochan = nullptr;
    EXPECT_STREQ(printed, "undo\nredo\n");
    // "redo" played with nothing to redo does nothing, and goes on.
    EXPECT_TRUE(proc_redo(3, nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
}

TEST_F(UndoEngineTest, LayerSizeChangeExchangesWholeDatabasesAndSizeWords)
{
    Rect area{10, 20, 50, 80};
    auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
    ASSERT_NE(l, nullptr);
    const int16_t width = l->width, height = l->height;
    IPictureDatabase* before = l->pd.database();
    ASSERT_TRUE(init_floating_undo(doc, l, false, 91, nullptr, false));
    undo_stack_entry* entry = open_undo_entry(doc);
    Rect whole{0, 0, height, width};
    save_pixels_for_undo(doc, l, &whole, false);
    // The operation grows the layer into a new database.
    IPictureDatabase* grown = RIP_instance()->CreatePictureDatabase(int16_t(width + 300), height, before);
    ASSERT_NE(grown, nullptr);
    picture_database fresh;
    ASSERT_TRUE(fresh.adopt(grown, l));
    entry->pd = l->pd; // the entry keeps the old database (its copy is let go)
    l->pd = fresh;
    fresh.release();
    l->width = int16_t(width + 300);
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(l->width, width);
    EXPECT_EQ(l->pd.database(), before);
    EXPECT_EQ(entry->pd.database(), grown);
    redo();
    EXPECT_EQ(l->width, width + 300);
    EXPECT_EQ(l->pd.database(), grown);
    doc->dispose_undo_redo();
    dispose_picture_scrap(l);
}
} // namespace

namespace
{
TEST_F(UndoEngineTest, ACheckpointTheLimitDroppedRevertsNothing)
{
    OpenEntries(1);
    undo_stack_entry* mark = get_undo_checkpoint();
    ASSERT_EQ(static_cast<base_undo_stack_entry*>(mark), undo_entry_of(doc->undo_queue.next));
    OpenEntries(5);
    EXPECT_FALSE(revert_to_undo_checkpoint(mark));
    EXPECT_EQ(countqueue(&doc->undo_queue), 5);
    // The newest entry as the checkpoint: nothing newer to revert.
    EXPECT_FALSE(revert_to_undo_checkpoint(get_undo_checkpoint()));
    EXPECT_EQ(countqueue(&doc->undo_queue), 5);
}
} // namespace

namespace
{
int g_layer_list_refreshes = 0;
int g_thumbnail_refreshes = 0;

TEST_F(UndoEngineTest, UndoRefreshesByClass)
{
    undo_refresh_hooks::layer_list = [](canvas*) { ++g_layer_list_refreshes; };
    undo_refresh_hooks::thumbnails = [](canvas*) { ++g_thumbnail_refreshes; };
    struct Case
    {
        int16_t kind;
        int layer_lists, thumbnails;
    } cases[] = {{undo_layer_opacity, 0, 0}, {undo_layer_moved, 1, 1}, {undo_pixels, 0, 1}};
    for (const Case& c : cases)
    {
        g_layer_list_refreshes = g_thumbnail_refreshes = 0;
        ASSERT_TRUE(init_other_undo(doc, c.kind, 1, false));
        undo(false);
        EXPECT_EQ(g_layer_list_refreshes, c.layer_lists) << c.kind;
        EXPECT_EQ(g_thumbnail_refreshes, c.thumbnails) << c.kind;
    }
    // Undo that destroys the entry still restored the state: the panels follow.
    g_layer_list_refreshes = g_thumbnail_refreshes = 0;
    ASSERT_TRUE(init_other_undo(doc, undo_layer_moved, 1, false));
    undo(true);
    EXPECT_EQ(g_layer_list_refreshes, 1);
    undo_refresh_hooks::layer_list = nullptr;
    undo_refresh_hooks::thumbnails = nullptr;
}
} // namespace

namespace
{
TEST_F(UndoEngineTest, LayerMaskEntryCopiesTheLayerOrIsNotLeftBehind)
{
    EXPECT_FALSE(init_layer_mask_undo(doc, nullptr, 331));
    Rect area{0, 0, 30, 250};
    auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(init_layer_mask_undo(doc, l, 331));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, undo_layer_mask_applied);
    EXPECT_EQ(entry->saved_layer, static_cast<cruiser*>(l));
    ASSERT_NE(entry->extra_db.database(), nullptr);
    EXPECT_EQ(entry->extra_db.database()->tilesAcross, l->pd.database()->tilesAcross);
    uint32_t copied = 0, original = 0;
    entry->extra_db.database()->pb_get(5, 245, 1, &copied);
    l->pd.database()->pb_get(5, 245, 1, &original);
    EXPECT_EQ(copied, original);
    // Without a copy to make, the entry goes again: undo cannot overwrite
    // the layer nor free its mask.
    const int before = countqueue(&doc->undo_queue);
    picture_database kept = l->pd;
    l->pd.release();
    EXPECT_FALSE(init_layer_mask_undo(doc, l, 331));
    EXPECT_EQ(countqueue(&doc->undo_queue), before);
    l->pd = kept;
    kept.release();
    doc->dispose_undo_redo();
    dispose_picture_scrap(l);
}
} // namespace

namespace
{
int g_layers_disposed = 0;

class CountedLayer : public layer
{
public:
    void Dispose() override
    {
        ++g_layers_disposed;
        layer::Dispose();
    }
};

// Only the kinds that hold a layer taken out of the document free it: the
// others point at a live layer.
TEST_F(UndoEngineTest, DestructionFreesExactlyTheLayerTheKindOwns)
{
    struct Case
    {
        int16_t kind;
        bool frees;
    } cases[] = {{3, false}, {4, true}, {6, false}, {7, true}, {8, true}, {1, false}, {5, false}};
    for (const Case& c : cases)
    {
        g_layers_disposed = 0;
        auto* saved = new CountedLayer();
        auto* reference = new CountedLayer();
        auto* e = new undo_stack_entry();
        e->kind = c.kind;
        e->document = doc;
        e->saved_layer = saved;
        e->reference_layer = reference;
        delete e;
        EXPECT_EQ(g_layers_disposed, c.frees ? 1 : 0) << c.kind;
        g_layers_disposed = 0;
        if (!c.frees)
            saved->Dispose();
        reference->Dispose();
    }
}

TEST_F(UndoEngineTest, OneTokenPerCommandWhateverTheGroupHoldsAndNoneWhenDisposing)
{
    kill_all_sessions();
    ASSERT_TRUE(initialize_scripts());
    const std::vector<uint8_t> undo_token = {0x00, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    const std::vector<uint8_t> redo_token = {0x00, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    struct Case
    {
        int members;
        bool dispose;
    } cases[] = {{0, false}, {1, false}, {4, false}, {0, true}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.members << " members, dispose " << c.dispose);
        auto* group = new group_undo_stack_entry(0);
        for (int i = 0; i < c.members; ++i)
        {
            ASSERT_TRUE(init_other_undo(doc, undo_layer_opacity, 98, false));
            done_with_undo(doc);
            base_undo_stack_entry* member = undo_entry_of(doc->undo_queue.next);
            remqueue(member);
            insqueue(&group->members, member);
        }
        insqueue(&doc->undo_queue, group);
        session_channel* ch = token_start(kMemoryChannel, 0);
        ASSERT_NE(ch, nullptr);
        ch->flags |= kChannelBroadcast;
        doc->changed = false;
        undo(c.dispose);
        if (c.dispose)
        {
            EXPECT_TRUE(Written(ch).empty());
            EXPECT_TRUE(emptyqueue(&doc->redo_queue));
        }
        else
        {
            redo();
            std::vector<uint8_t> expected = undo_token;
            expected.insert(expected.end(), redo_token.begin(), redo_token.end());
            EXPECT_EQ(Written(ch), expected);
            undo(true);
        }
        token_end(ch);
        session_free(ch);
        EXPECT_TRUE(emptyqueue(&doc->undo_queue));
        doc->dispose_undo_redo();
    }
    kill_all_sessions();
}

// A stroke's single entry undone with dispose: restored, but nothing
// recorded and the document not marked for a redraw.
TEST_F(UndoEngineTest, UndoWithDisposeRecordsNoToken)
{
    kill_all_sessions();
    ASSERT_TRUE(initialize_scripts());
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    Paint(3, 3, 0xFF00FF00u);
    done_with_undo(doc);
    session_channel* ch = token_start(kMemoryChannel, 0);
    ASSERT_NE(ch, nullptr);
    ch->flags |= kChannelBroadcast;
    doc->changed = false;
    undo(true);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_TRUE(Written(ch).empty());
    EXPECT_FALSE(static_cast<bool>(doc->changed));
    token_end(ch);
    session_free(ch);
    kill_all_sessions();
}
} // namespace

namespace
{
// The earlier operation's entry, still open when the next opener refuses,
// is closed by that opener: the refused operation's saves never reach it.
TEST_F(UndoEngineTest, ARefusedOpenerClosesTheEarlierEntryFirst)
{
    ASSERT_TRUE(init_undo(doc, false, 1, nullptr));
    undo_stack_entry* old = open_undo_entry(doc);
    ASSERT_NE(old, nullptr);
    doc->undo_suspended = true;
    EXPECT_FALSE(init_undo(doc, false, 2, nullptr));
    EXPECT_EQ(open_undo_entry(doc), nullptr);
    EXPECT_TRUE(touch_tile(doc->pd.database(), 1, 0, true, nullptr));
    EXPECT_EQ(undo_errors_in_operation, 1);
    EXPECT_FALSE(old->pd.database()->GetSlot(1, 0)->HasFlags(kSlotUndoTouched));
    doc->undo_suspended = false;
}
} // namespace

namespace
{
struct BackRedraw
{
    cruiser* item;
    Rect area;
    bool redraw, include_layer;
};
std::vector<BackRedraw> g_back_redraws;
std::vector<std::pair<cruiser_plugin*, Rect>> g_plugin_renders;

class UndoRedisplayTest : public UndoEngineTest
{
protected:
    void SetUp() override
    {
        UndoEngineTest::SetUp();
        g_back_redraws.clear();
        g_plugin_renders.clear();
        canvas_host.inval_back = [](canvas*, cruiser* item, const Rect* area, bool redraw, bool include) {
            g_back_redraws.push_back({item, area ? *area : Rect{}, redraw, include});
        };
        undo_redisplay_hooks::pf_render = [](cruiser_plugin* item, const Rect& area)
        { g_plugin_renders.emplace_back(item, area); };
    }
    void TearDown() override
    {
        canvas_host.inval_back = nullptr;
        canvas_host.current_edit_area_document = nullptr;
        undo_redisplay_hooks::pf_render = nullptr;
        UndoEngineTest::TearDown();
    }
};

bool Same(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(UndoRedisplayTest, ALayerEntryRedrawsBehindTheLayerAndRecomputesItsBounds)
{
    Rect area{10, 20, 50, 80};
    auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
    ASSERT_NE(l, nullptr);
    insqueue(doc->members.prev, l);
    recompute_mask_bounds(l, false);
    const Rect bounds = l->bounds;
    ASSERT_TRUE(init_floating_undo(doc, l, false, 91, nullptr, false));
    done_with_undo(doc);
    for (bool undoing : {true, false})
    {
        g_back_redraws.clear();
        l->bounds = Rect{1, 2, 3, 4}; // stale until the layer is measured again
        if (undoing)
            undo(false);
        else
            redo();
        ASSERT_EQ(g_back_redraws.size(), 1u) << undoing;
        EXPECT_EQ(g_back_redraws[0].item, l);
        EXPECT_TRUE(g_back_redraws[0].redraw && g_back_redraws[0].include_layer);
        EXPECT_TRUE(Same(l->bounds, bounds)) << undoing;
    }
    // A document entry redraws the document, not behind a layer.
    g_back_redraws.clear();
    OpenEntries(1);
    undo(false);
    EXPECT_TRUE(g_back_redraws.empty());
    remqueue(l);
    doc->dispose_undo_redo();
    dispose_picture_scrap(l);
}

TEST_F(UndoRedisplayTest, UndoingThePixelsOfAPluginLayersSourceRendersTheLayer)
{
    Rect area{0, 0, 40, 40};
    auto* source = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
    ASSERT_NE(source, nullptr);
    auto* plugin = new cruiser_plugin();
    plugin->kind = kCruiserPlugin;
    plugin->source_layer = source;
    plugin->origin_h = 30;
    plugin->origin_v = 7;
    doc->set_selected_cruiser(plugin);
    ASSERT_TRUE(init_floating_undo(doc, source, false, 1, nullptr, false));
    done_with_undo(doc);
    undo_redraw = Rect{};
    undo(false);
    ASSERT_EQ(g_plugin_renders.size(), 1u);
    EXPECT_EQ(g_plugin_renders[0].first, plugin);
    // The redrawn area, moved into the plug-in layer's own coordinates.
    const Rect expected{int16_t(undo_redraw.top - 7), int16_t(undo_redraw.left - 30),
                        int16_t(undo_redraw.bottom - 7), int16_t(undo_redraw.right - 30)};
    EXPECT_TRUE(Same(g_plugin_renders[0].second, expected));
    EXPECT_TRUE(g_back_redraws.empty());
    doc->set_selected_cruiser(nullptr);
    doc->dispose_undo_redo();
    delete plugin; // with its source
}

TEST_F(UndoRedisplayTest, TheEditedDocumentsCloneSourceIsRebuiltAfterUndoAndRedo)
{
    static canvas* shown = nullptr;
    shown = doc;
    canvas_host.current_edit_area_document = [] { return shown; };
    OpenEntries(2);
    for (int step = 0; step < 3; ++step)
    {
        doc->clone_source_stale = false;
        if (step == 0)
            undo(false);
        else if (step == 1)
            redo();
        else
            undo(true); // destroyed without a redraw, yet the source is stale
        EXPECT_TRUE(doc->clone_source_stale) << step;
    }
}
} // namespace

namespace
{
// A member whose restore leaves the watercolour simulation to be finalised.
class WetEntry : public LoggingEntry
{
public:
    // Neither a pixel entry nor a group: no opener reads it as one.
    explicit WetEntry(std::string name) : LoggingEntry(std::move(name)) { entry_type = 2; }
    void undo(bool, queue*, queue*, bool* wet) override
    {
        g_log.push_back("undo " + name + (wet ? " (reports)" : " (finalises)"));
    }
    void redo(queue*, queue*, bool* wet) override
    {
        g_log.push_back("redo " + name);
        if (wet)
            *wet = true;
    }
};

TEST_F(UndoEngineTest, AGroupFinalisesTheSimulationOnceAfterItsMembersRedo)
{
    undo_watercolor_hooks::finalize = [](bool, bool) { g_log.push_back("finalize"); };
    doc->startMetaUndo(0, 0);
    insqueue(doc->get_undo_stack(), new WetEntry("first"));
    insqueue(doc->get_undo_stack(), new WetEntry("second"));
    doc->finalizeMetaUndo(true);
    undo(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"undo second (finalises)", "undo first (finalises)"}));
    g_log.clear();
    redo();
    EXPECT_EQ(g_log, (std::vector<std::string>{"redo first", "redo second", "finalize"}));
    undo_watercolor_hooks::finalize = nullptr;
    g_log.clear();
}
} // namespace

#include "Source/Startup/WindowObjects.h"

#include "Platform/Events/EventQueue.h"
#include "Platform/Menus/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class WindowObjectsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        head = window_obj{};
        blessD(&head, kPlainObjectKind);
        head.InitQueue(&head, &head);
        windows = &head;
    }
    void TearDown() override
    {
        for (WindowRef window : made)
            DisposeWindow(window);
        windows = nullptr;
        mouse_up_object = nullptr;
    }
    window_obj* Make(int32_t kind)
    {
        objects.push_back(std::make_unique<window_obj>());
        window_obj* object = objects.back().get();
        blessD(object, kind);
        WindowRef window = NewHeadlessWindow(Rect{0, 0, 100, 100}, "w");
        made.push_back(window);
        object->Init(object, window);
        return object;
    }
    std::vector<window_obj*> Order()
    {
        std::vector<window_obj*> order;
        for (window_obj* item = head.next; item != &head; item = item->next)
            order.push_back(item);
        return order;
    }
    window_obj head;
    std::vector<std::unique_ptr<window_obj>> objects;
    std::vector<WindowRef> made;
};
} // namespace

TEST_F(WindowObjectsTest, FindObjectOnlyForTheWindowsOwnObject)
{
    window_obj* a = Make(kWindowObjectKind);
    window_obj* b = Make(kWindowObjectKind);
    EXPECT_EQ(find_object(a->window), a);
    EXPECT_EQ(find_object(nullptr), nullptr);

    SetWRefCon(a->window, reinterpret_cast<SRefCon>(uintptr_t(255)));
    EXPECT_EQ(find_object(a->window), nullptr) << "255 is a tag, not an object";
    SetWRefCon(a->window, b);
    EXPECT_EQ(find_object(a->window), nullptr) << "another window's object";
    int stranger = 0;
    SetWRefCon(a->window, &stranger);
    EXPECT_EQ(find_object(a->window), nullptr) << "not an object of the list";

    SetWindowKind(b->window, -1);
    EXPECT_EQ(find_object(b->window), nullptr) << "a system window";
}

TEST_F(WindowObjectsTest, InitKeepsTheOldReferenceConstant)
{
    objects.push_back(std::make_unique<window_obj>());
    window_obj* object = objects.back().get();
    blessD(object, kWindowObjectKind);
    WindowRef window = NewHeadlessWindow(Rect{0, 0, 10, 10}, "w");
    made.push_back(window);
    SetWRefCon(window, reinterpret_cast<SRefCon>(uintptr_t(42)));
    object->Init(object, window);
    EXPECT_EQ(object->saved_ref_con, reinterpret_cast<SRefCon>(uintptr_t(42)));
    EXPECT_EQ(GetWRefCon(window), object);
}

TEST_F(WindowObjectsTest, KindMasksAndMembership)
{
    struct Case
    {
        int32_t kind;
        int32_t mask;
    };
    const Case cases[] = {{1, 1}, {2, 3}, {4, 7}, {8, 9}, {0x10, 0x17}, {0x100000, 0x100017}, {32, 0}};
    for (const Case& c : cases)
    {
        window_obj object{};
        blessD(&object, c.kind);
        EXPECT_EQ(object.kind_mask, c.mask) << c.kind;
    }
    window_obj edit{}, frames{};
    blessD(&edit, kEditWindowKind);
    blessD(&frames, kFrameStackKind);
    EXPECT_FALSE(member(&edit, kWindowObjectKind));
    EXPECT_TRUE(member(&edit, kEditWindowKind));
    EXPECT_TRUE(member(&frames, kMenuWindowKind));
}

TEST_F(WindowObjectsTest, NewEditWindowGoesBeforeTheEditWindowsBehindTheOthers)
{
    window_obj* palette = Make(kMenuWindowKind);
    window_obj* edit1 = Make(kEditWindowKind);
    window_obj* other = Make(kWindowObjectKind);
    window_obj* edit2 = Make(kEditWindowKind);
    EXPECT_EQ(Order(), (std::vector<window_obj*>{palette, edit2, edit1, other}));
    EXPECT_EQ(head.CountQueue(&head, &head), 4);
}

TEST_F(WindowObjectsTest, DraggingMovesToTheSecondPlace)
{
    window_obj* only = Make(kWindowObjectKind);
    only->drag(only, nullptr);
    EXPECT_EQ(Order(), (std::vector<window_obj*>{only}));

    window_obj* second = Make(kWindowObjectKind);
    window_obj* third = Make(kWindowObjectKind);
    third->drag(third, nullptr);
    EXPECT_EQ(Order(), (std::vector<window_obj*>{only, third, second}));
}

TEST_F(WindowObjectsTest, DestroyUnlinksAndForgetsTheMouseUpObject)
{
    window_obj* a = Make(kWindowObjectKind);
    mouse_up_object = a;
    a->Destroy(a);
    EXPECT_EQ(mouse_up_object, nullptr);
    EXPECT_EQ(head.EmptyQueue(&head, &head), 1);
    EXPECT_EQ(head.CountQueue(&head, &head), 0);
    EXPECT_EQ(find_object(a->window), nullptr) << "no longer in the list";
}

// A window shown through a menu item: choosing the item shows it in front
// (second in the list) and checks nothing itself; choosing it again, or its
// close box, hides it and takes the item's check mark away. The frame
// stack's item (-1) is no menu item at all.
TEST_F(WindowObjectsTest, MenuWindowsFollowTheirMenuItem)
{
    Make(kWindowObjectKind);
    window_obj* palette = Make(kMenuWindowKind);
    MenuRef menu = NewMenu(200, reinterpret_cast<const unsigned char*>("\x06Window"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x07Palette"));
    HideWindow(palette->window);
    palette->menu = menu;
    palette->menu_item = 1;

    EXPECT_EQ(palette->window_menu(palette), 1);
    EXPECT_TRUE(IsWindowVisible(palette->window));
    EXPECT_EQ(FrontWindow(), palette->window);
    EXPECT_EQ(Order()[1], palette) << "moved to the second place";
    EXPECT_EQ(palette->visible, 1);
    EXPECT_EQ(palette->open, 1);

    CheckMenuItem(menu, 1, true);
    EXPECT_EQ(palette->window_menu(palette), 0);
    EXPECT_FALSE(IsWindowVisible(palette->window));
    EXPECT_FALSE(IsMenuItemChecked(menu, 1));
    EXPECT_EQ(palette->visible, 0);
    EXPECT_EQ(palette->open, 0);

    // Shown by its own code, not opened through the menu: the close box
    // leaves the window to that code.
    ShowWindow(palette->window);
    palette->visible = 1;
    CheckMenuItem(menu, 1, true);
    palette->menu_item = -1;
    palette->go_away(palette);
    EXPECT_TRUE(IsMenuItemChecked(menu, 1)) << "no menu item is touched";
    EXPECT_TRUE(IsWindowVisible(palette->window));
    EXPECT_EQ(palette->visible, 0);

    palette->show_hide(palette, false);
    EXPECT_FALSE(IsWindowVisible(palette->window));
    palette->show_hide(palette, true);
    EXPECT_TRUE(IsWindowVisible(palette->window));
    DisposeMenu(menu);
}

namespace
{
std::vector<int16_t> gCursors;
void RecordCursor(int16_t number)
{
    gCursors.push_back(number);
}
} // namespace

// Plain, menu and windoid windows show the arrow over their content; the
// cursor is set through the hook the cursor code installs.
TEST_F(WindowObjectsTest, TrackingTheCursorShowsTheArrow)
{
    SetWindowCursorHook(RecordCursor);
    for (int32_t kind : {kWindowObjectKind, kMenuWindowKind, kWindoidKind, kFrameStackKind})
    {
        SCOPED_TRACE(kind);
        gCursors.clear();
        window_obj* object = Make(kind);
        EventRecord event{};
        object->track_cursor(object, &event);
        EXPECT_EQ(gCursors, (std::vector<int16_t>{-1}));
    }
    SetWindowCursorHook(nullptr);
    window_obj* object = Make(kWindowObjectKind);
    EventRecord event{};
    object->track_cursor(object, &event); // no cursor code: nothing to set
}

// A title-bar drag shows the arrow, moves the window within the drag
// limits to where the button went up, and moves the object forward.
TEST_F(WindowObjectsTest, DraggingMovesTheWindowWithinTheLimits)
{
    SetWindowCursorHook(RecordCursor);
    const Rect savedLimit = dragLimitRect;
    dragLimitRect = Rect{-100, -100, 700, 1000};
    window_obj* first = Make(kWindowObjectKind);
    window_obj* second = Make(kWindowObjectKind);
    window_obj* dragged = Make(kWindowObjectKind);
    struct Case
    {
        const char* what;
        Point release; // v, h
        int16_t top, left;
    };
    const Case cases[] = {
        {"inside the limits", {60, 90}, 30, 40},
        {"released beyond them", {800, 90}, 30, 40},
        {"back again", {0, 10}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gCursors.clear();
        EventRecord up{};
        up.what = mouseUp;
        up.where = c.release;
        PostEventRecord(up);
        EventRecord down{};
        down.what = mouseDown;
        down.where = Point{30, 50};
        Rect before;
        GetWindowBounds(dragged->window, kWindowContentRgn, &before);
        dragged->drag(dragged, &down);
        Rect content;
        ASSERT_EQ(GetWindowBounds(dragged->window, kWindowContentRgn, &content), noErr);
        EXPECT_EQ(content.top, c.top);
        EXPECT_EQ(content.left, c.left);
        EXPECT_EQ(gCursors, (std::vector<int16_t>{-1}));
        EXPECT_EQ(Order(), (std::vector<window_obj*>{first, dragged, second}));
        EXPECT_EQ(FrontWindow(), dragged->window);
    }
    dragLimitRect = savedLimit;
    SetWindowCursorHook(nullptr);
}

namespace
{
struct DialogLog
{
    std::vector<WindowRef> drawn, selected;
    std::vector<int16_t> processed;
    int16_t hit = 0; // 0: the click hits no item
} gDialog;
void DrawDialog(WindowRef window)
{
    gDialog.drawn.push_back(window);
}
bool SelectDialog(WindowRef window, const EventRecord*, int16_t* item)
{
    gDialog.selected.push_back(window);
    *item = gDialog.hit;
    return gDialog.hit != 0;
}
void ProcessItem(window_obj*, int16_t item, EventRecord*)
{
    gDialog.processed.push_back(item);
}
} // namespace

// A windoid draws its dialog for an update and hands clicks to the dialog;
// a hit item goes to the object. A command-click only brings it forward.
// Menu windows keep the plain window's update.
TEST_F(WindowObjectsTest, WindoidsDrawTheirDialogAndPassItsHits)
{
    SetWindoidDialogHooks(WindoidDialogHooks{DrawDialog, SelectDialog});
    gDialog = DialogLog();
    window_obj* menuWindow = Make(kMenuWindowKind);
    window_obj* other = Make(kWindowObjectKind);
    window_obj* windoid = Make(kWindoidKind);
    windoid->process_item(windoid, 3, nullptr); // the windoid's own: nothing
    windoid->process_item = ProcessItem;

    EventRecord event{};
    windoid->update_event(windoid, &event);
    menuWindow->update_event(menuWindow, &event);
    EXPECT_EQ(gDialog.drawn, (std::vector<WindowRef>{windoid->window}));

    struct Case
    {
        const char* what;
        EventModifiers modifiers;
        int16_t hit;
        size_t selections;
        std::vector<int16_t> processed;
    };
    const Case cases[] = {
        {"a miss", 0, 0, 1, {}},
        {"a hit on item 5", 0, 5, 1, {5}},
        {"a command-click", cmdKey, 5, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gDialog.selected.clear();
        gDialog.processed.clear();
        gDialog.hit = c.hit;
        SelectWindow(other->window);
        event.what = mouseDown;
        event.modifiers = c.modifiers;
        windoid->mouse_down_event(windoid, &event);
        EXPECT_EQ(gDialog.selected.size(), c.selections);
        EXPECT_EQ(gDialog.processed, c.processed);
        const bool commandClick = c.modifiers & cmdKey;
        EXPECT_EQ(FrontWindow() == windoid->window, commandClick);
        EXPECT_EQ(Order()[1] == windoid, commandClick);
    }
    SetWindoidDialogHooks(WindoidDialogHooks());
}

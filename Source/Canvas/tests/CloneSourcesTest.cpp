#include "Canvas.h"
#include "CanvasHost.h"
#include "CloneSourceItem.h"
#include "CloneSources.h"
#include "MakePicture.h"

#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Resampling/ResizeImage.h"
#include "Source/Startup/WindowStructure.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/tests/TestServices.h"
#include "DataBinding/DataSourceRegistry.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "UXUtility/ImageBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::Framework;

namespace
{
constexpr uint32_t kPaper = 0x00ABCDEF;
std::vector<std::string> calls;

// A pixel that says where it came from.
uint32_t Marked(int row, int column)
{
    return 0xFF000000u | uint32_t(row * 512 + column);
}

uint32_t PixelAt(picture* p, int row, int column)
{
    uint32_t value = 0;
    EXPECT_TRUE(p->pd.database()->pb_get(short(row), short(column), 1, &value));
    return value;
}

// Copies the pixels only: enough of the native round trip for a document
// without layers.
canvas* CopyOf(canvas* document)
{
    canvas* copy = make_picture(document->height, document->width, "copy", 0, false, false);
    if (!copy)
        return nullptr;
    std::vector<uint32_t> row(size_t(document->width));
    for (int16_t r = 0; r < document->height; ++r)
    {
        document->pd.database()->pb_get(r, 0, document->width, row.data());
        copy->pd.database()->pb_put(r, 0, document->width, row.data());
    }
    copy->file_name = document->file_name;
    return copy;
}

class CloneSources : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        calls.clear();
        ClearDialogAnswers();
        canvas_host = CanvasHost();
        canvas_host.native_round_trip = CopyOf;
        canvas_host.do_selection_remove = [](canvas* d)
        {
            calls.push_back("remove selection");
            d->has_selection = 0;
        };
        canvas_host.drop_all = [](canvas* d, bool, bool)
        {
            calls.push_back("drop all");
            initqueue(&d->members);
        };
        clone_source_host = CloneSourceHost();
        clone_source_host.panel_reload = [](bool) { calls.push_back("reload"); };
        clone_source_host.close_reference_window = [](canvas*) { calls.push_back("close reference"); };
        clone_source_host.save_selection_undo = [](canvas*) { calls.push_back("save selection"); };
        clone_source_host.clone_using_canvas = [](canvas*, canvas*) { calls.push_back("quick clone"); };
    }
    void TearDown() override
    {
        for (canvas* d : made)
        {
            // The fake window pointers are no windows to close.
            d->doc_window = nullptr;
            dispose_picture(d);
        }
        clone_source = nullptr;
        canvas_main_buffer = nullptr;
        canvas_host = CanvasHost();
        clone_source_host = CloneSourceHost();
        ClearDialogAnswers();
        PictureRasterTest::TearDown();
    }

    canvas* Document(int16_t height, int16_t width, const char* name = "Doc.riff")
    {
        canvas* d = make_picture(height, width, name, kPaper, false, false);
        EXPECT_NE(d, nullptr);
        d->paper_color = kPaper;
        d->file_name = name;
        made.push_back(d);
        return d;
    }

    // An image of the marked pixels, current in the document.
    CloneSourceImage* AddImage(canvas* d, int16_t height, int16_t width, const char* name)
    {
        auto* image = new CloneSourceImage(d, height, width, name);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int r = 0; r < height; ++r)
        {
            for (int c = 0; c < width; ++c)
                row[size_t(c)] = Marked(r, c);
            image->pixels.database()->pb_put(short(r), 0, width, row.data());
        }
        d->clone_source_images.push_back(image);
        d->clone_source_prefs.current_source_name = name;
        return image;
    }

    std::vector<canvas*> made;
};
} // namespace

TEST_F(CloneSources, ImageIsCentredOnPaper)
{
    struct
    {
        int16_t h, w;
        int dy, dx, sy, sx; // where the image's shown part starts, and which part
    } cases[] = {{100, 100, 50, 100, 0, 0}, {400, 400, 0, 0, 100, 50}, {200, 300, 0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.h) + " x " + std::to_string(c.w) + " in 200 x 300");
        canvas* doc = Document(200, 300);
        AddImage(doc, c.h, c.w, "source");
        ASSERT_TRUE(doc->EnsureCloneSourcePicture());
        ASSERT_TRUE(doc->SetCurrentCloneSource());
        picture* hidden = doc->clone_source_picture;
        EXPECT_EQ(clone_source, hidden);
        EXPECT_TRUE(hidden->flags & kCruiserCloneSource);
        EXPECT_FALSE(doc->clone_source_stale);
        const int rows = std::min<int>(200, c.h), columns = std::min<int>(300, c.w);
        // First and last shown pixels, and paper just outside them.
        EXPECT_EQ(PixelAt(hidden, c.dy, c.dx), Marked(c.sy, c.sx));
        EXPECT_EQ(PixelAt(hidden, c.dy + rows - 1, c.dx + columns - 1),
                  Marked(c.sy + rows - 1, c.sx + columns - 1));
        if (c.dy > 0)
        {
            EXPECT_EQ(PixelAt(hidden, c.dy - 1, c.dx), kPaper);
            EXPECT_EQ(PixelAt(hidden, c.dy + rows, c.dx), kPaper);
        }
        if (c.dx > 0)
        {
            EXPECT_EQ(PixelAt(hidden, c.dy, c.dx - 1), kPaper);
            EXPECT_EQ(PixelAt(hidden, c.dy, c.dx + columns), kPaper);
        }
        clone_source = nullptr;
    }
}

TEST_F(CloneSources, EmbeddingShrinksALargerSourceOnly)
{
    struct
    {
        int16_t h, w, expect_h, expect_w;
    } cases[] = {{1000, 1000, 250, 250}, {100, 50, 100, 50}};
    for (const auto& c : cases)
    {
        canvas* doc = Document(250, 500);
        canvas* source = Document(c.h, c.w, "Photo.jpg");
        doc->EmbedCloneSourceFromCanvas(source);
        ASSERT_EQ(doc->clone_source_images.size(), 1u);
        CloneSourceImage* image = doc->clone_source_images[0];
        EXPECT_EQ(image->height, c.expect_h);
        EXPECT_EQ(image->width, c.expect_w);
        EXPECT_EQ(std::string(image->name.GetUTF8()), "Photo");
        EXPECT_TRUE(doc->clone_source_prefs.use_image_source);
        // The source itself keeps its size.
        EXPECT_EQ(source->height, c.h);
        EXPECT_EQ(source->width, c.w);
    }
}

TEST_F(CloneSources, EmbeddingAnotherDocumentLeavesItsLayersAndSelection)
{
    canvas* doc = Document(20, 20);
    canvas* source = Document(10, 10, "Other.riff");
    auto* layer_item = new cruiser_group();
    insqueue(source->members.prev, layer_item);
    source->has_selection = 1;

    doc->EmbedCloneSourceFromCanvas(source);

    ASSERT_EQ(doc->clone_source_images.size(), 1u);
    EXPECT_FALSE(emptyqueue(&source->members));
    EXPECT_EQ(source->members.next, static_cast<queue*>(layer_item));
    EXPECT_EQ(source->has_selection, 1);
    remqueue(layer_item);
    delete layer_item;
}

TEST_F(CloneSources, EmbeddingItselfSavesTheSelectionBeforeRemovingIt)
{
    canvas* doc = Document(10, 10);
    doc->has_selection = 1;
    doc->EmbedCloneSourceFromSelf(false, false);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "save selection");
    EXPECT_EQ(calls[1], "remove selection");
    EXPECT_EQ(doc->clone_source_images.size(), 1u);
}

TEST_F(CloneSources, UniqueNames)
{
    canvas* doc = Document(10, 10);
    AddImage(doc, 2, 2, "Photo");
    AddImage(doc, 2, 2, "Photo 001");
    TZkStringUTF8 name;
    create_clone_filename(doc, "Photo.png", name);
    EXPECT_EQ(std::string(name.GetUTF8()), "Photo 002");
    create_clone_filename(doc, std::string(80, 'a') + ".png", name);
    EXPECT_EQ(std::wstring(name).size(), 64u);
}

TEST_F(CloneSources, Renaming)
{
    canvas* doc = Document(10, 10);
    canvas_main_buffer = doc;
    AddImage(doc, 4, 4, "Other");
    AddImage(doc, 4, 4, "Current");
    EXPECT_FALSE(doc->RenameCurrentCloneSource("Current"));
    EXPECT_FALSE(doc->RenameCurrentCloneSource("Other"));
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "Current");
    EXPECT_TRUE(doc->RenameCurrentCloneSource("New"));
    EXPECT_EQ(std::string(doc->clone_source_images[1]->name.GetUTF8()), "New");
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "New");
    EXPECT_TRUE(doc->changed);
}

TEST_F(CloneSources, StoresFollowTheHiddenPictureAcrossRebuilds)
{
    canvas* doc = Document(20, 30);
    AddImage(doc, 8, 8, "A");
    AddImage(doc, 8, 8, "B");
    ASSERT_TRUE(doc->EnsureCloneSourcePicture());
    ASSERT_TRUE(doc->SetCurrentCloneSource());
    picture* first = doc->clone_source_picture;
    for (CloneSourceImage* image : doc->clone_source_images)
        EXPECT_EQ(image->pixels.owner, first);

    // The document grew: the rebuild makes a new hidden picture.
    ASSERT_TRUE(resize_image(doc, 2.0f, true));
    doc->UpdateEmbeddedCloneSource();
    ASSERT_NE(doc->clone_source_picture, nullptr);
    EXPECT_EQ(doc->clone_source_picture->height, 40);
    for (CloneSourceImage* image : doc->clone_source_images)
        EXPECT_EQ(image->pixels.owner, doc->clone_source_picture);

    // No image has the current name: the hidden picture goes.
    doc->clone_source_prefs.current_source_name = "missing";
    doc->UpdateEmbeddedCloneSource();
    EXPECT_EQ(doc->clone_source_picture, nullptr);
    EXPECT_EQ(clone_source, nullptr);
    for (CloneSourceImage* image : doc->clone_source_images)
        EXPECT_EQ(image->pixels.owner, static_cast<picture*>(doc));
}

TEST_F(CloneSources, RemovingTheLastImageClosesTheReference)
{
    canvas* doc = Document(10, 10);
    canvas* reference = Document(4, 4);
    canvas_main_buffer = doc;
    AddImage(doc, 4, 4, "Only");
    ASSERT_TRUE(doc->EnsureCloneSourcePicture());
    doc->clone_reference = reference;
    reference->clone_reference_owner = doc;
    reference->doc_window = reinterpret_cast<DocWindow*>(reference); // stands for an open window
    SetDialogAnswer(L"Delete Source Image", [](IDialog&) { return 1; });
    static picture* pattern = nullptr;
    pattern = Document(8, 8);
    CurrentPattern::find = [] { return pattern; };

    doc->RemoveCurrentCloneSource(true);
    CurrentPattern::find = nullptr;
    EXPECT_EQ(clone_source, pattern); // the current pattern takes over

    EXPECT_TRUE(doc->clone_source_images.empty());
    EXPECT_TRUE(doc->clone_source_prefs.current_source_name.IsEmpty());
    EXPECT_EQ(doc->clone_source_picture, nullptr);
    EXPECT_EQ(doc->clone_reference, nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "close reference"), calls.end());
    EXPECT_TRUE(doc->changed);
    reference->clone_reference_owner = nullptr;
}

TEST_F(CloneSources, CancellingTheDeleteDialogKeepsTheImage)
{
    canvas* doc = Document(10, 10);
    canvas_main_buffer = doc;
    AddImage(doc, 4, 4, "Only");
    SetDialogAnswer(L"Delete Source Image", [](IDialog&) { return 0; });
    doc->RemoveCurrentCloneSource(true);
    EXPECT_EQ(doc->clone_source_images.size(), 1u);
}

TEST_F(CloneSources, SwitchingToAnImageWithNothingToSwitchToChangesNothing)
{
    canvas* doc = Document(10, 10);
    doc->SwitchCloneSource(true);
    EXPECT_EQ(clone_source, nullptr);
    EXPECT_FALSE(doc->clone_source_prefs.use_image_source);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CloneSources, ClosingAChangedReferenceAsksAndACancelKeepsItOpen)
{
    canvas* doc = Document(10, 10);
    canvas* reference = Document(4, 4);
    AddImage(doc, 4, 4, "Only");
    doc->clone_reference = reference;
    reference->clone_reference_owner = doc;

    struct
    {
        int run;           // the dialog's button
        const wchar_t* to; // the choice it leaves
        bool may_close;
        int choice;
        bool cloned;
    } cases[] = {{0, L"0", false, -1, false},
                 {1, L"2", true, 2, false},
                 {1, L"0", true, 0, true},
                 // A choice that is no number, or none an int holds, cancels.
                 {1, L"none", false, -1, false},
                 {1, L"4294967296", false, -1, false}};
    for (const auto& c : cases)
    {
        calls.clear();
        reference->changed = true;
        SetDialogAnswer(L"Commit Clone Reference",
                        [&c](IDialog&)
                        {
                            using Halvane::Tavrin::DataBinding::DataSource;
                            auto* to = dynamic_cast<DataSource<std::wstring>*>(
                                Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(
                                    std::string("Dialog-CommitCloneRef-To")));
                            EXPECT_NE(to, nullptr);
                            if (to)
                            {
                                to->setValue(c.to, nullptr);
                            }
                            return c.run;
                        });
        int choice = 99;
        EXPECT_EQ(reference->CloneReferenceCanUserClose(&choice), c.may_close);
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "quick clone") != calls.end(), c.cloned);
    }
    reference->clone_reference_owner = nullptr;
    doc->clone_reference = nullptr;
}

TEST_F(CloneSources, EditWarningShowsOnceUntilCleared)
{
    canvas* doc = Document(10, 10);
    canvas* reference = Document(4, 4);
    reference->clone_reference_owner = doc;
    doc->clone_reference = reference;
    SetDialogAnswer(L"Clone Reference Edit", [](IDialog&) { return 1; });
    EXPECT_TRUE(reference->CloneSourceReferenceModifiedWarningDialog());
    EXPECT_FALSE(reference->CloneSourceReferenceModifiedWarningDialog());
    reference->modified_warning_shown = false;
    clone_source_host.do_not_warn = [] { return true; };
    EXPECT_FALSE(reference->CloneSourceReferenceModifiedWarningDialog());
    EXPECT_FALSE(doc->CloneSourceReferenceModifiedWarningDialog()); // not a reference
    reference->clone_reference_owner = nullptr;
    doc->clone_reference = nullptr;
}

TEST_F(CloneSources, ItemKeepsItsNameWhenAnotherImageHasTheNewOne)
{
    canvas* doc = Document(10, 10);
    canvas_main_buffer = doc;
    AddImage(doc, 4, 4, "Other");
    AddImage(doc, 4, 4, "Mine");
    Halvane::Tavrin::CloneSourceItem item("Mine");
    item.setName(L"Other");
    EXPECT_EQ(item.getName(), L"Mine");
    EXPECT_EQ(std::string(doc->clone_source_images[1]->name.GetUTF8()), "Mine");

    item.setName(L"Renamed");
    EXPECT_EQ(item.getName(), L"Renamed");
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "Renamed");

    // With no current image the item still takes the name.
    doc->clone_source_prefs.current_source_name = "none";
    item.setName(L"Free");
    EXPECT_EQ(item.getName(), L"Free");
}

TEST_F(CloneSources, SelectingAnItemSwitchesTheCurrentImageOnce)
{
    canvas* doc = Document(10, 10);
    canvas_main_buffer = doc;
    AddImage(doc, 4, 4, "A");
    AddImage(doc, 4, 4, "B");
    ASSERT_TRUE(doc->EnsureCloneSourcePicture());
    int selections = 0;
    static int* counter = nullptr;
    counter = &selections;
    clone_source_host.panel_set_enable_delete_source = [](bool) { ++*counter; };

    Halvane::Tavrin::CloneSourceItem a("A"), b("B");
    b.setSelected(true); // already current
    EXPECT_EQ(selections, 0);
    a.setSelected(true);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "A");
    Halvane::Tavrin::CloneSourceItem gone("gone");
    EXPECT_EQ(gone.getIcon(128), nullptr);
    a.setSelected(false);
    EXPECT_FALSE(a.isSelected());
    EXPECT_EQ(selections, 1);
}

namespace
{
// Window frames (left, top, width, height) by window.
std::map<DocWindow*, std::array<int16_t, 4>> frames;
std::vector<std::string> reference_frames;
std::vector<canvas*>* made_documents = nullptr;
} // namespace

TEST_F(CloneSources, ReferenceOpensOnceAtTheStoredRectangle)
{
    canvas::CloneReferenceInitialOpen = true;
    canvas::CloneReferenceStoredBounds = Rect{0, 0, 0, 0};
    frames.clear();
    reference_frames.clear();
    made_documents = &made;
    canvas_host.window_get_frame = [](DocWindow* w, int16_t frame[4])
    {
        auto found = frames.find(w);
        if (found == frames.end())
            return false;
        std::copy(found->second.begin(), found->second.end(), frame);
        return true;
    };
    canvas_host.window_edit_area = [](DocWindow* w) { return reinterpret_cast<EditArea*>(w); };
    clone_source_host.make_reference_document = [](const TZkStringUTF8& name, int16_t height, int16_t width,
                                                   const char* frame) -> canvas*
    {
        canvas* made = make_picture(height, width, name, 0xFFFFFF, false, false);
        made_documents->push_back(made);
        made->doc_window = reinterpret_cast<DocWindow*>(made);
        int l = 0, t = 0, r = 0, b = 0;
        std::sscanf(frame, "%d %d %d %d", &l, &t, &r, &b);
        frames[made->doc_window] = {int16_t(l), int16_t(t + window_top_structure_height), int16_t(r - l),
                                    int16_t(b - t - window_top_structure_height)};
        reference_frames.push_back(frame);
        return made;
    };

    Halvane::Tavrin::DataBinding::DataSource<bool> fullScreen("document-in-full-screen-mode", true);
    canvas* doc = Document(10, 10);
    doc->doc_window = reinterpret_cast<DocWindow*>(doc);
    frames[doc->doc_window] = {100, 50, 300, 200};
    AddImage(doc, 6, 8, "Source");

    doc->CloneReferenceOpen();
    ASSERT_NE(doc->clone_reference, nullptr);
    canvas* reference = doc->clone_reference;
    EXPECT_EQ(reference->clone_reference_owner, doc);
    EXPECT_FALSE(reference->changed);
    EXPECT_FALSE(fullScreen.getValue());
    EXPECT_EQ(std::string(reference->clone_reference_name.GetUTF8()), "Source");
    EXPECT_EQ(PixelAt(reference, 5, 7), Marked(5, 7));
    const Rect first = canvas::CloneReferenceStoredBounds;
    EXPECT_EQ(first.left, 140);
    EXPECT_EQ(first.top, 90);
    EXPECT_EQ(first.right, 440);
    EXPECT_EQ(first.bottom, 290);

    doc->CloneReferenceOpen(); // already open
    EXPECT_EQ(reference_frames.size(), 1u);

    // The user moved the reference window; its place is kept for the next
    // opening.
    frames[reference->doc_window] = {500, 400, 120, 80};
    doc->CloneReferenceRememberWindow();
    doc->CloneReferenceClose();
    EXPECT_EQ(doc->clone_reference, nullptr);
    reference->clone_reference_owner = nullptr;
    reference->doc_window = nullptr;

    doc->CloneReferenceOpen();
    ASSERT_EQ(reference_frames.size(), 2u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d %d %d %d", 500, 400 - window_top_structure_height, 620, 480);
    EXPECT_EQ(reference_frames[1], expected);
    doc->clone_reference->clone_reference_owner = nullptr;
    doc->clone_reference->doc_window = nullptr;
    doc->clone_reference = nullptr;
    doc->doc_window = nullptr;
}

TEST_F(CloneSources, SyncDiscardReloadsTheReferenceAndEndsTheClick)
{
    canvas* doc = Document(10, 10);
    canvas* reference = Document(6, 8);
    AddImage(doc, 6, 8, "Source");
    doc->clone_reference = reference;
    reference->clone_reference_owner = doc;
    clone_source_host.dispose_undo_redo = [](canvas*) { calls.push_back("dispose undo"); };
    Platform::FlushQueuedEvents();
    Platform::SetGlobalMouse(Point{10, 20});

    // Cancelled: nothing happens.
    reference->changed = true;
    SetDialogAnswer(L"Commit Clone Reference", [](IDialog&) { return 0; });
    EXPECT_FALSE(doc->CloneReferenceSync());
    EXPECT_EQ(Platform::QueuedEventCount(), 0u);

    const uint32_t painted = 0x00123456;
    reference->pd.database()->pb_put(2, 3, 1, &painted);
    reference->modified_warning_shown = true;
    SetDialogAnswer(L"Commit Clone Reference",
                    [](IDialog&)
                    {
                        auto* to = dynamic_cast<Halvane::Tavrin::DataBinding::DataSource<std::wstring>*>(
                            Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(
                                std::string("Dialog-CommitCloneRef-To")));
                        if (to)
                        {
                            to->setValue(L"2", nullptr);
                        }
                        Platform::SetGlobalMouse(Point{30, 40});
                        return 1;
                    });
    EXPECT_TRUE(doc->CloneReferenceSync());
    EXPECT_EQ(PixelAt(reference, 2, 3), Marked(2, 3));
    EXPECT_FALSE(reference->modified_warning_shown);
    EXPECT_FALSE(reference->changed);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "dispose undo"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "quick clone"), calls.end());

    struct
    {
        EventKind what;
        int16_t v, h;
    } expected[] = {{osEvt, 10, 20}, {mouseUp, 10, 20}, {osEvt, 30, 40}};
    ASSERT_EQ(Platform::QueuedEventCount(), 3u);
    for (const auto& e : expected)
    {
        EventRecord event{};
        ASSERT_TRUE(Platform::TakeQueuedEvent(event));
        EXPECT_EQ(event.what, e.what);
        EXPECT_EQ(event.where.v, e.v);
        EXPECT_EQ(event.where.h, e.h);
        if (e.what == osEvt)
        {
            EXPECT_EQ(event.message >> 24, uint32_t(mouseMovedMessage));
        }
    }
    reference->clone_reference_owner = nullptr;
    doc->clone_reference = nullptr;
}

TEST_F(CloneSources, QuickCloneUsesTheNewSourceAtOnce)
{
    canvas* doc = Document(20, 20);
    canvas* source = Document(10, 10, "Model.png");
    canvas_main_buffer = doc;
    CloneUsingCanvas(source, nullptr);
    ASSERT_EQ(doc->clone_source_images.size(), 1u);
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "Model");
    EXPECT_TRUE(doc->clone_source_prefs.use_image_source);
    EXPECT_EQ(clone_source, doc->clone_source_picture);
    EXPECT_TRUE(can_use_tracing_paper(nullptr));

    // The current pattern as the clone source: no tracing paper.
    static picture* pattern = nullptr;
    pattern = source;
    CurrentPattern::find = [] { return pattern; };
    clone_source = source;
    EXPECT_FALSE(can_use_tracing_paper(doc));
    clone_source = nullptr;
    EXPECT_FALSE(can_use_tracing_paper(doc));
    CurrentPattern::find = nullptr;
}

TEST_F(CloneSources, RemovingWithoutADialogDefinitionGoesAheadAndTheFirstImageFollows)
{
    canvas* doc = Document(10, 10);
    canvas_main_buffer = doc;
    AddImage(doc, 4, 4, "First");
    AddImage(doc, 4, 4, "Second");
    ASSERT_TRUE(doc->EnsureCloneSourcePicture());
    // No answer for "Delete Source Image": the framework makes no dialog.
    doc->RemoveCurrentCloneSource(true);
    ASSERT_EQ(doc->clone_source_images.size(), 1u);
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "First");
    EXPECT_EQ(clone_source, doc->clone_source_picture);
    EXPECT_EQ(PixelAt(doc->clone_source_picture, 3, 3), Marked(0, 0));
}

TEST_F(CloneSources, LoadingMakesEveryIconAndKeepsTheCurrentName)
{
    TestServices::Install(); // image buffers ask the services for memory
    clone_source_host.make_thumbnail = [](picture*, int size)
    {
        auto* icon = new Halvane::Tavrin::Utility::ImageBuffer();
        icon->makeSolidPicture(unsigned(size), unsigned(size), 0xFFFFFFFFu);
        return icon;
    };
    canvas* doc = Document(10, 10);
    AddImage(doc, 4, 4, "A");
    AddImage(doc, 6, 6, "B");
    doc->clone_source_prefs.current_source_name = "A";
    doc->LoadCloneSourceList();
    for (CloneSourceImage* image : doc->clone_source_images)
    {
        ASSERT_NE(image->icon, nullptr);
        EXPECT_EQ(image->icon->getWidth(), unsigned(kCloneSourceIconSize));
    }
    EXPECT_EQ(std::string(doc->clone_source_prefs.current_source_name.GetUTF8()), "A");
    EXPECT_EQ(PixelAt(doc->clone_source_picture, 3, 3), Marked(0, 0));
}

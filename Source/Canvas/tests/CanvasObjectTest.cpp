#include "Canvas.h"
#include "CanvasHost.h"
#include "MakePicture.h"

#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Thumbnails/Thumbnails.h"
#include "Source/Contents/ContentItems.h"
#include "Text/CText.h"

#include "UXUtility/NativePicture.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Text(const TZkStringUTF8& s)
{
    return s.GetUTF8();
}

struct RecordingEntry : base_undo_stack_entry
{
    RecordingEntry(std::vector<int>* order, int id) : base_undo_stack_entry(0), order(order), id(id) {}
    ~RecordingEntry() override { order->push_back(id); }
    void undo(bool, queue*, queue*, bool*) override {}
    void redo(queue*, queue*, bool*) override {}
    void done_with_undo() override {}
    void undo_redo_inner(bool, queue*, bool*) override {}
    std::vector<int>* order;
    int id;
};
} // namespace

TEST(CanvasObject, ConstructionDefaults)
{
    canvas plain(false);
    EXPECT_EQ(plain.cm_document, nullptr);
    EXPECT_FALSE(plain.changed);
    EXPECT_EQ(plain.changed.back_pointer(), &plain);
    EXPECT_EQ(plain.undo_stack, &plain.undo_queue);
    EXPECT_EQ(plain.redo_stack, &plain.redo_queue);
    EXPECT_TRUE(emptyqueue(&plain.undo_queue));
    EXPECT_TRUE(emptyqueue(&plain.masks));
    EXPECT_EQ(plain.view_scale, 0);
    EXPECT_NE(plain.auto_painting_settings, nullptr);
    EXPECT_NE(plain.file_type, nullptr);
    EXPECT_EQ(plain.golden_grid.orientation, 2);
    EXPECT_EQ(plain.golden_grid.grid_color, 0x0176BCu);
    EXPECT_EQ(plain.golden_grid.opacity, 75);
    EXPECT_EQ(plain.layout_grid.vertical_color, 0x45398Cu);
    EXPECT_EQ(plain.layout_grid.horizontal_size, 100.0);
    EXPECT_FALSE(plain.perspective_guides.initialised);
    EXPECT_EQ(plain.perspective_guides.points[2].position.x, 0);
    EXPECT_EQ(plain.clone_source_prefs.tracing_paper_transparency, 0.5f);
    EXPECT_TRUE(plain.getPathPOSIX().IsEmpty());

    canvas managed(true);
    ASSERT_NE(managed.cm_document, nullptr);
    EXPECT_NE(managed.cm_document->getCurrentProfile(), nullptr);
}

TEST(CanvasObject, FolderPaths)
{
    const struct
    {
        const char* given;
        const char* folder;
    } cases[] = {{"", ""}, {"/", ""}, {"a", ""}, {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"ab", "ab/"}};
    canvas doc(false);
    doc.setFileName("Sketch.riff");
    for (const auto& c : cases)
    {
        doc.setPathPOSIX(c.given);
        EXPECT_EQ(Text(doc.getPathPOSIX()), c.folder) << '"' << c.given << '"';
        EXPECT_EQ(Text(doc.getFullPathPOSIX()), std::string(c.folder) + "Sketch.riff");
    }
    doc.setFullPathPOSIX("/home/artist/Pictures/Study.riff");
    EXPECT_EQ(Text(doc.getPathPOSIX()), "/home/artist/Pictures/");
    EXPECT_EQ(Text(doc.file_name), "Study.riff");
}

TEST(CanvasObject, FrameWithoutWindow)
{
    canvas doc(false);
    window_top_structure_height = 22;
    EXPECT_EQ(Text(doc.getFrame()), "0,0,0,0");
    const Rect none = doc.setFrame(doc.getFrame());
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.bottom, 0);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(doc.setFrame("10 20 30").right, 0); // three numbers are not a frame

    // A saved frame for a window not yet open: its top moves below the
    // title bar.
    const Rect r = doc.setFrame("100 50 600 450");
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 72);
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.bottom, 450);
}

TEST(CanvasObject, CloneReferencePairIsCutFromEitherSide)
{
    for (bool ownerDies : {true, false})
    {
        auto* owner = new canvas(false);
        auto* reference = new canvas(false);
        owner->clone_reference = reference;
        reference->clone_reference_owner = owner;
        canvas* survivor = ownerDies ? reference : owner;
        delete (ownerDies ? owner : reference);
        EXPECT_EQ(survivor->clone_reference, nullptr);
        EXPECT_EQ(survivor->clone_reference_owner, nullptr);
        delete survivor;
    }
}

TEST(CanvasObject, DestructionForgetsTheGlobalsNamingIt)
{
    auto* doc = new canvas(false);
    auto* hidden = new picture();
    ++hidden->ref_count; // held elsewhere too: it outlives the document
    doc->made = 1;
    doc->clone_source_picture = hidden;
    clone_source = hidden;
    main_drawing_picture = doc;
    canvas_main_buffer = doc;
    delete doc;
    EXPECT_EQ(clone_source, nullptr);
    EXPECT_EQ(main_drawing_picture, nullptr);
    EXPECT_EQ(canvas::main_buffer, nullptr);
    dispose_picture(hidden);
}

TEST(CanvasObject, UndoEntriesAreDisposedOldestFirst)
{
    std::vector<int> order;
    {
        canvas doc(false);
        doc.made = 1;
        // Newest first from the head: 3, 2, 1 in the undo queue, 5, 4 in redo.
        for (int id : {1, 2, 3})
            insqueue(&doc.undo_queue, new RecordingEntry(&order, id));
        for (int id : {4, 5})
            insqueue(&doc.redo_queue, new RecordingEntry(&order, id));
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(CanvasObject, DisposeTellsTheLayersPanelAfterTheDocumentIsGone)
{
    static std::vector<std::string> events;
    events.clear();
    struct Watched : canvas
    {
        Watched() : canvas(false) {}
        ~Watched() override { events.push_back("destroyed"); }
    };
    canvas_host.layers_panel_clear = [] { events.push_back("panel cleared"); };
    auto* doc = new Watched();
    ++doc->ref_count; // two holders
    doc->Dispose();
    EXPECT_EQ(events, (std::vector<std::string>{"panel cleared"}));
    doc->Dispose(); // the last holder: the panel hears of it only afterwards
    EXPECT_EQ(events, (std::vector<std::string>{"panel cleared", "destroyed", "panel cleared"}));
    canvas_host.layers_panel_clear = nullptr;
}

TEST(CanvasObject, ChangedFlagDirtiesThumbnailsAndTellsTheProgram)
{
    static int told = 0;
    told = 0;
    canvas doc(false);
    doc.thumbnails = CreateThumbnailContainer();
    doc.thumbnails->Fresh(&doc);
    canvas_host.document_changed = [](canvas*) { ++told; };
    doc.changed = false;
    EXPECT_TRUE(doc.thumbnails->IsFresh(&doc));
    doc.changed = true;
    EXPECT_TRUE(doc.changed);
    EXPECT_FALSE(doc.thumbnails->IsFresh(&doc));
    EXPECT_EQ(told, 1);
    canvas_host.document_changed = nullptr;
}

TEST(CanvasObject, SelectedLayerKeepsItsPanelType)
{
    canvas doc(false);
    auto* text = new text_cruiser();
    text->kind = kCruiserText;
    insqueue(doc.members.prev, text);
    doc.set_selected_cruiser(text);
    EXPECT_EQ(doc.selected_cruiser, text);
    EXPECT_EQ(doc.selected_cruiser_type, kCruiserText);
    doc.set_selected_cruiser(nullptr);
    EXPECT_EQ(doc.selected_cruiser_type, 0);
}

using CanvasPixels = PictureRasterTest;

TEST_F(CanvasPixels, NativePictureIsTheCentreOfTheComposite)
{
    canvas* doc = make_picture(100, 200, "/tmp/Centre.riff", 0x00FFFFFF, false, false);
    ASSERT_NE(doc, nullptr);
    // Without a compositing library a document with no layers is its own
    // composite.
    Halvane::Tavrin::Utility::NativePicture* image = doc->CreateNativePicture(50, 50);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 50);
    EXPECT_EQ(image->getHeight(), 50);
    delete image;

    static std::vector<int> reads;
    reads.clear();
    canvas_host.read_composited = [](canvas*, int16_t row, int16_t column, int16_t count, uint32_t* out)
    {
        reads.insert(reads.end(), {row, column, count});
        for (int i = 0; i < count; ++i)
            out[i] = 0x00102030;
        return true;
    };
    image = doc->CreateNativePicture(50, 50);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(reads.size(), 150u);
    EXPECT_EQ(reads[0], 25); // first row
    EXPECT_EQ(reads[1], 75); // first column
    EXPECT_EQ(reads[2], 50);
    EXPECT_EQ(reads[147], 74); // last row
    delete image;

    // Larger than the document: the whole of it.
    reads.clear();
    image = doc->CreateNativePicture(500, 30);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 200);
    EXPECT_EQ(image->getHeight(), 30);
    EXPECT_EQ(reads[0], 35);
    EXPECT_EQ(reads[1], 0);
    delete image;

    // A failed read gives nothing.
    canvas_host.read_composited = [](canvas*, int16_t, int16_t, int16_t, uint32_t*) { return false; };
    EXPECT_EQ(doc->CreateNativePicture(10, 10), nullptr);
    EXPECT_EQ(doc->CreateNativePicture(0, 10), nullptr);
    canvas_host.read_composited = nullptr;

    canvas_main_buffer = doc;
    EXPECT_EQ(qt_get_main_pd(), doc->pd.database());
    dispose_picture(doc);
    EXPECT_EQ(qt_get_main_pd(), nullptr);
}

TEST_F(CanvasPixels, IconFromSelectionSamplesTheSelectedArea)
{
    canvas* doc = make_picture(100, 100, "Icon", 0, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    EXPECT_EQ(canvas::makeIconFromSelection(8, 8), nullptr); // no selection service
    static std::vector<std::pair<int, int>> samples;
    samples.clear();
    canvas_host.selection_bounds = [](canvas*, Rect& r)
    {
        r = Rect{10, 20, 50, 60};
        return true;
    };
    canvas_host.load_averaged_pixel = [](picture*, int16_t row, int16_t column, int32_t)
    {
        samples.emplace_back(row, column);
        return uint32_t(0x00808080);
    };
    auto* icon = canvas::makeIconFromSelection(4, 4);
    ASSERT_NE(icon, nullptr);
    delete icon;
    ASSERT_EQ(samples.size(), 16u);
    EXPECT_EQ(samples[0], std::make_pair(10, 20));
    EXPECT_EQ(samples[5], std::make_pair(20, 30)); // step 10 in each direction
    canvas_host.selection_bounds = [](canvas*, Rect&) { return false; };
    EXPECT_EQ(canvas::makeIconFromSelection(4, 4), nullptr);
    canvas_host.selection_bounds = nullptr;
    canvas_host.load_averaged_pixel = nullptr;
    canvas_main_buffer = nullptr;
    dispose_picture(doc);
}

TEST(CanvasObject, PaperAndFlowMapFromTheLibraries)
{
    using Halvane::Tavrin::Content::FlowMap;
    using Halvane::Tavrin::Content::Paper;
    canvas doc(false);
    doc.setPaperFrom(Paper(L"paper-7", L"Linen", 1, 1, {9}));
    ASSERT_NE(doc.paper, nullptr);
    Paper* kept = doc.paper;
    EXPECT_EQ(doc.paper_id, L"paper-7");
    doc.setPaperFrom(Paper(L"paper-8", L"Felt", 1, 1, {3}));
    EXPECT_EQ(doc.paper, kept); // the copy is reused
    EXPECT_EQ(doc.paper->GrainAt(0, 0), 3);
    EXPECT_EQ(doc.paper_id, L"paper-8");
    doc.setFlowMapFrom(FlowMap(L"flow-2"));
    EXPECT_EQ(doc.flow_map_id, L"flow-2");
}

TEST(CanvasObject, PreviewIsConvertedToTheDefaultProfileWhenItEmbedsOne)
{
    static canvas* made = nullptr;
    canvas doc(true);
    EXPECT_EQ(doc.getPreview(64), nullptr); // no thumbnail maker
    canvas_host.canvas_preview = [](int, canvas*) -> canvas*
    {
        made = new canvas(true);
        made->width = 1;
        made->height = 1;
        auto* text = new text_cruiser();
        text->kind = kCruiserText;
        text->text = new CText();
        text->text->ColorChange(0x808080);
        insqueue(made->members.prev, text);
        made->cm_document->setProfile(TZkStringUTF8("Linear sRGB"));
        return made;
    };
    // Not embedding: returned as made.
    canvas* preview = doc.getPreview(64);
    ASSERT_EQ(preview, made);
    auto* text = static_cast<text_cruiser*>(queue_cruiser(preview->members.next));
    EXPECT_EQ(text->text->GetColor(), 0x808080u);
    delete preview;

    // Embedding: into the default RGB profile (sRGB), which lightens the
    // linear grey.
    canvas_host.canvas_preview = [](int, canvas*) -> canvas*
    {
        made = new canvas(true);
        auto* t = new text_cruiser();
        t->kind = kCruiserText;
        t->text = new CText();
        t->text->ColorChange(0x202020);
        insqueue(made->members.prev, t);
        made->cm_document->setProfile(TZkStringUTF8("Linear sRGB"));
        made->cm_document->setEmbedProfile(true);
        return made;
    };
    preview = doc.getPreview(512);
    ASSERT_NE(preview, nullptr);
    text = static_cast<text_cruiser*>(queue_cruiser(preview->members.next));
    EXPECT_GT(text->text->GetColor() & 0xFF, 0x20u);
    EXPECT_STREQ(preview->cm_document->getCurrentProfile()->path().GetUTF8(), "sRGB");
    delete preview;
    canvas_host.canvas_preview = nullptr;
}

TEST(CanvasObject, FrameStackMakesTheCurrentDocumentAMovie)
{
    static multiframe_file* opened = nullptr;
    canvas doc(false);
    auto* stack = reinterpret_cast<multiframe_file*>(&doc.mosaic_tiles); // only its address is used
    qt_set_frame_stack(stack);                                           // no current document: nothing
    EXPECT_EQ(doc.frame_stack, nullptr);
    canvas_main_buffer = &doc;
    canvas_host.open_frame_stack = [](multiframe_file* s, canvas*) { opened = s; };
    qt_set_frame_stack(stack);
    EXPECT_TRUE(doc.has_file);
    EXPECT_EQ(doc.frame_stack, stack);
    EXPECT_EQ(opened, stack);
    canvas_host.open_frame_stack = nullptr;
    canvas_main_buffer = nullptr;
}

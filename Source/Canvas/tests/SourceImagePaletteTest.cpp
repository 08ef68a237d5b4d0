#include "Canvas.h"
#include "CanvasHost.h"
#include "CloneSources.h"
#include "MakePicture.h"
#include "SourceImagePalette.h"

#include "Source/Cloning/CloneSetup.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Halvane::Tavrin::SourceImagePalette;
namespace DataBinding = Halvane::Tavrin::DataBinding;

namespace
{
std::vector<std::string> calls;
std::vector<canvas*> windows;
int current_window = 0;

// Counts the property notifications of a list.
struct PropertyCounter
{
    void onEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments)
    {
        if (const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments))
            ++counts[changed->getPropertyName()];
    }
    std::map<std::string, int> counts;
};

class SourceImagePaletteTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        calls.clear();
        windows.clear();
        current_window = 0;
        canvas_host = CanvasHost();
        canvas_host.native_round_trip = [](canvas* d)
        { return make_picture(d->height, d->width, "copy", 0, false, false); };
        clone_source_host = CloneSourceHost();
        source_image_palette_host = SourceImagePaletteHost();
        source_image_palette_host.can_use_tracing_paper = [](canvas*) { return true; };
        source_image_palette_host.window_count = [] { return int(windows.size()); };
        source_image_palette_host.window_document = [](int i) { return windows[size_t(i)]; };
        source_image_palette_host.window_is_current = [](int i) { return i == current_window; };
        source_image_palette_host.select_image_command = [] { calls.push_back("select image"); };
        panel = SourceImagePalette::Instance();
        panel->Initialize();
        clone_source_host.clone_using_canvas = [](canvas* source, canvas*)
        { calls.push_back("quick clone " + std::string(source->file_name.GetUTF8())); };
        doc = Document("Doc.riff");
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        SourceImagePalette::Finalize();
        for (canvas* d : made)
            dispose_picture(d);
        canvas_main_buffer = nullptr;
        clone_source = nullptr;
        pt_to_pt_cloning = false;
        canvas_host = CanvasHost();
        clone_source_host = CloneSourceHost();
        source_image_palette_host = SourceImagePaletteHost();
        PictureRasterTest::TearDown();
    }
    canvas* Document(const char* name)
    {
        canvas* d = make_picture(10, 10, name, 0xFFFFFF, false, false);
        d->file_name = name;
        made.push_back(d);
        return d;
    }
    void AddImages(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            doc->clone_source_images.push_back(new CloneSourceImage(doc, 4, 4, name));
            doc->clone_source_prefs.current_source_name = name;
        }
    }

    SourceImagePalette* panel = nullptr;
    canvas* doc = nullptr;
    std::vector<canvas*> made;
};
} // namespace

TEST_F(SourceImagePaletteTest, OpacityIsTheComplementOfTheTransparency)
{
    AddImages({"A"});
    panel->mTracingOpacity.setValue(0.3f, nullptr);
    EXPECT_FLOAT_EQ(doc->clone_source_prefs.tracing_paper_transparency, 0.7f);

    for (const auto& [stored, shown] : {std::pair{1.2f, 0.0f}, std::pair{-0.5f, 1.0f}})
    {
        doc->clone_source_prefs.tracing_paper_transparency = stored;
        // Without tracing paper the panel's value is not stored back.
        source_image_palette_host.can_use_tracing_paper = [](canvas*) { return false; };
        panel->updatePalette(doc, false);
        EXPECT_FLOAT_EQ(panel->mTracingOpacity.getValue(), shown);
        EXPECT_FLOAT_EQ(doc->clone_source_prefs.tracing_paper_transparency, stored);
    }
}

TEST_F(SourceImagePaletteTest, ReloadReplacesTheItemsWithOneNotificationOfEach)
{
    AddImages({"A", "B", "C"});
    doc->clone_source_prefs.current_source_name = "B";
    panel->reload(true);
    PropertyCounter counter;
    DataBinding::EventHandler<PropertyCounter> handler(std::string(), &counter, &PropertyCounter::onEvent);
    panel->mSourceList.PropertyChanged()->registerForEvent(&handler);

    panel->reload(doc, false);
    EXPECT_EQ(counter.counts["list"], 1);
    EXPECT_EQ(counter.counts["selection"], 1);
    EXPECT_EQ(panel->mSourceList.count(), 3u);
    EXPECT_EQ(panel->mSourceList.getSelectedIndex(), DataBinding::kNoSelection);

    panel->setSelection();
    EXPECT_EQ(panel->mSourceList.getSelectedIndex(), 1u);
    doc->clone_source_prefs.current_source_name = "none";
    panel->reload(doc, true);
    EXPECT_EQ(panel->mSourceList.getSelectedIndex(), 0u);
    panel->reload(nullptr, true);
    EXPECT_EQ(panel->mSourceList.getSelectedIndex(), DataBinding::kNoSelection);
    panel->mSourceList.PropertyChanged()->unregisterForEvent(&handler, false);
}

TEST_F(SourceImagePaletteTest, FlyoutChoices)
{
    canvas* other = Document("Other.riff");
    windows = {doc, other};
    current_window = 0;
    panel->redoMenu();
    ASSERT_EQ(panel->mOpenFlyout.count(), 2u);
    EXPECT_TRUE(calls.empty()); // rebuilding runs no choice

    panel->mOpenFlyout.setSelectedIndex(1);
    EXPECT_EQ(calls, std::vector<std::string>{"quick clone Other.riff"});

    panel->mOpenFlyout.setSelectedIndex(0);
    EXPECT_EQ(doc->clone_source_images.size(), 1u);

    panel->mOpenFlyout.addBack(short(-2), L"Open");
    panel->mOpenFlyout.setSelectedIndex(2);
    EXPECT_EQ(calls.back(), "select image");

    calls.clear();
    panel->redoMenu();
    EXPECT_TRUE(calls.empty());
}

TEST_F(SourceImagePaletteTest, AnotherWindowsEntryQuickClonesThroughTheCanvasItself)
{
    clone_source_host.clone_using_canvas = CloneSourceHost().clone_using_canvas;
    canvas* other = Document("Other.riff");
    windows = {doc, other};
    current_window = 0;
    panel->redoMenu();
    panel->mOpenFlyout.setSelectedIndex(1);
    ASSERT_EQ(doc->clone_source_images.size(), 1u);
    EXPECT_STREQ(doc->clone_source_images[0]->name.GetUTF8(), "Other");
    EXPECT_TRUE(doc->clone_source_prefs.use_image_source);
    EXPECT_TRUE(other->clone_source_images.empty());
}

TEST_F(SourceImagePaletteTest, SamplingIsNeverImageCloning)
{
    AddImages({"A"});
    panel->enableImageSourceUI(true);
    panel->setImageSourceUI(true);
    // Opening the reference needs its window; the toggle alone counts here.
    panel->mCloneReference.setValue(true, nullptr);
    EXPECT_TRUE(panel->isImageCloningOn());
    panel->mSourceType.setValue(L"Sampling", nullptr);
    EXPECT_FALSE(panel->isImageCloningOn());
}

TEST_F(SourceImagePaletteTest, PointToPointCloningSwitchesTracingPaperOffOnce)
{
    static int toggles = 0;
    toggles = 0;
    // A placed clone point that turning sampling off drops (type 0).
    clone_max = 1;
    clone_cnt = 1;
    source_image_palette_host.is_tracing_paper_on = [] { return true; };
    source_image_palette_host.toggle_tracing_paper = [](bool, bool)
    {
        ++toggles;
        return true;
    };
    panel->disablePointToPointCloning();
    EXPECT_EQ(clone_cnt, 1);
    panel->enablePointToPointCloning();
    panel->enablePointToPointCloning();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(panel->mSourceType.getValue(), L"Sampling");
    EXPECT_TRUE(panel->mOffsetSamplingEnabled.getValue());
    panel->disablePointToPointCloning();
    EXPECT_EQ(clone_cnt, 0);
    EXPECT_FALSE(pt_to_pt_cloning);
}

TEST_F(SourceImagePaletteTest, CaptionNamesTheDocumentWhereverTheTextAsks)
{
    TestServices::Install(); // the string table is read through the services
    // No entry: the key between question marks, without the file name.
    panel->updateToBuffer(*doc);
    EXPECT_EQ(panel->mCurrentDocument.getValue(), L"?FileName?");

    TestFolder strings;
    const std::string path =
        strings.Write("Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                     "<category key=\"Clone-Source-Panel\"><string key=\"FileName\" "
                                     "value=\"{filename} - {filename}\"/></category></strings>");
    ASSERT_TRUE(
        Halvane::Tavrin::Utility::String::Table::instance()->load(TZkStringUTF8(path.c_str()), false, false));
    panel->updateToBuffer(*doc);
    EXPECT_EQ(panel->mCurrentDocument.getValue(), L"Doc.riff - Doc.riff");
}

TEST_F(SourceImagePaletteTest, WithoutImagesOnlyTheSourceTypeChanges)
{
    AddImages({"A", "B"});
    panel->reload(doc, true);
    panel->setImageSourceUI(true);
    doc->clone_source_prefs.tracing_paper_on = true;
    panel->mTracingPaperOn.setValue(false, nullptr);
    for (CloneSourceImage* image : doc->clone_source_images)
        delete image;
    doc->clone_source_images.clear();
    panel->updatePalette(doc, true);
    EXPECT_EQ(panel->mSourceType.getValue(), L"CurrentPattern");
    EXPECT_EQ(panel->mSourceList.count(), 2u) << "the list stays as it was";
    EXPECT_FALSE(panel->mTracingPaperOn.getValue());
}

TEST_F(SourceImagePaletteTest, TheSourceListHasNoTextForm)
{
    AddImages({"A", "B"});
    doc->clone_source_prefs.current_source_name = "B";
    panel->reload(doc, true);
    ASSERT_EQ(panel->mSourceList.getSelectedIndex(), 1u);
    std::wstring text = L"unchanged";
    panel->mSourceList.toString(text);
    EXPECT_EQ(text, L"");
    // Any text reads as a null key, which no item is.
    panel->mSourceList.fromString(L"B");
    EXPECT_EQ(panel->mSourceList.getSelectedIndex(), DataBinding::kNoSelection);
}

#include "Source/MenuCommands/CloneSourceCommands.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Commands/CommandParams.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Ostrand/FilePanel.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "UXUtility/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::Framework;

namespace
{
// The pixels only: enough of the native round trip for an image document.
canvas* CopyOf(canvas* document)
{
    canvas* copy = make_picture(document->height, document->width, "copy", 0, false, false);
    std::vector<uint32_t> row(static_cast<size_t>(document->width));
    for (int16_t r = 0; r < document->height; ++r)
    {
        document->pd.database()->pb_get(r, 0, document->width, row.data());
        copy->pd.database()->pb_put(r, 0, document->width, row.data());
    }
    return copy;
}

class CloneSourceCommands : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        canvas_host = CanvasHost();
        canvas_host.native_round_trip = CopyOf;
        clone_source_host = CloneSourceHost();
        doc = make_picture(40, 40, "Doc", 0xFFFFFF, false, false);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        SetOpenFileAnswer(nullptr);
        dispose_picture(doc);
        canvas_main_buffer = nullptr;
        clone_source = nullptr;
        canvas_host = CanvasHost();
        PictureRasterTest::TearDown();
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(CloneSourceCommands, SelectedImageBecomesACloneSource)
{
    // A 3 x 2 PNG: opaque red at the top left, the rest opaque blue.
    Halvane::Tavrin::Utility::ImageBuffer image;
    image.makeSolidPicture(3, 2, 0xFFFF0000u);
    image.getPixels()[0] = 0xFF0000FFu;
    const std::string path = folder + "/Model.png";
    ASSERT_TRUE(image.saveToPNG(path));

    static std::wstring asked_title;
    SetOpenFileAnswer(
        [path](const OpenFileRequest& request)
        {
            asked_title = request.title;
            return std::wstring(path.begin(), path.end());
        });
    CMDSourceImageSelectImage(CMDParams());

    ASSERT_EQ(doc->clone_source_images.size(), 1u);
    CloneSourceImage* embedded = doc->clone_source_images[0];
    EXPECT_EQ(std::string(embedded->name.GetUTF8()), "Model");
    EXPECT_EQ(embedded->width, 3);
    EXPECT_EQ(embedded->height, 2);
    uint32_t pixels[3] = {};
    ASSERT_TRUE(embedded->pixels.database()->pb_get(0, 0, 3, pixels));
    EXPECT_EQ(pixels[0], 0x00FF0000u);
    EXPECT_EQ(pixels[1], 0x000000FFu);
    EXPECT_EQ(std::string(clone_sources_folder.GetUTF8()), folder + "/");
    EXPECT_FALSE(asked_title.empty());
}

TEST_F(CloneSourceCommands, CancelledOrUnreadableFilesEmbedNothing)
{
    CMDSourceImageSelectImage(CMDParams()); // no answer: cancelled
    const std::string bad = folder + "/bad.png";
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
    SetOpenFileAnswer([bad](const OpenFileRequest&) { return std::wstring(bad.begin(), bad.end()); });
    CMDSourceImageSelectImage(CMDParams());
    EXPECT_TRUE(doc->clone_source_images.empty());
}

#include "Source/Canvas/SourceImagePalette.h"
#include "Source/Commands/WindowsMenu.h"

namespace
{
canvas* g_window_documents[2] = {nullptr, nullptr};
int g_marks[2] = {0, 0}; // stand for two edit areas

EditArea* Area(int i)
{
    return reinterpret_cast<EditArea*>(&g_marks[i]);
}

TEST_F(CloneSourceCommands, TheFlyoutListsTheWindowMenusDocuments)
{
    canvas* other = make_picture(20, 20, "Other", 0xFFFFFF, false, false);
    g_window_documents[0] = doc;
    g_window_documents[1] = other;
    canvas_host.edit_area_document = [](EditArea* area) -> canvas*
    {
        for (int i = 0; i < 2; ++i)
            if (area == Area(i))
                return g_window_documents[i];
        return nullptr;
    };
    WindowsMenuHooks saved = windows_menu_hooks();
    windows_menu_hooks().current = [] { return Area(1); };
    const std::vector<EditArea*> saved_windows = windows_on_menu;
    windows_on_menu = {Area(0), Area(1)};

    install_clone_source_commands();
    const SourceImagePaletteHost& host = source_image_palette_host;
    ASSERT_TRUE(host.window_count && host.window_document && host.window_is_current);
    EXPECT_EQ(host.window_count(), 2);
    EXPECT_EQ(host.window_document(0), doc);
    EXPECT_EQ(host.window_document(1), other);
    EXPECT_EQ(host.window_document(2), nullptr);
    EXPECT_FALSE(host.window_is_current(0));
    EXPECT_TRUE(host.window_is_current(1));
    EXPECT_FALSE(host.window_is_current(-1));

    windows_on_menu = saved_windows;
    windows_menu_hooks() = saved;
    source_image_palette_host = SourceImagePaletteHost();
    dispose_picture(other);
}
} // namespace

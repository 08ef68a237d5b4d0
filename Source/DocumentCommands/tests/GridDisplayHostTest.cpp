// The grid over the document windows: nothing changes without a current
// window; showing it redraws the views and puts tracing paper away.
#include "Source/DocumentCommands/GridDisplayHost.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/SourceImagePalette.h"
#include "Source/Document/DocWindow.h"
#include "Source/DocumentCommands/OpenDocuments.h"
#include "Source/DocumentCommands/TracingPaper.h"
#include "Source/Picture/GridSettings.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Startup/WindowStructure.h"

#include "Platform/Windows/Windows.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Document::DocWindow;
using Halvane::Tavrin::Document::EditArea;

namespace
{
class GridDisplayHost : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        clone_source_host = CloneSourceHost();
        source_image_palette_host = SourceImagePaletteHost();
        measure_window_structure();
        doc = make_picture(100, 200, "Doc", 0xFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        InstallGridDisplay();
        *global_grid_data() = grid_def();
        grid_tracing = false;
    }
    void TearDown() override
    {
        EditArea::SetCurrent(nullptr);
        delete window;
        GridDisplay::document_open = nullptr;
        GridDisplay::grid_shown_changed = nullptr;
        GridDisplay::redraw = nullptr;
        *global_grid_data() = grid_def();
        grid_tracing = false;
        Halvane::Tavrin::SourceImagePalette::Finalize();
        dispose_picture(doc);
        canvas_main_buffer = nullptr;
        clone_source = nullptr;
        clone_source_host = CloneSourceHost();
        source_image_palette_host = SourceImagePaletteHost();
        PictureRasterTest::TearDown();
    }
    void OpenWindow()
    {
        window = DocWindow::Open(doc, Rect{122, 100, 422, 500});
        ASSERT_NE(window, nullptr);
        EditArea::SetCurrent(window->GetEditArea());
        ClearInvalidatedRects(window->window());
    }
    bool Redrawn() const { return !GetInvalidatedRects(window->window()).empty(); }

    canvas* doc = nullptr;
    DocWindow* window = nullptr;
};
} // namespace

TEST_F(GridDisplayHost, WithoutADocumentWindowTheGridStaysAsItIs)
{
    toggle_grid();
    set_perspective_grid_on(true);
    EXPECT_FALSE(grid_tracing);
    EXPECT_FALSE(get_perspective_grid_on());
}

TEST_F(GridDisplayHost, ShowingTheGridRedrawsAndPutsTracingPaperAway)
{
    doc->clone_source_images.push_back(new CloneSourceImage(doc, 4, 4, "A"));
    doc->clone_source_prefs.current_source_name = "A";
    doc->clone_source_prefs.use_image_source = true;
    ASSERT_TRUE(toggle_tracing_paper(true, true));
    OpenWindow();
    toggle_grid();
    EXPECT_TRUE(grid_tracing);
    EXPECT_TRUE(Redrawn());
    EXPECT_FALSE(is_tracing_paper_on()) << "tracing paper goes under a shown grid";

    // Hiding it again leaves tracing paper off and redraws.
    ClearInvalidatedRects(window->window());
    toggle_grid();
    EXPECT_FALSE(grid_tracing);
    EXPECT_TRUE(Redrawn());
}

TEST_F(GridDisplayHost, APerspectiveChangeRedrawsTheFrontView)
{
    OpenWindow();
    EXPECT_FALSE(set_grid_vanish(get_grid_vanish()));
    EXPECT_FALSE(Redrawn()) << "nothing changed";
    ASSERT_TRUE(set_grid_vanish(Point{20, 30}));
    EXPECT_TRUE(Redrawn());
    ClearInvalidatedRects(window->window());
    ASSERT_TRUE(grid_spacing_changeproc(40 << 16));
    EXPECT_TRUE(Redrawn());
}

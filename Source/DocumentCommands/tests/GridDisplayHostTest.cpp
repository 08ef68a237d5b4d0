// The grid over the document windows: nothing changes without a current
// window; showing it redraws the views and puts tracing paper away.
#include "Source/DocumentCommands/GridDisplayHost.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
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
        canvas_host.snap_point_to_grid = nullptr;
        grid_snapping = true;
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

// The canvas snaps a window point through the picture to the shown layout
// grid (12 pixels): 17.9 goes back to 12, 18.1 on to 24.
TEST_F(GridDisplayHost, TheCanvasSnapsToTheShownGrid)
{
    OpenWindow();
    struct Case
    {
        double x;
        bool shown;
        int32_t snapped;
    } cases[] = {{17.9, true, 12 << 16}, {18.1, true, 24 << 16}, {17.9, false, int32_t(17.9 * 65536)}};
    for (const Case& c : cases)
    {
        grid_tracing = c.shown;
        int32_t point[2] = {int32_t(c.x * 65536), 5 << 16};
        ASSERT_NE(canvas_host.snap_point_to_grid, nullptr);
        canvas_host.snap_point_to_grid(point);
        EXPECT_EQ(point[0], c.snapped) << c.x;
        EXPECT_EQ(point[1], c.shown ? 0 : 5 << 16);
    }
    // Through the canvas: the picture point lands on grid lines.
    grid_tracing = true;
    Point where{157, 163}; // inside the picture, which the window centres
    int32_t fixed[2];
    doc->SnapToGrid(where, fixed);
    EXPECT_GT(fixed[0], 0);
    EXPECT_GT(fixed[1], 0);
    EXPECT_EQ(fixed[0] % (12 << 16), 0) << fixed[0];
    EXPECT_EQ(fixed[1] % (12 << 16), 0) << fixed[1];
}

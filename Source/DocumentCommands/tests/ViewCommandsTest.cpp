#include "ViewCommands.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Document/DocWindow.h"
#include "Source/Layers/LayerSelection.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Startup/WindowStructure.h"

#include "Platform/Windows/Windows.h"

#include <gtest/gtest.h>

#include <vector>

using Halvane::Tavrin::Document::DocWindow;

namespace
{
bool Same(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A 200 x 100 document, current, in a window whose content is 400 x 300.
class DocumentInWindow : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        measure_window_structure();
        doc = make_picture(100, 200, "/tmp/View.riff", 0x00FFFFFFu, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        window = DocWindow::Open(doc, Rect{122, 100, 422, 500});
        ASSERT_NE(window, nullptr);
        InstallDocumentCommandsHost();
        ClearInvalidatedRects(Window());
    }
    void TearDown() override
    {
        display_item_marquee = false;
        delete window;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    WindowRef Window() const { return window->window(); }
    std::vector<Rect> Log() const { return GetInvalidatedRects(Window()); }
    bool Logged(const Rect& r) const
    {
        for (const Rect& x : Log())
            if (Same(x, r))
                return true;
        return false;
    }

    canvas* doc = nullptr;
    DocWindow* window = nullptr;
};
} // namespace

TEST_F(DocumentInWindow, ZoomRebuildsTheViewAndRedrawsIt)
{
    // The picture's window rectangle: 200 pixels wide at 100 %.
    EXPECT_EQ(doc->visible_picture_rect.left, 100);
    EXPECT_EQ(doc->visible_picture_rect.right, 301);
    zoom_window(0x20000, window->GetEditArea(), 0);
    EXPECT_EQ(doc->view_scale, 0x20000);
    EXPECT_TRUE(Logged(Rect{0, 0, 300, 400}));
    // At 200 % it fills the 400 pixels of the window.
    EXPECT_EQ(doc->visible_picture_rect.left, 0);
    EXPECT_EQ(doc->visible_picture_rect.right, 400);

    ClearInvalidatedRects(Window());
    zoom_window(0, window->GetEditArea(), 0);
    zoom_window(0x10000, nullptr, 0);
    EXPECT_TRUE(Log().empty()) << "no zoom, no area: nothing changes";
    EXPECT_EQ(doc->view_scale, 0x20000);
}

TEST_F(DocumentInWindow, RevertToANewSizeReappliesTheZoom)
{
    zoom_window(0x8000, window->GetEditArea(), 0); // 50 %
    const Rect before = doc->visible_picture_rect;
    ClearInvalidatedRects(Window());
    ASSERT_EQ(revert_picture(60, 80, false), doc);
    EXPECT_EQ(doc->view_scale, 0x8000) << "the zoom stays";
    EXPECT_TRUE(Logged(Rect{0, 0, 300, 400})) << "the resized document is redrawn";
    // The view now shows the smaller picture, its anchor kept on it.
    EXPECT_FALSE(Same(doc->visible_picture_rect, before));
    // 80 x 60 at 50 %: 40 x 30 window pixels (bottom and right inclusive).
    EXPECT_EQ(doc->visible_picture_rect.right - doc->visible_picture_rect.left, 41);
    EXPECT_EQ(doc->visible_picture_rect.bottom - doc->visible_picture_rect.top, 31);

    // The same size and not full: nothing to re-zoom.
    ClearInvalidatedRects(Window());
    ASSERT_EQ(revert_picture(60, 80, false), doc);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DocumentInWindow, PictureRectangleRedrawsGrownByFourPixels)
{
    const Rect area{10, 20, 30, 40};
    inval_picture_rect(nullptr, &area); // the current document
    // Picture (6, 16)-(34, 44) lands 100 pixels in, bottom and right inclusive.
    EXPECT_TRUE(Logged(Rect{106, 116, 135, 145}));

    ClearInvalidatedRects(Window());
    inval_picture_rect(doc, nullptr);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].top, 96);
    EXPECT_EQ(Log()[0].left, 96);

    canvas_main_buffer = nullptr;
    ClearInvalidatedRects(Window());
    inval_picture_rect(nullptr, &area);
    EXPECT_TRUE(Log().empty()) << "no current document: nothing to redraw";
    canvas_main_buffer = doc;
}

TEST_F(DocumentInWindow, ChangedLayerBoundsRedrawWhileTheMarqueeShows)
{
    const Rect tile{0, 0, 240, 240};
    auto* l = static_cast<layer*>(make_floating_picture(doc, &tile, 0xFF000000u, true, 0, 0, false));
    ASSERT_NE(l, nullptr);
    l->origin_h = -50;
    l->origin_v = -50;
    const Rect old{-10, -10, 20, 20};

    // The marquee hidden: new bounds, no redraw.
    l->bounds = old;
    recompute_mask_bounds(l, false);
    // The document's area within the layer, which ends at 190.
    EXPECT_TRUE(Same(l->bounds, Rect{0, 0, 100, 190}));
    EXPECT_TRUE(Log().empty());

    // Shown: the union of the old and new outlines is redrawn.
    display_item_marquee = true;
    l->bounds = old;
    recompute_mask_bounds(l, false);
    const std::vector<Rect> redrawn = Log();
    ClearInvalidatedRects(Window());
    const Rect both{-10, -10, 100, 190};
    inval_picture_rect(doc, &both);
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_TRUE(Same(redrawn[0], Log()[0]));

    // Unchanged bounds: nothing to redraw.
    ClearInvalidatedRects(Window());
    recompute_mask_bounds(l, false);
    EXPECT_TRUE(Log().empty());
    dispose_picture(l);
}

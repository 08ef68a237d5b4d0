#include "DocWindow.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Startup/WindowStructure.h"

#include "Platform/Windows/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Halvane::Tavrin::Document::DocWindow;
using Halvane::Tavrin::Document::EditArea;

namespace
{
struct OpenDocument
{
    std::unique_ptr<canvas> doc;
    DocWindow* window = nullptr;
    OpenDocument(int16_t width, int16_t height, const Rect& content)
    {
        measure_window_structure();
        doc = std::make_unique<canvas>(false);
        doc->width = width;
        doc->height = height;
        doc->setFileName("Harbour.riff");
        window = DocWindow::Open(doc.get(), content);
    }
    ~OpenDocument() { delete window; }
};

bool Logged(WindowRef w, const Rect& r)
{
    for (const Rect& x : GetInvalidatedRects(w))
        if (x.top == r.top && x.left == r.left && x.bottom == r.bottom && x.right == r.right)
            return true;
    return false;
}
} // namespace

TEST(DocWindow, FrameTextRoundTripsThroughTheWindow)
{
    OpenDocument open(200, 100, Rect{122, 100, 422, 500});
    ASSERT_NE(open.window, nullptr);
    EXPECT_EQ(open.doc->getWindow(), open.window);
    EXPECT_EQ(open.doc->GetEditArea(), open.window->GetEditArea());
    EXPECT_EQ(open.window->GetEditArea()->GetCanvas(), open.doc.get());

    // The frame includes the title bar: the content's top less 22.
    const TZkStringUTF8 frame = open.doc->getFrame();
    EXPECT_STREQ(frame.GetUTF8(), "100 100 500 422");

    Rect r = open.doc->setFrame("50 60 450 360");
    EXPECT_EQ(r.top, 60);
    EXPECT_STREQ(open.doc->getFrame().GetUTF8(), "50 60 450 360");
    EXPECT_EQ(open.window->getBounds().top, 82);

    // An empty rectangle leaves the window as it is.
    open.doc->setFrame("70 80 70 300");
    EXPECT_STREQ(open.doc->getFrame().GetUTF8(), "50 60 450 360");

    // A frame saved from this window, given to a document without one,
    // comes back with its top below the title bar: the content rectangle
    // that puts the new window's frame where the old one was.
    canvas other(false);
    const Rect saved = other.setFrame(open.doc->getFrame());
    EXPECT_EQ(saved.top, 82);
    EXPECT_EQ(saved.left, 50);
}

TEST(DocWindow, ClosingTheWindowLeavesTheDocumentWithout)
{
    OpenDocument open(200, 100, Rect{122, 100, 422, 500});
    delete open.window;
    open.window = nullptr;
    EXPECT_EQ(open.doc->getWindow(), nullptr);
    EXPECT_STREQ(open.doc->getFrame().GetUTF8(), "0,0,0,0");
}

TEST(DocWindow, ViewStateAndRedraws)
{
    OpenDocument open(200, 100, Rect{122, 100, 422, 500}); // content 400 x 300
    canvas& doc = *open.doc;
    EXPECT_EQ(doc.view_scale, 0x10000);
    EXPECT_EQ(doc.raster_margin_h, 320);
    EXPECT_EQ(doc.raster_margin_v, 240);
    EXPECT_EQ(doc.raster_rect.right, 200 + 640);
    EXPECT_EQ(doc.raster_rect.bottom, 100 + 480);
    EXPECT_EQ(doc.scroll_divisor, 1);
    // The picture centred in the window.
    EXPECT_EQ(doc.visible_picture_rect.left, 100);
    EXPECT_EQ(doc.visible_picture_rect.top, 100);
    EXPECT_EQ(doc.visible_picture_rect.right, 301);

    WindowRef w = open.window->window();
    ClearInvalidatedRects(w);
    doc.Invalidate(Rect{10, 20, 30, 40}); // a picture rectangle
    EXPECT_TRUE(Logged(w, Rect{110, 120, 131, 141}));
    draw_picture(&doc, nullptr);
    EXPECT_TRUE(Logged(w, Rect{0, 0, 300, 400}));

    doc.setFileName("Renamed.riff");
    doc.UpdateWindowTitle();
    EXPECT_EQ(GetWindowTitle(w), "Renamed.riff");

    Point p{5, 6};
    open.window->LocalToGlobal(p);
    EXPECT_EQ(p.v, 127);
    EXPECT_EQ(p.h, 106);
}

TEST(DocWindow, ColourSettingsChangeRedrawsTheContent)
{
    OpenDocument open(200, 100, Rect{122, 100, 422, 500});
    WindowRef w = open.window->window();
    ClearInvalidatedRects(w);
    open.doc->setFileName("Colour.riff");
    open.doc->OnColorManagementChanged();
    EXPECT_TRUE(Logged(w, Rect{0, 0, 300, 400}));
    EXPECT_EQ(GetWindowTitle(w), "Colour.riff");
}

TEST(DocWindow, CurrentEditArea)
{
    EXPECT_EQ(EditArea::GetCurrent(), nullptr);
    {
        OpenDocument open(10, 10, Rect{100, 100, 200, 200});
        EditArea::SetCurrent(open.window->GetEditArea());
        EXPECT_EQ(EditArea::GetCurrent(), open.window->GetEditArea());
    }
    EXPECT_EQ(EditArea::GetCurrent(), nullptr);
    EXPECT_EQ(DocWindow::Open(nullptr, Rect{0, 0, 10, 10}), nullptr);
}

// After the document's size changed the window is fitted to it at the zoom,
// its top-left corner kept, no larger than the largest content.
TEST(DocWindow, ResizeFitsTheContentToTheDocumentAtItsZoom)
{
    const struct
    {
        int16_t width, height;
        int32_t zoom;
        int16_t content_width, content_height;
    } cases[] = {
        {200, 100, 0x10000, 200, 100},
        {400, 50, 0x20000, 800, 100},
        {301, 3, 0x8000, 151, 2},  // halves round up
        {3000, 9000, 0x20000, 4096, 4096},
    };
    for (const auto& c : cases)
    {
        OpenDocument open(200, 100, Rect{122, 100, 422, 500});
        canvas& doc = *open.doc;
        doc.width = c.width;
        doc.height = c.height;
        doc.view_scale = c.zoom;
        open.window->resize_window();
        const Rect content = open.window->getBounds();
        EXPECT_EQ(content.left, 100) << c.width;
        EXPECT_EQ(content.top, 122) << c.width;
        EXPECT_EQ(content.right - content.left, c.content_width) << c.width;
        EXPECT_EQ(content.bottom - content.top, c.content_height) << c.width;
        // The document's centre at the content's centre.
        EXPECT_EQ(doc.picture_anchor[0], (int32_t(c.width) << 16) / 2);
        EXPECT_EQ(doc.window_anchor[1], (int32_t(c.content_height) << 16) / 2);
    }
}

// The scroll bars show where the content's corner lies in the view's raster
// extent, and follow the view when it moves.
TEST(DocWindow, ScrollBarsFollowTheView)
{
    OpenDocument open(200, 100, Rect{122, 100, 422, 500}); // content 400 x 300
    canvas& doc = *open.doc;
    open.window->UpdateScrollBarPositions();
    const int32_t h = open.window->ScrollBarPosition(false), v = open.window->ScrollBarPosition(true);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, doc.raster_rect.right);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, doc.raster_rect.bottom);
    // The picture 30 pixels further right in the window: the corner is 30
    // raster pixels further left.
    doc.window_anchor[0] += 30 << 16;
    open.window->GetEditArea()->set_view_transform();
    open.window->UpdateScrollBarPositions();
    EXPECT_EQ(open.window->ScrollBarPosition(false), h - 30);
    EXPECT_EQ(open.window->ScrollBarPosition(true), v);
}

// A document window is found by its system window while it is open, and
// activating it highlights that window; a second activation changes
// nothing.
TEST(DocWindow, ActivationHighlightsTheWindowFoundByItsSystemWindow)
{
    OpenDocument first(10, 10, Rect{100, 100, 200, 200});
    OpenDocument second(10, 10, Rect{300, 100, 400, 200});
    WindowRef firstRef = first.window->GetWindowRef();
    EXPECT_EQ(EditArea::GetFromWindow(firstRef), first.window->GetEditArea());
    EXPECT_EQ(EditArea::GetFromWindow(second.window->GetWindowRef()), second.window->GetEditArea());
    EXPECT_EQ(EditArea::GetFromWindow(nullptr), nullptr);

    EXPECT_FALSE(first.window->isActive()) << "a new window is inactive";
    for (const bool on : {true, true, false, false, true})
    {
        first.window->Activate(on);
        EXPECT_EQ(first.window->isActive(), on);
        EXPECT_EQ(IsWindowHilited(firstRef), on);
    }
    EXPECT_FALSE(second.window->isActive()) << "the other window is left alone";

    delete first.window;
    first.window = nullptr;
    WindowRef other = NewHeadlessWindow(Rect{0, 0, 10, 10}, "not a document");
    EXPECT_EQ(EditArea::GetFromWindow(other), nullptr);
    DisposeWindow(other);
}

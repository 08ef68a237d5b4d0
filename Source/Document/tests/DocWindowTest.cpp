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

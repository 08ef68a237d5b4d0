// The document window and its edit area, the least the canvas needs: a
// window (a headless one here) showing one canvas, whose edit area keeps
// the canvas's view state and redraws picture and window rectangles.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Windows/Windows.h"

class canvas;
namespace Halvane::Tavrin::Utility
{
struct Rect;
}

namespace Halvane::Tavrin::Document
{
class DocWindow;

class View
{
public:
    explicit View(DocWindow* window) : window(window) {}
    virtual ~View() = default;
    DocWindow* getWindow() const { return window; }

private:
    DocWindow* window;
};

class EditArea : public View
{
public:
    EditArea(DocWindow* window, canvas* document);
    ~EditArea() override;

    // The active edit area, or null when no document window is current.
    static EditArea* GetCurrent();
    // The edit area of a document window's system window, or null.
    static EditArea* GetFromWindow(WindowRef window);
    static void SetCurrent(EditArea* area);
    canvas* GetCanvas() const { return document; }

    // Sets the canvas's view state from the window: the transforms from the
    // anchors, scale and rotation; the raster margins, extent and scroll
    // divisor; the clip and visible rectangles.
    void set_view_transform();
    // The content in window coordinates (origin at its top-left).
    Rect contentRect() const;
    // The whole view; a picture rectangle; a window rectangle.
    virtual void invalidate();
    virtual void invalidate(const Utility::Rect& pictureRect);
    void invalidateWindow(int left, int top, int width, int height);
    // The window's title becomes the document's file name.
    void UpdateWindowTitle();
    // Full-screen mode: the view fills the screen and keeps its size when
    // the document's changes.
    bool isFullScreenMode() const { return full_screen; }
    void SetFullScreenMode(bool on) { full_screen = on; }

private:
    canvas* document;
    bool full_screen = false;
};

class DocWindow
{
public:
    // Opens a window whose content is bounds (global) on the document, or
    // null. The document's view starts at 100 %, its centre in the middle
    // of the window.
    static DocWindow* Open(canvas* document, const Rect& bounds);
    ~DocWindow();

    // The frame (title bar included): left, top, width, height.
    void getFrame(int16_t& left, int16_t& top, int16_t& width, int16_t& height) const;
    void setFrame(int16_t left, int16_t top, int16_t width, int16_t height);
    // The content rectangle (global).
    Rect getBounds() const;
    void LocalToGlobal(Point& point) const;
    EditArea* GetEditArea() const { return edit_area; }
    WindowRef window() const { return ref; }
    WindowRef GetWindowRef() const { return ref; }
    // Highlights the window as the active one, or takes the highlight away;
    // nothing when it already is as asked.
    void Activate(bool on);
    bool isActive() const;

    // Fits the content to the document at the current zoom (no larger than
    // kLargestContent either way), keeping its top-left corner; the
    // document's centre goes to the content's centre.
    void resize_window();
    static constexpr int16_t kLargestContent = 4096;
    // Places the scroll bars for the current view: each value is where the
    // content's top-left corner lies in the view's raster extent, in steps
    // of the canvas's scroll divisor, within 0 and the extent's last step.
    void UpdateScrollBarPositions();
    int32_t ScrollBarPosition(bool vertical) const { return scroll_position[vertical ? 1 : 0]; }

    DocWindow(const DocWindow&) = delete;
    DocWindow& operator=(const DocWindow&) = delete;

private:
    DocWindow() = default;
    WindowRef ref = nullptr;
    EditArea* edit_area = nullptr;
    canvas* document = nullptr;
    int32_t scroll_position[2] = {0, 0}; // horizontal, vertical
};

// Puts the document window's entries into the canvas's host.
void InstallDocumentWindowHost();
} // namespace Halvane::Tavrin::Document

// Redraws a picture rectangle of the document (null: all of it).
void draw_picture(canvas* document, const Rect* r);

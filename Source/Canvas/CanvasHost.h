// What the canvas asks of the parts of the program built on it: the
// document window and its edit area, the native format, the Layers panel,
// thumbnails, the composited read, the selection, wet paint and impasto,
// grid snapping. Each part installs its entries when it starts (or makes its
// first object); a missing entry is a part that is not there: no window, no
// panel to tell, nothing to dry.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class cruiser;
class picture;
namespace Halvane::Tavrin::Document
{
class DocWindow;
class EditArea;
} // namespace Halvane::Tavrin::Document
namespace Halvane::Tavrin::Utility
{
struct Rect;
}

struct CanvasHost
{
    using DocWindow = Halvane::Tavrin::Document::DocWindow;
    using EditArea = Halvane::Tavrin::Document::EditArea;

    // The window's frame: left, top, width, height.
    bool (*window_get_frame)(DocWindow* window, int16_t frame[4]) = nullptr;
    void (*window_set_frame)(DocWindow* window, const int16_t frame[4]) = nullptr;
    EditArea* (*window_edit_area)(DocWindow* window) = nullptr;
    // The document of the current edit area, or null when no document
    // window is current.
    canvas* (*current_edit_area_document)() = nullptr;
    // The document an edit area shows.
    canvas* (*edit_area_document)(EditArea* area) = nullptr;
    void (*edit_area_update_title)(EditArea* area) = nullptr;
    // The whole view; a picture rectangle; a rectangle of the window
    // (left, top, width, height).
    void (*edit_area_invalidate)(EditArea* area) = nullptr;
    void (*edit_area_invalidate_rect)(EditArea* area, const Halvane::Tavrin::Utility::Rect& r) = nullptr;
    void (*edit_area_invalidate_window)(EditArea* area, int left, int top, int width, int height) = nullptr;
    // The edit area's content rectangle in window coordinates.
    bool (*edit_area_content_rect)(EditArea* area, Rect& content) = nullptr;
    // Re-applies a zoom (16.16) to the edit area: its view and a redraw.
    void (*zoom_window)(int32_t zoom, EditArea* area, int flags) = nullptr;
    // After the document's size changed: whether the edit area shows it
    // full screen; the window fitted to the new size; the view transform
    // rebuilt from the window; the scroll bars placed for the view.
    bool (*edit_area_full_screen)(EditArea* area) = nullptr;
    void (*window_resize)(DocWindow* window) = nullptr;
    void (*edit_area_set_view_transform)(EditArea* area) = nullptr;
    void (*window_update_scroll_bars)(DocWindow* window) = nullptr;
    // Passes a change to the lens layers above item (which may widen it)
    // and redraws it when asked; without lens layers a plain redraw of the
    // area (a few pixels wider) does.
    void (*inval_back)(canvas* document, cruiser* item, const Rect* area, bool redraw,
                       bool include_layer) = nullptr;

    // Writes the document in the native format to memory and reads it back
    // as a new canvas; null on failure.
    canvas* (*native_round_trip)(canvas* document) = nullptr;
    // A new canvas reduced to fit size x size, with the document's colour
    // state; null on failure.
    canvas* (*canvas_preview)(int size, canvas* document) = nullptr;
    // The composited pixels of one row run of all visible layers.
    bool (*read_composited)(canvas* document, int16_t row, int16_t column, int16_t count,
                            uint32_t* pixels) = nullptr;

    // A document became a movie over a frame stack: the movie code makes
    // and fills its sheets (alloc_sheets, init_sheets) and opens the frame
    // stack window.
    void (*open_frame_stack)(struct multiframe_file* stack, canvas* document) = nullptr;
    // Clears the Layers panel's list after its document is gone.
    void (*layers_panel_clear)() = nullptr;
    // A document was marked changed.
    void (*document_changed)(canvas* document) = nullptr;

    // The selection: its bounds (false without one); removal without
    // recording; dropping every layer into the canvas.
    bool (*selection_bounds)(canvas* document, Rect& bounds) = nullptr;
    void (*do_selection_remove)(canvas* document) = nullptr;
    void (*drop_all)(canvas* document, bool flag, bool progress) = nullptr;
    // Wet paint: dries a picture's digital wet paint (asking when needed),
    // dries all of a document's, clears impasto.
    void (*dry_digital_wet)(picture* p) = nullptr;
    void (*dry_all_digital_wet)(picture* p) = nullptr;
    void (*clear_impasto)(canvas* document, bool flag) = nullptr;
    // Moves a 16.16 picture point onto the grid while snapping is on.
    void (*snap_point_to_grid)(int32_t point[2]) = nullptr;
    // An averaged pixel around (row, column) within a 16.16 radius.
    uint32_t (*load_averaged_pixel)(picture* p, int16_t row, int16_t column, int32_t radius) = nullptr;
};

extern CanvasHost canvas_host;

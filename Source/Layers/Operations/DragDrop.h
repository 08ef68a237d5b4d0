// Layers arriving in a document window from outside it: the selected layers
// of another document copied in by the layer tool, and pictures dragged from
// other applications. The drag itself is a plain description of what is
// dragged, so that acceptance and drop are functions of it.
#pragma once

#include "Convert.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <vector>

class canvas;
class cruiser_group;
class layer;

constexpr OSErr kDragNotAccepted = -1857;

// Bits of DragDescription::attributes.
enum : uint32_t
{
    kDragHasLeftSenderWindow = 1,
    kDragInsideSenderApplication = 2,
    kDragInsideSenderWindow = 4,
};

// One dragged item: picture data (the program's own 32-bit picture stands
// in for 'PICT'), a file reference with its type, or the program's own
// layer flavour 'TFLT'.
struct DragItem
{
    bool has_picture = false;
    DrawnPicture picture;
    bool has_file = false;
    OSType file_type = 0;
    bool has_layer_flavour = false;
};

struct DragDescription
{
    uint32_t attributes = 0;
    std::vector<DragItem> items;
};

extern bool EditWinAcceptDrag;
extern bool EditWinInContent;

// Every item passes: picture data from outside the sender window and
// application, a file of type 'PICT', or (inside the application) 'TFLT'.
bool edit_window_accepts_drag(const DragDescription& drag);
// Whether the drop highlight shows for the drag at a point inside (true) or
// outside the window's port bounds; it never shows before the drag left
// its sender window.
bool edit_window_highlight(const DragDescription& drag, bool inside_port);

// Drops the drag's pictures on the document centred on where (document
// pixels, v and h); the layers made, or kDragNotAccepted.
OSErr edit_window_receive_drop(canvas* document, const DragDescription& drag, Point where);
// The layer panel's drop: no error exactly when the first item is 'TFLT'.
OSErr floater_pal_receive_drop(const DragDescription& drag);

// Copies the source group's selected layers (entering open groups) into the
// target document, each at its source position. Nothing for a missing or
// identical document.
void copy_all_selected_floaters(cruiser_group* source, canvas* target);

// The outline of a layer rectangle of width x height centred on the point:
// half each way, each half rounded towards zero.
Rect drag_outline_rect(Point where, int width, int height);

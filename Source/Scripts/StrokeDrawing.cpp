#include "StrokeDrawing.h"

#include "BrushEngine/BrushState.h"
#include "Platform/Events/Ticks.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Startup/ApplicationGlobals.h"

canvas* main_drawing_buffer = nullptr;
mask_entry* main_drawing_mask = nullptr;
IPictureDatabase* main_drawing_undo = nullptr;
int32_t cur_radius = 0;
uint32_t last_dab_color = 0;
int32_t stroke_direc = 0;
uint32_t draw_extents_timestamp = 0;
uint8_t replaying_stroke = 0;
StrokeColorModifyProc colormodifyproc = nullptr;
StrokeColorModifyProc standard_colormodifyproc = nullptr;
StrokeDrawingHost stroke_drawing_host;

namespace
{
Rect pending = {0, 0, 0, 0};

bool is_empty(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}
} // namespace

bool set_drawing_buffer()
{
    canvas* document = canvas_main_buffer;
    main_drawing_buffer = document;
    if (!document)
    {
        main_drawing_picture = nullptr;
        return false;
    }
    picture* target = dynamic_cast<picture*>(document->selected_cruiser);
    if (!target)
        target = document;
    main_drawing_picture = target;
    // A layer (not the document itself) paints its mask byte unless
    // transparency is preserved, and may pick up the colour below.
    if (pBSR)
    {
        bool on_layer = target != document;
        pBSR->layer_alpha = on_layer && !preserve_transparency;
        pBSR->pick_up_underlying = on_layer && pick_up_underlying_color;
    }
    return true;
}

void start_undo_stroke_start()
{
    if (stroke_drawing_host.open_stroke_undo && main_drawing_buffer)
        stroke_drawing_host.open_stroke_undo(main_drawing_buffer, main_drawing_mask);
}

void output_point_update(const Rect* area, int16_t, bool)
{
    if (!area || is_empty(*area))
        return;
    if (is_empty(pending))
    {
        pending = *area;
        return;
    }
    if (area->top < pending.top)
        pending.top = area->top;
    if (area->left < pending.left)
        pending.left = area->left;
    if (area->bottom > pending.bottom)
        pending.bottom = area->bottom;
    if (area->right > pending.right)
        pending.right = area->right;
}

void finish_batch_draw()
{
    if (!is_empty(pending) && stroke_drawing_host.redraw && main_drawing_buffer)
        stroke_drawing_host.redraw(main_drawing_buffer, pending);
    pending = Rect{0, 0, 0, 0};
    draw_extents_timestamp = TickCount();
}

Rect pending_stroke_extents()
{
    return pending;
}

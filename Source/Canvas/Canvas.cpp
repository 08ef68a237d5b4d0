#include "Canvas.h"

#include "GhostInfo.h"

#include "Platform/Memory/Memory.h"

canvas* canvas_main_buffer = nullptr;

canvas::canvas(bool flag) : construction_flag(flag ? 1 : 0)
{
    initqueue(&undo_queue);
    initqueue(&redo_queue);
    initqueue(&mosaic_tiles);
    initqueue(&mask_entries);
}

canvas::~canvas()
{
    if (canvas_main_buffer == this)
        canvas_main_buffer = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(ruler));
    DisposePtr(reinterpret_cast<Ptr>(guides));
    destroy_ghost_info(this);
}

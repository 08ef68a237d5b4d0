#include "Canvas.h"

#include "GhostInfo.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/SelectionWrites.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Thumbnails/ThumbnailContainer.h"

#include "Platform/Memory/Memory.h"

canvas* canvas_main_buffer = nullptr;

namespace
{
// Writes through the selection (picture module, below) obey the current document's.
[[maybe_unused]] const bool selection_document_installed = (
    SelectionDocument::find = [] { return static_cast<picture*>(canvas_main_buffer); }, true);
} // namespace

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
    release_undo_queues(this);
    delete thumbnails;
    cleanup_edges(this);
    do_selection_none(this);
    // Channel entries are layer objects of their own.
    while (!emptyqueue(&mask_entries))
    {
        queue* entry = mask_entries.next;
        remqueue(entry);
        delete static_cast<base_cruiser*>(entry);
    }
}

void release_undo_queues(canvas* document)
{
    if (!document)
        return;
    for (queue* list : {&document->undo_queue, &document->redo_queue})
        while (!emptyqueue(list))
        {
            queue* entry = list->next;
            remqueue(entry);
            OwnedPartRelease<undo_stack_entry>::Run(reinterpret_cast<undo_stack_entry*>(entry));
        }
}

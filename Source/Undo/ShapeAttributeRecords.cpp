#include "ShapeAttributeRecords.h"

#include "LayerRestore.h"
#include "UndoRecords.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Picture/Picture.h"

#include <utility>

namespace
{
shape_attr_record* Record(queue* q)
{
    return static_cast<shape_attr_record*>(q);
}

bool Ready(const queue& head)
{
    return head.next && head.prev;
}

void Exchange(shape_attr_record& r)
{
    shape* s = r.item;
    std::swap(s->flags, r.flags);
    std::swap(s->cap_join, r.cap_join);
    std::swap(s->shape_byte, r.shape_byte);
    std::swap(s->fill_color, r.fill_color);
    std::swap(s->stroke_color, r.stroke_color);
    std::swap(s->stroke_width, r.stroke_width);
    std::swap(s->miter_limit, r.miter_limit);
    std::swap(s->flatness, r.flatness);
    std::swap(s->fill_opacity, r.fill_opacity);
    std::swap(s->stroke_opacity, r.stroke_opacity);
    std::swap(s->name, r.name);
}
} // namespace

void restore_shape_attributes(undo_stack_entry* e, bool undoing)
{
    if (!e || !Ready(e->shape_attr_swaps))
        return;
    // Undo from the newest record, redo from the oldest: with two records
    // of one shape each direction ends on the state it is after.
    queue* head = &e->shape_attr_swaps;
    for (queue* q = undoing ? head->prev : head->next; q != head; q = undoing ? q->prev : q->next)
    {
        shape_attr_record* r = Record(q);
        if (!r->item)
            continue;
        Exchange(*r);
        if (layer_list_host.shape_bounds)
            layer_list_host.shape_bounds(r->item);
    }
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
    if (undo_refresh_hooks::flo_reset)
        undo_refresh_hooks::flo_reset(true);
}

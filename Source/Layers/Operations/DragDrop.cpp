#include "DragDrop.h"

#include "LayerOperations.h"
#include "PluginFloater.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"

bool EditWinAcceptDrag = false;
bool EditWinInContent = false;

namespace
{
constexpr OSType kPictType = 0x50494354; // 'PICT'
constexpr int16_t kDropUndoOperation = 39;

void Translate(cruiser* c, int dh, int dv)
{
    c->origin_h = int16_t(c->origin_h + dh);
    c->origin_v = int16_t(c->origin_v + dv);
    c->bounds.left = int16_t(c->bounds.left + dh);
    c->bounds.right = int16_t(c->bounds.right + dh);
    c->bounds.top = int16_t(c->bounds.top + dv);
    c->bounds.bottom = int16_t(c->bounds.bottom + dv);
    if (c->is_container())
    {
        cruiser_group* g = c->as_group();
        for (queue* q = g->members.next; q != &g->members; q = q->next)
            Translate(queue_cruiser(q), dh, dv);
    }
}

// The target's current layer is let go before a layer arrives.
void Receive(canvas* target, cruiser* made)
{
    for_all_floaters_of(target, [](cruiser* c) { c->selected = 0; });
    insqueue(target->members.prev, static_cast<queue*>(made));
    made->level = 1;
    made->selected = 1;
    set_floating_picture(target, made, true, false);
    target->layers_changed = true;
}

void RecordArrival(canvas* target, cruiser* made)
{
    if (init_operations_undo(kDropUndoOperation, target))
    {
        add_undo_insert(made, nullptr, target);
        done_with_undo(target);
    }
}
} // namespace

bool edit_window_accepts_drag(const DragDescription& drag)
{
    const bool outside =
        (drag.attributes & kDragHasLeftSenderWindow) && !(drag.attributes & kDragInsideSenderApplication);
    for (const DragItem& item : drag.items)
    {
        const bool picture = item.has_picture && outside;
        const bool file = item.has_file && item.file_type == kPictType;
        const bool own = item.has_layer_flavour && (drag.attributes & kDragInsideSenderApplication);
        if (!picture && !file && !own)
        {
            EditWinAcceptDrag = false;
            return false;
        }
    }
    EditWinAcceptDrag = true;
    return true;
}

bool edit_window_highlight(const DragDescription& drag, bool inside_port)
{
    if (!EditWinAcceptDrag || !(drag.attributes & kDragHasLeftSenderWindow))
        return EditWinInContent;
    EditWinInContent = inside_port;
    return EditWinInContent;
}

OSErr edit_window_receive_drop(canvas* document, const DragDescription& drag, Point where)
{
    if (!document)
        return kDragNotAccepted;
    if (drag.attributes & (kDragInsideSenderWindow | kDragInsideSenderApplication))
        return noErr;
    for (const DragItem& item : drag.items)
    {
        if (!item.has_picture)
            continue;
        layer* made = convert_PICT_to_floater(item.picture);
        if (!made)
            return kDragNotAccepted;
        Receive(document, made);
        recompute_mask_bounds(made, false);
        // Centred on the drop point.
        const int width = item.picture.width, height = item.picture.height;
        Translate(made, where.h - width / 2 - made->bounds.left, where.v - height / 2 - made->bounds.top);
        RecordArrival(document, made);
    }
    return noErr;
}

OSErr floater_pal_receive_drop(const DragDescription& drag)
{
    return !drag.items.empty() && drag.items.front().has_layer_flavour ? OSErr(noErr) : OSErr(kDragNotAccepted);
}

namespace
{
bool CopySelected(cruiser_group* source, canvas* target)
{
    for (queue* q = source->members.next; q != &source->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        if (c->kind == kCruiserGroup && c->open)
        {
            if (!CopySelected(static_cast<cruiser_group*>(c), target))
                return false;
            continue;
        }
        if (!c->selected)
            continue;
        const Rect area = {target->op_rect.top, target->op_rect.left,
                           int16_t(target->op_rect.top + (c->bounds.bottom - c->bounds.top)),
                           int16_t(target->op_rect.left + (c->bounds.right - c->bounds.left))};
        cruiser* copy = duplicate_cruiser(c, &area);
        if (!copy)
            return false;
        assign_parent_pic(target, copy);
        Receive(target, copy);
        if (copy->kind == kCruiserGroup)
            compute_group_rect(copy->as_group());
        Translate(copy, c->bounds.left - copy->bounds.left, c->bounds.top - copy->bounds.top);
        RecordArrival(target, copy);
        inval_back(target, copy, &c->bounds, true, true);
    }
    return true;
}
} // namespace

void copy_all_selected_floaters(cruiser_group* source, canvas* target)
{
    if (!source || !target || source == static_cast<cruiser_group*>(target))
        return;
    CopySelected(source, target);
}

Rect drag_outline_rect(Point where, int width, int height)
{
    const int halfW = width / 2, halfH = height / 2;
    return Rect{int16_t(where.v - halfH), int16_t(where.h - halfW), int16_t(where.v + halfH),
                int16_t(where.h + halfW)};
}

// The top-level group around a layer, so that a restore that moved or
// resized the layer can recompute the bounds that contain it.
#include "UndoOperations.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Layers/LayerListTraversal.h"

namespace
{
// A member whose own members are searched: a group, or a pixel layer that
// holds floating items.
bool HoldsMembers(cruiser* member)
{
    return member->kind == kCruiserGroup || (member->kind == kCruiserPixels && member->is_container());
}

// Ends the descent should a group ever hold itself.
constexpr int kMaxDepth = 4096;
} // namespace

void floater_traverse(cruiser_group* group, short depth)
{
    if (!group || depth > kMaxDepth)
        return;
    queue* head = &group->members;
    if (!head->prev || emptyqueue(head))
        return;
    for (queue* q = head->prev; q && q != head; q = q->prev)
    {
        cruiser* member = queue_cruiser(q);
        if (member == ocg_pic)
        {
            flt_aborted = true;
            return;
        }
        if (!HoldsMembers(member))
            continue;
        floater_traverse(member->as_group(), short(depth + 1));
        if (flt_aborted)
        {
            if (depth == 1)
                flt_outermost_pic = member;
            return;
        }
    }
}

cruiser_group* undo_outermost_enclosing_group(cruiser_group* document, cruiser* layer)
{
    ocg_pic = layer;
    flt_aborted = false;
    flt_outermost_pic = nullptr;
    if (!document || !layer)
        return nullptr;
    queue* head = &document->members;
    if (!head->prev || emptyqueue(head))
        return nullptr;
    for (queue* q = head->prev; q && q != head; q = q->prev)
    {
        cruiser* member = queue_cruiser(q);
        if (member == ocg_pic)
        {
            flt_aborted = true;
            return nullptr; // a top-level member has no group around it
        }
        if (!HoldsMembers(member))
            continue;
        floater_traverse(member->as_group(), 2);
        if (flt_aborted)
        {
            flt_outermost_pic = member;
            return member->as_group();
        }
    }
    return flt_outermost_pic ? flt_outermost_pic->as_group() : nullptr;
}

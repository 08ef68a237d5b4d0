#include "GroupMoves.h"

#include "Source/Layers/Cruiser.h"

void add_delta_group(cruiser* item, int16_t dh, int16_t dv)
{
    if (!item)
        return;
    item->origin_h = int16_t(item->origin_h + dh);
    item->origin_v = int16_t(item->origin_v + dv);
    item->bounds.left = int16_t(item->bounds.left + dh);
    item->bounds.right = int16_t(item->bounds.right + dh);
    item->bounds.top = int16_t(item->bounds.top + dv);
    item->bounds.bottom = int16_t(item->bounds.bottom + dv);
    if (item->is_container())
    {
        cruiser_group* group = item->as_group();
        for (queue* q = group->members.next; q != &group->members; q = q->next)
            add_delta_group(queue_cruiser(q), dh, dv);
    }
}

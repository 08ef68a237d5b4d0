#include "LayerSelection.h"

#include "Cruiser.h"

bool display_item_marquee = false;

void clear_all_selected(cruiser_group* root)
{
    if (!root)
        return;
    queue* head = &root->members;
    if (emptyqueue(head))
        return;
    for (queue* q = head->next; q != head; q = q->next)
    {
        cruiser* layer = queue_cruiser(q);
        layer->selected = 0;
        if (layer->kind == kCruiserGroup)
            clear_all_selected(layer->as_group());
    }
}

#include "Channels.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentChannels.h"

#include <new>

mask_entry* new_mask(canvas* document, picture* owner, int16_t mask_type, const TZkStringUTF8& name,
                     const void*)
{
    if (!document)
        return nullptr;
    auto* entry = new (std::nothrow) mask_entry();
    if (!entry)
        return nullptr;
    entry->name = name;
    entry->mask_type = mask_type;
    entry->number = document->next_mask_number++;
    entry->owner = owner;
    insqueue(document->masks.prev, entry);
    return entry;
}

void select_mask(canvas* document, mask_entry* entry, bool)
{
    if (!document)
        return;
    for (queue* q = document->masks.next; q && q != &document->masks; q = q->next)
        static_cast<mask_entry*>(static_cast<base_cruiser*>(q))->selected = q == entry;
}

mask_entry* current_mask(const canvas* document)
{
    if (!document)
        return nullptr;
    for (queue* q = document->masks.next; q && q != &document->masks; q = q->next)
        if (auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q)); entry->selected)
            return entry;
    return nullptr;
}

void dispose_mask_params(picture* p)
{
    if (!p)
        return;
    while (!emptyqueue(&p->channels))
    {
        queue* entry = p->channels.next;
        remqueue(entry);
        delete static_cast<base_cruiser*>(entry);
    }
}

void InstallChannels()
{
    DocumentChannels::new_mask = new_mask;
    DocumentChannels::select_mask = select_mask;
}

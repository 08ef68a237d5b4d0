#include "UndoOperations.h"

#include "Source/Canvas/Canvas.h"

#include <new>

namespace
{
canvas* DocumentOr(canvas* document)
{
    return document ? document : canvas_main_buffer;
}
} // namespace

undo_stack_entry* open_undo_entry(canvas* document)
{
    document = DocumentOr(document);
    if (!document || emptyqueue(&document->undo_queue))
        return nullptr;
    auto* newest = dynamic_cast<undo_stack_entry*>(undo_entry_of(document->undo_queue.next));
    return newest && newest->open ? newest : nullptr;
}

bool init_operations_undo(int16_t operation, canvas* document)
{
    document = DocumentOr(document);
    if (!document)
        return false;
    // An entry left open by an operation that never finished is closed
    // first: each operation undoes on its own.
    if (undo_stack_entry* left = open_undo_entry(document))
        left->open = false;
    auto* entry = new (std::nothrow) undo_stack_entry();
    if (!entry)
        return false;
    entry->operation = operation;
    entry->document = document;
    insqueue(&document->undo_queue, entry);
    return true;
}

bool add_undo_insert(cruiser* layer, picture* group, canvas* document)
{
    document = DocumentOr(document);
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry || !layer)
        return false;
    try
    {
        entry->inserted.push_back({layer, group ? group : document});
        entry->changes.push_back({undo_layer_change::kInserted, layer, nullptr});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

namespace
{
bool Linked(const queue* link)
{
    return link && link->next && link->prev;
}

void Unlink(queue* link)
{
    remqueue(link);
    link->next = link->prev = nullptr;
}

// Moves a layer and, when it holds any, its members.
void Translate(cruiser* item, int16_t dh, int16_t dv)
{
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
            Translate(queue_cruiser(q), dh, dv);
    }
}

undo_layer_change* NoteChange(undo_layer_change::Kind kind, cruiser* layer, canvas* document)
{
    undo_stack_entry* entry = open_undo_entry(DocumentOr(document));
    queue* link = layer ? static_cast<queue*>(layer) : nullptr;
    if (!entry || !Linked(link))
        return nullptr;
    try
    {
        entry->changes.push_back({kind, layer, link->prev});
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return &entry->changes.back();
}
} // namespace

undo_stack_entry::~undo_stack_entry()
{
    const auto owned = undone ? undo_layer_change::kInserted : undo_layer_change::kDeleted;
    for (const undo_layer_change& change : changes)
        if (change.kind == owned && !Linked(static_cast<queue*>(change.layer)))
            dispose_cruiser(change.layer);
}

void undo_stack_entry::undo_layer_changes()
{
    if (undone || open)
        return;
    // Each change is undone against the state right after it, so the links
    // noted are in their lists again when their turn comes.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
    {
        queue* link = static_cast<queue*>(it->layer);
        if (it->kind == undo_layer_change::kTranslated)
        {
            Translate(it->layer, int16_t(-it->dh), int16_t(-it->dv));
            continue;
        }
        if (Linked(link))
            Unlink(link);
        if (it->kind != undo_layer_change::kInserted)
            insqueue(it->after, link);
    }
    undone = true;
    if (document)
        document->layers_changed = true;
}

bool add_undo_delete(cruiser* layer, canvas* document)
{
    if (!NoteChange(undo_layer_change::kDeleted, layer, document))
        return false;
    Unlink(static_cast<queue*>(layer));
    return true;
}

bool add_undo_move(cruiser* layer, canvas* document)
{
    return NoteChange(undo_layer_change::kMoved, layer, document) != nullptr;
}

bool add_undo_trans(cruiser* layer, int16_t dh, int16_t dv, canvas* document)
{
    undo_layer_change* change = NoteChange(undo_layer_change::kTranslated, layer, document);
    if (!change)
        return false;
    change->dh = dh;
    change->dv = dv;
    return true;
}

bool undo_layer_operations(canvas* document)
{
    document = DocumentOr(document);
    if (!document || emptyqueue(&document->undo_queue))
        return false;
    auto* entry = dynamic_cast<undo_stack_entry*>(undo_entry_of(document->undo_queue.next));
    if (!entry || entry->open || entry->undone)
        return false;
    entry->undo_layer_changes();
    remqueue(entry);
    insqueue(&document->redo_queue, entry);
    return true;
}

void done_with_undo(canvas* document)
{
    if (undo_stack_entry* entry = open_undo_entry(document))
        entry->open = false;
}

void done_with_undo()
{
    done_with_undo(nullptr);
}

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
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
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

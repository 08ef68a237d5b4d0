#include "Canvas.h"

#include <new>

int16_t max_undo_vector = 5;

struct canvas::CMetaUndo
{
    canvas* document = nullptr;
    base_undo_stack_entry* group = nullptr; // owned until committed
    std::wstring category;
    std::wstring key;
    int16_t string_index = 0;
};

namespace
{
queue* MembersOf(base_undo_stack_entry* group)
{
    return group && meta_undo_hooks::group_members ? meta_undo_hooks::group_members(group) : nullptr;
}

// A group's newest member, or the entry itself.
base_undo_stack_entry* NewestOf(queue* head)
{
    if (emptyqueue(head))
        return nullptr;
    base_undo_stack_entry* entry = undo_entry_of(head->next);
    if (entry->entry_type != 1)
        return entry;
    queue* members = MembersOf(entry);
    return members && !emptyqueue(members) ? undo_entry_of(members->next) : nullptr;
}

void DropOldest(queue* head)
{
    queue* oldest = head->prev;
    remqueue(oldest);
    dispose_undo_stack_entry(undo_entry_of(oldest));
}
} // namespace

queue* canvas::get_undo_stack()
{
    queue* members = meta_undo_depth > 0 && meta_undo ? MembersOf(meta_undo->group) : nullptr;
    return members ? members : &undo_queue;
}

queue* canvas::get_redo_stack()
{
    queue* members = meta_undo_depth > 0 && meta_undo ? MembersOf(meta_undo->group) : nullptr;
    return members ? members : &redo_queue;
}

base_undo_stack_entry* canvas::get_latest_commited_undo()
{
    return NewestOf(&undo_queue);
}

base_undo_stack_entry* canvas::get_latest_commited_redo()
{
    return NewestOf(&redo_queue);
}

base_undo_stack_entry* canvas::get_latest_active_undo()
{
    queue* members = meta_undo_depth > 0 && meta_undo ? MembersOf(meta_undo->group) : nullptr;
    if (members && !emptyqueue(members))
        return undo_entry_of(members->next);
    return get_latest_commited_undo();
}

base_undo_stack_entry* canvas::get_latest_active_redo()
{
    queue* members = meta_undo_depth > 0 && meta_undo ? MembersOf(meta_undo->group) : nullptr;
    if (members && !emptyqueue(members))
        return undo_entry_of(members->prev);
    return get_latest_commited_redo();
}

void canvas::clean_undo_stack()
{
    if (!emptyqueue(&undo_queue) && countqueue(&undo_queue) >= max_undo_vector)
        DropOldest(&undo_queue);
}

void canvas::clean_redo_stack()
{
    while (!emptyqueue(&redo_queue))
    {
        queue* front = redo_queue.next;
        remqueue(front);
        dispose_redo_stack_entry(undo_entry_of(front));
    }
}

void canvas::dispose_undo_redo()
{
    release_undo_queues(this);
}

namespace
{
int16_t Start(canvas* document, int16_t string_index, const std::wstring& category, const std::wstring& key,
              int16_t operation)
{
    if (document->meta_undo_depth <= 0)
    {
        document->meta_undo_depth = 0;
        auto* record = new (std::nothrow) canvas::CMetaUndo();
        if (!record)
            return 0;
        record->document = document;
        record->string_index = string_index;
        try
        {
            record->category = category;
            record->key = key;
        }
        catch (const std::bad_alloc&)
        {
            delete record;
            return 0;
        }
        document->clean_redo_stack();
        document->clean_undo_stack();
        record->group = meta_undo_hooks::make_group ? meta_undo_hooks::make_group(operation) : nullptr;
        queue* members = MembersOf(record->group);
        if (!members)
        {
            dispose_undo_stack_entry(record->group);
            delete record;
            return 0;
        }
        document->meta_undo = record;
        document->undo_stack = members;
        document->redo_stack = members;
    }
    return ++document->meta_undo_depth;
}
} // namespace

int16_t canvas::startMetaUndo(int16_t string_index, int16_t operation)
{
    return Start(this, string_index, std::wstring(), std::wstring(), operation);
}

int16_t canvas::startMetaUndo(const std::wstring& category, const std::wstring& key, int16_t operation)
{
    return Start(this, 0, category, key, operation);
}

void canvas::finalizeMetaUndo(bool commit)
{
    // An unmatched close (nothing open) would take the depth below zero and
    // keep the next start from opening a group.
    if (meta_undo_depth <= 0 || !meta_undo)
        return;
    if (--meta_undo_depth != 0)
        return;
    CMetaUndo* record = meta_undo;
    base_undo_stack_entry* group = record->group;
    meta_undo = nullptr;
    undo_stack = &undo_queue;
    redo_stack = &redo_queue;
    if (commit)
    {
        insqueue(&undo_queue, group);
        if (meta_undo_hooks::update_state)
            meta_undo_hooks::update_state();
    }
    queue* members = MembersOf(group);
    if (members && !emptyqueue(members) && meta_undo_hooks::description && meta_undo_hooks::describe_members)
    {
        std::wstring text = meta_undo_hooks::description(record->string_index, record->category, record->key);
        if (text.size() < 512)
            meta_undo_hooks::describe_members(group, text);
    }
    if (!commit)
        dispose_undo_stack_entry(group);
    delete record;
}

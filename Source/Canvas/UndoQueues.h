// The undo entries as the canvas keeps them: objects linked into the
// document's undo and redo queues (newest first) by the queue node they
// derive from. The undo library defines the entries; the canvas only
// disposes of them.
#pragma once

#include "Utility/queue.h"

#include <cstdint>

class canvas;

class base_undo_stack_entry : public queue
{
public:
    // 0 for a single entry, 1 for a group of entries.
    explicit base_undo_stack_entry(int type) : queue{this, this}, entry_type(type) {}
    virtual ~base_undo_stack_entry() = default;
    virtual void undo(bool dispose, queue* destination, queue* context, bool* wet_done) = 0;
    virtual void redo(queue* destination, queue* context, bool* wet_done) = 0;
    virtual void done_with_undo() = 0;
    virtual void undo_redo_inner(bool undoing, queue* context, bool* wet_done) = 0;

    int32_t entry_type;

    base_undo_stack_entry(const base_undo_stack_entry&) = delete;
    base_undo_stack_entry& operator=(const base_undo_stack_entry&) = delete;
};

// The entry a queue node belongs to (null for null).
inline base_undo_stack_entry* undo_entry_of(queue* node)
{
    return node ? static_cast<base_undo_stack_entry*>(node) : nullptr;
}

// Destroy an entry already taken out of its queue; null is ignored.
void dispose_undo_stack_entry(base_undo_stack_entry* entry);
void dispose_redo_stack_entry(base_undo_stack_entry* entry);

// Disposes every entry of the undo queue, oldest first, then of the redo
// queue.
void release_undo_queues(canvas* document);

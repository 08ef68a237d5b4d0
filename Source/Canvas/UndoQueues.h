// The undo entries as the canvas keeps them: objects linked into the
// document's undo and redo queues (newest first) by the queue node they
// derive from. The undo library defines the entries; the canvas only
// disposes of them.
#pragma once

#include "Utility/queue.h"

#include <cstdint>
#include <string>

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

// The number of undo levels (1 to 255); 5 until the stored setting loads.
extern int16_t max_undo_vector;

// What the canvas needs of group entries, installed by the undo library:
// the canvas keeps the queues, the undo library owns the entry types.
struct meta_undo_hooks
{
    // A new empty group with the operation number, or null.
    static inline base_undo_stack_entry* (*make_group)(int16_t operation) = nullptr;
    // The member queue of a group entry.
    static inline queue* (*group_members)(base_undo_stack_entry* group) = nullptr;
    // Gives every member of the group the description.
    static inline void (*describe_members)(base_undo_stack_entry* group, const std::wstring& text) = nullptr;
    // The description of a group: indexed string list 17 when index > 0,
    // else the string table's (category, key).
    static inline std::wstring (*description)(int16_t index, const std::wstring& category,
                                              const std::wstring& key) = nullptr;
    // Refreshes the Undo and Redo enable state.
    static inline void (*update_state)() = nullptr;
};

// Undo entries of operations that change a document's layers: the entry is
// opened before the layers change, each change is noted in it, and it is
// closed when the operation is done. Entries sit at the front of the
// canvas's undo queue, newest first.
//
// Main thread only.
#pragma once

#include "Source/Canvas/UndoQueues.h"

#include "Source/Picture/PictureDatabaseHandle.h"
#include "Utility/queue.h"

#include <cstdint>
#include <vector>

class canvas;
class cruiser;
class picture;

// One noted insertion: the layer and the list (a group or the document) it
// went into.
struct undo_insert_record
{
    cruiser* layer;
    picture* group;
};

// The entry of one operation, listed in the canvas's undo queue by the
// queue node it derives from. Undoing and redoing it belong to the undo
// engine; so far an entry only records what its operation changed.
class undo_stack_entry : public base_undo_stack_entry
{
public:
    undo_stack_entry() : base_undo_stack_entry(0) {}
    void undo(bool, queue*, queue*, bool*) override {}
    void redo(queue*, queue*, bool*) override {}
    void done_with_undo() override { open = false; }
    void undo_redo_inner(bool, queue*, bool*) override {}

    int16_t operation = 0;
    canvas* document = nullptr;
    // Still taking changes (until done_with_undo).
    bool open = true;
    std::vector<undo_insert_record> inserted;
    // Painted tiles are saved here before their first change, one database
    // for each of the picture's handles.
    picture_database pd, wd, dd, fd, td;
};

// Opens the entry of one operation on document (the current document for
// null). False without a document or when memory is short.
bool init_operations_undo(int16_t operation, canvas* document);
// Notes in the open entry of document (the current one for null) that layer
// was inserted into group (the document for null). False when no entry is
// open or memory is short.
bool add_undo_insert(cruiser* layer, picture* group, canvas* document);
// Closes the open entry of the current document.
void done_with_undo();
void done_with_undo(canvas* document);

// The newest entry of document when it is still open, else null.
undo_stack_entry* open_undo_entry(canvas* document);

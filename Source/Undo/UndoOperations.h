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

// One change of a layer's place, in the order made: the layer and the link
// it followed before the change (for an insertion, none); a translation's
// offset in whole pixels.
struct undo_layer_change
{
    enum Kind : uint8_t
    {
        kInserted,
        kDeleted,
        kMoved,
        kTranslated,
    };
    Kind kind;
    cruiser* layer;
    queue* after;
    int16_t dh = 0;
    int16_t dv = 0;
};

// The entry of one operation, listed in the canvas's undo queue by the
// queue node it derives from. It records what its operation changed in the
// layer tree and undoes it, newest change first.
class undo_stack_entry : public base_undo_stack_entry
{
public:
    undo_stack_entry() : base_undo_stack_entry(0) {}
    // Frees whichever layers are out of the document: removed ones until
    // the entry is undone, inserted ones after.
    ~undo_stack_entry() override;
    void undo(bool, queue*, queue*, bool*) override { undo_layer_changes(); }
    void redo(queue*, queue*, bool*) override {}
    void done_with_undo() override { open = false; }
    void undo_redo_inner(bool, queue*, bool*) override {}

    // Moved layers go back, removed ones are linked again, inserted ones
    // unlinked; once only.
    void undo_layer_changes();

    int16_t operation = 0;
    canvas* document = nullptr;
    // Still taking changes (until done_with_undo).
    bool open = true;
    std::vector<undo_insert_record> inserted;
    // Every change of place, insertions included.
    std::vector<undo_layer_change> changes;
    bool undone = false;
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
// Unlinks layer from the list holding it and notes it in the open entry of
// document (the current one for null), which keeps it. False, with nothing
// changed, when no entry is open, layer is not linked or memory is short.
bool add_undo_delete(cruiser* layer, canvas* document);
// Notes in the open entry that layer, still linked where it is, is about to
// move; undo puts it back there. False as for add_undo_delete.
bool add_undo_move(cruiser* layer, canvas* document);
// Notes in the open entry that layer (with its members, when it holds any)
// was moved by (dh, dv) pixels. False as for add_undo_delete.
bool add_undo_trans(cruiser* layer, int16_t dh, int16_t dv, canvas* document);
// Undoes the newest closed entry of document and moves it to the redo
// queue. False when there is nothing to undo.
bool undo_layer_operations(canvas* document);
// Closes the open entry of the current document.
void done_with_undo();
void done_with_undo(canvas* document);

// The newest entry of document when it is still open, else null.
undo_stack_entry* open_undo_entry(canvas* document);

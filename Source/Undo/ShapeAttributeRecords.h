// The restore of kind 32: the shape attribute records that
// add_shape_attr_swap took before an operation are exchanged with the
// shapes, so one record serves undo and redo.
//
// Main thread only.
#pragma once

class undo_stack_entry;

// Each record exchanged with its shape, from the newest when undoing and
// from the oldest when redoing.
void restore_shape_attributes(undo_stack_entry* entry, bool undoing);

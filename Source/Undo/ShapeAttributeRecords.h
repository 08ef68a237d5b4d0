// Records of a shape's attributes (style, colours, widths, opacities and
// name) taken before an operation changes them; the restore of kind 32
// exchanges them with the shapes, so one record serves undo and redo.
//
// Main thread only.
#pragma once

#include "Utility/queue.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class shape;
class undo_stack_entry;

struct shape_attr_record
{
    queue link;
    shape* item;
    uint32_t flags;
    TZkStringUTF8 name;
    uint8_t style[2];
    uint32_t fill_color;
    uint32_t stroke_color;
    int32_t stroke_width; // 16.16
    int32_t miter_limit;  // 16.16
    int16_t flatness;
    uint16_t fill_opacity;
    uint16_t stroke_opacity;
};

// Appends the shape's attributes to the current document's open entry;
// false without one or when memory is short.
bool add_shape_attr_swap(shape* item);
// Kind 32: each record exchanged with its shape, from the newest when
// undoing and from the oldest when redoing.
void restore_shape_attributes(undo_stack_entry* entry, bool undoing);
void dispose_shape_attr_records(undo_stack_entry* entry);

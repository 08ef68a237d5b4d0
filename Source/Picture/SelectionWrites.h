// Writes of computed rows and columns through the document's selection,
// and reads of a span as it was before the current undoable operation.
//
// The selection is the mask byte of the document's own pixels: 0 lets the
// new pixel through, 255 keeps the old one, values between blend. A
// layer's pixel (row, column) lies over the document pixel at (row +
// origin_v, column + origin_h). `fresh` is the computed span, changed in
// place; `old` the target's current pixels of the same span, or null.
//
// These run inside parallel regions of effects with the calling thread's
// scan buffers; size them beforehand (reallocate_ppof_buffer) on one
// thread. Inside a region a span longer than the buffers is a caller's
// fault: it asserts in debug builds and otherwise takes private memory, so
// the write still happens and no other thread's buffers are touched.
#pragma once

#include "PictureDatabaseHandle.h"

#include <cstdint>

class picture;
class canvas;
class IEffectArguments;

// The canvas library installs how the current document is found.
struct SelectionDocument
{
    using Find = picture* (*)();
    static inline Find find = nullptr;
};

// The undo library installs how a canvas's current undo entry is read: the
// picture it was opened for and the database of the tiles it saved. False
// when the canvas has no open entry.
struct CurrentUndoTiles
{
    using Find = bool (*)(canvas* document, picture** opened_for, picture_database* saved);
    static inline Find find = nullptr;
};

void pic_put_obey_frisket(picture* target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                          uint32_t* old);
void pic_put_obey_frisket(IEffectArguments* arguments, int16_t row, int16_t column, int16_t count,
                          uint32_t* fresh, uint32_t* old);
void pic_put_column_obey_frisket(picture* target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                                 uint32_t* old);
void pic_put_column_obey_frisket(IEffectArguments* arguments, int16_t row, int16_t column, int16_t count,
                                 uint32_t* fresh, uint32_t* old);

// Blends `fresh` back toward `old` by the selection without writing
// (alpha: the mask byte blends too, over a layer). Returns `fresh`, or null
// when there is no target or no `old`.
uint32_t* restore_frisket_mask(picture* target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                               uint32_t* old, bool alpha);
uint32_t* restore_frisket_mask(IEffectArguments* arguments, int16_t row, int16_t column, int16_t count,
                               uint32_t* fresh, uint32_t* old, bool alpha);

// The span as it was when the document's current undo entry opened: tiles
// the entry saved come from its copy, others from the live pixels. False
// (out untouched) when there is no open entry or the read fails.
bool pb_get_xundo(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out);

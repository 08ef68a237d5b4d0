// The undo entry of painting on the drawing target: opened on the layer or
// the document the stroke paints, marked as painting (restored by tile
// swap) and, when a cloning stroke copies the source's selection or a mask
// is painted, as saving the selection too.
#pragma once

class canvas;
class mask_entry;

// Opens the entry of the given undo kind on the current drawing target;
// false (and main_drawing_undo null) when none was opened.
bool start_undo_for_painting(short kind);
// The stroke's opener (kind 1), as the stroke life cycle calls it.
void open_painting_undo(canvas* document, mask_entry* mask);
// The stroke's end: undo errors of the operation are told (alert 249), the
// entry is closed and the menus brought up to date.
void end_painting_undo();
// Installs the openers and the end for the stroke life cycle and for
// playback's frames.
void install_painting_undo();

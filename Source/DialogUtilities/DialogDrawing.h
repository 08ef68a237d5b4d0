// The legacy dialog drawers' helpers: items by number, the pen colour, and
// the box framed around a titled group of items. They draw into the current
// port.
#pragma once

#include "Platform/Dialogs/Dialogs.h"

#include <cstdint>

// The item's kind, handle and rectangle, items inside embedding controls
// included (every item of these dialogs is reached by its number).
void EmbeddedGetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* kind, Handle* handle,
                           Rect* rect);
// The pen colour from 0x00RRGGBB.
void set_draw_color(uint32_t colour);
// Frames the rectangle's edge pixels (black when
// dimmed is false, grey 0x808080 when true), leaving the top edge open
// under the item's title: from 8 pixels past the left edge, the title's
// width and 2 pixels on each side. The title's text is the dialog's to
// draw. The pen colour is restored.
void frame_the_titled_box(DialogRef dialog, const Rect& rect, DialogItemIndex item, bool dimmed);

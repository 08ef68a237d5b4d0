// The builder that describes a script's fields to the script-list editor
// (mode 4 of the handlers). Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

// One entry of the script list.
struct script_list_element
{
    TZkStringUTF8 label;
    int32_t offset = 0;
    int32_t size = 0;
    uint16_t flags = 0;
    int16_t kind = 0;
    int16_t group_level = 0;
    int16_t short_min = 0;
    int16_t short_max = 0;
    int32_t long_min = 0;
    int32_t long_max = 0;
    double double_min = 0.0;
    double double_max = 0.0;
};

typedef void (*script_list_element_proc)(const script_list_element& element, int32_t index);
// The procedure entries are handed to, the index of the next entry and the
// nesting level of new entries.
extern script_list_element_proc sl_elt_proc;
extern int32_t sl_index;
extern int16_t script_group_level;

// A 16-bit integer field (kind 5, 2 bytes) labelled by item label of string
// list 24, at offset in the script.
void add_sl_short(int16_t label, int32_t offset, int16_t minimum, int16_t maximum);
// A 32-bit integer field (kind 11, 4 bytes); bounds with the minimum not
// below the maximum mean none.
void add_sl_long(int16_t label, int32_t offset, int32_t minimum, int32_t maximum);
// A float field (kind 13, 4 bytes); bounds with the minimum not below the
// maximum mean none.
void add_sl_float(int16_t label, int32_t offset, float minimum, float maximum);
// A colour field, a 32-bit pixel (kind 15, 4 bytes).
void add_sl_Pixel(int16_t label, int32_t offset);
// A check box stored in one byte (kind 1).
void add_sl_char_check_box(int16_t label, int32_t offset);
// A check box stored in 16 bits (kind 2).
void add_sl_check_box(int16_t label, int32_t offset);
// A row of count radio buttons stored in 16 bits (kind 3); the text of
// choice v is item label + v of string list 24.
void add_sl_radio_buttons(int16_t label, int32_t offset, int16_t count);
// A double stored in its 12-byte extended form (kind 14).
void add_sl_double(int16_t label, int32_t offset, double minimum, double maximum);
// A Pascal string of bytes bytes in the stream (kind 16).
void add_sl_pascal_string(int16_t label, int32_t offset, int32_t bytes);
// A 16-bit choice shown with the items of menu menu_id (kind 4, 2 bytes):
// the stored value plus item_offset is the item; bounded by the menu's item
// count when the menu is installed, else 0. The label stays empty.
void add_sl_popup(int16_t menu_id, int32_t offset, int32_t item_offset);
// A 16.16 slider (kind 6, 4 bytes) from minimum to maximum; the step and the
// display argument are not kept.
void add_sl_slider_fixed(int16_t label, int32_t offset, int32_t minimum, int32_t maximum, int32_t step,
                         int16_t last);

// Kinds of the entries above.
enum : int16_t
{
    kScriptListPopup = 4,
    kScriptListShort = 5,
    kScriptListFixedSlider = 6,
};

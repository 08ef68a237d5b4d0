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
    double step = 0.0; // sliders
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

// Kinds of the entries below.
enum : int16_t
{
    kScriptListPopup = 2,
    kScriptListShort = 5,
    kScriptListFixedSlider = 8,
};

// A pop-up field (2 bytes); flag as the handler gives it.
void add_sl_popup(int16_t label, int32_t offset, uint16_t flag);
// A 16.16 slider field (4 bytes) from minimum to maximum by step; last is
// the handler's display argument (kept in the entry's flags).
void add_sl_slider_fixed(int16_t label, int32_t offset, double minimum, double maximum, double step,
                         uint16_t last);

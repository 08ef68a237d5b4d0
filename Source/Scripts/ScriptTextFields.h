// The field readers handlers use on a text-script line (mode 1), the line
// writer they print through (mode 2), and the builder that describes a
// 16-bit field to the script-list editor (mode 4).
//
// Lines end at a carriage-return marker or a NUL. Main thread only.
#pragma once

#include "ScriptTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <cstdio>

// Status of the last failed field check, and the flag every failed check
// sets.
extern int16_t err_code;
extern uint8_t err_abort;

// The named value: the word name (null for a bare value), then a 16-bit
// number. Clamped into [minimum, maximum] unless maximum < minimum. False,
// with the status set, when the word or the number is missing.
bool kw_short(char** text, const char* name, int16_t* value, int16_t minimum, int16_t maximum);
// True when only blanks remain on the line; status 12 otherwise.
bool assure_eol(char** text);

// The stream printed lines go to.
extern FILE* ochan;
// Writes the line unchanged to ochan; EOF when there is none.
int script_output(const char* line);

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

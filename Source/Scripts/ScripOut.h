// The text script writer: a stored script printed line by line by each
// token's handler (mode 2), and the line writers those handlers use, so that
// every field comes out as the reader reads it back.
//
// No line longer than the reader keeps (kScriptLineLimit characters) is
// ever written: such a line is refused and its token ends the export.
//
// Main thread only: one export at a time.
#pragma once

#include "ScripIn.h"

#include <cstdio>

struct DateTimeRec;

extern FILE* ochan;
// Set when a line was refused; the walk clears it before each token.
extern bool script_output_refused;

// Writes the text to ochan; EOF (nothing written) for a line the reader
// could not take back.
int script_output(const char* line);
// The printf form of script_output.
int script_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void output_slider_change(const char* keyword, int32_t value, SliderParameterType type);
void output_check_box(const char* keyword, short value);
void output_popup(const char* keyword, short value);
void output_string(const char* keyword, const char* text);
// "date <abbreviated date> time <time without seconds>" as a Pascal string.
void DTR2string(const DateTimeRec* when, unsigned char* pascal);
// The head line's "size" count is the caller's; this writes the
// "  hex_data  " continuation lines of 64 bytes (the last one shorter).
bool output_hex_block(const uint8_t* bytes, int32_t count);

// True when every token of the script was printed.
bool session_to_text_file(short scriptNo, short kind, FILE* out, bool trailingBlankLine);
bool session_to_text_file(const uint8_t* bytes, uint32_t length, FILE* out, bool trailingBlankLine);

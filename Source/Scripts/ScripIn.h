// The text script reader: a text script, one line per token with its keyword
// first, turned back into tokens on a recording channel by each keyword's
// handler (mode 1), and the field readers those handlers parse their lines
// with.
//
// A line holds at most kScriptLineLimit characters; a longer one is refused
// (the line alert names it and the import fails) rather than cut, so that
// no part of a name or path is ever read as an operation of its own.
//
// Main thread only: one import at a time.
#pragma once

#include "ScriptTypes.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class TZkStringUTF8;
struct DateTimeRec;

constexpr int kScriptLineLimit = 256;
// A line buffer: the characters, the carriage-return marker and NUL.
constexpr int kScriptLineBuffer = kScriptLineLimit + 2;

// How a slider value is written and read.
enum SliderParameterType : short
{
    kSliderPercent = 1,
    kSliderDegrees = 2,
    kSliderDecimal = 3,
    kSliderWhole = 4
};

// Reader state, kept after a failed import; a new import clears it.
extern FILE* parm;
extern int32_t lnumber;
extern short err_code;
extern uint8_t err_abort;

// Status codes beyond those of the handlers.
enum : short
{
    kStatusLineTooLong = 24
};

// Converts the text file into tokens on the open recording channel; true
// when the whole file was read. The caller ends the channel and, on false,
// deletes what was recorded.
bool text_file_to_session(session_channel* channel, const TZkStringUTF8& path);
// The same over an open stream (read from its position to its end).
bool text_stream_to_session(session_channel* channel, FILE* stream);

bool init_scriptin_hash_table();
void term_scriptin_hash_table();
uint16_t scriptin_hash_function(const char* keyword);
bool lookup_opcode(const char* keyword, short* index);

void init_scriptin_stream(FILE* stream);
void term_scriptin_stream();
// One line of at most max characters, ended by the marker; whether the
// stream can still be read. A longer line is read to its end and
// scriptin_line_too_long is set.
bool getline_scriptin(FILE* stream, char* buffer, short max);
extern bool scriptin_line_too_long;
// buffer: kScriptLineBuffer bytes.
bool continuation_line(char** cursor, char* buffer, const char* keyword);

bool kw_next(char** cursor, const char* word);
bool kw_optional(char** cursor, const char* word);
bool kw_short(char** cursor, const char* name, short* value, short min, short max);
bool kw_int(char** cursor, const char* name, int* value, int min, int max);
bool kw_long(char** cursor, const char* name, int32_t* value, int32_t min, int32_t max);
// A 16.16 value; a number outside the 16.16 range is status 7.
bool kw_fixed(char** cursor, const char* name, int* value, double min, double max);
bool kw_double(char** cursor, const char* name, double* value, double min, double max);
bool kw_float(char** cursor, const char* name, float* value, float min, float max);
bool assure_eol(char** cursor);
bool input_qstring(char** cursor, TZkStringUTF8& text);
bool input_qstring(char** cursor, unsigned char* pascal);
bool string2DTR(char** cursor, DateTimeRec* when);

void input_long_parameter(session_channel* channel, char* text, short parameter, SliderParameterType type);
void input_short_parameter(session_channel* channel, char* text, short parameter);
void input_checkbox(session_channel* channel, char* text, short parameter);

void bad_kw(const char* word);
void wrong_kw(const char* expected, const char* found);

// A block's bytes from the "hex_data" continuation lines that follow the
// current line; status 22 for a bad pair.
bool input_hex_block(uint8_t* bytes, int32_t count);
// count bytes from the continuation lines named keyword that follow the
// current line, one character at a time, blanks between them skipped;
// status 22 for a character below 32.
// The bytes are appended to out as they are read, so that a declared count
// costs no memory beyond what the lines hold.
bool input_string_block(std::vector<uint8_t>& out, int32_t count, const char* keyword);

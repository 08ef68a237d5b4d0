// The byte layout of the token stream: big-endian integers, the 12-byte
// extended real, and the in-place conversions every writer and reader of
// fields goes through.
#pragma once

#include "ScriptTypes.h"

// A double as the 12-byte extended real, exactly.
void double_2_SANE(const double* value, SANE_double* out);
// The extended real rounded to the nearest double (ties to even); the word
// at offset 2 is ignored.
void SANE_2_double(const SANE_double* value, double* out);

// Types 1 to 4 and 6 between host form and stream form, in place: each whole
// element is byte-reversed (bytes past the last whole element stay). The
// same call converts either way. Other types are left alone.
void swap_field_in_place(void* buffer, int length, short type);

// The distortion record's stream form (4 zero bytes, then 33 extended reals)
// and back; the record's leading word reads back as 0.
void distortion_to_stream(const distortion_record* record, uint8_t* stream);
void distortion_from_stream(const uint8_t* stream, distortion_record* record);

// Bytes a string field takes in the stream: the Pascal form (length byte,
// text, a pad byte when the count is even) and the C form (text, zero, and
// one more zero when the length is even).
constexpr int pascal_field_size(int length)
{
    return length % 2 ? length + 1 : length + 2;
}
constexpr int c_string_field_size(int length)
{
    return length % 2 ? length + 1 : length + 2;
}

// A shape's packed header as native files store it: the fields of the shape
// object, big-endian, behind their own 16-bit length. The control points,
// name and child shapes are stored by the file code around it.
#pragma once

#include <cstdint>

class shape;

// The packed header's length; a stored one may be longer (later fields are
// passed over), never shorter, and never more than kMaxPackedShapeHeader.
constexpr int16_t kPackedShapeHeaderBytes = 68;
constexpr int16_t kMaxPackedShapeHeader = 512;

// Packs item's header into out (kPackedShapeHeaderBytes bytes at least);
// *length gets its length, which is also its first field.
void externalize_shape(uint8_t* out, const shape* item, int16_t* length);
// Unpacks a header of length bytes into item; *children gets the number of
// child shapes that follow. False when the header is too short or holds a
// point count or child count below 0.
bool input_shape(shape* item, const uint8_t* packed, int16_t length, int16_t* children);

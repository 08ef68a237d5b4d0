// A picture's annotations packed for a file. 'ANNO' holds them with Pascal
// texts, 'ANOU' the same with UTF-8 texts; both big-endian:
//   int16 count, then per annotation int16 source v, h, destination v, h
//   and its text: ANNO a Pascal string padded to even length, ANOU an int32
//   byte count and the bytes padded to even length.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>

class picture;

// Null when the picture has no annotations or memory runs out.
Handle pack_annotations(const picture* p);
Handle pack_annotations_utf8(const picture* p);
// Appends the annotations of an 'ANNO' payload, the texts of a matching
// 'ANOU' payload (null: none) taking precedence. A payload that does not
// hold what its count says is refused whole: false, nothing added.
bool unpack_annotations(picture* p, const uint8_t* anno, size_t anno_bytes, const uint8_t* anou,
                        size_t anou_bytes);

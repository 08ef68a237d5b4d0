// The document's ruler preferences packed for a file ('RULR'), big-endian,
// 8 bytes: shown, snap to guides (bytes), unit, origin h, origin v (int16).
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>

class canvas;

constexpr size_t kRulerRecordBytes = 8;

// Null when the document has no ruler preferences or memory runs out.
Handle pack_ruler_guide_prefs(const canvas* document);
// False, nothing changed, for a payload shorter than the record or a unit
// the rulers do not have.
bool unpack_ruler_guide_prefs(canvas* document, const uint8_t* data, size_t bytes);

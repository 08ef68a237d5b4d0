// The document's ruler preferences packed for a file ('RULR'), big-endian,
// 14 bytes: rulers shown, snap to ruler ticks (bytes), unit (int16), origin
// x, origin y (int32, 16.16), guides shown, snap to guides (bytes); and its
// guides ('GUID').
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <cstddef>
#include <cstdint>

class canvas;

constexpr size_t kRulerRecordBytes = 14;

// Null when the document has no ruler preferences or memory runs out.
Handle pack_ruler_guide_prefs(const canvas* document);
// False, nothing changed, for a payload shorter than the record or a unit
// the rulers do not have. The guide flags go to the document's guide record.
bool unpack_ruler_guide_prefs(canvas* document, const uint8_t* data, size_t bytes);

// One guide of a list of the document's guide record. Each is its own NewPtr
// block with the link first, so that the canvas can free its lists.
struct one_guide_rec
{
    queue link;
    int32_t position; // 16.16 picture pixels: x of a vertical guide, y of a horizontal one
    uint32_t color;   // 0x00RRGGBB
    uint8_t locked;
};

// Guides as files store them, big-endian: orientation (1 vertical), 0,
// position, colour, locked, 0.
constexpr size_t kGuideRecordBytes = 12;

// Every guide, vertical list first, each list from its last guide to its
// first; null when the document has no guide record, no guides, or memory
// runs out.
Handle pack_guides(const canvas* document);
// Appends the whole records of a payload to the front of their lists (so
// that a packed list comes back in its order); a trailing part of a record is
// ignored. Stops, keeping what it read, when memory runs out.
void unpack_guides(canvas* document, const uint8_t* data, size_t bytes);
// Frees every guide of both lists of a guide record.
void clear_guides(canvas* document);

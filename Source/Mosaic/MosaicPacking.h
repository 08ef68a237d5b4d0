// The document's mosaic tiles packed for a file ('MOSA'), big-endian:
// int32 count, then per tile int32 colour and its bounds (left, top,
// right, bottom in 16.16). Tile outlines are not stored: the renderer makes
// them again from the bounds.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>

class canvas;

// Null when the document has no tiles or memory runs out.
Handle pack_mosaic_tiles(const canvas* document);
// Appends the tiles of a payload; a payload that does not hold its count,
// or a tile whose bounds are reversed, refuses the whole payload (false,
// nothing added).
bool unpack_mosaic_tiles(canvas* document, const uint8_t* data, size_t bytes);

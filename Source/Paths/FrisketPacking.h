// A list of selection paths packed for a file ('JNKT'), big-endian: the
// four characters "JNKT", int16 path count, then per path uint16 flags,
// int16 last point index, int16 group mark, int32 feather (16.16), int16
// sub-path count, (last + 1) points of int32 x and y (16.16), then its
// sub-paths in the same form.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <cstddef>
#include <cstdint>

// Sub-paths nest at most this deep in a packed list.
constexpr int kMaxPackedPathNesting = 8;

// Null when the list is empty or memory runs out. option is 0 (the whole
// path); with_sub_paths false leaves sub-paths out.
Handle pack_frisket_queue(const queue* paths, int16_t option, bool with_sub_paths);
// Appends the paths of a payload to the list. A payload that is not what
// its counts say (a missing "JNKT", counts past its end, nesting deeper than
// kMaxPackedPathNesting) is refused whole: false, the list unchanged.
bool unpack_frisket_queue(queue* paths, const uint8_t* data, size_t bytes);

// In-place sort of an array of fixed-size records under a caller's
// comparison: median-of-three quicksort down to runs of ten, finished by one
// insertion pass (which never moves equal records past each other).
#pragma once

#include <cstdint>

// True when the first record must come after the second (strictly greater).
typedef bool (*RecordGreater)(const void* a, const void* b);

// Records of any size from 1 byte up; false (and nothing sorted) for a size
// below 1 or when the exchange buffer of a record above 256 bytes cannot be
// had. Both entry points are re-entrant.
bool quicksort(void* base, uint32_t count, int16_t recordSize, RecordGreater greater);
// The same, for arrays of more than 32,767 records.
bool lquicksort(void* base, uint32_t count, int16_t recordSize, RecordGreater greater);

// A selection path (frisket): its flags, its points and its own list of
// sub-paths, as the parts that store, draw and re-map paths see it.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <cstdint>

// Bits of frisket::flags.
enum : uint16_t
{
    // A layer's mask can be rendered again from the path...
    kFrisketRestorable = 0x0002,
    // ...unless this is set.
    kFrisketNotRestorable = 0x1000,
    // The path takes part in the selection and is stroked.
    kFrisketSelected = 0x2000
};

struct frisket
{
    queue link; // in its owner's list
    uint16_t flags = 0;
    // Index of the last point; negative: no point.
    int16_t last_point = -1;
    // Pairs of 16.16 x and y in document coordinates (null: none).
    Handle points = nullptr;
    int16_t group_mark = 0;
    int32_t feather = 0; // 16.16
    queue sub_paths;     // frisket records, owned
};

// A path with count points (zeroed), no sub-paths; null when memory runs out.
frisket* newfrisket(int16_t count);
// The point list of a path holding at least index + 1 points.
int32_t* frisket_point(frisket* path, int16_t index);
// Frees the path and its sub-paths.
void freefrisket(frisket* path);
// Frees every path of the list and leaves it empty.
void free_frisket_queue(queue* head);

// Locks the path's point list and returns its previous lock state;
// temp_unlock_frisket gives it back.
SInt8 temp_lock_frisket(frisket* path);
void temp_unlock_frisket(frisket* path, SInt8 state);

// A deep copy of the path with its sub-paths, unlinked; null when memory
// runs out.
frisket* copyfrisket(const frisket* path);
// Replaces what destination holds (initialising it) by deep copies of the
// paths of source, in order. False, with destination empty, when memory
// runs out.
bool copy_frisket_queue(queue* destination, const queue* source);

class picture;
// Whether any top-level path of the picture has been scan-converted into its
// selection (kFrisketSelected); holes are not looked at. False for null.
bool are_rendered_friskets(const picture* target);
// Sets the mask byte of every pixel of the picture inside rect to 255 (no
// selection). rect is clipped in place to the picture first; nothing is done
// when it has no width or the row buffer cannot be had. progress shows a
// meter (its cancel is not acted on).
void clear_friskets(picture* target, Rect* rect, bool progress);

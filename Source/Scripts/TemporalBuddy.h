// The temporal buddy: a variant with stroke attributes paints its stroke
// into a private temporary layer over the target, merged into the target
// once at the stroke's end with the variant's merge mode and stroke
// opacity, so that dabs build up only within the stroke. Main thread only.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class cruiser;
class layer;
class IPictureDatabase;

// What the buddy needs of the parts above the recorder; each owner installs
// its entry at start-up. Without create no buddy is made and strokes paint
// straight into their target. create goes with undo_to_target: the
// stroke's undo entry names the buddy, which is gone after the merge.
struct TemporalBuddyHost
{
    // A private layer of the target's size at its origin, over it; null
    // when it cannot be made.
    layer* (*create)(canvas* document, cruiser* target) = nullptr;
    // Unlinks the buddy from its list and disposes of it.
    void (*remove)(canvas* document, layer* buddy) = nullptr;
    // Makes the float combine procedure the buddy's composite method at
    // its opacity.
    void (*combine_setup)(layer* buddy, bool keep_alpha) = nullptr;
    // Moves the stroke's undo from the buddy to the target, which is
    // current again: the buddy's entry is dropped, one for painting on the
    // target opened.
    void (*undo_to_target)(canvas* document) = nullptr;
    // Saves a target tile for undo before it is merged into.
    void (*touch)(IPictureDatabase* database, int16_t column, int16_t row) = nullptr;
};
extern TemporalBuddyHost temporal_buddy_host;

class CTemporalBuddy
{
public:
    // Starts a buddy for the current document when bdef uses stroke
    // attributes; a buddy left from before is discarded first.
    void InitBuddy();
    // Merges the buddy into its target (with undo) and removes it.
    void FinalizeBuddy();
    void FinalizeBuddyNoUndo();
    // Removes the buddy; its paint is discarded.
    void ResetBuddy();
    bool IsBuddyActive() const { return buddy != nullptr; }
    // Combines one tile of source into destination with the float combine
    // procedure; false when either tile cannot be had.
    bool MergeTiles(int column, int row, IPictureDatabase* destination, IPictureDatabase* source,
                    Rect& bounds, bool touch);

    layer* buddy = nullptr;
    cruiser* target = nullptr;
    canvas* document = nullptr;

private:
    void Restore();
    void Merge(bool touch);
    void Remove();
};
extern CTemporalBuddy mTemporalBuddy;

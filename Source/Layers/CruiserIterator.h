// The one way of visiting a document's layers in stacking order: an
// explicit-stack walk over a layer list and the lists of the containers in
// it (groups, and pixel layers holding floating items).
#pragma once

#include "Cruiser.h"

#include <cstdint>
#include <vector>

class CruiserIterator
{
public:
    CruiserIterator() = default;
    CruiserIterator(queue* list, bool include_groups, bool forward) { Start(list, include_groups, forward); }
    // Returns include_groups.
    bool Start(queue* list, bool include_groups, bool forward);

    // Upwards (pre-order: a container before its members); null at the end.
    cruiser* next_item();
    // Downwards: a pixel-layer container after its members (and also
    // before them when groups are included); null at the end.
    cruiser* prev_item();
    cruiser* next_real_picture();
    cruiser* prev_real_picture();

    // During a downward walk: the top-level group the walk is inside, or
    // fallback at the top level.
    cruiser_group* find_enclosing_group(cruiser_group* fallback) const;
    // The outermost closed group the walk is inside, or fallback.
    cruiser_group* find_enclosing_closed_group(cruiser_group* fallback) const;
    // The container whose members level d walks (null for level 0).
    cruiser_group* group_of_level(int d) const;

    // Levels are not limited: a deep tree is walked whole (the first
    // levels are kept in the record itself, deeper ones on the heap).
    static constexpr int kInlineLevels = 16;

    int32_t depth = 0;
    bool include_groups = false;
    bool last_selected = false;
    bool inside_closed = false;

private:
    struct Level
    {
        queue* list;
        queue* current;
        cruiser_group* container;
        bool saved_inside_closed;
    };
    Level& At(int d) { return d < kInlineLevels ? levels[d] : deeper[size_t(d - kInlineLevels)]; }
    const Level& At(int d) const { return d < kInlineLevels ? levels[d] : deeper[size_t(d - kInlineLevels)]; }
    void Descend(cruiser* item, bool forward);
    void NoteSelection(queue* candidate);
    cruiser* Take(bool forward, cruiser_group*& finished);

    Level levels[kInlineLevels] = {};
    std::vector<Level> deeper;
};

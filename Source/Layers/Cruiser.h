// The layer objects: the common base of every item of a document's layer
// stack, the layer record, and the group that holds other layers.
#pragma once

#include "Utility/queue.h"
#include "ZkCore/TZkStringUTF8.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;
class layer_mask;
class cruiser_group;

// Kinds of layer.
enum : int16_t
{
    kCruiserPixels = 0,
    kCruiserGroup = 1,
    kCruiserShape = 2,
    kCruiserPlugin = 3,
    kCruiserWaterColor = 4,
    kCruiserLiquidInk = 5,
    kCruiserText = 6,
};

// Bits of cruiser::flags.
enum : uint32_t
{
    kCruiserHasFill = 0x2,
    kCruiserHasStroke = 0x4,
    kCruiserHidden = 0x40,
    kCruiserNeedsRaster = 0x100,
    kCruiserCloneSource = 0x4000,
    kCruiserOwnsTemporalBuddy = 0x8000,
    kCruiserTemporalBuddy = 0x10000,
    kCruiserLocked = 0x40000,
};

// The list link comes first in the record; a layer is in one list at a
// time. static_cast between queue* and the layer classes does the offset.
class base_cruiser : public queue
{
public:
    base_cruiser() : queue{nullptr, nullptr} {}
    virtual ~base_cruiser();
    virtual bool isPrivateLayer() const { return false; }

    base_cruiser(const base_cruiser&) = delete;
    base_cruiser& operator=(const base_cruiser&) = delete;
};

class cruiser : public base_cruiser
{
public:
    cruiser();
    ~cruiser() override;
    // Deletes the object (pictures count their holders first).
    virtual void Dispose();

    void SetCacheDirty(bool dirty) { lm_cache_dirty = dirty ? 1 : 0; }
    void AddNote(const TZkStringUTF8& text) { notes = text; }
    // The layer rasterised for drawing under its mask, built afresh (any
    // earlier one released first): the layer itself for a pixel layer, else
    // a new cache it owns, or null when none can be made.
    class picture* CreateLMCache();
    // Releases the cached composite (never the owner's mask) and marks it
    // stale.
    void DestroyLMCache();

    // The active layer of the current document.
    static cruiser* active_cruiser;

    int16_t kind = kCruiserPixels;
    // 1 at the top level, one more per enclosing group (written by walks).
    int16_t level = 0;
    uint8_t selected = 0;
    uint8_t open = 0;
    uint8_t is_canvas = 0;
    int16_t origin_h = 0;
    int16_t origin_v = 0;
    Rect bounds = {0, 0, 0, 0};
    uint32_t flags = 0;
    TZkStringUTF8 name;
    TZkStringUTF8 unique_id;
    TZkStringUTF8 notes;
    class layer_mask* layer_mask = nullptr; // owned
    uint8_t view_mask = 0;
    uint8_t mask_state[2] = {0, 0};
    uint8_t lm_cache_dirty = 0;
    class picture* lm_cache = nullptr; // owned
    // Being moved with the layer adjuster: shown offset by the drag delta.
    uint8_t dragged = 0;
    // Painted since its mask bounds were last recomputed (at idle); the
    // display leaves its mask as it is meanwhile.
    uint8_t mask_bounds_pending = 0;

    bool is_group() const { return kind == kCruiserGroup; }
    bool is_closed_group() const { return kind == kCruiserGroup && !open; }
    // A group, or a pixel layer holding floating items.
    bool is_container() const;
    cruiser_group* as_group();
};

// Builds what CreateLMCache returns after the release; the layer
// operations install it, since the compositing lives above this library.
struct LMCacheBuilder
{
    using Build = class picture* (*)(cruiser* item);
    static inline Build build = nullptr;
};

class cruiser_group : public cruiser
{
public:
    cruiser_group();
    // Deletes every member, nested groups emptying themselves in turn.
    ~cruiser_group() override;

    queue members; // first is the bottom-most
};

// The kind alone does not make a group: a plain cruiser of kind 0 has no
// member list to read.
inline bool cruiser::is_container() const
{
    if (kind != kCruiserGroup && kind != kCruiserPixels)
        return false;
    const auto* group = dynamic_cast<const cruiser_group*>(this);
    if (!group)
        return false;
    if (kind == kCruiserGroup)
        return true;
    const queue& members = group->members;
    return members.next != &members && (members.next || members.prev);
}

// Only kinds 0 and 1 are groups underneath, and only when built as one.
inline cruiser_group* cruiser::as_group()
{
    return (kind == kCruiserGroup || kind == kCruiserPixels) ? dynamic_cast<cruiser_group*>(this) : nullptr;
}

inline cruiser* queue_cruiser(queue* link)
{
    return static_cast<cruiser*>(static_cast<base_cruiser*>(link));
}

// A new empty group (kind 1), or null when memory runs out.
cruiser_group* make_empty_cruiser_group();
void dispose_cruiser(cruiser* object);
// True when item is one of group's direct members.
bool at_top_level(cruiser_group* group, cruiser* item);

#include "Cruiser.h"

#include "OwnedPart.h"

#include <cstdint>
#include <new>

cruiser* cruiser::active_cruiser = nullptr;

base_cruiser::~base_cruiser() = default;

cruiser::cruiser()
{
    // Unique among live layers and stable for the layer's life.
    unique_id.FromInt(static_cast<long long>(reinterpret_cast<uintptr_t>(this)));
}

cruiser::~cruiser()
{
    if (active_cruiser == this)
        active_cruiser = nullptr;
    DestroyLMCache();
    OwnedPartRelease<class layer_mask>::Run(layer_mask);
    layer_mask = nullptr;
}

void cruiser::Dispose()
{
    delete this;
}

picture* cruiser::CreateLMCache()
{
    DestroyLMCache();
    if (!LMCacheBuilder::build)
        return nullptr;
    picture* made = LMCacheBuilder::build(this);
    // A pixel layer is its own cache and owns nothing more.
    if (kind == kCruiserPixels || !made)
        return made;
    lm_cache_dirty = 0;
    lm_cache = made;
    return made;
}

void cruiser::DestroyLMCache()
{
    if (!lm_cache)
        return;
    OwnedPartRelease<class picture>::Run(lm_cache);
    lm_cache = nullptr;
    lm_cache_dirty = 1;
}

cruiser_group::cruiser_group()
{
    initqueue(&members);
}

cruiser_group::~cruiser_group()
{
    while (!emptyqueue(&members))
    {
        queue* first = members.next;
        remqueue(first);
        delete queue_cruiser(first);
    }
}

cruiser_group* make_empty_cruiser_group()
{
    auto* group = new (std::nothrow) cruiser_group();
    if (group)
        group->kind = kCruiserGroup;
    return group;
}

void dispose_cruiser(cruiser* object)
{
    if (object)
        object->Dispose();
}

bool at_top_level(cruiser_group* group, cruiser* item)
{
    if (!group || !item)
        return false;
    for (queue* q = group->members.next; q != &group->members; q = q->next)
        if (queue_cruiser(q) == item)
            return true;
    return false;
}

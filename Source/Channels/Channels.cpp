#include "Channels.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentChannels.h"
#include "Source/Channels/LayerMask.h"

#include "Source/Picture/Picture.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <new>

mask_entry::~mask_entry()
{
    if (owns_mask)
        delete mask;
}

mask_entry* new_mask(canvas* document, picture* owner, int16_t mask_type, const TZkStringUTF8& name,
                     const void*)
{
    if (!document)
        return nullptr;
    auto* entry = new (std::nothrow) mask_entry();
    if (!entry)
        return nullptr;
    entry->name = name;
    entry->mask_type = mask_type;
    entry->number = document->next_mask_number++;
    entry->owner = owner;
    insqueue(document->masks.prev, entry);
    return entry;
}

mask_entry* new_user_mask(canvas* document, picture* owner, const TZkStringUTF8& name)
{
    if (!document || !owner || owner->height <= 0 || owner->width <= 0 ||
        count_user_masks(document, owner) >= kMaxChannels)
        return nullptr;
    auto* values = new (std::nothrow) user_mask();
    if (!values)
        return nullptr;
    values->full_rect = Rect{0, 0, owner->height, owner->width};
    IPictureDatabase* db = RIP_instance()->CreatePictureDatabase(short((owner->width + 3) / 4), owner->height,
                                                                 0, tile_data_pixels, 0.0, 0.0);
    if (!db || !db->valid || !values->pd.adopt(db, nullptr))
    {
        if (db && !db->valid)
            end_picture_database(db);
        delete values;
        return nullptr;
    }
    mask_entry* entry = new_mask(document, owner, 2, name, nullptr);
    if (!entry)
    {
        delete values;
        return nullptr;
    }
    entry->mask = values;
    entry->owns_mask = true;
    return entry;
}

int count_user_masks(const canvas* document, const picture* owner)
{
    if (!document)
        return 0;
    int n = 0;
    for (queue* q = document->masks.next; q && q != &document->masks; q = q->next)
        if (auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q));
            entry->mask && entry->owner == owner)
            ++n;
    return n;
}

void select_mask(canvas* document, mask_entry* entry, bool)
{
    if (!document)
        return;
    for (queue* q = document->masks.next; q && q != &document->masks; q = q->next)
        static_cast<mask_entry*>(static_cast<base_cruiser*>(q))->selected = q == entry;
}

mask_entry* current_mask(const canvas* document)
{
    if (!document)
        return nullptr;
    for (queue* q = document->masks.next; q && q != &document->masks; q = q->next)
        if (auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q)); entry->selected)
            return entry;
    return nullptr;
}

namespace
{
user_mask* FirstVisibleChannel(queue& list)
{
    for (queue* q = list.next; q && q != &list; q = q->next)
        if (auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q));
            entry->mask && entry->mask->visible)
            return entry->mask;
    return nullptr;
}

layer_mask* ShownLayerMask(picture* p)
{
    if (!p)
        return nullptr;
    if (p->layer_mask && p->layer_mask->visible)
        return p->layer_mask;
    if (auto* document = dynamic_cast<canvas*>(p); document && document->selected_cruiser)
        if (layer_mask* m = document->selected_cruiser->layer_mask; m && m->visible)
            return m;
    return nullptr;
}
} // namespace

user_mask* get_visible_user_mask(picture* p)
{
    if (layer_mask* m = ShownLayerMask(p))
        return m;
    if (!p || p->kind != kCruiserPixels)
        return nullptr;
    // A document lists its channels as mask entries; a layer picture in its own list.
    if (auto* document = dynamic_cast<canvas*>(p))
        return FirstVisibleChannel(document->masks);
    return FirstVisibleChannel(p->channels);
}

bool is_layer_mask_visible(picture* p)
{
    return ShownLayerMask(p) != nullptr;
}

void dispose_mask_params(picture* p)
{
    if (!p)
        return;
    while (!emptyqueue(&p->channels))
    {
        queue* entry = p->channels.next;
        remqueue(entry);
        delete static_cast<base_cruiser*>(entry);
    }
}

void InstallChannels()
{
    DocumentChannels::new_mask = new_mask;
    DocumentChannels::select_mask = select_mask;
}

namespace
{
int FloorMod(int a, int d)
{
    const int r = a % d;
    return r < 0 ? r + d : r;
}
int FloorDiv(int a, int d)
{
    const int q = a / d;
    return (a % d != 0 && a < 0) ? q - 1 : q;
}
} // namespace

uint32_t load_pixel_mask(picture* target, user_mask* mask, int16_t kind, int32_t x, int32_t y)
{
    if (!mask || !mask->pd.present())
        return 0;
    IPictureDatabase* db = mask->pd.database();
    x = std::clamp<int32_t>(x, INT16_MIN, INT16_MAX);
    y = std::clamp<int32_t>(y, INT16_MIN, INT16_MAX);
    if (kind == 4)
    {
        x = std::clamp<int32_t>(x, 0, db->tilesAcross * 960 - 1);
        y = std::clamp<int32_t>(y, 0, db->tilesDown * 240 - 1);
    }
    else if (target && target->width > 0 && target->height > 0)
    {
        const int W = target->width, H = target->height, d = uint16_t(target->pattern_offset);
        if (!target->pattern_on)
        {
            x = std::clamp<int32_t>(x, 0, W - 1);
            y = std::clamp<int32_t>(y, 0, H - 1);
        }
        else if (target->pattern_type == 1)
        {
            x = FloorMod(x, W);
            y = FloorMod(y, H);
        }
        else if (target->pattern_type == 2)
        {
            const int k = FloorDiv(y, H);
            y = FloorMod(y, H);
            x = FloorMod(x + d * k, W);
        }
        else if (target->pattern_type == 3)
        {
            const int k = FloorDiv(x, W);
            x = FloorMod(x, W);
            y = FloorMod(y + d * k, H);
        }
    }
    if (x < 0 || y < 0)
        return 0;
    return db->GetMaskPixel(int16_t(y), int16_t(x));
}

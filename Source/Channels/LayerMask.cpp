#include "LayerMask.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/LayerBounds.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
void ReleaseLayerMask(layer_mask* mask)
{
    delete mask;
}

int Width(const Rect& r)
{
    return r.right - r.left;
}
int Height(const Rect& r)
{
    return r.bottom - r.top;
}
} // namespace

bool layer_mask::read_row(int row, int column, int count, uint8_t* out) const
{
    if (count <= 0 || !out)
        return count == 0;
    std::memset(out, 255, size_t(count));
    IPictureDatabase* db = pd.database();
    if (!pd.present() || row < full_rect.top || row >= full_rect.bottom)
        return true;
    const int first = std::max(column, int(full_rect.left));
    const int end = std::min(column + count, int(full_rect.right));
    if (first >= end)
        return true;
    return db->pb_get_mask_packed(short(row - full_rect.top), short(first - full_rect.left),
                                  short(end - first), out + (first - column), false);
}

layer_mask* make_layer_mask(const Rect& area, uint8_t value)
{
    if (Width(area) <= 0 || Height(area) <= 0)
        return nullptr;
    OwnedPartRelease<class layer_mask>::Install(ReleaseLayerMask);
    LayerMaskCover::Install(cover_layer_mask);
    auto* mask = new (std::nothrow) layer_mask();
    if (!mask)
        return nullptr;
    mask->full_rect = area;
    const uint32_t fill = uint32_t(value) * 0x01010101u;
    IPictureDatabase* db = RIP_instance()->CreatePictureDatabase(
        short((Width(area) + 3) / 4), short(Height(area)), fill, tile_data_pixels, 0.0, 0.0);
    if (!db || !db->valid || !mask->pd.adopt(db, nullptr))
    {
        if (db && !db->valid)
            end_picture_database(db);
        delete mask;
        return nullptr;
    }
    return mask;
}

bool copy_layer_mask(canvas*, cruiser* source, cruiser* destination, const Rect* area)
{
    if (!source || !destination || !source->layer_mask)
        return true;
    dispose_layer_mask(destination);
    const layer_mask* from = source->layer_mask;
    Rect r = area ? *area : from->full_rect;
    layer_mask* copy = make_layer_mask(r, 255);
    if (!copy)
        return false;
    copy->enabled = from->enabled;
    std::vector<uint8_t> row(size_t(Width(r)));
    for (int y = r.top; y < r.bottom; ++y)
    {
        from->read_row(y, r.left, Width(r), row.data());
        copy->pd.database()->pb_put_mask_packed(short(y - r.top), 0, short(Width(r)), row.data());
    }
    copy->owner = destination;
    destination->layer_mask = copy;
    return true;
}

void dispose_layer_mask(cruiser* layer_object)
{
    if (!layer_object || !layer_object->layer_mask)
        return;
    OwnedPartRelease<class layer_mask>::Run(layer_object->layer_mask);
    layer_object->layer_mask = nullptr;
}

const uint8_t* layer_mask::GetApplyTile(int v, int h, cruiser* layer) const
{
    constexpr int kSide = 240, kPitch = 960;
    // One buffer per thread, kept for later tiles.
    thread_local std::vector<uint8_t> rows;
    if (rows.size() != size_t(kSide) * kPitch)
    {
        try
        {
            rows.assign(size_t(kSide) * kPitch, 255);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    const layer_mask* source = layer && layer->layer_mask ? layer->layer_mask : this;
    for (int y = 0; y < kSide; ++y)
        if (!source->read_row(v + y, h, kSide, rows.data() + size_t(y) * kPitch))
            return nullptr;
    return rows.data();
}

bool cover_layer_mask(layer* l, const Rect* area, bool)
{
    if (!l || !l->layer_mask || !area || Width(*area) <= 0 || Height(*area) <= 0)
        return true;
    layer_mask* old = l->layer_mask;
    if (!old->pd.present())
        return true;
    const Rect& r = old->full_rect;
    if (area->top >= r.top && area->left >= r.left && area->bottom <= r.bottom && area->right <= r.right)
        return true;
    const Rect grown = {std::min(r.top, area->top), std::min(r.left, area->left),
                        std::max(r.bottom, area->bottom), std::max(r.right, area->right)};
    layer_mask* wider = make_layer_mask(grown, 255);
    if (!wider)
        return false;
    std::vector<uint8_t> row(size_t(Width(r)));
    for (int y = r.top; y < r.bottom; ++y)
        if (!old->read_row(y, r.left, Width(r), row.data()) ||
            !wider->pd.database()->pb_put_mask_packed(short(y - grown.top), short(r.left - grown.left),
                                                      short(Width(r)), row.data()))
        {
            delete wider;
            return false;
        }
    // The mask object stays (the display and the layer's cache hold it);
    // only its store and rectangle change.
    old->pd = wider->pd;
    old->full_rect = grown;
    delete wider;
    return true;
}

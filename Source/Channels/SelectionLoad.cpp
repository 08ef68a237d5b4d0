#include "SelectionLoad.h"

#include "Channels.h"
#include "LayerMask.h"

#include "Source/Canvas/Canvas.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <new>
#include <vector>

uint8_t load_mask_value(short op, uint8_t m, uint8_t a)
{
    const int M = m, A = a;
    switch (op)
    {
    case mask_replace:
        return uint8_t(M);
    case mask_add:
        return uint8_t(std::max(0, A + M - 255));
    case mask_subtract:
        return uint8_t(std::min(255, A + 255 - M));
    case mask_intersect:
        return uint8_t(255 - ((255 - M) * (255 - A) + 127) / 255);
    default:
        return a;
    }
}

bool IsLayerMaskSelected(cruiser* layer, canvas* document)
{
    if (!layer || !document || !layer->layer_mask)
        return false;
    mask_entry* entry = current_mask(document);
    return entry && entry->mask_type == 4 && entry->mask == layer->layer_mask;
}

namespace
{
// Loads one value per document pixel, row by row, into the selection bytes.
template <class ReadRow> bool LoadRows(canvas* document, short op, ReadRow read)
{
    IPictureDatabase* db = document->pd.database();
    const int width = document->width, height = document->height;
    if (!db || !db->valid || width <= 0 || height <= 0 || op < mask_replace || op > mask_intersect)
        return false;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    try
    {
        pixels.resize(size_t(width));
        values.resize(size_t(width));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    Rect whole = {0, 0, int16_t(height), int16_t(width)};
    if (selection_load_hooks::save_selection_undo)
        selection_load_hooks::save_selection_undo(document, &whole, kLoadSelectionOperation);
    for (int row = 0; row < height; ++row)
    {
        if (!read(row, values.data()) || !db->pb_get(short(row), 0, short(width), pixels.data()))
            continue;
        for (int x = 0; x < width; ++x)
        {
            const uint8_t a = uint8_t(pixels[size_t(x)] >> 24);
            pixels[size_t(x)] = (pixels[size_t(x)] & 0x00FFFFFFu) |
                                (uint32_t(load_mask_value(op, values[size_t(x)], a)) << 24);
        }
        db->pb_put(short(row), 0, short(width), pixels.data());
    }
    // The selection now lives in the pixels' top bytes only.
    document->paths_rendered = 0;
    document->selection_rendered = 0;
    document->selection_active = true;
    if (selection_load_hooks::selection_changed)
        selection_load_hooks::selection_changed(document);
    return true;
}
} // namespace

bool load_mask_to_selection(canvas* document, mask_entry* entry, short op)
{
    if (!document || !entry || !entry->mask)
        return false;
    user_mask* mask = entry->mask;
    if (entry->mask_type == 4)
    {
        auto* lm = static_cast<layer_mask*>(mask);
        return LoadRows(document, op,
                        [&](int row, uint8_t* out) { return lm->read_row(row, 0, document->width, out); });
    }
    if (entry->mask_type == 2)
    {
        IPictureDatabase* channel = mask->pd.database();
        if (!channel || !channel->valid)
            return false;
        return LoadRows(document, op,
                        [&](int row, uint8_t* out)
                        { return channel->pb_get_mask_packed(short(row), 0, document->width, out, false); });
    }
    return false;
}

bool select_layer_transparency(canvas* document, picture* layer, short op)
{
    if (!document || !layer || op < mask_replace || op > mask_intersect)
        return false;
    const Rect l = layer->bounds;
    if (l.left >= document->width || l.right < 1 || l.top >= document->height || l.bottom < 1)
        return false;
    IPictureDatabase* source = layer->pd.database();
    if (!source || !source->valid)
        return false;
    const int width = document->width;
    std::vector<uint32_t> row;
    try
    {
        row.resize(size_t(width));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The layer's own rows start at its origin; outside its bounds there is
    // no coverage (255).
    const int first = std::max<int>(l.left, 0), end = std::min<int>(l.right, width);
    return LoadRows(document, op,
                    [&](int y, uint8_t* out)
                    {
                        std::fill(out, out + width, uint8_t(255));
                        if (y < l.top || y >= l.bottom || first >= end)
                            return true;
                        if (!source->pb_get(short(y - layer->origin_v), short(first - layer->origin_h),
                                            short(end - first), row.data()))
                            return true;
                        for (int x = first; x < end; ++x)
                            out[x] = uint8_t(row[size_t(x - first)] >> 24);
                        return true;
                    });
}

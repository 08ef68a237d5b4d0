#include "FloatingPicture.h"

#include "Picture.h"
#include "PictureUtilities.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Selection/ClipBoxes.h"
#include "Source/Thumbnails/Cursor.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <memory>
#include <new>

namespace
{
constexpr int kFloatingMargin = 50;

// The resolution and units every new layer starts with.
void SetNewLayerUnits(layer* made)
{
    made->resolution = 72.0f;
    made->width_unit = 2;
    made->height_unit = 2;
    made->resolution_unit = 1;
}

// A new pixel database for the layer, held by it alone.
bool MakePixels(layer* made, int width, int height, uint32_t fill)
{
    made->pd.release();
    IPictureDatabase* pixels =
        RIP_instance()->CreatePictureDatabase(short(width), short(height), fill, tile_data_pixels, 0, 0);
    if (!pixels)
        return false;
    if (!pixels->valid)
    {
        end_picture_database(pixels);
        return false;
    }
    return made->pd.adopt(pixels, made);
}

// A layer of width x height whose tile grid fits 16-bit sides.
bool SizeFits(int width, int height)
{
    return width > 0 && height > 0 && (width + 239) / 240 <= kMaxLayerTiles &&
           (height + 239) / 240 <= kMaxLayerTiles;
}

Rect Grown(const Rect& r, int by)
{
    return Rect{int16_t(std::max(r.top - by, -32768)), int16_t(std::max(r.left - by, -32768)),
                int16_t(std::min(r.bottom + by, 32767)), int16_t(std::min(r.right + by, 32767))};
}

// Frees whatever a caller's object still lists, as its destructor would.
void EmptyLists(layer* object)
{
    free_annotations(object);
    while (!emptyqueue(&object->selection_paths))
    {
        queue* q = object->selection_paths.next;
        remqueue(q);
        OwnedPartRelease<frisket>::Run(reinterpret_cast<frisket*>(q));
    }
    while (!emptyqueue(&object->members))
    {
        queue* q = object->members.next;
        remqueue(q);
        dispose_cruiser(queue_cruiser(q));
    }
    while (!emptyqueue(&object->channels))
    {
        queue* q = object->channels.next;
        remqueue(q);
        delete static_cast<base_cruiser*>(q);
    }
}
// The busy cursor while the pixels are made, back as it was afterwards.
class BusyWhileMaking
{
public:
    explicit BusyWhileMaking(bool busy) : mBusy(busy)
    {
        if (mBusy)
            CCursor::set_cursor(CCursor::kBusy);
    }
    ~BusyWhileMaking()
    {
        if (mBusy)
            CCursor::set_cursor(CCursor::kRestore);
    }
    BusyWhileMaking(const BusyWhileMaking&) = delete;
    BusyWhileMaking& operator=(const BusyWhileMaking&) = delete;

private:
    bool mBusy;
};
} // namespace

picture* make_floating_picture(picture* document, const Rect* area, uint32_t fill, bool exact, int h_margin,
                               int v_margin, bool busy)
{
    if (!area)
        return nullptr;
    Rect layerArea = *area;
    if (document && !exact)
    {
        const Rect grown = Grown(*area, kFloatingMargin), page = Grown(document->bounds, kFloatingMargin);
        layerArea = Rect{std::min(grown.top, page.top), std::min(grown.left, page.left),
                         std::max(grown.bottom, page.bottom), std::max(grown.right, page.right)};
        h_margin = v_margin = kFloatingMargin;
    }
    const int height = layerArea.bottom - layerArea.top, width = layerArea.right - layerArea.left;
    if (!SizeFits(width, height))
        return nullptr;

    auto* made = new (std::nothrow) layer();
    if (!made)
        return nullptr;
    made->height = int16_t(height);
    made->width = int16_t(width);
    {
        BusyWhileMaking cursor(busy);
        if (!MakePixels(made, width, height, fill))
        {
            dispose_cruiser(made);
            return nullptr;
        }
        SetNewLayerUnits(made);
    }
    if (!document)
        return made;

    made->floating = 1;
    made->h_margin = uint16_t(area->left >= 0 ? h_margin + area->left : h_margin);
    made->v_margin = uint16_t(area->top >= 0 ? v_margin + area->top : v_margin);
    // A floating layer's size is its whole tile grid.
    IPictureDatabase* pixels = made->pd.database();
    made->height = int16_t(pixels->tilesDown * 240);
    made->width = int16_t(pixels->tilesAcross * 240);
    return made;
}

layer* make_picture_scrap(layer* object, int16_t height, int16_t width, uint32_t fill, bool busy)
{
    BusyWhileMaking cursor(busy);
    if (!object || height <= 0 || width <= 0)
        return nullptr;
    object->height = height;
    object->width = width;
    EmptyLists(object);
    object->is_canvas = 0;
    if (!MakePixels(object, width, height, fill))
        return nullptr;
    SetNewLayerUnits(object);
    return object;
}

picture* make_picture_scrap(int16_t height, int16_t width, uint32_t fill, bool busy)
{
    if (height <= 0 || width <= 0)
        return nullptr;
    auto* made = new (std::nothrow) layer();
    if (!made)
        return nullptr;
    if (!make_picture_scrap(made, height, width, fill, busy))
    {
        dispose_cruiser(made);
        return nullptr;
    }
    return made;
}

void blit_pd(const Rect* source_area, int destination_left, int destination_top, uint32_t mask,
             picture* source, picture* destination)
{
    if (!source_area || !source || !destination)
        return;
    IPictureDatabase* from = source->pd.database();
    IPictureDatabase* to = destination->pd.database();
    if (!from || !to || !from->valid || !to->valid)
        return;
    int sx = source_area->left, sy = source_area->top;
    int w = source_area->right - source_area->left, h = source_area->bottom - source_area->top;
    int dx = destination_left, dy = destination_top;
    clip_boxes(&sx, &sy, &w, &h, &dx, &dy, source->width, source->height, destination->width,
               destination->height);
    if (w <= 0 || h <= 0)
        return;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(w)]);
    if (!row)
        return;
    std::unique_ptr<uint32_t[]> under(new (std::nothrow) uint32_t[size_t(w)]);
    if (!under)
        return;
    // Within one picture, a copy downward over itself reads each row before
    // the rows above it overwrite it.
    const bool overlaps = sx < dx + w && dx < sx + w && sy < dy + h && dy < sy + h;
    const bool upward = source == destination && overlaps && sy < dy;
    for (int i = 0; i < h; ++i)
    {
        const int r = upward ? h - 1 - i : i;
        from->pb_get(short(sy + r), short(sx), short(w), row.get());
        if (mask != 0xFFFFFFFFu)
        {
            to->pb_get(short(dy + r), short(dx), short(w), under.get());
            // (mask & source) | (~mask & destination)
            for (int x = 0; x < w; ++x)
                row[x] = (mask & row[x]) | (~mask & under[x]);
        }
        to->pb_put(short(dy + r), short(dx), short(w), row.get());
    }
}

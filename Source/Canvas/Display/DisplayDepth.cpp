// canvas::ImageDepth: the composited impasto depth of a window rectangle,
// and the walk that lays shown channels over the display in their colours.
#include "CanvasDisplay.h"
#include "DisplayWalk_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/RasterizeTile.h"
#include "Source/Picture/ThreadBuffers.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"

#include "Platform/Renderer/Impasto.h"

#include <algorithm>

using namespace display;

namespace
{
int16_t TileOf(int v)
{
    return int16_t(v / kSide);
}

// The window rectangle of a document rectangle grown by grow, within rect;
// optionally tested against the visible region.
bool WindowPart(const CanvasTransforms& view, const Rect& rect, const Rect& documentRect, int grow,
                bool visibleRegion, Rect& dst)
{
    Rect window;
    view.picture_rect_to_window_rect(documentRect, window);
    window = Rect{int16_t(window.top - grow), int16_t(window.left - grow), int16_t(window.bottom + grow),
                  int16_t(window.right + grow)};
    if (visibleRegion && pVisRgn && !RectInRgn(&window, pVisRgn))
        return false;
    dst = Intersect(window, rect);
    return !EmptyRect(dst);
}

void iterateOverDepthTiles(canvas& doc, uint32_t* buffer, const Rect& rect, const CanvasTransforms& view,
                           picture* shown, int16_t rowFirst, int16_t columnFirst, int16_t rowEnd,
                           int16_t columnEnd, const Rect& pictureRect)
{
    const bool hidden = (shown->flags & kCruiserHidden) != 0;
    uint32_t* scratch = get_ppof_buf();
    for (int16_t row = rowFirst; row < rowEnd; ++row)
        for (int16_t column = columnFirst; column < columnEnd; ++column)
        {
            const Rect tileRect = TileRect(row, column);
            const Rect sect = Intersect(tileRect, pictureRect);
            if (EmptyRect(sect))
                continue;
            Rect local = Offset(sect, -tileRect.left, -tileRect.top);
            local.right = std::min<int16_t>(local.right, int16_t(doc.width - tileRect.left));
            local.bottom = std::min<int16_t>(local.bottom, int16_t(doc.height - tileRect.top));
            Rect dst;
            if (EmptyRect(local) ||
                !WindowPart(view, rect, Offset(local, tileRect.left, tileRect.top), 1, false, dst))
                continue;
            uint32_t* depth = nullptr;
            HeldTile t;
            if (!hidden)
            {
                if (shown->dd.present())
                    t = ReadTile(shown->dd.database(), column, row);
                if (!t)
                    continue;
                depth = t->pixels;
            }
            int32_t start[2];
            view.window_point_to_picture_fixed(Point{dst.top, dst.left}, start);
            RasterizeTile(kRasterDepthAdd, view.window_to_picture, dst, start, depth, nullptr, nullptr,
                          nullptr, tileRect, kSide, local, buffer, rect, scratch, nullptr, nullptr, nullptr,
                          nullptr, nullptr, 0x10000, false, nullptr, nullptr, nullptr, nullptr);
        }
}

void iterateOverLayerDepthTiles(canvas& doc, uint32_t* buffer, const Rect& rect, const CanvasTransforms& view,
                                int16_t rowFirst, int16_t columnFirst, int16_t rowEnd, int16_t columnEnd,
                                int dh, int dv, layer* l, const Rect& layerRect)
{
    uint32_t* scratch = get_ppof_buf();
    IPictureDatabase* depthDb = l->dd.present() ? l->dd.database() : nullptr;
    if (!depthDb || (l->flags & kCruiserHidden))
        return;
    for (int16_t row = rowFirst; row < rowEnd; ++row)
        for (int16_t column = columnFirst; column < columnEnd; ++column)
        {
            const Rect tileRect = TileRect(row, column);
            const Rect sect = Intersect(tileRect, layerRect);
            if (EmptyRect(sect))
                continue;
            Rect local = Offset(sect, -tileRect.left, -tileRect.top);
            local.right = std::min<int16_t>(local.right, int16_t(l->width - tileRect.left));
            local.bottom = std::min<int16_t>(local.bottom, int16_t(l->height - tileRect.top));
            const int docLeft = dh + tileRect.left, docTop = dv + tileRect.top;
            if (docLeft + local.left >= doc.width || docTop + local.top >= doc.height ||
                docLeft + local.right <= 0 || docTop + local.bottom <= 0)
                continue;
            local.left = int16_t(std::max<int>(local.left, -docLeft));
            local.top = int16_t(std::max<int>(local.top, -docTop));
            local.right = int16_t(std::min<int>(local.right, doc.width - docLeft));
            local.bottom = int16_t(std::min<int>(local.bottom, doc.height - docTop));
            if (local.left > local.right || local.top > local.bottom)
                continue;
            Rect dst;
            if (!WindowPart(view, rect, Offset(local, docLeft, docTop), 0, false, dst))
                continue;
            HeldTile depth = ReadTile(depthDb, column, row);
            if (!depth)
                continue;
            uint32_t* colour = nullptr;
            HeldTile pixels;
            if (l->depth_method == 3)
            {
                // This method weighs the depth by the layer's colour.
                if (l->pd.present())
                    pixels = ReadTile(l->pd.database(), column, row);
                if (!pixels)
                    continue;
                colour = pixels->pixels;
            }
            int32_t start[2];
            view.window_point_to_picture_fixed(Point{dst.top, dst.left}, start);
            start[0] -= dh * 65536, start[1] -= dv * 65536;
            RasterizeTile(kRasterDepthCombine, view.window_to_picture, dst, start, depth->pixels, nullptr,
                          nullptr, nullptr, tileRect, kSide, local, buffer, rect, scratch, colour, nullptr,
                          nullptr, nullptr, nullptr, 0x10000, false, nullptr, nullptr, nullptr, nullptr);
        }
}
} // namespace

void display::iterateOverMaskTiles(canvas& doc, uint32_t* buffer, const Rect& rect,
                                   const CanvasTransforms& view, int16_t rowFirst, int16_t columnFirst,
                                   int16_t rowEnd, int16_t columnEnd, const Rect& pictureRect, bool)
{
    for (int16_t row = rowFirst; row < rowEnd; ++row)
        for (int16_t column = columnFirst; column < columnEnd; ++column)
        {
            const Rect tileRect = TileRect(row, column);
            const Rect sect = Intersect(tileRect, pictureRect);
            if (EmptyRect(sect))
                continue;
            Rect local = Offset(sect, -tileRect.left, -tileRect.top);
            local.right = std::min<int16_t>(local.right, int16_t(doc.width - tileRect.left));
            local.bottom = std::min<int16_t>(local.bottom, int16_t(doc.height - tileRect.top));
            Rect dst;
            if (EmptyRect(local) ||
                !WindowPart(view, rect, Offset(local, tileRect.left, tileRect.top), 1, true, dst))
                continue;
            int32_t start[2];
            view.window_point_to_picture_fixed(Point{dst.top, dst.left}, start);
            // In list order: later channels lie over earlier ones.
            for (queue* q = doc.masks.next; q && q != &doc.masks; q = q->next)
            {
                user_mask* channel = static_cast<mask_entry*>(static_cast<base_cruiser*>(q))->mask;
                if (!channel || !channel->visible)
                    continue;
                HeldTile hold;
                const uint8_t* rows = ChannelTileRows(channel, row, column, hold);
                if (!rows)
                    continue;
                RasterizeMaskTile(kRasterMaskTintOutside, view.window_to_picture, dst, start, rows, tileRect,
                                  960, local, buffer, rect, nullptr, channel->color, channel->opacity);
            }
        }
}

bool canvas::ImageDepth(uint32_t* buffer, const Rect& rect, const CanvasTransforms& view, bool skipFill,
                        picture* shown, bool)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!buffer || !shown || width <= 0 || height <= 0)
        return skipFill;
    // A layer's depth run needs a second run of the same length beside it.
    if (!EnsureScanBuffers(std::max(960, 2 * width)))
        return true;
    if (!skipFill)
        std::fill_n(buffer, size_t(width) * size_t(height), kDepthBackground);
    Rect pictureRect;
    view.window_rect_to_picture_rect(rect, pictureRect);
    pictureRect = Intersect(pictureRect, Rect{0, 0, this->height, this->width});
    if (EmptyRect(pictureRect))
        return skipFill;
    iterateOverDepthTiles(*this, buffer, rect, view, shown, TileOf(pictureRect.top), TileOf(pictureRect.left),
                          int16_t(TileOf(pictureRect.bottom - 1) + 1),
                          int16_t(TileOf(pictureRect.right - 1) + 1), pictureRect);
    CruiserIterator it(&shown->members, true, true);
    while (cruiser* item = it.next_item())
    {
        if (item->flags & kCruiserHidden)
            continue;
        bool dragged = item->dragged;
        for (int d = 1; d <= it.depth && !dragged; ++d)
            if (cruiser_group* g = it.group_of_level(d); g && g->dragged)
                dragged = true;
        Rect bounds = item->bounds;
        if (dragged)
            bounds = Offset(bounds, drag_delta_x, drag_delta_y);
        bounds = Intersect(bounds, pictureRect);
        if (EmptyRect(bounds) || item->is_group() || item->kind == kCruiserText)
            continue;
        if (item->kind == kCruiserShape)
        {
            if (!display_host.screen_render_shape)
                continue;
            COffsetAffine2D affine = view.picture_to_window;
            affine.dx -= int32_t(rect.left) * 65536;
            affine.dy -= int32_t(rect.top) * 65536;
            if (dragged)
                affine.sx -= int32_t(drag_delta_x) * 65536, affine.sy -= int32_t(drag_delta_y) * 65536;
            const int16_t h = int16_t(height), w = int16_t(width);
            auto* s = static_cast<shape*>(item);
            if (item->flags & kCruiserHasFill)
                display_host.screen_render_shape(s, affine, buffer, h, w, Rect{0, 0, h, w}, false);
            if (item->flags & kCruiserHasStroke)
                display_host.screen_render_shape(s, affine, buffer, h, w, Rect{0, 0, h, w}, true);
            continue;
        }
        auto* l = dynamic_cast<layer*>(item);
        if (!l)
            continue;
        Renderer::depth_combine_setup(l->depth_method);
        const int dh = item->origin_h + (dragged ? drag_delta_x : 0);
        const int dv = item->origin_v + (dragged ? drag_delta_y : 0);
        Rect layerRect = Offset(bounds, -dh, -dv);
        layerRect.top = std::max<int16_t>(layerRect.top, 0);
        layerRect.left = std::max<int16_t>(layerRect.left, 0);
        if (EmptyRect(layerRect))
            continue;
        iterateOverLayerDepthTiles(*this, buffer, rect, view, TileOf(layerRect.top), TileOf(layerRect.left),
                                   int16_t(TileOf(layerRect.bottom - 1) + 1),
                                   int16_t(TileOf(layerRect.right - 1) + 1), dh, dv, l, layerRect);
    }
    return skipFill;
}

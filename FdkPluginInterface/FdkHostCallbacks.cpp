#include "FdkHostCallbacks.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Resampling/PixelFetch.h"
#include "Source/Resampling/PixelReads.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <utility>

void fdkTouchCanvas()
{
    if (canvas_main_buffer)
        canvas_main_buffer->changed = true;
}

int16_t fdkGetPictureSize(picture* target, int16_t* height, int16_t* width)
{
    if (!target)
        return -50;
    if (height)
        *height = target->height;
    if (width)
        *width = target->width;
    return 0;
}

FdkPictureHost fdk_picture_host;

namespace
{
constexpr int kTileSize = 240;

IPictureDatabase* Database(picture* p, int16_t kind)
{
    if (!p)
        return nullptr;
    const picture_database* plane = kind == kFdkLayerPixels  ? &p->pd
                                    : kind == kFdkLayerDepth ? &p->dd
                                                             : nullptr;
    return plane && plane->present() ? plane->database() : nullptr;
}

canvas* DocumentOf(picture* p)
{
    return fdk_picture_host.document_of ? fdk_picture_host.document_of(p) : canvas_main_buffer;
}

// The run [first, first + count) clipped to [0, limit): its start and
// length (0 when nothing is left).
std::pair<int, int> Clip(int first, int count, int limit)
{
    const int a = std::max(first, 0), b = std::min(first + count, limit);
    return {a, std::max(b - a, 0)};
}

// The document under p, row by row: outside the document 0xFF000000.
void DocumentRow(picture* p, int row, int column, int count, uint32_t* out)
{
    std::fill_n(out, count, 0xFF000000u);
    canvas* document = DocumentOf(p);
    if (!document || !document->pd.present())
        return;
    const int r = row + p->origin_v, c = column + p->origin_h;
    if (r < 0 || r >= document->height)
        return;
    const auto [first, n] = Clip(c, count, document->width);
    if (n > 0)
        document->pd.database()->pb_get(int16_t(r), int16_t(first), int16_t(n), out + (first - c));
}
} // namespace

void fdkTouchRect(const Rect* rect, picture* target, int16_t kind)
{
    IPictureDatabase* db = Database(target, kind);
    if (!rect || !db || !fdk_picture_host.touch_for_undo)
        return;
    const int top = std::max<int>(rect->top, 0), left = std::max<int>(rect->left, 0);
    const int bottom = std::min<int>(rect->bottom, target->height),
              right = std::min<int>(rect->right, target->width);
    if (top >= bottom || left >= right)
        return;
    for (int row = top / kTileSize; row <= (bottom - 1) / kTileSize; ++row)
        for (int column = left / kTileSize; column <= (right - 1) / kTileSize; ++column)
            fdk_picture_host.touch_for_undo(target, kind, db, int16_t(column), int16_t(row));
}

void fdkGetPicturePixel(picture* target, int16_t kind, uint32_t* pixel, int32_t x, int32_t y)
{
    if (!pixel || !target)
        return;
    if (kind == kFdkLayerDocument)
    {
        DocumentRow(target, y, x, 1, pixel);
        return;
    }
    if (Database(target, kind))
        *pixel = load_pixel_layer(target, kind == kFdkLayerDepth ? kPlaneDepth : kPlaneImage, x, y);
}

void fdkGetPicturePixelInterp(picture* target, int16_t kind, uint32_t* pixel, int32_t x, int32_t y)
{
    if (!pixel || !target)
        return;
    if (kind == kFdkLayerDepth)
    {
        if (Database(target, kind))
            *pixel = pb_get_tmap_dd(target, x, y);
        return;
    }
    if (kind == kFdkLayerDocument)
    {
        canvas* document = DocumentOf(target);
        *pixel = document ? pb_get_cubic_tmap_alpha(document, x + (int32_t(target->origin_h) << 16),
                                                    y + (int32_t(target->origin_v) << 16))
                          : 0xFF000000u;
        return;
    }
    if (Database(target, kind))
        *pixel = pb_get_cubic_tmap_alpha(target, x, y);
}

void fdkGetPictureRow(picture* target, int16_t kind, int16_t row, int16_t column, int16_t count,
                      uint32_t* pixels)
{
    if (!pixels || !target || count <= 0)
        return;
    if (kind == kFdkLayerDocument)
    {
        DocumentRow(target, row, column, count, pixels);
        return;
    }
    IPictureDatabase* db = Database(target, kind);
    if (!db || row < 0 || row >= target->height)
        return;
    const auto [first, n] = Clip(column, count, target->width);
    if (n > 0)
        db->pb_get(row, int16_t(first), int16_t(n), pixels + (first - column));
}

void fdkPutPictureRow(picture* target, int16_t kind, int16_t row, int16_t column, int16_t count,
                      const uint32_t* pixels)
{
    IPictureDatabase* db = Database(target, kind);
    if (!pixels || !db || count <= 0 || row < 0 || row >= target->height)
        return;
    const auto [first, n] = Clip(column, count, target->width);
    if (n > 0)
        db->pb_put(row, int16_t(first), int16_t(n), pixels + (first - column));
}

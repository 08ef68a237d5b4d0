#include "DirGrainStore.h"

#include "BrushBuffers.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StrokeDriver.h"
#include "StandardStores.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int16_t grain_direction_kernal[9] = {0, 0, 0, 0, 16384, 0, 0, 0, 0};
float installed_grain_direction = -1.0f;
float installed_grain_direction_amount = -1.0f;

namespace
{
bool Inside(const picture* P, const Rect* r)
{
    return P && r->top >= 0 && r->left >= 0 && r->bottom <= P->height && r->right <= P->width &&
           r->top < r->bottom && r->left < r->right;
}

picture* OwnerOf(picture_database* handle)
{
    return handle ? handle->owner : nullptr;
}
} // namespace

bool pb_get_rect(picture_database* handle, const Rect* rect, uint32_t* pixels)
{
    IPictureDatabase* d = handle ? handle->database() : nullptr;
    if (!d || !Inside(OwnerOf(handle), rect))
        return false;
    return d->pb_get_rect(rect, pixels);
}

bool pb_put_rect(picture_database* handle, const Rect* rect, const uint32_t* pixels)
{
    IPictureDatabase* d = handle ? handle->database() : nullptr;
    if (!d || !Inside(OwnerOf(handle), rect))
        return false;
    return d->pb_put_rect(rect, pixels);
}

// Centre 1 - p, neighbour (dx, dy) d p / L with d = dx cos + dy sin and L the
// sum of |d| over the eight neighbours; each x 16384, rounded.
void update_grain_direction_kernal()
{
    const float p = float(stroke_pressure) / 65536.0f;
    if (stroke_direction == installed_grain_direction && p == installed_grain_direction_amount)
        return;
    const float cs = std::cos(stroke_direction), sn = std::sin(stroke_direction);
    float d[9];
    float L = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            float w = (dx == 0 && dy == 0) ? 0.0f : float(dx) * cs + float(dy) * sn;
            d[(dy + 1) * 3 + dx + 1] = w;
            L += std::fabs(w);
        }
    for (int i = 0; i < 9; ++i)
    {
        float w = i == 4 ? 1.0f - p : (L > 0 ? d[i] * p / L : 0.0f);
        grain_direction_kernal[i] = int16_t(trueround(w * 16384.0f));
    }
    installed_grain_direction = stroke_direction;
    installed_grain_direction_amount = p;
}

void dirgrain_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    update_grain_direction_kernal();
    update_clone_offsets(a, false);
    update_grain_offsets();
    picture* P = static_cast<picture*>(target);
    if (!p || !P || !S)
        return;
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    // The pen rectangle clipped to the picture.
    Rect R;
    R.top = int16_t(std::max(0, a.v - p->hot_v));
    R.left = int16_t(std::max(0, a.h - p->hot_h));
    R.bottom = int16_t(std::min<int>(height, a.v - p->hot_v + p->height));
    R.right = int16_t(std::min<int>(width, a.h - p->hot_h + p->width));
    uint32_t* copy = clone_buffers ? clone_buffers[0] : nullptr;
    if (!copy || !grain_buf_1 || !grain_buf_2)
        return;
    if (R.top >= height || R.bottom < 0 || R.left >= width || R.right < 0)
        return;
    const int w = R.right - R.left, h = R.bottom - R.top;
    // The buffers hold the largest pen of the build; a bigger rectangle
    // would overrun them.
    if (w <= 0 || h <= 0 || w > *glbTavrin.clone_buf_width || h > *glbTavrin.clone_buf_height)
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    glbFunc.fdkTouchRect(&R, P, 0);

    // Raw grain, one row and column around the rectangle.
    const bool randomLookup = glbTavrin.bdef && (glbTavrin.bdef->behavior_flags & 4);
    for (int r = 0; r < h + 2; ++r)
    {
        uint8_t* raw = grain_buf_1 + r * (w + 2);
        int row = R.top - 1 + r, column = R.left - 1;
        if (randomLookup)
        {
            const uint8_t* g = brush_get_grain(int16_t(column), int16_t(row), int16_t(w + 2));
            if (g)
                std::memcpy(raw, g, size_t(w + 2));
            else
                std::memset(raw, 0, size_t(w + 2));
        }
        else
            glbFunc.GetGrain(row, column, w + 2, raw);
    }
    // Filtered: ((sum of weight x grain + 2048) >> 14) + 128, clamped.
    const int16_t* k = grain_direction_kernal;
    for (int j = 0; j < h; ++j)
    {
        const uint8_t* r0 = grain_buf_1 + j * (w + 2);
        const uint8_t* r1 = r0 + (w + 2);
        const uint8_t* r2 = r1 + (w + 2);
        uint8_t* out = grain_buf_2 + j * w;
        for (int i = 0; i < w; ++i)
        {
            int s = k[0] * r0[i] + k[1] * r0[i + 1] + k[2] * r0[i + 2] + k[3] * r1[i] + k[4] * r1[i + 1] +
                    k[5] * r1[i + 2] + k[6] * r2[i] + k[7] * r2[i + 1] + k[8] * r2[i + 2];
            out[i] = uint8_t(std::clamp(((s + 2048) >> 14) + 128, 0, 255));
        }
    }

    if (!pb_get_rect(&P->pd, &R, copy))
        return;
    const uint32_t* selection = copy;
    if (S->masked_target)
    {
        // The canvas under the layer; where the moved rectangle leaves the
        // document the rows read as the canvas reads outside it.
        canvas* document = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
        layer* L = dynamic_cast<layer*>(P);
        Rect moved = R;
        if (L && static_cast<picture*>(document) != P)
        {
            int16_t oh = glbFunc.GetOrgX(L), ov = glbFunc.GetOrgY(L);
            moved.top = int16_t(moved.top + ov), moved.bottom = int16_t(moved.bottom + ov);
            moved.left = int16_t(moved.left + oh), moved.right = int16_t(moved.right + oh);
        }
        if (!clone_buf2)
            return;
        // Where the moved rectangle leaves the document, the canvas rows
        // under the picture, which read 0xFF000000 outside it: never what
        // an earlier dab left in the buffer.
        if (!document || !pb_get_rect(&document->pd, &moved, clone_buf2))
            for (int j = 0; j < h; ++j)
                glbFunc.fdkGetPictureRow(P, 5, int16_t(R.top + j), R.left, int16_t(w), clone_buf2 + j * w);
        selection = clone_buf2;
    }
    const uint8_t* mask = PenMask(p);
    const int firstColumn = R.left - (a.h - p->hot_h);
    for (int j = 0; j < h; ++j)
    {
        int penRow = R.top + j - (a.v - p->hot_v);
        VectorBrushMessage m{};
        m.mode = uint16_t(S->mask_mode | 0x8000);
        m.count = int16_t(w);
        m.dest = copy + j * w;
        m.coverage = mask + penRow * p->width + firstColumn;
        m.grain = grain_buf_2 + j * w;
        m.frisket = selection + j * w;
        m.h = R.left;
        m.v = int16_t(R.top + j);
        if (vectorproc)
            vectorproc(&m, S);
    }
    pb_put_rect(&P->pd, &R, copy);
}

#include "PictureUtilities.h"

#include "Picture.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>

void dispose_picture(picture* p)
{
    if (p)
        p->Dispose();
}

void dispose_picture_scrap(picture* p)
{
    dispose_picture(p);
}

void database_new_picture(const picture_database& handle, picture*)
{
    if (IPictureDatabase* database = handle.database())
        database->database_new_picture();
}

void free_annotations(picture* p)
{
    if (!p)
        return;
    while (!emptyqueue(&p->annotations))
    {
        queue* node = p->annotations.next;
        remqueue(node);
        delete reinterpret_cast<annotation*>(node);
    }
    initqueue(&p->annotations);
}

void translate_annotations(picture* p, int16_t dh, int16_t dv)
{
    if (!p)
        return;
    for (queue* q = p->annotations.next; q && q != &p->annotations; q = q->next)
    {
        auto* note = reinterpret_cast<annotation*>(q);
        for (int16_t* point : {note->source, note->destination})
        {
            point[0] = int16_t(point[0] + dv);
            point[1] = int16_t(point[1] + dh);
        }
    }
}

int16_t OrientRect4(const int32_t* source, int32_t* destination)
{
    std::copy(source, source + 8, destination);
    auto greater = [&](int a, int b)
    {
        const int32_t* p = destination + 2 * a;
        const int32_t* q = destination + 2 * b;
        return p[1] > q[1] || (p[1] == q[1] && p[0] > q[0]);
    };
    for (int i = 1; i < 4; ++i)
        for (int j = i; j > 0 && greater(j - 1, j); --j)
        {
            std::swap(destination[2 * j], destination[2 * j - 2]);
            std::swap(destination[2 * j + 1], destination[2 * j - 1]);
        }
    return 3;
}

namespace
{
void CornerExtent(const int32_t* corners, int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY)
{
    minX = maxX = corners[0];
    minY = maxY = corners[1];
    for (int i = 1; i < 4; ++i)
    {
        minX = std::min(minX, corners[2 * i]);
        maxX = std::max(maxX, corners[2 * i]);
        minY = std::min(minY, corners[2 * i + 1]);
        maxY = std::max(maxY, corners[2 * i + 1]);
    }
}

// 16.16 to a pixel: (v + 15) >> 16, arithmetic shift, in 64 bits so that
// the largest values do not overflow.
int16_t FixedToPixel(int32_t v)
{
    return int16_t((int64_t(v) + 15) >> 16);
}
} // namespace

void Rect4Bounds(const int32_t* corners, Rect* bounds)
{
    int32_t minX, minY, maxX, maxY;
    CornerExtent(corners, minX, minY, maxX, maxY);
    bounds->top = FixedToPixel(minY);
    bounds->left = FixedToPixel(minX);
    bounds->bottom = int16_t(FixedToPixel(maxY) + 1);
    bounds->right = int16_t(FixedToPixel(maxX) + 1);
}

void longrect4Bounds(const int32_t* corners, long_rect* bounds)
{
    CornerExtent(corners, bounds->left, bounds->top, bounds->right, bounds->bottom);
}

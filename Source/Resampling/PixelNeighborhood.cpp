#include "PixelNeighborhood.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

bool pb_get_tmap_neighborhood(picture* source, int kind, int32_t x, int32_t y, uint32_t upper[2],
                              uint32_t lower[2], uint16_t* fx, uint16_t* fy, void*, int)
{
    if (fx)
        *fx = uint16_t(x & 0xFFFF);
    if (fy)
        *fy = uint16_t(y & 0xFFFF);
    upper[0] = upper[1] = lower[0] = lower[1] = 0xFFFFFFFFu;
    if (!source)
        return false;
    const picture_database& plane = kind == 3 ? source->fd : source->pd;
    if (!plane.present())
        return false;
    // Arithmetic shift: positions left of or above the picture stay outside.
    const int column = x >> 16, row = y >> 16;
    if (column < -32767 || column > 32766 || row < -32767 || row > 32766)
        return true;
    IPictureDatabase* db = plane.database();
    db->pb_get_extended(short(row), short(column), 2, upper);
    db->pb_get_extended(short(row + 1), short(column), 2, lower);
    return true;
}

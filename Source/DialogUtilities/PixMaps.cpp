#include "PixMaps.h"

#include "Platform/Memory/Memory.h"

PixMapHandle make_empty_pixmap()
{
    auto map = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (map)
        (*map)->pixelSize = 32;
    return map;
}

PixMapHandle make_pixmap(int rows, int columns)
{
    if (rows <= 0 || columns <= 0 || rows > 32767 || columns > 32767)
        return nullptr;
    PixMapHandle map = make_empty_pixmap();
    if (!map)
        return nullptr;
    Ptr pixels = NewPtrClear(Size(rows) * Size(columns) * 4);
    if (!pixels)
    {
        DisposeHandle(reinterpret_cast<Handle>(map));
        return nullptr;
    }
    dummy_up_pixmap(map, rows, columns, reinterpret_cast<uint32_t*>(pixels));
    (*map)->pmReserved = 1;
    return map;
}

void dummy_up_pixmap(PixMapHandle map, int rows, int columns, uint32_t* pixels)
{
    if (!map)
        return;
    PixMap& m = **map;
    if (m.pmReserved)
        DisposePtr(m.baseAddr);
    m.pmReserved = 0;
    m.baseAddr = reinterpret_cast<Ptr>(pixels);
    m.rowBytes = SInt32(columns) * 4;
    m.bounds = Rect{0, 0, SInt16(rows), SInt16(columns)};
    m.pixelSize = 32;
}

void free_pixmap(PixMapHandle map)
{
    if (!map)
        return;
    if ((*map)->pmReserved)
        DisposePtr((*map)->baseAddr);
    DisposeHandle(reinterpret_cast<Handle>(map));
}

#include "WetLayerClasses.h"

#include "Platform/Memory/Memory.h"

namespace
{
// A row of the widest picture (16-bit sizes).
constexpr int32_t kRowCells = 32768;
// Cells and scratch of a 512 x 512 soften rectangle, 4 bytes a cell.
constexpr int32_t kSoftenBytes = 2 * 512 * 512 * 4;

// One thread's buffers, released when the thread ends.
struct ThreadBuffers
{
    Ptr row1 = nullptr, row2 = nullptr, scan = nullptr, soften = nullptr;
    bool tried = false;
    ~ThreadBuffers()
    {
        for (Ptr p : {row1, row2, scan, soften})
            if (p)
                DisposePtr(p);
    }
    // All four or none: a caller given one buffer may rely on the others.
    void Make()
    {
        if (tried)
            return;
        tried = true;
        row1 = NewPtrClear(kRowCells * 4);
        row2 = NewPtrClear(kRowCells * 4);
        scan = NewPtrClear(kRowCells * 4);
        soften = NewPtrClear(kSoftenBytes);
        if (!row1 || !row2 || !scan || !soften)
        {
            for (Ptr* p : {&row1, &row2, &scan, &soften})
                if (*p)
                    DisposePtr(*p), *p = nullptr;
        }
    }
};

ThreadBuffers& Own()
{
    thread_local ThreadBuffers buffers;
    buffers.Make();
    return buffers;
}
} // namespace

void* liquid_ink_layer::getRowVal1()
{
    return Own().row1;
}

void* liquid_ink_layer::getRowVal2()
{
    return Own().row2;
}

void* liquid_ink_layer::getScanBuf()
{
    return Own().scan;
}

int32_t liquid_ink_layer::getRowSize()
{
    return Own().row1 ? kRowCells : 0;
}

void* liquid_ink_layer::getSoftenBuf()
{
    return Own().soften;
}

int32_t liquid_ink_layer::getSoftenBufSize()
{
    return Own().soften ? kSoftenBytes : 0;
}
